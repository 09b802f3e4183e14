// Clear, cut and paste on the image: what each changes, that each is one
// undoable step (cut too: its pixels come back), the paste's masks when the
// picture is larger than the image, and the palette snap.
#include <gtest/gtest.h>

#include "image/edit_ops.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "image_fixtures.h"
#include "../test_bitmaps.h"

namespace {

using namespace image_test;
using test_bitmaps::Solid;

// The background colour that clear and cut leave behind, passed in by each test.
constexpr COLORREF kBg = RGB(10, 20, 30);

bool AllColor(const Bitmap& b, COLORREF c, const CRect& r)
{
    // The right and bottom edges are exclusive, as usual for CRect: (1, 1, 4, 3) covers columns 1
    // to 3 and rows 1 to 2, six pixels. An empty rectangle counts as matching.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (b.GetPixelColor(y, x) != c)
                return false;
    return true;
}

} // namespace

TEST(EditOps, ClipSourceIsTheFloatingSelectionOrTheWholeImage)
{
    CPaintImage img;
    MakePattern(img, 10, 8);
    ClipSource whole = GetClipSource(img);
    // The addresses are compared, not the pixels: the source points into the image and owns
    // nothing. It must not be used after the image is gone or its floating bitmap has been
    // replaced.
    EXPECT_EQ(whole.bitmap, &img.m_bmpDisplay);
    EXPECT_EQ(whole.mask, nullptr);
    SelectAndLift(img, CRect(2, 2, 5, 6));
    ClipSource part = GetClipSource(img);
    EXPECT_EQ(part.bitmap, &img.m_bmpFloat);
    // Columns 2 to 4 of the image, so the lifted piece is 3 wide and has its own mask.
    EXPECT_EQ(part.bitmap->GetWidth(), 3);
    EXPECT_EQ(part.mask, img.m_pFloatMask.get());
}

TEST(EditOps, ClearWithoutSelectionFillsAndUndoes)
{
    CPaintImage img;
    MakePattern(img, 6, 4);
    img.StartHistory(UNDO_NEW_IMAGE);
    // A copy made before the clear, because the displayed image is changed in place.
    const Bitmap before = img.m_bmpDisplay;
    ASSERT_TRUE(ClearToBackground(img, kBg, FALSE));
    EXPECT_TRUE(AllColor(img.m_bmpDisplay, kBg, CRect(0, 0, 6, 4)));
    // Displayed and base image must both be filled; otherwise the old pixels could return the next
    // time the display is rebuilt from the base.
    EXPECT_TRUE(img.m_bmpBase == img.m_bmpDisplay);
    EXPECT_EQ(img.GetHistoryCodes().back(), UNDO_CLEAR_AREA);
    ASSERT_TRUE(UndoLastStep(&img));
    EXPECT_TRUE(img.m_bmpDisplay == before);
    EXPECT_IMAGE_COHERENT(img);
}

TEST(EditOps, ClearWithSelectionKeepsTheSelection)
{
    CPaintImage img;
    MakePattern(img, 6, 4);
    img.StartHistory(UNDO_NEW_IMAGE);
    SelectAndLift(img, CRect(1, 1, 4, 3));
    const std::vector<BYTE> mask = MaskBytes(img);
    const Bitmap before = img.m_bmpDisplay;
    ASSERT_TRUE(ClearToBackground(img, kBg, FALSE));
    EXPECT_TRUE(AllColor(img.m_bmpDisplay, kBg, CRect(1, 1, 4, 3)));
    // A pixel outside the selection shows that the fill stopped at its edge.
    EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(0, 0), before.GetPixelColor(0, 0));
    EXPECT_TRUE(img.HasFloatingSelection());
    EXPECT_TRUE(img.SelectionOn());
    EXPECT_EQ(MaskBytes(img), mask);
    // Clearing changes colours only: the piece still floats at the same place with the same mask,
    // so the user can go on working with the selection.
    EXPECT_EQ(img.m_rcFloat, CRect(1, 1, 4, 3));
    EXPECT_IMAGE_COHERENT(img);
    ASSERT_TRUE(UndoLastStep(&img));
    EXPECT_TRUE(img.m_bmpDisplay == before);
}

TEST(EditOps, CutIsUndoable)
{
    // Both branches of cut run through the same checks: with no selection the whole 6 x 4 image
    // goes, otherwise just the lifted rectangle.
    for (bool withSelection : {false, true}) {
        SCOPED_TRACE(withSelection);
        CPaintImage img;
        MakePattern(img, 6, 4);
        img.StartHistory(UNDO_NEW_IMAGE);
        if (withSelection)
            SelectAndLift(img, CRect(1, 1, 4, 3));
        const Bitmap before = img.m_bmpDisplay;
        const std::vector<BYTE> mask = MaskBytes(img);
        ASSERT_TRUE(CutToBackground(img, kBg, FALSE));
        const CRect cut = withSelection ? CRect(1, 1, 4, 3) : CRect(0, 0, 6, 4);
        EXPECT_TRUE(AllColor(img.m_bmpDisplay, kBg, cut));
        EXPECT_FALSE(img.HasFloatingSelection());
        EXPECT_FALSE(img.SelectionOn());
        // One mask byte for each of the 6 x 4 = 24 pixels, all zero: unlike clear, cut also ends
        // the selection.
        EXPECT_EQ(MaskBytes(img), std::vector<BYTE>(24, 0));
        EXPECT_IMAGE_COHERENT(img);
        ASSERT_TRUE(UndoLastStep(&img));
        EXPECT_TRUE(img.m_bmpDisplay == before);
        // Undo has to bring back more than pixels: the mask bytes, and the floating state if there
        // was one before the cut.
        EXPECT_EQ(MaskBytes(img), mask);
        EXPECT_EQ(img.HasFloatingSelection(), withSelection);
    }
}

TEST(EditOps, CutKeepsThePixelsWhileTheMovePanelKeepsACopy)
{
    CPaintImage img;
    MakePattern(img, 6, 4);
    SelectAndLift(img, CRect(1, 1, 4, 3));
    const Bitmap before = img.m_bmpDisplay;
    // TRUE as the last argument makes the cut leave the displayed pixels alone while it still
    // drops the selection. The other tests pass FALSE and see the area filled.
    ASSERT_TRUE(CutToBackground(img, kBg, TRUE));
    EXPECT_TRUE(img.m_bmpDisplay == before);
    EXPECT_FALSE(img.SelectionOn());
}

TEST(EditOps, PasteLargerThanTheImage)
{
    CPaintImage img;
    MakePattern(img, 5, 5);
    img.StartHistory(UNDO_NEW_IMAGE);
    Bitmap clip = Solid(10, 10, RGB(200, 100, 50));
    std::vector<BYTE> mask(100, 0);
    // A checkerboard, so that neighbouring mask bytes differ and a copy shifted by one pixel or
    // one row fails.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            mask[y * 10 + x] = (x + y) % 2 ? 255 : 0;
    const Bitmap before = img.m_bmpDisplay;
    ASSERT_TRUE(PasteAsFloating(img, clip, mask.data(), TRUE));
    // The floating piece keeps its full width of 10, while its rectangle is cut to the 5 x 5
    // image. The part that hangs over is not thrown away.
    EXPECT_EQ(img.m_nFloatWidth, 10);
    EXPECT_EQ(img.m_bmpFloat.GetWidth(), 10);
    EXPECT_EQ(img.m_rcFloat, CRect(0, 0, 5, 5));
    EXPECT_TRUE(img.FloatDetached());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            // The image mask has rows of 5 and the pasted mask rows of 10, so the copy must go row
            // by row. Pixel x = 1, y = 2 is index 11 here and 21 there, value 255; copying
            // straight through would put the 0 from index 11 in its place.
            EXPECT_EQ(img.m_pMask[y * 5 + x], mask[y * 10 + x]);
            EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(y, x),
                      mask[y * 10 + x] ? RGB(200, 100, 50) : before.GetPixelColor(y, x));
        }
    EXPECT_EQ(img.GetHistoryCodes().back(), UNDO_PASTE);
    EXPECT_IMAGE_COHERENT(img);
    ASSERT_TRUE(UndoLastStep(&img));
    EXPECT_TRUE(img.m_bmpDisplay == before);
    EXPECT_FALSE(img.HasFloatingSelection());
}

TEST(EditOps, SecondPasteReplacesTheFirstAndUndoBringsItBack)
{
    CPaintImage img;
    MakePattern(img, 6, 6);
    img.StartHistory(UNDO_NEW_IMAGE);
    ASSERT_TRUE(PasteAsFloating(img, Solid(3, 3, RGB(255, 0, 0)), nullptr, TRUE));
    const Bitmap first = img.m_bmpDisplay;
    ASSERT_TRUE(PasteAsFloating(img, Solid(2, 2, RGB(0, 0, 255)), nullptr, TRUE));
    // The first paste's pixels outside the second are gone from the image...
    EXPECT_NE(img.m_bmpDisplay.GetPixelColor(2, 2), RGB(255, 0, 0));
    // This pixel lies under both pastes and shows the later one; (2, 2) above lies in the 3 x 3
    // piece but outside the 2 x 2 one.
    EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(1, 1), RGB(0, 0, 255));
    // ...but not lost.
    ASSERT_TRUE(UndoLastStep(&img));
    EXPECT_TRUE(img.m_bmpDisplay == first);
    // The first piece is floating again with its own width, so undo restores the selection state
    // and not just the picture.
    EXPECT_EQ(img.m_nFloatWidth, 3);
}

TEST(EditOps, PasteFollowsTheImageColourMode)
{
    CPaintImage img;
    MakePattern(img, 4, 4);
    // A 16-colour image whose table has a duplicate: the first entry wins.
    std::vector<RGBQUAD> table(16, RGBQUAD{0, 0, 0, 0});
    table[3] = RGBQUAD{0, 0, 250, 0}; // blue, green, red
    table[4] = RGBQUAD{0, 0, 250, 0};
    table[5] = RGBQUAD{250, 250, 250, 0};
    img.SetPaletteTable(table);
    // Set by hand to make the pattern image a palette image, so the paste has to fit its colours
    // to the table set above.
    img.m_nColorMode = 1;
    img.m_nBitsPerPixel = 4;
    Bitmap pic;
    pic.Create(2, 1, 24);
    pic.PutPixelColor(0, 0, RGB(240, 10, 0));
    pic.PutPixelColor(0, 1, RGB(230, 240, 235));
    ASSERT_TRUE(PasteAsFloating(img, pic, nullptr, TRUE));
    for (int x = 0; x < 2; ++x) {
        const COLORREF c = img.m_bmpFloat.GetPixelColor(0, x);
        // The pasted piece may hold table colours only. RGBQUAD stores blue first, so the entry is
        // put together again in RGB order before comparing.
        bool inTable = false;
        for (const RGBQUAD& e : table)
            inTable = inTable || c == RGB(e.rgbRed, e.rgbGreen, e.rgbBlue);
        EXPECT_TRUE(inTable) << x;
    }

    // Snap alone: the first of two equal entries, and the nearest by distance.
    Bitmap snap;
    snap.Create(2, 1, 24);
    snap.PutPixelColor(0, 0, RGB(249, 1, 1));
    // By squared distance, white is 3 * 50 * 50 = 7500 away, red 82500 and black 120000, so this
    // light grey becomes (250, 250, 250).
    snap.PutPixelColor(0, 1, RGB(200, 200, 200));
    SnapToPalette(snap, table.data(), 16);
    EXPECT_EQ(snap.GetPixelColor(0, 0), RGB(250, 0, 0));
    EXPECT_EQ(snap.GetPixelColor(0, 1), RGB(250, 250, 250));

    // Grey and black-and-white images.
    for (int mode : {0, 3}) {
        Bitmap b;
        b.Create(3, 1, 24);
        b.PutPixelColor(0, 0, RGB(200, 30, 90));
        b.PutPixelColor(0, 1, RGB(10, 250, 20));
        // Neither of these modes needs a colour table, so none is passed.
        ConvertToColorMode(b, mode, 0, nullptr, 0);
        // The reduction changes colours, not the storage: the bitmap stays at 24 bits, so the same
        // pixel code goes on working with it.
        ASSERT_EQ(b.GetBitsPerPixel(), 24);
        for (int x = 0; x < 3; ++x) {
            const COLORREF c = b.GetPixelColor(0, x);
            EXPECT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) << mode;
            // Mode 0 is the strict one: beyond having equal channels, each pixel must be pure
            // black or pure white.
            if (mode == 0) {
                EXPECT_TRUE(GetRValue(c) == 0 || GetRValue(c) == 255);
            }
        }
    }
}

TEST(EditOps, RefusesEmptyInput)
{
    // An image without pixels: cut and clear have nothing to fill and return false.
    CPaintImage img;
    EXPECT_FALSE(CutToBackground(img, kBg, FALSE));
    EXPECT_FALSE(ClearToBackground(img, kBg, FALSE));
    MakePattern(img, 3, 3);
    img.StartHistory(UNDO_NEW_IMAGE);
    EXPECT_FALSE(PasteAsFloating(img, Bitmap(), nullptr, TRUE));
    // The one entry is the step from StartHistory. A refused paste must not add another, or the
    // user would have an undo that does nothing.
    EXPECT_EQ(img.GetHistoryCodes().size(), 1u);
}
