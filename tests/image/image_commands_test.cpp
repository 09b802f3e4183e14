// The pixel work of the image dialogs: size and unit arithmetic, canvas
// placement, resize and canvas rebuild with undo and refusal of bad sizes,
// fill through the selection, the composite's layout and fade, and the
// colour-mode conversions with undo.
#include <set>

#include <gtest/gtest.h>

#include "image/blend.h"
#include "image/image_commands.h"
#include "image/undo.h"
#include "image_fixtures.h"
#include "../test_bitmaps.h"

using namespace imagecmd;
using image_test::FillMask;
using image_test::MakePattern;
using image_test::SelectAndLift;

namespace {

using test_bitmaps::PixelAt;

// Fills the base as well, so that display and base agree as they do in an image with no floating
// selection.
void Paint(CPaintImage& img, COLORREF c)
{
    img.m_bmpDisplay.Fill(c);
    img.m_bmpBase = img.m_bmpDisplay;
}

} // namespace

TEST(ImageSizeMath, MemoryFiguresAndUnitConversionsInSinglePrecision)
{
    // Kilobytes, rounded down: 640 * 480 * 3 / 1024 = 900.
    EXPECT_EQ(MemoryFigure(640, 480, 24), 900);
    EXPECT_EQ(MemoryFigure(320, 240, 24), 225);
    EXPECT_EQ(MemoryFigure(640, 480, 8), 300);
    // A pixel of 32 bits is counted with 3 bytes: 5000 * 5000 * 3 / 1024 = 73242, where 4 bytes
    // would give 97656.
    EXPECT_EQ(MemoryFigure(5000, 5000, 32), 73242);
    // 2.54f is slightly below 2.54, so the exact quotient falls just short of 72 and truncation
    // would lose a pixel; rounding to single precision brings it back to 72.
    EXPECT_EQ(PixelsFromCm(2.54f, 72), 72) << "all-double arithmetic gives 71";
    EXPECT_EQ(PixelsFromCm(2.54f, 0), 72) << "a resolution of 0 counts as 72 dpi";
    // 100 * 2.54 / 72 = 3.5277, cut after two decimals here and kept whole in the next check.
    EXPECT_FLOAT_EQ(CmFromPixelsTruncating(100, 72), 3.52f);
    EXPECT_NEAR(CmFromPixelsFloat(100, 72), 3.5277f, 1e-4);
    // The second argument is the unit: 1 multiplies by 72, 2 divides by 2.54 first, and 0 takes
    // the number as pixels and drops the fraction.
    EXPECT_EQ(CanvasToPixels(2.0f, 1), 144);
    EXPECT_EQ(CanvasToPixels(2.54f, 2), 72);
    EXPECT_EQ(CanvasToPixels(37.9f, 0), 37);
    EXPECT_EQ(CanvasToPixels(5000.0f, 1), 360000) << "the caller refuses it";
}

TEST(ImageSizeMath, MemoryFigureOfAnyTypedSizeStaysWithinAnInt)
{
    // The minimum is written as a subtraction because 0x80000000 does not fit an int and would be
    // an unsigned literal.
    constexpr int kMax = 0x7FFFFFFF, kMin = -0x7FFFFFFF - 1;
    const struct {
        // Too large a result stops at the int maximum: 2^20 x 2^20 bytes are exactly 2^30 KB, but
        // doubling one side gives 2^31, one too many. A side of zero or less gives 0, even when
        // two negative sides have a positive product. The 2097152 fits rows rounded up to whole
        // bytes: 2147483647 pixels of 4 bits take 2^30 bytes, and two such rows take 2^31.
        int w, h, bits, kb;
    } cases[] = {
        {kMax, kMax, 24, kMax}, {kMax, 1, 24, 6291455}, {kMax, kMax, 1, kMax}, {kMax, 2, 4, 2097152},
        {kMin, 5, 24, 0},       {5, kMin, 8, 0},        {kMin, kMin, 32, 0},   {0, kMax, 24, 0},
        {1 << 20, 1 << 20, 8, 1 << 30}, {1 << 21, 1 << 20, 8, kMax},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemoryFigure(c.w, c.h, c.bits), c.kb) << c.w << " x " << c.h << " at " << c.bits;
}

TEST(CanvasPlacementTable, AnchorsGroupsAndHalvesTruncatedTowardZero)
{
    struct Case {
        // Old size, new size, and the anchor cell counted row by row in a 3 x 3 grid, so 4 is the
        // centre and 8 the bottom right. A growing side moves the destination and a shrinking side
        // moves the source, each on its own: in the last case the width loses 40, half of it on
        // the left, while the height gains 70, all of it above.
        int cw, ch, nw, nh, cell;
        CanvasPlacement want;
    } cases[] = {
        {100, 100, 200, 100, 4, {50, 0, 0, 0, 100, 100}},
        {101, 100, 50, 100, 4, {0, 0, 25, 0, 50, 100}},
        {100, 100, 140, 130, 8, {40, 30, 0, 0, 100, 100}},
        {100, 100, 140, 130, 0, {0, 0, 0, 0, 100, 100}},
        {100, 100, 60, 70, 8, {0, 0, 40, 30, 60, 70}},
        {100, 100, 60, 170, 7, {0, 70, 20, 0, 60, 100}},
    };
    for (const Case& c : cases) {
        const CanvasPlacement p = PlaceOnCanvas(c.cw, c.ch, c.nw, c.nh, c.cell);
        EXPECT_EQ(p.dstX, c.want.dstX);
        EXPECT_EQ(p.dstY, c.want.dstY);
        EXPECT_EQ(p.srcX, c.want.srcX);
        EXPECT_EQ(p.srcY, c.want.srcY);
        EXPECT_EQ(p.width, c.want.width);
        EXPECT_EQ(p.height, c.want.height);
    }
    // A narrower canvas adds 1 and a lower one adds 2; an equal side counts as not smaller.
    EXPECT_EQ(CanvasGroup(100, 100, 100, 100), 0);
    EXPECT_EQ(CanvasGroup(100, 100, 99, 200), 1);
    EXPECT_EQ(CanvasGroup(100, 100, 200, 99), 2);
    EXPECT_EQ(CanvasGroup(100, 100, 1, 1), 3);
}

TEST(RebuildCanvas, PlacesTheOldPixelsOnBackgroundAndUndoBringsThemBack)
{
    CPaintImage img;
    MakePattern(img, 100, 100);
    const Bitmap before = img.m_bmpDisplay;
    // A lifted selection is present on purpose, because the rebuild has to drop it: its position
    // and mask belong to the old size.
    SelectAndLift(img, CRect(10, 10, 30, 30));
    ASSERT_EQ(RebuildCanvas(img, 200, 100, 4, RGB(1, 2, 3)), CMD_DONE);
    EXPECT_IMAGE_COHERENT(img);
    EXPECT_EQ(img.m_nWidth, 200);
    // The old 100 columns are centred in 200 and fill 50 to 149, so 49 and 150 are the nearest
    // background columns on either side.
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 49, 5), RGB(1, 2, 3));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 150, 5), RGB(1, 2, 3));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 50, 5), PixelAt(before, 0, 5));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 149, 99), PixelAt(before, 99, 99));
    EXPECT_FALSE(img.HasFloatingSelection());
    EXPECT_FALSE(img.SelectionOn());
    EXPECT_EQ(img.m_bmpBase, img.m_bmpDisplay);
    EXPECT_EQ(img.GetHistoryCodes(), (std::vector<int>{UNDO_NEW_IMAGE, UNDO_RESIZE_CANVAS}));

    ASSERT_TRUE(UndoLastStep(&img));
    EXPECT_IMAGE_COHERENT(img);
    EXPECT_EQ(img.m_nWidth, 100);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 50, 50), PixelAt(before, 50, 50));
}

TEST(SizeCommands, RefuseSizesOutside1To5000LeavingTheImageAndHistory)
{
    CPaintImage img;
    MakePattern(img, 20, 10);
    const Bitmap before = img.m_bmpDisplay;
    // Zero, negative and too large values, in either direction; 360000 is what 5000 units of 72
    // pixels come to.
    const int sizes[][2] = {{0, 10}, {10, 0}, {-3, 10}, {5001, 10}, {10, 360000}};
    for (const auto& s : sizes) {
        EXPECT_EQ(RebuildCanvas(img, s[0], s[1], 4, 0), CMD_BAD_SIZE);
        EXPECT_EQ(ResizeImage(img, s[0], s[1], SIZE_BICUBIC), CMD_BAD_SIZE);
    }
    EXPECT_EQ(img.m_bmpDisplay, before);
    // A refused call adds no history entry, so undo does not gain a step that changes nothing.
    EXPECT_EQ(img.GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});
    EXPECT_EQ(RebuildCanvas(img, 5000, 1, 0, 0), CMD_DONE) << "5000 is allowed";
}

TEST(ResizeImage, EveryModeResizesAsOneUndoableStep)
{
    for (std::uint32_t flag : {SIZE_NORMAL, SIZE_RESAMPLE, SIZE_BICUBIC}) {
        CPaintImage img;
        MakePattern(img, 40, 30);
        const Bitmap before = img.m_bmpDisplay;
        // Marks the old mask, so that a mask carried over or scaled to the new size would be
        // noticed.
        FillMask(img, 0, 0, 5, 5, 255);
        ASSERT_EQ(ResizeImage(img, 20, 15, flag), CMD_DONE);
        EXPECT_IMAGE_COHERENT(img);
        EXPECT_EQ(img.m_bmpDisplay.GetWidth(), 20);
        EXPECT_EQ(img.m_bmpDisplay.GetHeight(), 15);
        EXPECT_EQ(img.m_pMask[0], 0) << "a new empty mask";
        EXPECT_EQ(img.GetHistoryCodes(), (std::vector<int>{UNDO_NEW_IMAGE, UNDO_RESIZE_IMAGE}));
        ASSERT_TRUE(UndoLastStep(&img));
        // Scaling 20 x 15 back up could not recover the lost pixels, so an exact match means that
        // undo restores saved ones.
        EXPECT_EQ(img.m_bmpDisplay, before);
    }
}

TEST(FillImage, OpacityModesAndTheFloatingSelection)
{
    CPaintImage img;
    img.Create(8, 6, 1, 2); // black
    ASSERT_TRUE(FillImage(img, RGB(255, 255, 255), BLEND_NORMAL, 50));
    // 50 % is weight 127, which takes 0 to 127. The second fill moves 127 toward 255 by the same
    // weight: 127 + 128 * 127 / 255 = 190.75, rounded to 191.
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 3, 3), RGB(127, 127, 127));
    EXPECT_EQ(img.m_bmpBase, img.m_bmpDisplay);
    ASSERT_TRUE(FillImage(img, RGB(255, 255, 255), BLEND_BEHIND, 50)); // starts from the first result
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 0, 0), RGB(191, 191, 191));
    EXPECT_EQ(img.GetHistoryCodes(), (std::vector<int>{UNDO_NEW_IMAGE, UNDO_FILL_AREA, UNDO_FILL_AREA}));
    ASSERT_TRUE(UndoLastStep(&img));
    // Undo takes back only the second fill, since each fill is a step of its own.
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 0, 0), RGB(127, 127, 127));

    // Channels keep their order: a red fill stays red.
    ASSERT_TRUE(FillImage(img, RGB(200, 10, 0), BLEND_NORMAL, 500)); // clamped to 100 %
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 1, 1), RGB(200, 10, 0));

    CPaintImage sel;
    sel.Create(8, 6, 1, 2);
    SelectAndLift(sel, CRect(2, 2, 5, 4));
    ASSERT_TRUE(FillImage(sel, RGB(255, 255, 255), BLEND_NORMAL, 50));
    EXPECT_IMAGE_COHERENT(sel);
    EXPECT_EQ(PixelAt(sel.m_bmpDisplay, 2, 2), RGB(127, 127, 127));
    EXPECT_EQ(PixelAt(sel.m_bmpDisplay, 1, 2), RGB(0, 0, 0)) << "outside the selection";
    // The float starts at image (2, 2), so its pixel (0, 0) is the one just checked in the
    // display. Both must be filled, or the next composite would bring the old colour back.
    EXPECT_EQ(PixelAt(sel.m_bmpFloat, 0, 0), RGB(127, 127, 127));
    EXPECT_EQ(PixelAt(sel.m_bmpBase, 2, 2), RGB(0, 0, 0)) << "the base keeps what lies under the selection";

    // Modes with a blend loop: multiply white over grey keeps grey; difference of equal colours is black.
    CPaintImage grey;
    grey.Create(4, 4, 0, 2);
    Paint(grey, RGB(100, 100, 100));
    ASSERT_TRUE(FillImage(grey, RGB(255, 255, 255), BLEND_MULTIPLY, 100));
    // 100 * 255 / 255 = 100 for multiply; the difference below is 100 - 100 = 0.
    EXPECT_EQ(PixelAt(grey.m_bmpDisplay, 1, 1), RGB(100, 100, 100));
    ASSERT_TRUE(FillImage(grey, RGB(100, 100, 100), BLEND_DIFFERENCE, 100));
    EXPECT_EQ(PixelAt(grey.m_bmpDisplay, 1, 1), RGB(0, 0, 0));
}

TEST(Composite, PreviewPlacementAndTheVerticalPlacementTable)
{
    const PreviewPlace small = PlacePreview(100, 60, 275);
    EXPECT_EQ(small.scale, 1.0);
    // The figures fit centring in a square of 260: (260 - 100) / 2 = 80 across and (260 - 60) / 2
    // = 100 down, plus the offset passed in and a fixed 30. A larger picture is scaled down until
    // it fits, 520 / 260 = 2, and a small one is not enlarged.
    EXPECT_EQ(small.left, 80 + 275);
    EXPECT_EQ(small.top, 100 + 30);
    const PreviewPlace big = PlacePreview(520, 260, 10);
    EXPECT_EQ(big.scale, 2.0);
    EXPECT_EQ(big.width, 260);
    EXPECT_EQ(big.height, 130);

    struct Case {
        // Row join of the second image meets the middle row of the first, so top1 - top2 = join -
        // h1 / 2, and the smaller top is 0. For 100, 50, 90 that is 90 - 50 = 40: the first image
        // starts at row 40 and the height is 140. For 50, 100, 0 it is -25, so the second starts
        // at 25 and ends at 125.
        int h1, h2, join;
        CompositeRows want;
    } cases[] = {
        {100, 50, 25, {100, 0, 25}},  // h1 >= h2, v = 0
        {100, 50, 40, {100, 0, 10}},  // v > 0, still inside
        {100, 50, 90, {140, 40, 0}},  // v > 0, pushes the first down
        {100, 50, 0, {100, 0, 50}},   // v < 0
        {50, 100, 60, {100, 35, 0}},  // h1 < h2, v > 0
        {50, 100, 40, {100, 15, 0}},  // v <= 0, inside
        {50, 100, 0, {125, 0, 25}},   // v <= 0, pushes the second down
    };
    for (const Case& c : cases) {
        const CompositeRows r = PlaceCompositeRows(c.h1, c.h2, c.join);
        EXPECT_EQ(r.height, c.want.height) << c.h1 << " " << c.h2 << " " << c.join;
        EXPECT_EQ(r.top1, c.want.top1) << c.h1 << " " << c.h2 << " " << c.join;
        EXPECT_EQ(r.top2, c.want.top2) << c.h1 << " " << c.h2 << " " << c.join;
    }
}

TEST(Composite, SideBySideRedBandsAndTheFade)
{
    CPaintImage a;
    MakePattern(a, 100, 100);
    const std::vector<BYTE> p1 = RgbPixels(a.m_bmpDisplay);
    CompositeResult out;
    // With no overlap and equal heights each output row is 600 bytes, and its two halves of 300
    // bytes must be the same picture.
    ASSERT_TRUE(ComposeImages(p1.data(), 100, 100, p1.data(), 100, 100, 0, 50, 100, out));
    EXPECT_EQ(out.width, 200);
    EXPECT_EQ(out.height, 100);
    for (int y : {0, 57, 99})
        EXPECT_TRUE(std::equal(&out.pixels[y * 600], &out.pixels[y * 600 + 300], &out.pixels[y * 600 + 300]));

    std::vector<BYTE> p2(100 * 50 * 3, 200);
    // Joined at its own middle, the 50 rows of the second image fill rows 25 to 74; the uncovered
    // rows above and below are red.
    ASSERT_TRUE(ComposeImages(p1.data(), 100, 100, p2.data(), 100, 50, 0, 25, 100, out));
    EXPECT_EQ(out.height, 100);
    // Reads the width from the result at each call, so it stays right after later composites
    // change it.
    const auto px = [&](int x, int y) { return std::vector<BYTE>(&out.pixels[(y * out.width + x) * 3], &out.pixels[(y * out.width + x) * 3] + 3); };
    EXPECT_EQ(px(150, 24), (std::vector<BYTE>{255, 0, 0}));
    EXPECT_EQ(px(150, 25), (std::vector<BYTE>{200, 200, 200}));
    EXPECT_EQ(px(150, 75), (std::vector<BYTE>{255, 0, 0}));

    // Overlap of 10 columns: full opacity starts at the first image and fades.
    std::vector<BYTE> white(100 * 100 * 3, 255), black(100 * 100 * 3, 0);
    // The shared columns are 90 to 99, which gives a width of 100 + 100 - 10 = 190. White over
    // black turns the value there directly into the first image's share.
    ASSERT_TRUE(ComposeImages(white.data(), 100, 100, black.data(), 100, 100, 10, 50, 100, out));
    EXPECT_EQ(out.width, 190);
    EXPECT_EQ(px(90, 3)[0], 255);
    EXPECT_LT(px(95, 3)[0], 255);
    EXPECT_GT(px(95, 3)[0], px(99, 3)[0]);
    ASSERT_TRUE(ComposeImages(white.data(), 100, 100, black.data(), 100, 100, 10, 50, 0, out));
    EXPECT_EQ(px(90, 3)[0], 0) << "opacity 0 shows the second image only";
    ASSERT_TRUE(ComposeImages(white.data(), 100, 100, black.data(), 100, 100, 400, 50, 100, out));
    EXPECT_EQ(out.width, 100) << "the overlap is cut to the first image's width";
}

TEST(ColorMode, ConversionsReduceKeepTheWorkingFormAndUndo)
{
    CPaintImage img;
    MakePattern(img, 32, 24);
    const Bitmap before = img.m_bmpDisplay;
    ASSERT_TRUE(ConvertColorMode(img, MODE_BITMAP, 0, 92));
    EXPECT_IMAGE_COHERENT(img);
    EXPECT_EQ(img.m_nColorMode, MODE_BITMAP);
    EXPECT_EQ(img.m_nBitsPerPixel, 1);
    EXPECT_FALSE(img.m_bIndexed);
    // The mode limits the colours but not the storage: pixels stay at 24 bits, so the drawing code
    // keeps one format.
    EXPECT_EQ(img.m_bmpDisplay.GetBitsPerPixel(), 24);
    ASSERT_EQ(img.m_paletteTable.size(), 2u);
    EXPECT_EQ(img.m_bmpDisplay.GetColorCount(), 2);
    EXPECT_EQ(img.m_bmpBase, img.m_bmpDisplay);
    EXPECT_EQ(img.GetHistoryCodes(), (std::vector<int>{UNDO_NEW_IMAGE, UNDO_COLOR_MODE}));

    ASSERT_TRUE(UndoLastStep(&img));
    EXPECT_IMAGE_COHERENT(img);
    EXPECT_EQ(img.m_bmpDisplay, before);
    EXPECT_EQ(img.m_nColorMode, MODE_RGB) << "the mode comes back with the pixels";
    ASSERT_TRUE(RedoLastStep(&img));
    EXPECT_EQ(img.m_nColorMode, MODE_BITMAP);

    for (int mode : {MODE_16, MODE_256, MODE_GRAY, MODE_RGB}) {
        CPaintImage m;
        MakePattern(m, 32, 24);
        // Only the mode field is set, so that the turn to MODE_RGB also starts from a different
        // mode.
        m.m_nColorMode = MODE_BITMAP;
        SelectAndLift(m, CRect(4, 4, 12, 10));
        ASSERT_TRUE(ConvertColorMode(m, mode, CRF_OPTIMIZEDPALETTE | CRF_FLOYDSTEINDITHERING, 92));
        EXPECT_IMAGE_COHERENT(m);
        EXPECT_EQ(m.m_nColorMode, mode);
        EXPECT_TRUE(m.HasFloatingSelection()) << "re-lifted at the selection's box";
        EXPECT_EQ(m.m_nFloatX, 4);
        EXPECT_EQ(m.m_nFloatWidth, 8);
        // Grey has a table of 256 entries like MODE_256 but does not count as indexed; true colour
        // has no table.
        const std::size_t colors = mode == MODE_16 ? 16 : mode == MODE_RGB ? 0 : 256;
        EXPECT_EQ(m.m_paletteTable.size(), colors) << mode;
        EXPECT_EQ(bool(m.m_bIndexed), mode == MODE_16 || mode == MODE_256);
        // An upper limit only, because a picture of 768 pixels need not use every entry.
        EXPECT_LE(m.m_bmpDisplay.GetColorCount(), mode == MODE_RGB ? 1 << 24 : std::int64_t(colors));
        if (mode == MODE_16 || mode == MODE_256) {
            EXPECT_EQ(m.m_dwColorResFlags, CRF_OPTIMIZEDPALETTE | CRF_FLOYDSTEINDITHERING);
        }
    }
}

TEST(ColorMode, ShownColourCountFollowsTheConversionAndItsUndo)
{
    ScopedAppState state;
    CPaintImage img;
    MakePattern(img, 16, 8);
    ASSERT_TRUE(ConvertColorMode(img, MODE_16, CRF_OPTIMIZEDPALETTE, 92));
    EXPECT_EQ(g_nImageColors(), 16u);
    // The shared pointer refers to the image's own palette, so it has to follow every change of
    // that palette, including the undo steps below.
    EXPECT_EQ(g_pImagePalette(), img.m_pPalette);
    ASSERT_TRUE(ConvertColorMode(img, MODE_RGB, 0, 92));
    EXPECT_EQ(g_nImageColors(), 1000u) << "true colour shows no count of its own";
    EXPECT_EQ(g_pImagePalette(), nullptr);

    // Returns to the 16 colours of the first conversion; the second undo returns to the
    // true-colour start, where the count and the pointer are reset again.
    ASSERT_TRUE(UndoLastStep(&img));
    EXPECT_EQ(g_nImageColors(), 16u) << "the table's own length";
    EXPECT_EQ(g_pImagePalette(), img.m_pPalette);
    ASSERT_TRUE(UndoLastStep(&img));
    EXPECT_EQ(img.m_nColorMode, MODE_RGB);
    EXPECT_EQ(g_nImageColors(), 1000u);
    EXPECT_EQ(g_pImagePalette(), nullptr);
}
