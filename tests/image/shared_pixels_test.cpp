// One picture held once: the base and the history share the displayed
// pixels until a change gives the display its own.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "filters/filter_commands.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "image_fixtures.h"
#include "../test_bitmaps.h"
#define OUT_OF_MEMORY_CONTROLS_ONLY
#include "../out_of_memory.h"

namespace {

// The picture opened into img, as the Open path hands a decode over.
bool OpenInto(CPaintImage& img, const Bitmap& picture)
{
    Bitmap decoded = picture;
    return img.FinishLoad("picture.bmp", BITMAP_SUCCESS, decoded, ImageSourceInfo{});
}

// Each kind of step recorded over the whole picture or a part of it, with
// a change inside what it recorded.
struct RecordKind {
    std::string name;
    std::function<BOOL(CPaintImage&)> record;
    std::function<void(CPaintImage&)> change;
};
const std::vector<RecordKind>& RecordKinds()
{
    const auto invert = [](CPaintImage& i) { i.Invert(); };
    static const std::vector<RecordKind> kinds = {
        {"whole rectangle", [](CPaintImage& i) { return SaveUndoRect(&i, 0, 0, i.m_nWidth, i.m_nHeight, UNDO_BRUSH); },
         invert},
        {"part rectangle", [](CPaintImage& i) { return SaveUndoRect(&i, 0, 0, i.m_nWidth, i.m_nHeight / 2, UNDO_BRUSH); },
         [](CPaintImage& i) { i.m_bmpDisplay.PutPixelColor(3, 5, RGB(1, 2, 3)); }},
        {"whole state", [](CPaintImage& i) { return SaveUndoImage(&i, UNDO_BRUSH); }, invert},
    };
    return kinds;
}

// Every kind of recorded step over a picture just opened: afterwards the
// base shares the display again, undo and redo give back the exact pixels,
// and each time the base follows without a copy of its own.
TEST(SharedPixels, BaseAndHistoryHoldThePictureWithoutCopiesOfTheirOwn)
{
    for (const auto& [name, record, change] : RecordKinds()) {
        SCOPED_TRACE(name);
        CPaintImage img;
        const Bitmap before = test_bitmaps::Ramp(96, 64);
        ASSERT_TRUE(OpenInto(img, before));
        img.SetHistoryDepth(0);
        EXPECT_TRUE(img.m_bmpBase.SharesPixelsWith(img.m_bmpDisplay));

        const bool done = RunRecorded(
            img,
            [&] {
                if (!record(img))
                    throw std::bad_alloc();
                // The display has its own pixels before any band writes them.
                EXPECT_FALSE(img.m_bmpDisplay.SharesPixelsWith(img.m_bmpBase));
            },
            [&] {
                change(img);
                filters::MergeFloatingResult(img);
            });
        ASSERT_TRUE(done);
        const Bitmap after = img.m_bmpDisplay;
        EXPECT_FALSE(after == before);
        EXPECT_TRUE(img.m_bmpBase.SharesPixelsWith(img.m_bmpDisplay));
        EXPECT_IMAGE_COHERENT(img);

        ASSERT_TRUE(UndoLastStep(&img));
        EXPECT_EQ(img.m_bmpDisplay, before);
        EXPECT_EQ(img.m_bmpBase, before);
        EXPECT_IMAGE_COHERENT(img);
        ASSERT_TRUE(RedoLastStep(&img));
        EXPECT_EQ(img.m_bmpDisplay, after);
        EXPECT_EQ(img.m_bmpBase, after);
        EXPECT_IMAGE_COHERENT(img);
        if (name == "whole rectangle") { // the step traded its memory, it did not copy
            EXPECT_TRUE(img.m_bmpBase.SharesPixelsWith(img.m_bmpDisplay));
        }
    }
}

// An operation refused after the base came to share its result, with every
// allocation refused from then on: the take-back needs no memory for any
// kind of step, and base and display are the picture from before, held once.
TEST(SharedPixels, ARefusalAfterTheBaseSharedTheResultIsTakenBackWithoutMemory)
{
    for (const auto& [name, record, change] : RecordKinds()) {
        SCOPED_TRACE(name);
        CPaintImage img;
        const Bitmap before = test_bitmaps::Ramp(96, 64);
        ASSERT_TRUE(OpenInto(img, before));
        const std::vector<int> history = img.GetHistoryCodes();
        std::optional<out_of_memory::FailAllocationsFrom> refuse;
        const bool done = RunRecorded(
            img,
            [&] {
                if (!record(img))
                    throw std::bad_alloc();
            },
            [&] {
                change(img);
                filters::MergeFloatingResult(img);
                ASSERT_TRUE(img.m_bmpBase.SharesPixelsWith(img.m_bmpDisplay));
                refuse.emplace(0);
                throw std::bad_alloc();
            });
        refuse.reset();
        EXPECT_FALSE(done);
        EXPECT_EQ(img.GetHistoryCodes(), history) << "the step was taken back";
        EXPECT_EQ(img.m_bmpDisplay, before);
        EXPECT_EQ(img.m_bmpBase, before);
        EXPECT_TRUE(img.m_bmpBase.SharesPixelsWith(img.m_bmpDisplay));
        EXPECT_IMAGE_COHERENT(img);
    }
}

// A selection lifted from a picture whose base shares the display: moving
// and compositing it writes only the display, the base keeps what lies
// under the piece.
TEST(SharedPixels, AFloatingPieceIsDrawnIntoTheDisplayAloneAndTheBaseStays)
{
    CPaintImage img;
    const Bitmap before = test_bitmaps::Ramp(64, 48);
    ASSERT_TRUE(OpenInto(img, before));
    ASSERT_TRUE(img.m_bmpBase.SharesPixelsWith(img.m_bmpDisplay));
    image_test::SelectAndLift(img, CRect(4, 4, 20, 16));
    img.MoveFloatingTo(30, 20, RGB(255, 255, 255), FALSE, 100);
    EXPECT_FALSE(img.m_bmpBase.SharesPixelsWith(img.m_bmpDisplay));
    EXPECT_FALSE(img.m_bmpDisplay == before);
    EXPECT_EQ(img.m_bmpBase.GetPixelColor(40, 60), before.GetPixelColor(40, 60));
    EXPECT_IMAGE_COHERENT(img);
}

} // namespace
