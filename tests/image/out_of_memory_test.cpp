// Running out of memory: image creation, the undo recorders and a whole-image
// filter either complete or leave the image exactly as it was.
//
// This program's operator new can be told to fail the n-th allocation; each
// test walks n over every allocation the operation makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <thread>

#include "filters/filter_commands.h"
#include "image/edit_ops.h"
#include "image/image_commands.h"
#include "image/outline_tracer.h"
#include "image/paint_image.h"
#include "image/text_mask.h"
#include "image/undo.h"
#include "image/canvas_transform.h"
#include "tools/selection_commands.h"
#include "image_fixtures.h"
#include "kept_history.h"
#include "../out_of_memory.h"
#include "../test_bitmaps.h"

namespace {

using namespace image_test;
using out_of_memory::FailAllocation;
using out_of_memory::FailAllocationsFrom;

// Runs op with the n-th allocation failing (with Fail = FailAllocationsFrom,
// every one after it too), for n = 0, 1, ... until op makes no allocation
// that fails; after each failed run check(result) is called.
template <class Fail = FailAllocation, class Op, class Check>
int EveryFailurePoint(Op&& op, Check&& check)
{
    for (long n = 0; n < 10000; ++n) {
        bool result;
        bool failed;
        {
            Fail fail(n);
            result = op();
            failed = fail.Failed();
        }
        if (!failed)
            return static_cast<int>(n);
        SCOPED_TRACE(n);
        check(result);
    }
    ADD_FAILURE() << "never completed";
    return -1;
}

} // namespace

TEST(OutOfMemory, CreateCompletesOrLeavesTheImageAsItWas)
{
    // A fresh image stays empty; one with pixels and history keeps them.
    for (const bool fresh : {true, false}) {
        SCOPED_TRACE(fresh ? "fresh" : "used");
        CPaintImage img;
        RecordingObserver obs;
        if (!fresh) {
            MakePattern(img, 9, 7);
            SaveUndoRect(&img, 0, 0, 3, 3, UNDO_PENCIL);
        }
        img.AddObserver(&obs);
        obs.rows.reserve(8); // the recorder itself must not run out
        const ImageSnapshot before(img);
        const int points = EveryFailurePoint([&] { return img.Create(40, 30, 1, 1) != FALSE; },
                                             [&](bool ok) {
                                                 EXPECT_FALSE(ok);
                                                 before.ExpectSame(img);
                                                 EXPECT_TRUE(obs.rows.empty()) << "no history change told";
                                             });
        EXPECT_GT(points, 3);
        EXPECT_EQ(img.m_nWidth, 40);
        EXPECT_EQ(img.GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});
        EXPECT_EQ(obs.rows, std::vector<int>{2});
    }
}

TEST(OutOfMemory, RecordersReportFailureAndChangeNothing)
{
    using Recorder = BOOL (*)(CPaintImage*);
    const struct {
        const char* name;
        Recorder record;
    } recorders[] = {
        {"rect", [](CPaintImage* i) { return SaveUndoRect(i, 1, 1, 7, 5, UNDO_PENCIL); }},
        {"image", [](CPaintImage* i) { return SaveUndoImage(i, UNDO_RESIZE_IMAGE); }},
        {"mask", [](CPaintImage* i) { return SaveUndoMask(i, UNDO_SELECT_RECT); }},
        {"bitmap", [](CPaintImage* i) { return SaveUndoBitmap(i, UNDO_SELECT_MOVE); }},
    };
    for (const auto& r : recorders) {
        SCOPED_TRACE(r.name);
        CPaintImage img;
        MakePattern(img, 9, 7);
        FillMask(img, 2, 2, 6, 5, 255);
        SaveUndoRect(&img, 0, 0, 2, 2, UNDO_BRUSH);
        SaveUndoRect(&img, 0, 0, 2, 2, UNDO_ERASER);
        UndoLastStep(&img); // a redo step a failed recording must not end
        const ImageSnapshot before(img);
        const std::size_t redo = img.m_redoList.size();
        EveryFailurePoint([&] { return r.record(&img) != FALSE; },
                          [&](bool ok) {
                              EXPECT_FALSE(ok) << "a failed recording is not a success";
                              before.ExpectSame(img);
                              EXPECT_EQ(img.m_redoList.size(), redo);
                          });
        EXPECT_TRUE(img.m_redoList.empty()) << "the completed recording ends redo";
    }
}

TEST(OutOfMemory, MaskMoveCompletesOrChangesNothing)
{
    CPaintImage img;
    MakePattern(img, 12, 9);
    FillMask(img, 2, 2, 6, 5, 255);
    SaveUndoRect(&img, 0, 0, 2, 2, UNDO_BRUSH);
    const ImageSnapshot before(img);
    const int points = EveryFailurePoint([&] { return img.OffsetMask(3, 1) != FALSE; },
                                         [&](bool ok) {
                                             EXPECT_FALSE(ok) << "a move without its step is refused";
                                             before.ExpectSame(img);
                                         });
    EXPECT_GT(points, 0);
    EXPECT_EQ(img.GetHistoryCodes().back(), UNDO_SELECT_MOVE);
    EXPECT_EQ(img.m_pMask[std::size_t(3) * 12 + 5], 255); // (2, 2) moved to (5, 3)
    EXPECT_EQ(img.m_pMask[std::size_t(2) * 12 + 2], 0);
    EXPECT_EQ(img.CheckInvariants(), "");
}

TEST(OutOfMemory, WholeImageFilterCompletesOrChangesNothing)
{
    for (const UINT id : {30002u /* blur */, 30018u /* equalize */, 30103u /* sobel */}) {
        SCOPED_TRACE(id);
        CPaintImage img;
        MakePattern(img, 24, 16);
        const ImageSnapshot before(img);
        const auto record = [](CPaintImage& i, int code) {
            if (!SaveUndoRect(&i, 0, 0, i.m_nWidth, i.m_nHeight, code))
                throw std::bad_alloc();
        };
        EveryFailurePoint(
            [&] {
                bool oom = false;
                EXPECT_TRUE(filters::RunSimpleFilterCommand(img, id, record, &oom));
                return !oom;
            },
            [&](bool ok) {
                EXPECT_FALSE(ok);
                before.ExpectSame(img);
                EXPECT_TRUE(img.m_redoList.empty());
            });
        EXPECT_EQ(img.GetHistoryCodes().size(), 2u) << "one step once it completes";
        EXPECT_FALSE(img.m_bmpDisplay == before.display);
    }
}

// The edit commands and everything that lifts a selection again (clear with
// a selection, the text mask, the colour-mode change), on a selection lifted
// from the image and on a pasted one: each completes, or reports the failure
// with the image, its selection and its history exactly as they were.
TEST(OutOfMemory, EditCommandsAndLiftsCompleteOrChangeNothing)
{
    TextSamples text;
    text.width = 3;
    text.height = 2;
    text.covered = {1, 0, 1, 1, 1, 0};
    using Op = std::function<bool(CPaintImage&)>;
    const struct {
        const char* name;
        Op op;
    } ops[] = {
        {"clear", [](CPaintImage& i) { return ClearToBackground(i, RGB(10, 20, 30), FALSE) != FALSE; }},
        {"cut", [](CPaintImage& i) { return CutToBackground(i, RGB(10, 20, 30), FALSE) != FALSE; }},
        {"paste", [](CPaintImage& i) { return PasteAsFloating(i, test_bitmaps::Solid(4, 3, RGB(1, 2, 3)), nullptr, TRUE) != FALSE; }},
        {"text", [&](CPaintImage& i) { return InsertTextSelection(i, 5, 4, text) != FALSE; }},
        {"colour mode", [](CPaintImage& i) { return imagecmd::ConvertColorMode(i, imagecmd::MODE_GRAY, 0, UNDO_COLOR_MODE); }},
    };
    for (const bool pasted : {false, true}) {
        for (const auto& o : ops) {
            SCOPED_TRACE(std::string(o.name) + (pasted ? " on a pasted piece" : " on a lifted selection"));
            CPaintImage img;
            MakePattern(img, 12, 9);
            img.StartHistory(UNDO_NEW_IMAGE);
            if (pasted)
                ASSERT_TRUE(PasteAsFloating(img, test_bitmaps::Solid(3, 3, RGB(200, 100, 0)), nullptr, TRUE));
            else
                SelectAndLift(img, CRect(2, 2, 7, 6));
            const ImageSnapshot before(img);
            const int points = EveryFailurePoint([&] { return o.op(img); },
                                                 [&](bool ok) {
                                                     EXPECT_FALSE(ok) << "a failure is not a success";
                                                     before.ExpectSame(img);
                                                     EXPECT_IMAGE_COHERENT(img);
                                                 });
            EXPECT_GT(points, 0);
            EXPECT_EQ(img.GetHistoryCodes().size(), before.history.size() + 1) << "one step once it completes";
            EXPECT_IMAGE_COHERENT(img);
        }
    }
}

TEST(OutOfMemory, OutlineTraceSaysWhichArrayCouldNotGrow)
{
    EXPECT_STREQ(OutlineFailureText(OutlineFailure::RunLists),
                 "allocate_empty_segs(): Unable to reallocate empty segments array for mask boundary.");
    EXPECT_STREQ(OutlineFailureText(OutlineFailure::Segments),
                 "make_seg(): Unable to reallocate segments array for mask boundary.");
    // A thread of its own: the tracer's working arrays start empty.
    std::thread([] {
        struct Traced {
            OutlineFailure failure;
            int count;
        };
        auto trace = [](CPaintImage& img) {
            BoundSeg* segs = nullptr;
            int n = -1;
            img.InvalidateMaskBounds();
            const OutlineFailure f = img.TraceBoundary(&segs, &n);
            EXPECT_EQ(segs, img.m_pOutline);
            EXPECT_EQ(n, img.m_nOutlineSegs);
            return Traced{f, n};
        };
        // A wide picture: its column starts and run lists cannot be made.
        CPaintImage wide;
        wide.m_nWidth = 100000;
        wide.m_nHeight = 2;
        wide.m_pMask.Allocate(100000, 2);
        wide.m_pMask[5] = 255;
        {
            out_of_memory::RefuseBlocksFrom refuse(std::size_t(1) << 18);
            const Traced t = trace(wide);
            EXPECT_EQ(t.failure, OutlineFailure::RunLists);
            EXPECT_EQ(t.count, 0);
        }
        EXPECT_EQ(trace(wide).failure, OutlineFailure::None);
        EXPECT_EQ(wide.m_nOutlineSegs, 4);
        wide.FreeOutline();

        // A chequered selection: 4 segments a selected pixel, 3.6 MB of them.
        CPaintImage chequer;
        chequer.m_nWidth = chequer.m_nHeight = 300;
        chequer.m_pMask.Allocate(300, 300);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                chequer.m_pMask[y * 300 + x] = (x + y) % 2 ? 255 : 0;
        for (int round = 0; round < 2; ++round) {
            // First the segments cannot grow; then, with the tracer's arrays
            // grown by the trace between, the image's copy of them cannot be made.
            SCOPED_TRACE(round);
            {
                out_of_memory::RefuseBlocksFrom refuse(std::size_t(1) << 20);
                const Traced t = trace(chequer);
                EXPECT_EQ(t.failure, OutlineFailure::Segments);
                EXPECT_EQ(t.count, 0);
            }
            EXPECT_EQ(trace(chequer).failure, OutlineFailure::None);
            EXPECT_EQ(chequer.m_nOutlineSegs, 4 * 45000);
        }
        chequer.FreeOutline();
    }).join();
}

// A step refused part way while every later allocation is refused too: its
// take-back asks for no memory, so the result is false and the picture, its
// selection and its History are as they were, for every kind of step
// recorded and taken back this way, with no selection, a lifted one and a
// pasted one, and with no History rows, a redo row or a full History: the rows a new step
// ends come back, still restorable, and the History panel never hears of
// the refused step.
TEST(OutOfMemory, ARefusedStepIsTakenBackWithoutAskingForMemory)
{
    TextSamples text;
    text.width = 3;
    text.height = 2;
    text.covered = {1, 0, 1, 1, 1, 0};
    const auto record = [](CPaintImage& i, int code) {
        if (!SaveUndoRect(&i, 0, 0, i.m_nWidth, i.m_nHeight, code))
            throw std::bad_alloc();
    };
    using Op = std::function<bool(CPaintImage&)>;
    const struct {
        const char* name;
        Op op;
    } ops[] = {
        {"filter",
         [&](CPaintImage& i) {
             bool oom = false;
             return filters::RunSimpleFilterCommand(i, 30002u /* blur */, record, &oom) && !oom;
         }},
        {"fill", [](CPaintImage& i) { return imagecmd::FillImage(i, RGB(1, 2, 3), 0, 60); }},
        {"clear", [](CPaintImage& i) { return ClearToBackground(i, RGB(10, 20, 30), FALSE) != FALSE; }},
        {"cut", [](CPaintImage& i) { return CutToBackground(i, RGB(10, 20, 30), FALSE) != FALSE; }},
        {"paste", [](CPaintImage& i) { return PasteAsFloating(i, test_bitmaps::Solid(4, 3, RGB(1, 2, 3)), nullptr, TRUE) != FALSE; }},
        {"rotate", [](CPaintImage& i) { return TransformCanvas(i, CanvasOp::RotateRight) != FALSE; }},
        {"flip", [](CPaintImage& i) { return TransformCanvas(i, CanvasOp::FlipVert) != FALSE; }},
        {"image size", [](CPaintImage& i) { return imagecmd::ResizeImage(i, 15, 11, SIZE_RESAMPLE) == imagecmd::CMD_DONE; }},
        {"canvas size",
         [](CPaintImage& i) { return imagecmd::RebuildCanvas(i, 15, 11, 4, RGB(7, 8, 9)) == imagecmd::CMD_DONE; }},
        {"colour mode", [](CPaintImage& i) { return imagecmd::ConvertColorMode(i, imagecmd::MODE_GRAY, 0, UNDO_COLOR_MODE); }},
        {"text", [&](CPaintImage& i) { return InsertTextSelection(i, 5, 4, text) != FALSE; }},
        {"select all", [](CPaintImage& i) { return SelectAllImage(i) != FALSE; }},
        {"inverse", [](CPaintImage& i) { return InverseSelection(i) != FALSE; }},
        {"mask move", [](CPaintImage& i) { return i.OffsetMask(2, 1) != FALSE; }},
        {"crop",
         [](CPaintImage& i) {
             const int frame[4] = {1, 1, 8, 6};
             std::copy(std::begin(frame), std::end(frame), i.m_rcCrop);
             i.m_bCropPending = TRUE;
             return i.ApplyCrop() != FALSE;
         }},
    };
    const std::function<void(CPaintImage&)> selections[] = {
        nullptr,
        [](CPaintImage& i) { SelectAndLift(i, CRect(2, 2, 7, 6)); },
        [](CPaintImage& i) {
            ASSERT_TRUE(PasteAsFloating(i, test_bitmaps::Solid(3, 3, RGB(200, 100, 0)), nullptr, TRUE));
        },
    };
    for (const KeptHistory history : kKeptHistories) {
        for (int selection = 0; selection < 3; ++selection) {
            for (const auto& o : ops) {
                SCOPED_TRACE(testing::Message() << o.name << (selection == 0 ? "" : selection == 1 ? ", lifted" : ", pasted")
                                                << KeptHistoryName(history));
                CPaintImage img;
                ASSERT_NO_FATAL_FAILURE(MakeKeptHistory(img, history, selections[selection]));
                RecordingObserver panel; // the walk is the engine's
                ListenAsPanel(img, panel);
                const ImageSnapshot before(img);
                EveryFailurePoint<FailAllocationsFrom>([&] { return o.op(img); },
                                                       [&](bool ok) {
                                                           EXPECT_FALSE(ok) << "a failure is not a success";
                                                           ExpectHistoryKept(img, before, panel, history);
                                                       });
                img.RemoveObserver(&panel);
            }
        }
    }
}
