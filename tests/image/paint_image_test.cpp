/*
 * Pins down how CPaintImage keeps its display and base bitmaps, masks, palette and undo list in
 * step while an image is set up, replaced or refused. A colour mode follows from the source depth
 * through ApplyColorModeRule or from the kind given to Create, and both also set the colour count
 * and palette pointer read through g_nImageColors and g_pImagePalette. Because those two outlive a
 * single image, some tests watch them across several images. CheckInvariants returns text that is
 * empty while the state holds together, and one test damages a sound image in one way at a time to
 * see the fault named.
 */
#include <gtest/gtest.h>

#include "image/paint_image.h"
#include "image/undo.h"
#include "image_fixtures.h"

namespace {

using namespace image_test;

TEST(PaintImage, ConstructionState)
{
    // Without a mask the selection state is already settled: both the empty flag and the valid-box
    // flag are set while m_pMask is still null.
    CPaintImage img;
    EXPECT_FALSE(img.m_bmpDisplay.IsAllocated());
    EXPECT_FALSE(img.m_pMask);
    EXPECT_FALSE(img.m_pFloatMask);
    EXPECT_TRUE(img.m_bMaskEmpty);
    EXPECT_TRUE(img.m_bMaskBoxValid);
    EXPECT_TRUE(img.m_undoList.empty());
}

TEST(PaintImage, ColorModeRule)
{
    // The reserved byte 77 has to come out as 0 in the palette, so source entries cannot be taken
    // over byte for byte.
    std::vector<RGBQUAD> twoColours = {RGBQUAD{0, 0, 200, 77}, RGBQUAD{0, 200, 0, 77}};
    std::vector<RGBQUAD> sixteen(16, RGBQUAD{1, 2, 3, 0});
    // Used for both 8-bit rows: the palette row keeps entry 1 as {9, 8, 7}, while the grey row
    // ignores the table and expects the ramp value {1, 1, 1}.
    std::vector<RGBQUAD> own256(256, RGBQUAD{9, 8, 7, 0});
    struct Case {
        const char* what;
        ImageSourceInfo info;
        int mode;
        BOOL indexed;
        // Two to the power of the depth, e.g. 4 bits give 16. For 32 bits that no longer fits in
        // an unsigned, so the count stops at 0xFFFFFFFF instead of wrapping to 0.
        unsigned colors;
        bool hasPalette;
        RGBQUAD entry1; // expected palette entry 1 when there is one
        DWORD flags;
    } cases[] = {
        {"1-bit black/white", {1, true, {}}, 0, FALSE, 2, true, RGBQUAD{255, 255, 255, 0}, 0},
        {"1-bit two colours", {1, false, twoColours}, 1, TRUE, 2, true, RGBQUAD{0, 200, 0, 0}, 0x10002},
        {"4-bit", {4, false, sixteen}, 1, TRUE, 16, true, RGBQUAD{1, 2, 3, 0}, 0x10002},
        {"8-bit grey", {8, true, own256}, 3, FALSE, 256, true, RGBQUAD{1, 1, 1, 0}, 0},
        {"8-bit palette", {8, false, own256}, 2, TRUE, 256, true, RGBQUAD{9, 8, 7, 0}, 0x10002},
        {"16-bit", {16, false, {}}, 4, FALSE, 65536, false, {}, 0},
        {"24-bit", {24, false, {}}, 4, FALSE, 16777216, false, {}, 0},
        {"32-bit", {32, false, {}}, 4, FALSE, 0xFFFFFFFFu, false, {}, 0},
    };
    for (const Case& c : cases) {
        ScopedAppState state;
        CPaintImage img;
        img.ApplyColorModeRule(c.info);
        EXPECT_EQ(img.m_nColorMode, c.mode) << c.what;
        EXPECT_EQ(img.m_bIndexed, c.indexed) << c.what;
        EXPECT_EQ(img.m_nBitsPerPixel, c.info.nBitsPerPixel) << c.what;
        EXPECT_EQ(g_nImageColors(), c.colors) << c.what;
        EXPECT_EQ(img.m_dwColorResFlags, c.flags) << c.what;
        EXPECT_EQ(img.m_pPalette != nullptr, c.hasPalette) << c.what;
        EXPECT_EQ(g_pImagePalette(), img.m_pPalette) << c.what;
        if (c.hasPalette) {
            EXPECT_EQ(img.m_paletteTable.size(), c.colors) << c.what;
            EXPECT_EQ(img.m_pPalette[1], c.entry1) << c.what;
            EXPECT_EQ(img.m_pPalette[0].rgbReserved, 0) << c.what;
        } else {
            EXPECT_GT(g_nImageColors(), 256u) << c.what << " must not count as indexed";
        }
    }
}

TEST(PaintImage, UnknownDepthCountsWhatItsBitsSay)
{
    // The pixels already there play no part: a depth of 0 is one colour.
    ScopedAppState state;
    CPaintImage img;
    // Kind 2 makes a 24-bit image, which has no palette, so the one-entry table checked below must
    // come from the rule applied afterwards.
    ASSERT_TRUE(img.Create(4, 3, 0, 2));
    img.ApplyColorModeRule({0, false, {}});
    EXPECT_EQ(g_nImageColors(), 1u);
    EXPECT_EQ(img.m_paletteTable.size(), 1u);
    EXPECT_EQ(g_pImagePalette(), img.m_pPalette);
}

TEST(PaintImage, PaletteOfAnotherImageIsNotKept)
{
    CPaintImage grey;
    grey.ApplyColorModeRule({8, true, {}});
    ASSERT_NE(g_pImagePalette(), nullptr);
    {
        CPaintImage rgb;
        rgb.ApplyColorModeRule({24, false, {}});
        // Null although grey is still alive with its own table: the pointer follows the image the
        // rule was last applied to.
        EXPECT_EQ(g_pImagePalette(), nullptr);
    }
    // Allocated by hand so that its destructor runs before the check; the image has to withdraw
    // its table from the shared pointer when it dies.
    CPaintImage* shortLived = new CPaintImage;
    shortLived->ApplyColorModeRule({8, true, {}});
    delete shortLived;
    EXPECT_EQ(g_pImagePalette(), nullptr) << "no dangling table after the image is gone";
}

TEST(PaintImage, CreateKindsAndBackgrounds)
{
    // Background 0 is white, 1 is black and 2 takes bg. For kind 1 the nearest grey is the plain
    // mean of the channels: (200 + 10 + 10) / 3 gives 73.
    struct Case {
        int kind, background;
        COLORREF bg;
        int bits, mode;
        COLORREF pixel;
    } cases[] = {
        {0, 0, 0, 1, 0, RGB(255, 255, 255)},
        {0, 1, 0, 1, 0, RGB(0, 0, 0)},
        {0, 2, RGB(200, 10, 10), 1, 0, RGB(0, 0, 0)},      // nearer black than white
        {0, 2, RGB(200, 200, 100), 1, 0, RGB(255, 255, 255)},
        {1, 2, RGB(200, 10, 10), 8, 3, RGB(73, 73, 73)},   // the nearest grey
        {1, 2, RGB(10, 11, 12), 8, 3, RGB(11, 11, 11)},
        {2, 0, 0, 24, 4, RGB(255, 255, 255)},
        {2, 1, 0, 24, 4, RGB(0, 0, 0)},
        {2, 2, RGB(200, 10, 10), 24, 4, RGB(200, 10, 10)},
    };
    for (const Case& c : cases) {
        CPaintImage img;
        // Create takes the background before the kind, the reverse of the order in the table.
        ASSERT_TRUE(img.Create(5, 3, c.background, c.kind, c.bg));
        EXPECT_EQ(img.m_nBitsPerPixel, c.bits);
        EXPECT_EQ(img.m_nColorMode, c.mode);
        EXPECT_EQ(img.m_bmpDisplay.GetBitsPerPixel(), 24);
        // Row comes first, then column: (2, 4) is the last pixel of an image 5 wide and 3 high.
        EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(2, 4), c.pixel) << "kind " << c.kind << " bg " << c.background;
        EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(0, 0), c.pixel);
        EXPECT_EQ(g_nImageColors(), CPaintImage::ColorCountForBits(c.bits));
        EXPECT_EQ(img.m_pPalette != nullptr, c.bits <= 8);
    }
}

TEST(PaintImage, CreateGivesAFreshWorkingImage)
{
    CPaintImage img;
    RecordingObserver obs;
    // Attached before Create, so that the history report Create sends is recorded.
    img.AddObserver(&obs);
    ASSERT_TRUE(img.Create(7, 4, 0, 2));
    EXPECT_EQ(img.m_nWidth, 7);
    EXPECT_EQ(img.m_nHeight, 4);
    EXPECT_TRUE(img.m_bmpBase == img.m_bmpDisplay);
    ASSERT_TRUE(img.m_pMask);
    EXPECT_EQ(MaskBytes(img), std::vector<BYTE>(28, 0));
    EXPECT_FALSE(img.SelectionOn() || img.SelectionActive() || img.FloatDetached());
    ASSERT_EQ(img.m_undoList.size(), 1u);
    EXPECT_EQ(img.m_undoList.front()->nCode, UNDO_NEW_IMAGE);
    EXPECT_EQ(img.m_nHistoryIndex, 0);
    EXPECT_EQ(obs.rows, std::vector<int>{2});
    EXPECT_EQ(obs.current, 0);
    EXPECT_IMAGE_COHERENT(img);
}

TEST(PaintImage, SetDisplayBitmapKeepsSizeBaseAndMasksTogether)
{
    CPaintImage img;
    MakePattern(img, 6, 5);
    FillMask(img, 1, 1, 4, 4, 255);
    // Leaves a mask and a lifted piece sized for the old picture; both must be gone after the
    // swap, with a new zeroed mask of 9 * 2 = 18 bytes.
    ASSERT_TRUE(img.LiftBox(CRect(1, 1, 4, 4)));
    Bitmap next;
    ASSERT_EQ(next.Create(9, 2, 24), BITMAP_SUCCESS);
    next.Fill(RGB(1, 2, 3));
    img.SetDisplayBitmap(std::move(next));
    EXPECT_IMAGE_COHERENT(img);
    EXPECT_EQ(img.m_nWidth, 9);
    EXPECT_EQ(img.m_nHeight, 2);
    EXPECT_TRUE(img.m_bmpBase == img.m_bmpDisplay);
    EXPECT_EQ(img.m_pMask.Size(), 18u);
    EXPECT_EQ(MaskBytes(img), std::vector<BYTE>(18, 0));
    EXPECT_FALSE(img.HasFloatingSelection());
    EXPECT_FALSE(img.SelectionOn());
}

TEST(PaintImage, CheckInvariantsNamesWhatIsBroken)
{
    struct Case {
        const char* what;
        void (*breakIt)(CPaintImage&);
    } cases[] = {
        {"image size", [](CPaintImage& i) { i.m_nWidth = 3; }},
        {"base", [](CPaintImage& i) { i.m_bmpBase.Create(2, 2, 24); }},
        {"mask", [](CPaintImage& i) { i.m_pMask.Allocate(5, 5); }},
        {"floating mask", [](CPaintImage& i) { i.m_pFloatMask.Allocate(2, 2); }},
        {"floating bitmap", [](CPaintImage& i) {
             // Size and mask agree here, which leaves the absent bitmap as the thing to report.
             i.m_nFloatWidth = i.m_nFloatHeight = 2;
             i.m_pFloatMask.Allocate(2, 2);
         }},
        {"selection active without", [](CPaintImage& i) { ImageStateBreaker::SetSelectionActive(i, TRUE); }},
        {"detached without", [](CPaintImage& i) { ImageStateBreaker::SetFloatDetached(i, TRUE); }},
        {"palette", [](CPaintImage& i) {
             // Static, so the pointer stays valid after the lambda returns and only its ownership
             // is wrong.
             static RGBQUAD foreign[2];
             i.m_pPalette = foreign;
         }},
        {"history index", [](CPaintImage& i) { i.m_nHistoryIndex = 5; }},
        {"apart from the base", [](CPaintImage& i) {
             i.CopyDisplayToBase(CRect()); // equal, and known to be
             i.NoteDisplayDiffers(CRect(0, 0, 2, 2));
             // Byte 15 of row 3 starts the pixel in column 5, well beyond the 2 x 2 corner
             // declared as different. Flipping a bit guarantees a change whatever value was there.
             i.m_bmpDisplay.RowPtr(3)[5 * 3] ^= 1; // outside what may differ
         }},
    };
    for (const Case& c : cases) {
        CPaintImage img;
        MakePattern(img, 6, 4);
        ASSERT_EQ(img.CheckInvariants(), "");
        c.breakIt(img);
        // Searches for a fragment, since one damaged field may upset more than one rule.
        EXPECT_NE(img.CheckInvariants().find(c.what), std::string::npos) << c.what << ": " << img.CheckInvariants();
    }
}

TEST(PaintImage, CreateRejectsBadArguments)
{
    // One image takes all four refusals, so the closing checks show that none of them left pixels
    // or an undo step behind.
    CPaintImage img;
    EXPECT_FALSE(img.Create(0, 5, 0, 2));
    EXPECT_FALSE(img.Create(5, -1, 0, 2));
    EXPECT_FALSE(img.Create(5, 5, 0, 3));
    EXPECT_FALSE(img.Create(100000, 100000, 0, 2)) << "too large to allocate";
    EXPECT_FALSE(img.m_bmpDisplay.IsAllocated());
    EXPECT_TRUE(img.m_undoList.empty());
}

} // namespace
