/*
 * Exercises the selection mask and the floating selection lifted from it: bounds, lifting,
 * compositing, flipping, clearing and moving, with undo. The displayed image is the base with the
 * floating pixels blended in through their own mask, so the tests place the float, lift it,
 * sometimes clear the base beneath, and then composite. Base, display and both masks are shared
 * state that the tests often write directly, and the mask bounds are cached, so a direct write to
 * the mask shows in them only after an invalidation. The expected values are worked out by hand,
 * or taken from a second image that is put through a slower path.
 */
#include <gtest/gtest.h>

#include "image/blend.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "image_fixtures.h"

namespace {

using namespace image_test;

// Position and size stay as given, even when they reach outside the image, while m_rcFloat holds
// only the visible part. At x = -2 and width 4 the rectangle covers columns 0 and 1; fully
// outside, it is empty.
void SetFloat(CPaintImage& img, int x, int y, int w, int h)
{
    img.m_nFloatX = x;
    img.m_nFloatY = y;
    img.m_nFloatWidth = w;
    img.m_nFloatHeight = h;
    img.m_rcFloat.IntersectRect(CRect(x, y, x + w, y + h), CRect(0, 0, img.m_nWidth, img.m_nHeight));
}

TEST(MaskBounds, BoxCacheAndHitTest)
{
    CPaintImage img;
    MakePattern(img, 12, 10);
    int x1, y1, x2, y2;
    for (int call = 0; call < 2; ++call) {
        // With nothing selected the result is FALSE and the box is the whole image. Invalidating
        // after each call makes the second pass compute the answer again.
        EXPECT_FALSE(img.GetMaskBounds(x1, y1, x2, y2)) << "call " << call;
        EXPECT_EQ(CRect(x1, y1, x2, y2), CRect(0, 0, 12, 10));
        img.InvalidateMaskBounds();
    }
    // Fills the cache, so that the mask byte written next goes unnoticed.
    img.GetMaskBounds(x1, y1, x2, y2);
    img.m_pMask[7 * 12 + 5] = 255;
    EXPECT_FALSE(img.GetMaskBounds(x1, y1, x2, y2)) << "the cache holds until invalidated";
    img.InvalidateMaskBounds();
    EXPECT_TRUE(img.GetMaskBounds(x1, y1, x2, y2));
    // Right and bottom are exclusive, so one selected pixel gives a box of 1 x 1.
    EXPECT_EQ(CRect(x1, y1, x2, y2), CRect(5, 7, 6, 8));
    EXPECT_TRUE(img.IsSelected(5, 7));
    EXPECT_FALSE(img.IsSelected(4, 7));

    img.m_pMask[2 * 12 + 11] = 100; // counts for the box, not for the hit test
    img.InvalidateMaskBounds();
    EXPECT_TRUE(img.GetMaskBounds(x1, y1, x2, y2));
    EXPECT_EQ(CRect(x1, y1, x2, y2), CRect(5, 2, 12, 8));
    EXPECT_FALSE(img.IsSelected(11, 2));
    // The hit test reads the byte itself and needs no invalidation; its limit lies above 100 and
    // no higher than 128.
    img.m_pMask[2 * 12 + 11] = 128;
    EXPECT_TRUE(img.IsSelected(11, 2));
    // Points outside the image count as unselected. Without a range check, column 12 of row 9
    // would read index 120, one past the mask's 120 bytes.
    EXPECT_FALSE(img.IsSelected(-1, 0));
    EXPECT_FALSE(img.IsSelected(12, 9));
}

TEST(FloatingSelection, LiftThenCompositeAtFullOpacityRestoresTheImage)
{
    CPaintImage img;
    MakePattern(img, 9, 7);
    FillMask(img, 2, 1, 6, 5, 255);
    img.m_pMask[3 * 9 + 4] = 90; // a soft pixel inside
    const Bitmap original = img.m_bmpDisplay;
    SetFloat(img, 2, 1, 4, 4);
    img.ExtractSelection(2, 1, 4, 4);
    ASSERT_TRUE(img.HasFloatingSelection());
    EXPECT_IMAGE_COHERENT(img);
    // Image pixel (4, 3) less the origin (2, 1) is (2, 2) in the float, whose rows are 4 wide.
    EXPECT_EQ(img.m_pFloatMask[2 * 4 + 2], 90);
    // The base was not cleared after the lift, so even the soft pixel blends a colour with itself
    // and comes back unchanged.
    EXPECT_TRUE(img.CompositeSelection(2, 1, 4, 4, 100));
    EXPECT_IMAGE_COHERENT(img);
    EXPECT_TRUE(img.m_bmpDisplay == original);
}

TEST(FloatingSelection, OpacityWeightsAndClamping)
{
    // A full weight lands exactly on the new value (the composite copies then).
    for (int o = 0; o < 256; ++o)
        for (int n = 0; n < 256; ++n)
            ASSERT_EQ(WeightedStep(o, n, 255), n) << o << " -> " << n;

    // Base black, floating pixel white: the result is the weight itself.
    struct Case {
        // The opacity is clamped to 0..100 and scaled to a weight, 255 * 50 / 100 = 127 after
        // truncation, then multiplied by the mask byte with rounding: 128 * 127 / 255 = 63.75
        // gives 64. With 16 colours no blended shade can be kept, so the weight becomes 0 or 255.
        int opacity;
        BYTE mask;
        int bits;
        BOOL indexed;
        int expected;
    } cases[] = {
        {100, 255, 24, FALSE, 255},
        {50, 255, 24, FALSE, 127}, // 50 % is weight 127
        {50, 128, 24, FALSE, 64},  // INT_MULT(128, 127)
        {0, 255, 24, FALSE, 0},
        {150, 255, 24, FALSE, 255}, // clamped to 100
        {-20, 255, 24, FALSE, 0},   // clamped to 0
        {50, 255, 8, FALSE, 127},   // greyscale keeps soft weights
        {50, 255, 4, TRUE, 0},      // 16 colours: weight 127 made hard -> 0
        {60, 255, 4, TRUE, 255},    // weight 153 made hard -> 255
    };
    ScopedAppState state;
    for (const Case& c : cases) {
        CPaintImage img;
        img.Create(4, 4, 1, 2);
        // Only the mode fields are changed and no conversion runs, so the cases differ in how the
        // weight is treated and not in their pixels.
        state->nImageColors = CPaintImage::ColorCountForBits(c.bits);
        img.m_nBitsPerPixel = c.bits;
        img.m_bIndexed = c.indexed;
        Bitmap white;
        white.Create(2, 2, 24);
        white.Fill(RGB(255, 255, 255));
        img.m_bmpFloat = white;
        img.m_pFloatMask.Allocate(2, 2, c.mask);
        SetFloat(img, 1, 1, 2, 2);
        EXPECT_TRUE(img.CompositeSelection(1, 1, 2, 2, c.opacity));
        // Byte 3 of row 1 is the first channel of pixel (1, 1), the float's top-left corner. White
        // over black makes the three channels equal, so one is enough.
        EXPECT_EQ(img.m_bmpDisplay.RowPtr(1)[3], c.expected) << "opacity " << c.opacity << " bits " << c.bits;
        EXPECT_EQ(img.m_bmpDisplay.RowPtr(0)[0], 0) << "outside the floating rectangle stays base";
    }
}

TEST(FloatingSelection, CompositeOffTheLeftEdgeReadsFromColumnMinusFx)
{
    CPaintImage img;
    RecordingObserver obs;
    MakePattern(img, 6, 4);
    img.AddObserver(&obs);
    Bitmap floating;
    floating.Create(4, 2, 24);
    // Each column gets its own red value, so the result tells which source column was read: image
    // column 0 takes column 0 - (-2) = 2, which is 21.
    for (int c = 0; c < 4; ++c)
        floating.PutPixelColor(0, c, RGB(10 * c + 1, 0, 0));
    img.m_bmpFloat = floating;
    img.m_pFloatMask.Allocate(4, 2, 255);
    SetFloat(img, -2, 0, 4, 2); // columns 2 and 3 land on image columns 0 and 1
    img.m_bmpBase = img.m_bmpDisplay;
    const Bitmap base = img.m_bmpBase;
    ASSERT_TRUE(img.CompositeSelection(-2, 0, 4, 2, 100));
    EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(0, 0), RGB(21, 0, 0));
    EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(0, 1), RGB(31, 0, 0));
    EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(0, 2), base.GetPixelColor(0, 2));
    EXPECT_EQ(obs.lastArea, CRect(0, 0, 2, 2)); // only what changed is repainted
}

// A drag composites at every mouse event; only the previous and the new
// rectangle are rewritten. A twin image that forgets where display and base
// differ before every event takes the whole-image path: both must agree
// pixel for pixel after every event, and the repainted area must hold every
// pixel that changed.
TEST(FloatingSelection, DragRewritesOnlyWhatMovedAndMatchesTheWholeCopy)
{
    struct Event {
        int x, y, opacity;
        const char* what;
    };
    const Event drag[] = {
        {5, 4, 100, "lifted in place"}, {7, 5, 100, "right and down"},  {8, 5, 60, "opacity"},
        {-3, 2, 100, "off the left"},   {14, 9, 100, "off the corner"}, {30, 30, 100, "out of the image"},
        {2, -2, 35, "off the top"},     {6, 6, 100, "back inside"},
    };
    ScopedAppState state;
    // The second pass repeats the drag with 16 colours, where the soft byte and the partial
    // opacities become all or nothing.
    for (const bool hard : {false, true}) {
        CPaintImage img, twin;
        for (CPaintImage* i : {&img, &twin}) {
            MakePattern(*i, 18, 13);
            FillMask(*i, 5, 4, 11, 9, 255);
            i->m_pMask[6 * 18 + 7] = 90; // a soft byte
            state->nImageColors = hard ? 16 : 1u << 24;
            i->m_nBitsPerPixel = hard ? 4 : 24;
            i->m_bIndexed = hard;
            SetFloat(*i, 5, 4, 6, 5);
            i->ExtractSelection(5, 4, 6, 5);
            // Makes the base differ from the display under the selection, so a place left behind
            // in the drag has to be redrawn from the base.
            i->ClearSelectionToBackground(RGB(9, 8, 7), FALSE);
        }
        RecordingObserver obs;
        img.AddObserver(&obs);
        for (const Event& e : drag) {
            SCOPED_TRACE(std::string(e.what) + (hard ? " (hard mask)" : ""));
            // Kept from before the event, to find the pixels that really changed.
            const Bitmap before = img.m_bmpDisplay;
            SetFloat(img, e.x, e.y, 6, 5);
            SetFloat(twin, e.x, e.y, 6, 5);
            ASSERT_TRUE(img.CompositeSelection(e.x, e.y, 6, 5, e.opacity));
            // Has to come before each of the twin's composites; otherwise both images would take
            // the short path and the comparison would prove nothing.
            twin.ForgetDisplayDiffers();
            ASSERT_TRUE(twin.CompositeSelection(e.x, e.y, 6, 5, e.opacity));
            ASSERT_TRUE(img.m_bmpDisplay == twin.m_bmpDisplay);
            for (int y = 0; y < 13; ++y)
                for (int x = 0; x < 18; ++x)
                    if (before.GetPixelColor(y, x) != img.m_bmpDisplay.GetPixelColor(y, x)) {
                        // Only the last reported rectangle is checked, so one report must span the
                        // old and the new place. Going from (5, 4) to (7, 5) with a 6 x 5 float,
                        // it has to reach columns 5 to 12 and rows 4 to 9.
                        EXPECT_TRUE(obs.lastArea.PtInRect(CPoint(x, y))) << x << "," << y;
                    }
        }
        // A rect undo and its redo bring the base in line the same way.
        for (CPaintImage* i : {&img, &twin}) {
            // The rectangle is saved before the edit, so that undo has the old pixel to bring
            // back. The exclusive or with a nonzero value guarantees a change.
            SaveUndoRect(i, 0, 0, 18, 13, UNDO_FLIP_SELECTION_HORZ);
            i->m_bmpDisplay.RowPtr(7)[7 * 3] ^= 0x55; // an edit under the selection
            i->NotifyAreaChanged(CRect(7, 7, 8, 8));
        }
        twin.ForgetDisplayDiffers();
        UndoLastStep(&img);
        UndoLastStep(&twin);
        EXPECT_TRUE(img.m_bmpBase == twin.m_bmpBase);
        EXPECT_TRUE(img.m_bmpDisplay == twin.m_bmpDisplay);
        twin.ForgetDisplayDiffers();
        RedoLastStep(&img);
        RedoLastStep(&twin);
        EXPECT_TRUE(img.m_bmpBase == twin.m_bmpBase);
        // One more move shows that the record of where display and base differ is still right
        // after undo and redo.
        SetFloat(img, 9, 1, 6, 5);
        SetFloat(twin, 9, 1, 6, 5);
        img.CompositeSelection(9, 1, 6, 5, 100);
        twin.ForgetDisplayDiffers();
        twin.CompositeSelection(9, 1, 6, 5, 100);
        EXPECT_TRUE(img.m_bmpDisplay == twin.m_bmpDisplay);
        // The observer is declared after the image and so is destroyed first; it is detached while
        // both exist.
        img.RemoveObserver(&obs);
    }
}

TEST(FloatingSelection, CompositeWithoutFloatingSelectionIsANoOp)
{
    CPaintImage img;
    MakePattern(img, 5, 5);
    img.m_rcFloat = CRect(0, 0, 5, 5); // left over, e.g. after a crop
    // Makes the base unlike the display, so any copying from it would show.
    img.m_bmpBase.Fill(0);
    const Bitmap display = img.m_bmpDisplay;
    EXPECT_FALSE(img.CompositeSelection(0, 0, 5, 5, 100));
    EXPECT_TRUE(img.m_bmpDisplay == display);
}

TEST(FloatingSelection, ExtractClipsToTheImage)
{
    CPaintImage img;
    MakePattern(img, 5, 4);
    FillMask(img, 0, 0, 5, 4, 255);
    SetFloat(img, 3, -1, 4, 3);
    img.ExtractSelection(3, -1, 4, 3); // sticks out right and top
    EXPECT_IMAGE_COHERENT(img);
    ASSERT_EQ(img.m_bmpFloat.GetWidth(), 4);
    ASSERT_EQ(img.m_bmpFloat.GetHeight(), 3);
    // The float keeps its full 4 x 3 size and starts at image (3, -1). Its row 0 lies above the
    // image and stays zero, its pixel (1, 1) is image column 4 of row 0, and its column 2 is
    // already past the right edge.
    EXPECT_EQ(img.m_bmpFloat.GetPixelColor(0, 0), 0u);
    EXPECT_EQ(img.m_pFloatMask[0], 0);
    EXPECT_EQ(img.m_bmpFloat.GetPixelColor(1, 1), img.m_bmpDisplay.GetPixelColor(0, 4));
    EXPECT_EQ(img.m_pFloatMask[1 * 4 + 1], 255);
    EXPECT_EQ(img.m_pFloatMask[1 * 4 + 2], 0);
    img.ExtractSelection(0, 0, 0, 3);
    EXPECT_FALSE(img.HasFloatingSelection()) << "an empty rectangle lifts nothing";
    EXPECT_IMAGE_COHERENT(img);
}

TEST(FloatingSelection, FlipsMirrorPixelsNotTheMask)
{
    CPaintImage img;
    MakePattern(img, 5, 4);
    // Two selected pixels in the top left corner make the mask asymmetric, so a flip of the mask
    // in either direction would be noticed.
    FillMask(img, 0, 0, 2, 1, 255);
    SetFloat(img, 0, 0, 3, 2);
    img.ExtractSelection(0, 0, 3, 2);
    const Bitmap lifted = img.m_bmpFloat;
    const std::vector<BYTE> mask(img.m_pFloatMask.get(), img.m_pFloatMask.get() + 6);
    img.FlipSelectionHorz();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(img.m_bmpFloat.GetPixelColor(r, c), lifted.GetPixelColor(r, 2 - c));
    // Works on the result of the horizontal flip, so both coordinates are reversed in the next
    // comparison.
    img.FlipSelectionVert();
    EXPECT_IMAGE_COHERENT(img);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(img.m_bmpFloat.GetPixelColor(r, c), lifted.GetPixelColor(1 - r, 2 - c));
    // The outline stays: only the pixels inside it are mirrored.
    EXPECT_EQ(std::vector<BYTE>(img.m_pFloatMask.get(), img.m_pFloatMask.get() + 6), mask);
}

TEST(FloatingSelection, ClearToBackground)
{
    struct Case {
        int bits;
        BOOL indexed;
        BOOL keepCopy;
        int expected; // of a channel at 200 moving toward 0 under mask 128
    } cases[] = {
        {8, FALSE, FALSE, 100},  // greyscale: half way
        {24, FALSE, FALSE, 100}, // true colour: half way
        {4, TRUE, FALSE, 0},     // 16 colours: all the way
        {1, FALSE, FALSE, 0},    // black and white: all the way
        {24, FALSE, TRUE, 200},  // keep-copy: the base keeps the pixels
    };
    ScopedAppState state;
    for (const Case& c : cases) {
        CPaintImage img;
        img.Create(3, 2, 0, 2);
        img.m_bmpDisplay.Fill(RGB(200, 200, 200));
        img.m_bmpBase = img.m_bmpDisplay;
        state->nImageColors = CPaintImage::ColorCountForBits(c.bits);
        img.m_nBitsPerPixel = c.bits;
        img.m_bIndexed = c.indexed;
        // One half-selected pixel: 200 * 128 / 255 is about 100, which leaves 100 of the channel
        // where soft weights are kept.
        img.m_pMask[1 * 3 + 1] = 128;
        img.ClearSelectionToBackground(RGB(0, 0, 0), c.keepCopy);
        EXPECT_EQ(img.m_bmpBase.RowPtr(1)[3], c.expected) << "bits " << c.bits;
        EXPECT_EQ(img.m_bmpBase.RowPtr(0)[0], 200);
        EXPECT_EQ(img.m_bmpDisplay.RowPtr(1)[3], 200) << "the displayed image is not touched";
    }
    // Channels move toward blue, green and red of the colour in storage order.
    CPaintImage img;
    img.Create(1, 1, 1, 2);
    img.m_pMask[0] = 255;
    // Black cannot reveal swapped channels; here a swap would give RGB(30, 20, 10).
    img.ClearSelectionToBackground(RGB(10, 20, 30), FALSE);
    EXPECT_EQ(img.m_bmpBase.GetPixelColor(0, 0), RGB(10, 20, 30));
}

TEST(OffsetMask, MovesClampsEmptiesAndUndoes)
{
    struct Case {
        // The selected box is (2, 2) to (4, 4). Moved by (5, 0) it would end at column 9 and is
        // cut at 8; moved by (-3, -3) only one pixel stays inside. With nothing left, the bounds
        // are again the whole image.
        int dx, dy;
        CRect box;
        bool empty;
    } cases[] = {
        {2, 1, CRect(4, 3, 6, 5), false},
        {5, 0, CRect(7, 2, 8, 4), false},   // partly out on the right: clipped
        {-3, -3, CRect(0, 0, 1, 1), false}, // partly out top-left
        {20, 0, CRect(0, 0, 8, 6), true},   // entirely out
    };
    for (const Case& c : cases) {
        CPaintImage img;
        MakePattern(img, 8, 6);
        FillMask(img, 2, 2, 4, 4, 255);
        img.m_pMask[2 * 8 + 2] = 77; // mark the top-left byte
        const std::vector<BYTE> before = MaskBytes(img);
        img.OffsetMask(c.dx, c.dy);
        EXPECT_IMAGE_COHERENT(img) << c.dx;
        int x1, y1, x2, y2;
        EXPECT_EQ(img.GetMaskBounds(x1, y1, x2, y2), c.empty ? FALSE : TRUE) << c.dx;
        EXPECT_EQ(CRect(x1, y1, x2, y2), c.box) << c.dx;
        // The first answer may come from the cache that the move left behind; this forces a count
        // from the bytes.
        img.InvalidateMaskBounds();
        img.GetMaskBounds(x1, y1, x2, y2);
        EXPECT_EQ(CRect(x1, y1, x2, y2), c.box) << "the cached box matches the bytes";
        if (c.dx == 2) {
            // The marked byte moved from (2, 2) to (4, 3), so the values travel with the box
            // instead of being filled in anew.
            EXPECT_EQ(img.m_pMask[3 * 8 + 4], 77);
        }
        // The newest step is at the front, and a move that empties the mask is recorded too.
        ASSERT_EQ(img.m_undoList.front()->nCode, UNDO_SELECT_MOVE);
        UndoLastStep(&img);
        EXPECT_IMAGE_COHERENT(img) << c.dx;
        // Bytes pushed over the edge are gone from the mask, so shifting back could not restore
        // them; undo needs the saved ones.
        EXPECT_EQ(MaskBytes(img), before) << c.dx;
    }
}

} // namespace
