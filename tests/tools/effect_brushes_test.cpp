/*
 * Checks the brush effects in two layers. The first tests call the effect computation directly on
 * small packed RGB buffers and compare exact values, geometry and seeding. The last two drag the
 * effect brush tools over an image through the fake host, where the computed effect shows through
 * the stroke's coverage and opacity. Expected numbers are tied to defaults such as the block size
 * and the texture, so a change to those has to be carried over here.
 */
#include "retouch_fixture.h"

#include <cstring>
#include <numeric>

#include "image/undo.h"
#include "platform/clock.h"
#include "tools/brush_effects.h"
#include "tools/effect_brushes.h"

using namespace retouch;

namespace {

using Pixels = std::vector<BYTE>;

// Rows are packed without padding, three bytes a pixel in the order R, G, B; At() relies on the
// same layout.
Pixels Make(int w, int h, COLORREF (*f)(int, int))
{
    Pixels p(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = f(x, y);
            BYTE* q = p.data() + (std::size_t(y) * w + x) * 3;
            q[0] = GetRValue(c);
            q[1] = GetGValue(c);
            q[2] = GetBValue(c);
        }
    return p;
}

Pixels Effect(int kind, const Pixels& in, int w, int h, EffectParams params = {})
{
    // The filler shows up in the comparisons if an effect leaves a pixel unwritten.
    Pixels out(in.size(), 0xCD);
    // EXPECT and not ASSERT, because the fatal form can only be used in functions that return
    // void.
    EXPECT_TRUE(ComputeBrushEffect(kind, in.data(), w, h, params, out.data()));
    return out;
}

COLORREF At(const Pixels& p, int w, int x, int y)
{
    const BYTE* q = p.data() + (std::size_t(y) * w + x) * 3;
    return RGB(q[0], q[1], q[2]);
}

// Red steps by 37 modulo 256 along a row, so two pixels of a row less than 256 apart never share a
// colour. A pixel taken from the wrong column is therefore noticed.
COLORREF Busy(int x, int y) { return RGB((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y) % 256); }

} // namespace

TEST(BrushEffects, GreyColorizeAndOldPhotoValues)
{
    const Pixels red = Make(1, 1, [](int, int) { return RGB(255, 0, 0); });
    EXPECT_EQ(At(Effect(EFFECT_GREY, red, 1, 1), 1, 0, 0), RGB(76, 76, 76));

    EffectParams fg;
    fg.foreground = RGB(255, 128, 10);
    const Pixels bw = Make(2, 1, [](int x, int) { return x ? RGB(255, 255, 255) : RGB(0, 0, 0); });
    const Pixels col = Effect(EFFECT_COLORIZE, bw, 2, 1, fg);
    EXPECT_EQ(At(col, 2, 0, 0), RGB(0, 0, 0));
    // White scales the foreground by 254 / 255 with integer division, which gives 254, 127 and 9,
    // one below the foreground in each channel.
    EXPECT_EQ(At(col, 2, 1, 0), RGB(255 * 254 / 255, 128 * 254 / 255, 10 * 254 / 255));

    EffectParams k16;
    k16.intensity = 16;
    const Pixels greys = Make(3, 1, [](int x, int) { return x == 0 ? RGB(128, 128, 128) : x == 1 ? RGB(0, 0, 0) : RGB(255, 255, 255); });
    const Pixels old = Effect(EFFECT_OLD_PHOTO, greys, 3, 1, k16);
    // The tonal range shrinks from both ends: black is lifted to 44, 39, 23 and white drops to
    // 205, 198, 185. Red stays highest and blue lowest at all three levels, which is the warm
    // tint.
    EXPECT_EQ(At(old, 3, 0, 0), RGB(129, 119, 104));
    EXPECT_EQ(At(old, 3, 1, 0), RGB(44, 39, 23));
    EXPECT_EQ(At(old, 3, 2, 0), RGB(205, 198, 185));
}

TEST(BrushEffects, PixelateTilesAndGlassTileGeometry)
{
    const int w = 100, h = 20;
    const Pixels in = Make(w, h, Busy);
    const Pixels pix = Effect(EFFECT_PIXELATE, in, w, h);
    // Block edges at 0, 16, ..., 96; the last block is 4 wide.
    for (int x = 0; x < w; ++x)
        EXPECT_EQ(At(pix, w, x, 0) == At(pix, w, x - x % 16, 15), true) << x;
    EXPECT_NE(At(pix, w, 95, 0), At(pix, w, 96, 0));
    int sum = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 96; x < 100; ++x)
            sum += GetRValue(At(in, w, x, y));
    // The cut-off block holds 4 x 16 = 64 pixels, and its mean is taken over those, not over a
    // full block of 256.
    EXPECT_EQ(GetRValue(At(pix, w, 99, 0)), sum / 64);

    // Each tile is the whole image sampled at every 16th pixel, wrapping at the borders. Column 7
    // reads 7 x 16 % 100 = 12, and row 1 reads (16 + 15) % 20 = 11.
    const Pixels tiles = Effect(EFFECT_TILES, in, w, h);
    for (int y = 0; y < h; ++y)
        for (int x : {0, 3, 7})
            EXPECT_EQ(At(tiles, w, x, y), At(in, w, x * 16 % w, (16 * y + 15) % h)) << x << "," << y;

    const Pixels glass = Make(64, 64, Busy);
    const Pixels g = Effect(EFFECT_GLASS_TILE, glass, 64, 64);
    EXPECT_EQ(At(g, 64, 16, 16), At(glass, 64, 16, 16)); // a cell's centre
    EXPECT_EQ(At(g, 64, 20, 18), At(glass, 64, 24, 20)); // half size around it
    // 8 pixels left of and above the centre doubles to 16, which lands exactly on the image's
    // corner.
    EXPECT_EQ(At(g, 64, 8, 8), At(glass, 64, 0, 0));
}

TEST(BrushEffects, DarkMedianNoiseAndCanvas)
{
    const int w = 6, h = 5;
    const Pixels bright = Make(w, h, [](int x, int y) { return RGB(100 + x, 150 + y, 255); });
    EXPECT_EQ(Effect(EFFECT_DARK_MEDIAN, bright, w, h), bright);
    // Red stays below 99 and green is 10, so these pixels count as dark in spite of blue 250. The
    // bright image above has no channel under 100 and must come back untouched.
    const Pixels dark = Make(w, h, [](int x, int y) { return RGB((x * 13 + y * 29) % 99, 10, 250); });
    const Pixels med = Effect(EFFECT_DARK_MEDIAN, dark, w, h);
    EXPECT_NE(med, dark);
    for (int x = 0; x < w; ++x) {
        // The first and last rows are passed through unchanged even when they are dark.
        EXPECT_EQ(At(med, w, x, 0), At(dark, w, x, 0));
        EXPECT_EQ(At(med, w, x, h - 1), At(dark, w, x, h - 1));
    }

    EffectParams none;
    none.intensity = 0;
    const Pixels in = Make(40, 30, Busy);
    EXPECT_EQ(Effect(EFFECT_NOISE, in, 40, 30, none), in);
    EffectParams some;
    some.intensity = 50;
    const Pixels n1 = Effect(EFFECT_NOISE, in, 40, 30, some);
    EXPECT_NE(n1, in);
    EXPECT_EQ(Effect(EFFECT_NOISE, in, 40, 30, some), n1); // seed 0 every time

    const signed char* t = CanvasTexture();
    const signed char start[8] = {0, 5, -3, -13, 13, 10, -11, 6};
    EXPECT_EQ(std::memcmp(t, start, 8), 0);
    long sum = 0;
    for (int i = 0; i < 128 * 128; ++i) {
        ASSERT_GE(t[i], -75);
        ASSERT_LE(t[i], 75);
        sum += t[i];
    }
    // A mean close to zero keeps the canvas from brightening or darkening a picture as a whole.
    EXPECT_LT(std::abs(sum) / (128.0 * 128.0), 1.0);
    for (int period : {1, 2, 4, 8, 16, 32, 64})
        EXPECT_NE(std::memcmp(t, t + period, 128 - period), 0) << period; // no short period along a row
    const Pixels grey = Make(130, 2, [](int, int) { return RGB(100, 100, 100); });
    const Pixels canvas = Effect(EFFECT_CANVAS, grey, 130, 2);
    // Texture entry 1 is 5, hence 100 + 5. Column 129 wraps to 129 % 128 = 1 and must show the
    // same value.
    EXPECT_EQ(GetRValue(At(canvas, 130, 1, 0)), 105);
    EXPECT_EQ(GetRValue(At(canvas, 130, 129, 0)), 105); // tiles every 128
}

TEST(BrushEffects, TimeSeededKindsRepeatWithTheSeedAndStayInside)
{
    const Pixels in = Make(40, 30, Busy);
    for (int kind : {EFFECT_ROW_SHIFT, EFFECT_SCATTER, EFFECT_FIBRES}) {
        EffectParams a;
        a.timeSeed = 1234;
        EffectParams b = a;
        b.timeSeed = 99;
        EXPECT_EQ(Effect(kind, in, 40, 30, a), Effect(kind, in, 40, 30, a)) << kind;
        EXPECT_NE(Effect(kind, in, 40, 30, a), Effect(kind, in, 40, 30, b)) << kind;
    }
    // A lone pixel has no neighbour to take: scatter leaves it.
    const Pixels one = Make(1, 1, [](int, int) { return RGB(1, 2, 3); });
    // Several seeds are tried because a single one might happen not to pick a position outside the
    // image.
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        EffectParams p;
        p.timeSeed = seed;
        EXPECT_EQ(Effect(EFFECT_SCATTER, one, 1, 1, p), one);
    }
    // Row shift on an image narrower than the shift: each row is a rotation of itself.
    const Pixels narrow = Make(3, 40, [](int x, int y) { return RGB(x, y, 0); });
    EffectParams p;
    p.timeSeed = 7;
    const Pixels shifted = Effect(EFFECT_ROW_SHIFT, narrow, 3, 40, p);
    for (int y = 0; y < 40; ++y) {
        // Red holds the original column, so the first pixel gives the row's rotation. With o = 2
        // the row must read 2, 0, 1; green still has to name the row itself.
        const int o = GetRValue(At(shifted, 3, 0, y));
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At(shifted, 3, x, y), RGB((x + o) % 3, y, 0));
    }
    // Parentheses make this three bytes of value 9; braces would make a two-byte list. An unknown
    // kind must be refused with the output left as it was.
    Pixels out(3, 9);
    EXPECT_FALSE(ComputeBrushEffect(99, one.data(), 1, 1, {}, out.data()));
    EXPECT_EQ(out, Pixels(3, 9));
}

TEST_F(BrushTest, EffectStrokeRevealsTheEffectUnderItsCoverageAtTheArtOpacity)
{
    CPaintImage img;
    FillImage(img, 40, 30, RGB(255, 0, 0));
    host.image = &img;
    options.values["Art1/Opacity"] = 50;
    CColorEffectBrushTool tool;

    // No effect chosen in this view: nothing, and the status bar says why.
    const std::size_t steps = img.m_undoList.size();
    Drag(tool, {{10, 10}, {30, 10}});
    EXPECT_EQ(img.m_undoList.size(), steps);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(host.status.size(), 1u);
    EXPECT_FALSE(host.capture);

    host.effectKind = EFFECT_GREY;
    // The stroke runs out and back, so (20, 10) is covered twice. The result must still be the
    // plain half-way mix, about 165 in red and 38 in green; coverage that added up would go on
    // towards 76.
    Drag(tool, {{10, 10}, {30, 10}, {10, 10}});
    EXPECT_EQ(img.m_undoList.size(), steps + 1);
    EXPECT_EQ(img.m_undoList.front()->nCode, UNDO_EFFECT_BRUSH);
    const COLORREF under = PixelAt(img.m_bmpDisplay, 20, 10);
    EXPECT_NEAR(GetRValue(under), (255 + 76) / 2, 2);
    EXPECT_NEAR(GetGValue(under), 76 / 2, 2);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 20, 25), RGB(255, 0, 0));
}

TEST_F(BrushTest, TimeSeededStrokesRepeatUnderTheSameClock)
{
    // The scatter seed comes from the time, so both runs share one manual clock. Each run also
    // draws a fresh image, which leaves the stroke itself as the only thing compared.
    ManualClock clock(0, 1700000000000);
    ScopedClock use(&clock);
    host.effectKind = EFFECT_SCATTER;
    UseTip(MakeSquareTip(15));
    CDistortBrushTool tool;
    Bitmap results[2];
    for (Bitmap& r : results) {
        CPaintImage img;
        DrawImage(img, 40, 30, Busy);
        host.image = &img;
        Drag(tool, {{10, 15}, {30, 15}});
        r = img.m_bmpDisplay;
    }
    EXPECT_EQ(results[0], results[1]);
}
