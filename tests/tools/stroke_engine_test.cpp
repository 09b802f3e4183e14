/*
 * Drives the stroke engine and the pencil, brush and eraser tools over small images, then checks
 * the pixels, masks, repaints and undo steps they leave. The engine tests go through Start, which
 * hands over the image and the library's dab, clamps the settings and lays the press; MoveTo then
 * walks to a new point and the engine calls back into SolidStroke::Dab at every spacing step. The
 * tool tests go through Drag, with the image coming from the host and the settings from the option
 * values. Tip, texture, mixer and colours are shared state outside the engine, so a test sets them
 * before its stroke begins.
 */
#include <gtest/gtest.h>

#include "retouch_fixture.h"
#include "test_images.h"
#include "../image/image_fixtures.h"

#include "image/blend.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "models/brush_library.h"
#include "models/brush_shapes.h"
#include "models/color_mixer_state.h"
#include "tools/brush_tools.h"
#include "tools/stroke_engine.h"
#include "tools/tool_options.h"

using namespace tool_test;

namespace {

// Paints a plain colour per dab and records where.
struct SolidStroke : CStrokeEngine {
    COLORREF color = RGB(0, 0, 0);
    std::vector<std::pair<double, double>> dabs;
    void Dab() override
    {
        // Recorded before the region is asked for, so a dab that finds no region still counts in
        // the walk.
        dabs.push_back({m_dCurX, m_dCurY});
        if (!GetDabRegion())
            return;
        FillRegion(color, nullptr, 0, 0, 0);
        StampDab();
        // Drops the region once it is stamped, so none is held from one dab to the next.
        m_pRegion.reset();
    }
};

// The brush tests' colours, options and square tip, with an engine that
// takes the library's dab.
class StrokeTest : public retouch::BrushTest {
protected:
    // An engine on img with the library's dab, started at (x, y) with one dab.
    void Start(SolidStroke& e, CPaintImage& img, double x, double y)
    {
        // The order matters: the settings are clamped before Begin, so the walk never sees a raw
        // spacing or opacity. Begin lays no dab of its own, which is why Dab is called by hand
        // here; the walk test relies on exactly one dab after Start.
        e.m_pImage = &img;
        e.TakeDab(TheBrushLibrary());
        e.ClampSettings();
        e.Begin(0, x, y);
        e.Dab();
    }
};

} // namespace

// ------------------------------------------------------------------ walk

TEST_F(StrokeTest, WalkLaysDabsAtTheSpacingAlongTheAxes)
{
    UseTip(MakeSquareTip(10)); // axes (5, 0), (0, 5): one dab unit is 10 pixels
    CPaintImage img;
    FillImage(img, 40, 40, RGB(255, 255, 255));
    struct {
        // The spacing is a fraction of the dab unit, so on this tip 0.3 means 3 pixels: dabs at 3,
        // 6 and 9, with 1 pixel left over. 1.5 means 15 pixels, more than the whole motion of 10,
        // so no dab falls due.
        double spacing;
        std::vector<double> xs;
    } cases[] = {
        {0.2, {2, 4, 6, 8, 10}},
        {0.5, {5, 10}},
        {0.3, {3, 6, 9}},
        {1.5, {}},
    };
    for (const auto& c : cases) {
        SolidStroke e;
        e.m_dSpacing = c.spacing;
        Start(e, img, 0, 0);
        ASSERT_EQ(e.dabs.size(), 1u); // the press
        MoveTo(e, 10, 0);
        std::vector<double> xs;
        // Starts at 1 to skip the press, which is not part of the walk.
        for (std::size_t i = 1; i < e.dabs.size(); ++i) {
            xs.push_back(e.dabs[i].first);
            EXPECT_EQ(e.dabs[i].second, 0.0);
        }
        // Must stop the test on a mismatch, as the loop below indexes both vectors by the same i.
        ASSERT_EQ(xs.size(), c.xs.size()) << c.spacing;
        for (std::size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], c.xs[i], 1e-9) << c.spacing;
        // The position ends where the motion ended, not at the last dab: with spacing 0.3 the last
        // dab is at 9 but the engine stands at 10. The next motion starts from there.
        EXPECT_EQ(e.m_dCurX, 10.0);
    }
}

TEST_F(StrokeTest, ShortMotionsAccumulateAndZeroMotionsPaintNothing)
{
    UseTip(MakeSquareTip(10));
    CPaintImage img;
    FillImage(img, 40, 40, RGB(255, 255, 255));
    SolidStroke e;
    e.m_dSpacing = 0.2; // a dab every 2 pixels
    Start(e, img, 0, 0);
    // A motion of no length has no direction to walk in; it must neither lay a dab nor disturb the
    // distance gathered so far.
    MoveTo(e, 0, 0);
    EXPECT_EQ(e.dabs.size(), 1u);
    MoveTo(e, 1, 0);
    EXPECT_EQ(e.dabs.size(), 1u);
    // The two motions of 1 pixel add up to the 2 pixels a dab needs. Had the first one's distance
    // been dropped, this one would paint nothing.
    MoveTo(e, 2, 0);
    ASSERT_EQ(e.dabs.size(), 2u);
    EXPECT_NEAR(e.dabs[1].first, 2.0, 1e-9);
    MoveTo(e, 2, 1); // diagonal axes measure the same
    MoveTo(e, 2, 2);
    ASSERT_EQ(e.dabs.size(), 3u);
    EXPECT_NEAR(e.dabs[2].second, 2.0, 1e-9);
}

// A spacing of 0 would give a walk that never advances, so the clamp is what makes MoveTo end.
TEST_F(StrokeTest, BadSettingsAreClampedAndTheWalkEnds)
{
    CPaintImage img;
    FillImage(img, 30, 30, RGB(255, 255, 255));
    SolidStroke e;
    e.m_dSpacing = 0;
    e.m_nOpacity = 900;
    e.m_nBlendMode = 16;
    Start(e, img, 2, 2);
    EXPECT_EQ(e.m_dSpacing, CStrokeEngine::kMinSpacing);
    EXPECT_EQ(e.m_nOpacity, 255);
    // A mode outside 0 to 15 falls back to 0; unlike the opacity, it is not held to the nearest
    // limit.
    EXPECT_EQ(e.m_nBlendMode, 0);
    MoveTo(e, 28, 28);
    // The motion is 26 pixels along each axis, so more than 100 dabs means steps of roughly a
    // quarter pixel or less: the smallest spacing is fine, but not zero.
    EXPECT_GT(e.dabs.size(), 100u);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 15, 15), RGB(0, 0, 0));

    // Through a tool, with the values a damaged profile might hold.
    options.values = {{"Pencil/Space", -5}, {"Pencil/Opacity", 400}, {"Pencil/Mode", 99}, {"Move/Opacity", 150}};
    // The picture is refilled because the engine's stroke above already blackened the diagonal.
    FillImage(img, 30, 30, RGB(255, 255, 255));
    host.image = &img;
    CPencilTool pencil;
    Drag(pencil, {{2, 2}, {27, 27}});
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 15, 15), RGB(0, 0, 0));
    // The corner off the diagonal stays white, so the damaged values do not spread the stroke over
    // the picture.
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 27, 2), RGB(255, 255, 255));
}

// ------------------------------------------------------------------ masks

TEST_F(StrokeTest, SubpixelMasksOfASinglePixelAreTheKernels)
{
    const std::vector<BYTE> source = {255};
    SolidStroke e;
    // A dab of one full pixel makes the result readable: spreading 255 through a 3 x 3 kernel
    // gives back the kernel itself, apart from rounding.
    e.m_nDabWidth = e.m_nDabHeight = 1;
    e.m_nRegionDabWidth = e.m_nRegionDabHeight = 1;
    for (int py = 0; py < 5; ++py) {
        for (int px = 0; px < 5; ++px) {
            // The fraction of the position picks one of five phases per axis. The extra 0.05 keeps
            // it off the boundary between two phases, where rounding could choose the lower one:
            // for px = 2 the fraction is 0.45, and 0.45 x 5 = 2.25 gives phase 2.
            const BYTE* m = e.BuildSubpixelDabMask(source.data(), 7 + px / 5.0 + 0.05, 3 + py / 5.0 + 0.05);
            // The mask is one pixel wider than the dab on each side, 1 + 2 = 3, to hold paint
            // pushed over the edge by the phase. The loop below reads nine bytes on the strength
            // of this.
            ASSERT_EQ(e.m_nMaskWidth, 3);
            // The kernel is indexed by row phase first, then column phase. Each weight is scaled
            // by the source and rounded: a weight of 64 gives (255 x 64 + 128) >> 8 = 64.
            const BYTE* k = SubpixelKernel(py, px);
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(m[i], (255 * k[i] + 128) >> 8) << py << "," << px << " #" << i;
        }
    }
    // Negative positions wrap by the dab size before the phase is taken.
    const BYTE* neg = e.BuildSubpixelDabMask(source.data(), -0.35, 0.45);
    // Compares the two pointers, not the bytes behind them. -0.35 wrapped by the dab size of 1 is
    // 0.65, which is phase 3; unwrapped, -0.35 x 5 = -1.75 would give a negative phase.
    EXPECT_EQ(neg, e.BuildSubpixelDabMask(source.data(), 0.65, 0.45));
    // The hard mask: the source thresholded inside a zero border.
    const BYTE* hard = e.BuildHardDabMask(source.data());
    EXPECT_EQ(std::vector<BYTE>(hard, hard + 9), (std::vector<BYTE>{0, 0, 0, 0, 255, 0, 0, 0, 0}));
}

// The cache recognises a source by its address and not by its content. Code that changes dab bytes
// in place has to begin a new stroke, with a new engine, to see them.
TEST_F(StrokeTest, MaskCacheFollowsTheSourceAndEachNewStroke)
{
    // Both sources stay alive through the test, so their addresses differ and the engine can tell
    // them apart.
    std::vector<BYTE> a = {255}, b = {100};
    auto build = [](CStrokeEngine& e, const std::vector<BYTE>& s) {
        // The size is set by hand because no image or region is involved. Index 4 is the centre of
        // the 3 x 3 mask, the single source pixel.
        e.m_nRegionDabWidth = e.m_nRegionDabHeight = 1;
        return e.BuildHardDabMask(s.data())[4];
    };
    SolidStroke first;
    EXPECT_EQ(build(first, a), 255);
    a[0] = 0; // same pointer, changed bytes: the cache still holds the old mask
    EXPECT_EQ(build(first, a), 255);
    EXPECT_EQ(build(first, b), 255); // another source: rebuilt (100 is painted)
    b[0] = 0;
    SolidStroke second; // a new stroke rebuilds
    EXPECT_EQ(build(second, b), 0);
}

// ------------------------------------------------------------------ compositing

TEST_F(StrokeTest, StrokeWideCoverageNeverExceedsTheOpacityButPerDabBuildsUp)
{
    // Stroke b passes over its own path a second time while a passes once. Equal pictures show
    // that coverage within a stroke is held at the opacity and does not add up, at full opacity
    // and at about half.
    for (int opacity : {255, 128}) {
        CPaintImage once, twice;
        FillImage(once, 30, 20, RGB(255, 255, 255));
        FillImage(twice, 30, 20, RGB(255, 255, 255));
        SolidStroke a, b;
        a.m_nOpacity = b.m_nOpacity = opacity;
        a.m_bHardDab = b.m_bHardDab = 1;
        Start(a, once, 5, 10);
        MoveTo(a, 25, 10);
        Start(b, twice, 5, 10);
        MoveTo(b, 25, 10);
        MoveTo(b, 5, 10);
        EXPECT_EQ(once.m_bmpDisplay, twice.m_bmpDisplay) << opacity;
        const BYTE v = WeightedStep(255, 0, opacity);
        EXPECT_EQ(PixelAt(once.m_bmpDisplay, 15, 10), RGB(v, v, v));
    }
    CPaintImage img;
    FillImage(img, 30, 20, RGB(255, 255, 255));
    SolidStroke e;
    e.m_nOpacity = 128;
    e.m_bHardDab = 1;
    // From here each dab is composited over what the one before it left, so a second dab on the
    // same spot darkens further.
    e.m_bIncremental = 1;
    Start(e, img, 15, 10);
    const COLORREF one = PixelAt(img.m_bmpDisplay, 15, 10);
    // Dabs again without moving, so the same pixel gets exactly two layers.
    e.Dab();
    const COLORREF two = PixelAt(img.m_bmpDisplay, 15, 10);
    // Per dab the opacity counts twice: mask x opacity, then x opacity again.
    const int t = 255 * 255 * 128 + 0x7F5B;
    // In numbers: t is 8355803 and ((t >> 7) + t) >> 16 is 128, the full mask times the opacity.
    // INT_MULT with 128 again leaves 64, about a quarter. So the first dab takes 255 to about 191,
    // and the second takes that to about 143.
    const int a1 = INT_MULT(((t >> 7) + t) >> 16, 128);
    EXPECT_EQ(GetRValue(one), WeightedStep(255, 0, a1));
    EXPECT_EQ(GetRValue(two), WeightedStep(GetRValue(one), 0, a1));
}

TEST_F(StrokeTest, EachBlendModeCompositesItsLoopsResult)
{
    const BYTE baseRGB[3] = {100, 150, 200};
    const COLORREF paint = RGB(200, 60, 30);
    for (int mode = 0; mode < 16; ++mode) {
        CPaintImage img;
        FillImage(img, 9, 9, RGB(baseRGB[0], baseRGB[1], baseRGB[2]));
        SolidStroke e;
        e.color = paint;
        // The hard dab gives the centre pixel full coverage, so what is read there is the mode's
        // own result, not a mix with the base.
        e.m_bHardDab = 1;
        e.m_nBlendMode = mode;
        Start(e, img, 4, 4);
        // What the mode's loop makes of the one pixel.
        const BYTE layer[4] = {200, 60, 30, 255};
        // Starts as a copy of the paint, so a mode whose loop writes nothing here is compared with
        // the plain paint.
        BYTE want[4] = {200, 60, 30, 255};
        // Dissolve has its own function with mask and opacity arguments; it gets no mask and
        // opacity 255 to match the full coverage of the dab.
        if (mode == BLEND_DISSOLVE)
            BlendDissolve(baseRGB, layer, want, 1, 1, nullptr, 255, 1, 1, 0, 0, 4);
        else
            BlendByMode(mode, baseRGB, layer, want, 1, 1, 1, 1, 0, 0, 4);
        EXPECT_EQ(PixelAt(img.m_bmpDisplay, 4, 4), RGB(want[0], want[1], want[2])) << "mode " << mode;
        EXPECT_EQ(PixelAt(img.m_bmpDisplay, 0, 0), RGB(100, 150, 200)) << "mode " << mode;
    }
    // Some modes by hand.
    struct {
        int mode;
        // Worked per channel from base (100, 150, 200) and paint (200, 60, 30): difference gives
        // 100, 90, 170; addition gives 300, 210, 230 with the first held to 255.
        COLORREF want;
    } known[] = {{BLEND_NORMAL, RGB(200, 60, 30)},   {BLEND_BEHIND, RGB(200, 60, 30)},
                 {BLEND_DARKEN, RGB(100, 60, 30)},   {BLEND_LIGHTEN, RGB(200, 150, 200)},
                 {BLEND_DIFFERENCE, RGB(100, 90, 170)}, {BLEND_ADDITION, RGB(255, 210, 230)}};
    // The loop above takes its expectation from the blend functions, so an error in them could
    // pass unseen. These fixed colours do not depend on them.
    for (const auto& k : known) {
        CPaintImage img;
        FillImage(img, 9, 9, RGB(100, 150, 200));
        SolidStroke e;
        e.color = paint;
        e.m_bHardDab = 1;
        e.m_nBlendMode = k.mode;
        Start(e, img, 4, 4);
        EXPECT_EQ(PixelAt(img.m_bmpDisplay, 4, 4), k.want) << "mode " << k.mode;
    }
}

TEST_F(StrokeTest, DabsPartlyOutsideChangeOnlyInsidePixelsAndOutsideNothing)
{
    CPaintImage img;
    FillImage(img, 10, 10, RGB(255, 255, 255));
    SolidStroke e;
    e.m_bHardDab = 1;
    Start(e, img, 0, 0); // 5 x 5 around the corner
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 0, 0), RGB(0, 0, 0));
    // The tip reaches 2 pixels from its centre, so columns and rows 0 to 2 are painted and 3 is
    // the first one outside.
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 3, 3), RGB(255, 255, 255));
    const Bitmap before = img.m_bmpDisplay;
    // Moves the engine by hand to where the dab covers columns -52 to -48, wholly off the image,
    // and dabs without a walk.
    e.m_dCurX = -50;
    e.m_dCurY = 5;
    e.Dab();
    EXPECT_EQ(img.m_bmpDisplay, before);
}

TEST_F(StrokeTest, FloatingSelectionTakesThePaintAndShowsThroughItsMask)
{
    CPaintImage img;
    FillImage(img, 20, 20, RGB(255, 255, 255));
    image_test::SelectAndLift(img, CRect(5, 5, 11, 11), 128);
    ASSERT_TRUE(img.HasFloatingSelection());
    // Taken after the lift, so the comparisons see the stroke's changes and not those of lifting
    // the selection.
    const Bitmap base = img.m_bmpBase;
    const Bitmap display = img.m_bmpDisplay;
    options.values["Move/Opacity"] = 150; // held to 100
    SolidStroke e;
    e.m_bHardDab = 1;
    Start(e, img, 2, 8);
    MoveTo(e, 18, 8);
    // The stroke crosses the picture from 2 to 18, but while a selection floats the base under it
    // must stay as it was.
    EXPECT_EQ(img.m_bmpBase, base);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The right and bottom edges of the box are exclusive: 5 to 10 is inside, 11 is not.
            const bool inside = x >= 5 && x < 11 && y >= 5 && y < 11;
            if (!inside) {
                ASSERT_EQ(PixelAt(img.m_bmpDisplay, x, y), PixelAt(display, x, y)) << x << "," << y;
            }
        }
    // The floating bitmap has its own origin at the box's corner, so image (8, 8) is (3, 3) here.
    // It takes the paint at full strength; the mask of 128 counts when the piece is shown, not
    // when it is painted.
    EXPECT_EQ(PixelAt(img.m_bmpFloat, 3, 3), RGB(0, 0, 0));  // image (8, 8)
    EXPECT_EQ(PixelAt(img.m_bmpFloat, 0, 0), RGB(255, 255, 255)); // image (5, 5): off the stroke
    // White base and black floating pixel meet at mask 128 times full opacity, so about half of
    // the white shows through.
    const BYTE v = WeightedStep(255, 0, INT_MULT(128, 255));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 8, 8), RGB(v, v, v));
}

TEST_F(StrokeTest, TransparentModeLowersTheFloatingMaskOnly)
{
    CPaintImage img;
    FillImage(img, 20, 20, RGB(255, 0, 0));
    image_test::SelectAndLift(img, CRect(4, 4, 16, 16));
    // A blue base under a red selection tells the two apart: if the dab cuts the piece away, blue
    // must appear.
    img.m_bmpBase.Fill(RGB(0, 0, 255)); // what lies under the selection
    const Bitmap floatBefore = img.m_bmpFloat;
    SolidStroke e;
    e.m_bHardDab = 1;
    e.m_bTransparent = 1;
    Start(e, img, 10, 10);
    // The mask is 12 wide and starts at image (4, 4), so the dab's centre (10, 10) is row 6,
    // column 6.
    EXPECT_EQ(img.m_pFloatMask[6 * 12 + 6], 0);   // under the dab
    EXPECT_EQ(img.m_pFloatMask[0], 255);          // elsewhere
    EXPECT_EQ(img.m_bmpFloat, floatBefore);       // pixels stay
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 10, 10), RGB(0, 0, 255));

    // Near the image's edge the erased shape is the dab's, not skewed.
    CPaintImage edge;
    FillImage(edge, 20, 20, RGB(255, 0, 0));
    image_test::SelectAndLift(edge, CRect(0, 0, 20, 20));
    // A tip with just its middle row set. With the dab hanging over the left edge, losing count of
    // the clipped column would shift the rows, and the erased line would show up in the wrong
    // place.
    UseTip(BrushTip::FromRecord(20, 100, 5, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    SolidStroke f;
    f.m_bHardDab = 1;
    f.m_bTransparent = 1;
    Start(f, edge, 1, 5); // columns -1 .. 3 of the dab's middle row
    for (int x = 0; x < 5; ++x) {
        // The selection covers the whole image, so mask and image coordinates agree. Column -1 is
        // clipped, 0 to 3 are erased, and 4 is the first one past the dab; the row above stays
        // whole.
        EXPECT_EQ(edge.m_pFloatMask[5 * 20 + x], x <= 3 ? 0 : 255) << x;
        EXPECT_EQ(edge.m_pFloatMask[4 * 20 + x], 255) << x;
    }
}

TEST_F(StrokeTest, IndexedImagesTakePaintFullyOrNotAtAll)
{
    // This kind of tip has soft edges, which would leave greys on a true-colour image. Greys are
    // what an indexed image must not receive.
    UseTip(MakeRoundTip(15, 0.0));
    CPaintImage img;
    FillImage(img, 30, 30, RGB(255, 255, 255));
    img.m_bIndexed = TRUE;
    appState->nImageColors = 256;
    SolidStroke e;
    Start(e, img, 10, 10);
    MoveTo(e, 20, 18);
    int painted = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const COLORREF c = PixelAt(img.m_bmpDisplay, x, y);
            ASSERT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255)) << x << "," << y;
            painted += c == RGB(0, 0, 0);
        }
    // Without this, a stroke that painted nothing would pass the check above.
    EXPECT_GT(painted, 50);
}

TEST_F(StrokeTest, TextureTilesFromTheImageOrigin)
{
    BrushLibrary& lib = TheBrushLibrary();
    // Even columns of the image get texture 0 and so no paint, odd ones get 255 and full paint.
    // The texture has to be in place before Start, as the press is the only dab laid.
    lib.m_pTexture = std::make_shared<std::vector<BYTE>>(std::vector<BYTE>{0, 255});
    lib.m_nTextureWidth = 2;
    lib.m_nTextureHeight = 1;
    CPaintImage img;
    FillImage(img, 12, 12, RGB(255, 255, 255));
    SolidStroke e;
    e.m_bHardDab = 1;
    Start(e, img, 6, 6);
    for (int x = 4; x < 8; ++x)
        EXPECT_EQ(PixelAt(img.m_bmpDisplay, x, 6), x % 2 ? RGB(0, 0, 0) : RGB(255, 255, 255)) << x;
}

// ------------------------------------------------------------------ tools

TEST_F(StrokeTest, PencilIsHardUnderFourPixelsAndSoftFromFour)
{
    options.values["Pencil/Opacity"] = 100;
    CPencilTool pencil;
    // One size on each side of the limit of 4 pixels.
    for (int size : {3, 9}) {
        UseTip(MakeRoundTip(size, 0.0));
        CPaintImage img;
        FillImage(img, 40, 20, RGB(255, 255, 255));
        host.image = &img;
        Drag(pencil, {{5, 10}, {35, 10}});
        int partial = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                const int r = GetRValue(PixelAt(img.m_bmpDisplay, x, y));
                // Counts pixels that are neither bare paper nor full paint, the mark of a soft
                // edge.
                partial += r != 0 && r != 255;
            }
        if (size < 4)
            EXPECT_EQ(partial, 0);
        else
            EXPECT_GT(partial, 10);
        // Overlapping dabs fill the middle of the line nearly black even with the soft tip, so
        // softness is confined to the edges.
        EXPECT_LE(GetRValue(PixelAt(img.m_bmpDisplay, 20, 10)), 8) << size;
    }
    // A click with a small hard tip covers exactly the tip around the point.
    struct {
        int size;
        // An even tip has no middle pixel and leans to the left and up: size 2 at (20, 10) covers
        // columns 19 and 20 and rows 9 and 10. Size 3 covers 19 to 21.
        CRect painted;
    } clicks[] = {{1, {20, 10, 21, 11}}, {2, {19, 9, 21, 11}}, {3, {19, 9, 22, 12}}};
    for (const auto& c : clicks) {
        UseTip(MakeSquareTip(c.size));
        CPaintImage img;
        FillImage(img, 40, 20, RGB(255, 255, 255));
        host.image = &img;
        Drag(pencil, {{20, 10}});
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(PixelAt(img.m_bmpDisplay, x, y),
                          c.painted.PtInRect({x, y}) ? RGB(0, 0, 0) : RGB(255, 255, 255))
                    << c.size << ": " << x << "," << y;
    }
}

TEST_F(StrokeTest, BrushFadesOutOverItsLength)
{
    EXPECT_EQ(CBrushStroke::FadeFlow(0, 50), 255);
    // The fade is not a straight line: halfway along the length the flow is already down to about
    // a quarter, 63 of 255. It is still 1 at the full length and 0 just past it.
    EXPECT_EQ(CBrushStroke::FadeFlow(25, 50), 63);
    EXPECT_EQ(CBrushStroke::FadeFlow(50, 50), 1);
    EXPECT_EQ(CBrushStroke::FadeFlow(51, 50), 0);
    EXPECT_EQ(CBrushStroke::FadeFlow(10, 0), 255); // no length: no fade, never NaN

    options.values = {{"Paint Brush/Fade", 1}, {"Paint Brush/Pressure", 5}, {"Paint Brush/Space", 10}};
    CPaintImage img;
    FillImage(img, 120, 20, RGB(255, 255, 255));
    host.image = &img;
    CBrushTool brush;
    Drag(brush, {{5, 10}, {115, 10}});
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 5, 10), RGB(0, 0, 0));
    // 25 pixels from the press the paint is partly faded; at column 70, after 65 pixels, nothing
    // is laid any more.
    const int at30 = GetRValue(PixelAt(img.m_bmpDisplay, 30, 10));
    EXPECT_GT(at30, 0);
    EXPECT_LT(at30, 255);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 70, 10), RGB(255, 255, 255));

    // A pressure of 0 gives a fade without a length, which paints to the end as if the fade were
    // off. The assignment replaces the whole map, so the spacing set above is gone too.
    options.values = {{"Paint Brush/Fade", 1}, {"Paint Brush/Pressure", 0}};
    FillImage(img, 120, 20, RGB(255, 255, 255));
    Drag(brush, {{5, 10}, {115, 10}});
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 100, 10), RGB(0, 0, 0));
}

TEST_F(StrokeTest, EraserPaintsTheBackgroundOrNothingInTransparentMode)
{
    g_crBackground() = RGB(10, 200, 30);
    CEraserTool eraser;
    CPaintImage img;
    FillImage(img, 20, 20, RGB(0, 0, 0));
    host.image = &img;
    Drag(eraser, {{3, 10}, {17, 10}});
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 10, 10), RGB(10, 200, 30));

    // This is the option that switches the eraser to transparent mode. That mode works on the
    // floating mask, and with nothing floating there is nothing for it to change.
    options.values["Eraser/Hard"] = 1;
    FillImage(img, 20, 20, RGB(0, 0, 0));
    const Bitmap before = img.m_bmpDisplay;
    // Read after FillImage, which creates the image anew, so just the stroke itself can alter the
    // count.
    const std::size_t steps = img.m_undoList.size();
    Drag(eraser, {{3, 10}, {17, 10}});
    EXPECT_EQ(img.m_bmpDisplay, before);
    EXPECT_EQ(img.m_undoList.size(), steps) << "a stroke that changes nothing is no step";
}

TEST_F(StrokeTest, MixRatioBlendsTheColourTowardThePatternTiledFromTheOrigin)
{
    ColorMixerState& mixer = TheColorMixer();
    // Two pixels, red then blue, with the bytes in red, green, blue order, the reverse of the
    // bitmaps' rows.
    mixer.m_pPattern = std::make_shared<std::vector<BYTE>>(std::vector<BYTE>{255, 0, 0, 0, 0, 255});
    mixer.m_nPatternWidth = 2;
    mixer.m_nPatternHeight = 1;
    g_crForeground() = RGB(0, 255, 0);
    UseTip(MakeSquareTip(3));
    CPencilTool pencil;
    for (int ratio : {0, 100}) {
        mixer.m_nMixRatio = ratio;
        CPaintImage img;
        FillImage(img, 20, 20, RGB(255, 255, 255));
        host.image = &img;
        Drag(pencil, {{10, 10}});
        // The tip covers columns 9 to 11. Tiled from the image's origin they are blue, red, blue;
        // tiled from the dab's own corner they would be red, blue, red.
        for (int x = 9; x < 12; ++x) {
            const COLORREF want = ratio == 0 ? RGB(0, 255, 0) : (x % 2 ? RGB(0, 0, 255) : RGB(255, 0, 0));
            EXPECT_EQ(PixelAt(img.m_bmpDisplay, x, 10), want) << ratio << " " << x;
        }
    }
}

TEST_F(StrokeTest, PencilPaintsThePaletteMatchOnFewColoursAndTheBrushDoesNot)
{
    g_crForeground() = RGB(250, 10, 10);
    struct {
        // The tools are owned by this table and deleted at the end of each round. The check before
        // the delete is an EXPECT, which carries on after a failure.
        CStrokeTool* tool;
        COLORREF want;
    } cases[] = {{new CPencilTool, RGB(255, 0, 0)}, {new CBrushTool, RGB(250, 10, 10)}};
    for (auto& c : cases) {
        CPaintImage img;
        FillImage(img, 20, 20, RGB(255, 255, 255));
        // RGBQUAD holds blue first, so the second entry is pure red, the nearest match for (250,
        // 10, 10).
        img.SetPaletteTable({RGBQUAD{0, 0, 0, 0}, RGBQUAD{0, 0, 255, 0}, RGBQUAD{255, 255, 255, 0}});
        img.m_bIndexed = TRUE;
        appState->nImageColors = 256;
        host.image = &img;
        // With the fade off the brush lays its full colour, so the result shows the colour choice
        // alone.
        options.values = {{"Paint Brush/Fade", 0}};
        UseTip(MakeSquareTip(6));
        Drag(*c.tool, {{10, 10}});
        EXPECT_EQ(PixelAt(img.m_bmpDisplay, 10, 10), c.want) << c.tool->m_nToolId;
        delete c.tool;
    }
}

TEST_F(StrokeTest, OneUndoStepPerStrokeThatUndoesExactly)
{
    CPaintImage img;
    FillImage(img, 40, 30, RGB(255, 255, 255));
    // A different colour at every pixel, so an undo that restored the wrong rectangle, or shifted
    // it, would show. The largest values, 39 x 6 = 234 and 29 x 8 = 232, still fit a byte.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            img.m_bmpDisplay.PutPixelColor(y, x, RGB(x * 6, y * 8, 77));
    // Base and display must agree before the stroke, as they do for a picture at rest.
    img.m_bmpBase = img.m_bmpDisplay;
    const Bitmap original = img.m_bmpDisplay;
    host.image = &img;
    UseTip(MakeRoundTip(9, 0.0));
    CBrushTool brush;
    const std::size_t steps = img.m_undoList.size();
    Drag(brush, {{5, 5}, {20, 25}, {35, 5}});
    // Three points make two motions but one step. The newest step is at the front of the list,
    // which must not be empty for the next line.
    ASSERT_EQ(img.m_undoList.size(), steps + 1);
    EXPECT_EQ(img.m_undoList.front()->nCode, UNDO_BRUSH);
    EXPECT_EQ(img.m_bmpBase, img.m_bmpDisplay); // committed at the release
    EXPECT_FALSE(img.m_bmpDisplay == original);
    EXPECT_FALSE(host.capture);
    EXPECT_FALSE(brush.m_bStroking);
    EXPECT_EQ(brush.m_pStroke, nullptr);
    ASSERT_TRUE(UndoLastStep(&img));
    EXPECT_EQ(img.m_bmpDisplay, original);

    // A press without an image does nothing and records nothing.
    host.image = nullptr;
    // With no image the press must give up before it starts a stroke or captures the mouse, or the
    // tool would be left holding both.
    Drag(brush, {{5, 5}, {20, 25}});
    EXPECT_FALSE(brush.m_bStroking);
    EXPECT_FALSE(host.capture);
}

TEST_F(StrokeTest, SwitchingAwayMidPressCommitsTheStrokeAsOneStep)
{
    CPaintImage img;
    FillImage(img, 30, 30, RGB(255, 255, 255));
    host.image = &img;
    CPencilTool pencil;
    const std::size_t steps = img.m_undoList.size();
    pencil.OnLButtonDown(&host, MK_LBUTTON, {5, 5});
    pencil.OnMouseMove(&host, MK_LBUTTON, {25, 25});
    ASSERT_TRUE(pencil.m_bStroking);
    // Stands in for the release: it has to end the stroke, let go of the mouse, commit to the base
    // and record the step.
    pencil.Deactivate();
    EXPECT_FALSE(pencil.m_bStroking);
    EXPECT_EQ(pencil.m_pStroke, nullptr);
    EXPECT_FALSE(host.capture);
    EXPECT_EQ(img.m_undoList.size(), steps + 1);
    EXPECT_EQ(img.m_bmpBase, img.m_bmpDisplay);
    EXPECT_EQ(PixelAt(img.m_bmpBase, 15, 15), RGB(0, 0, 0));
    // The release that follows elsewhere finds nothing to do.
    pencil.OnLButtonUp(&host, 0, {25, 25});
    EXPECT_EQ(img.m_undoList.size(), steps + 1);
}

TEST_F(StrokeTest, FloatingStrokeLeavesTheBaseAndOnlyChangesTheFloatingBitmap)
{
    CPaintImage img;
    FillImage(img, 30, 30, RGB(255, 255, 255));
    image_test::SelectAndLift(img, CRect(10, 10, 20, 20));
    // All three are copied after the lift, so any difference comes from the stroke.
    const Bitmap base = img.m_bmpBase, display = img.m_bmpDisplay, fl = img.m_bmpFloat;
    host.image = &img;
    CPencilTool pencil;
    Drag(pencil, {{2, 15}, {28, 15}});
    // Even after the release the base is unchanged: a stroke on a floating piece is not committed
    // to the picture below it.
    EXPECT_EQ(img.m_bmpBase, base);
    EXPECT_FALSE(img.m_bmpFloat == fl);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 5, 15), PixelAt(display, 5, 15));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 15, 15), RGB(0, 0, 0));
}

TEST_F(StrokeTest, EachDabRepaintsOnlyItsRectangle)
{
    CPaintImage img;
    FillImage(img, 100, 100, RGB(255, 255, 255));
    host.image = &img;
    // An origin other than zero makes view and image coordinates differ, so a repaint given in the
    // wrong ones would miss the pressed point.
    host.origin = {10, 20};
    CPencilTool pencil;
    Drag(pencil, {{60, 70}});
    ASSERT_EQ(host.repaints.size(), 1u);
    const CRect r = host.repaints[0];
    // The tip is 5 pixels wide and its mask may add one pixel on each side, hence 5 + 2.
    EXPECT_LE(r.Width(), 5 + 2);
    EXPECT_LE(r.Height(), 5 + 2);
    EXPECT_TRUE(r.PtInRect({60, 70}));
    EXPECT_GE(host.invalidates, 1); // the release repaints the view
}
