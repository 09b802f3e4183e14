// An emptied selection mask gives its memory back: a large picture's mask
// costs only the pages something is selected in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "image/image_commands.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "image_fixtures.h"
#include "../resident_pages.h"

namespace {

using test_memory::ResidentPages;

constexpr int kSide = 1024; // a mask of 256 pages
const CRect kKept(100, 200, 116, 216); // what stays selected, where a case keeps something

// Every way the image empties its mask, each after every page of it was
// written (a select-all, or a box selected after one); keeps is what stays
// selected.
struct Case {
    std::string name;
    std::function<void(CPaintImage&)> empty;
    CRect keeps;
};

// Only kKept selected, on a mask whose every page was written.
void SelectOnlyTheBox(CPaintImage& img)
{
    image_test::FillMask(img, 0, 0, kSide, kSide, 0);
    image_test::FillMask(img, kKept.left, kKept.top, kKept.right, kKept.bottom, 255);
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"a picture opened over it",
         [](CPaintImage& img) {
             Bitmap decoded = img.m_bmpDisplay;
             ASSERT_TRUE(img.FinishLoad("picture.bmp", BITMAP_SUCCESS, decoded, ImageSourceInfo{}));
         },
         CRect()},
        {"the selection ended", [](CPaintImage& img) { img.EndSelection(); }, CRect()},
        {"the picture's size changed",
         [](CPaintImage& img) { ASSERT_EQ(imagecmd::ResizeImage(img, kSide - 16, kSide, 0), imagecmd::CMD_DONE); }, CRect()},
        {"a selection step taken back",
         [](CPaintImage& img) {
             // The step was recorded over an empty mask before the select-all.
             ASSERT_TRUE(UndoLastStep(&img));
         },
         CRect()},
        {"the selection moved",
         [](CPaintImage& img) {
             SelectOnlyTheBox(img);
             ASSERT_TRUE(img.OffsetMask(10, 20));
         },
         CRect(kKept.left + 10, kKept.top + 20, kKept.right + 10, kKept.bottom + 20)},
        {"the mask made from a lifted piece",
         [](CPaintImage& img) {
             SelectOnlyTheBox(img);
             img.LiftBox(kKept);
             img.MaskFromFloating();
         },
         kKept},
    };
    return cases;
}

TEST(MaskMemory, AnEmptiedMaskHoldsOnlyThePagesStillSelected)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        CPaintImage img;
        image_test::MakePattern(img, kSide, kSide);
        img.SetHistoryDepth(0);
        ASSERT_TRUE(SaveUndoSelection(&img, UNDO_SELECT_RECT));
        image_test::FillMask(img, 0, 0, kSide, kSide, 255);
        ASSERT_GT(ResidentPages(img.m_pMask.get(), img.m_pMask.Size()), 250);

        c.empty(img);
        // As the view does on every repaint.
        img.TraceBoundary(nullptr, nullptr);

        const int w = img.m_nWidth, h = img.m_nHeight;
        ASSERT_TRUE(img.m_pMask.Fits(w, h));
        const std::size_t n = img.m_pMask.Size();
        // Counted before the bytes are read: on some systems a read maps a
        // page in. The kept box's 16 rows of 1 KB lie on a few pages.
        EXPECT_LE(ResidentPages(img.m_pMask.get(), n), c.keeps.IsRectEmpty() ? 2 : 6);
        const std::vector<BYTE> mask = image_test::MaskBytes(img);
        int selected = 0, wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool in = c.keeps.PtInRect(CPoint(x, y)) != FALSE;
                selected += mask[std::size_t(y) * w + x] != 0;
                wrong += (mask[std::size_t(y) * w + x] != 0) != in;
            }
        EXPECT_EQ(wrong, 0) << selected << " bytes selected";
        EXPECT_IMAGE_COHERENT(img);
    }
}

} // namespace
