/*
 * Checks the arithmetic and pixel loops behind layer blending, and a few pixel buffer helpers. The
 * tests go from the inside out: the integer product and the weighted step against exact
 * references, then single pixels through BlendByMode, then a block placed inside a larger base,
 * then hue modes, threads and dissolve. The base is laid out at 3 bytes a pixel, while layer and
 * output share the byte count passed last, 3 or 4. The thread test changes the limit through
 * SetParallelThreadLimit and leaves it at 0, all cores.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "image/blend.h"
#include "image/color_models.h"
#include "image/pixel_buffer.h"
#include "platform/parallel_rows.h"
#include "platform/random.h"

namespace {

// Covers the full byte range, so a faster INT_MULT can replace the old one only if it agrees on
// each of the 65536 pairs. For 128 * 128 the reference is (32768 + 255) / 510 = 64, and the exact
// quotient is 64.25. A tie cannot occur, because 255 is odd.
TEST(IntMult, EqualsRoundedProductForAllPairs)
{
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            // a*b/255 rounded half up, in integers: floor((2ab + 255) / 510).
            const int expected = (2 * a * b + 255) / 510;
            ASSERT_EQ(INT_MULT(a, b), expected) << a << " * " << b;
        }
}

TEST(WeightedStep, MatchesRoundedReference)
{
    for (int o = 0; o < 256; o += 3)
        for (int n = 0; n < 256; n += 5)
            for (int m = 0; m < 256; m += 7) {
                // The weight m runs from 0, which keeps o, to 255, which gives n. The division is
                // done in double so that the reference itself does not round.
                const double exact = o + (n - o) * m / 255.0;
                const int got = WeightedStep(o, n, m);
                // The shifts floor, so a negative step can be off the exact
                // rounding by at most 1/255 more than half a level.
                ASSERT_LE(std::abs(got - exact), 0.5 + 1.0 / 255 + 1e-9) << o << " " << n << " " << m;
            }
    // The loop's steps of 7 end at m = 252, so full weight is tested here, once downwards and once
    // upwards. It must land exactly on the new value, or a fully opaque stroke would leave a trace
    // of the old one.
    EXPECT_EQ(WeightedStep(200, 0, 255), 0);
    EXPECT_EQ(WeightedStep(0, 200, 255), 200);
    EXPECT_EQ(WeightedStep(200, 0, 128), 100); // 200 - 100.39
}

using LoopFn = void (*)(const BYTE*, const BYTE*, BYTE*, int, int, int, int, int, int, int);

// One pixel of base and layer, one channel checked (all three are equal).
int BlendOne(int mode, int a, int l)
{
    // Base, layer and output are one pixel each, with the block at (0, 0). Equal channels in must
    // give equal channels out, so returning the first one is enough.
    const BYTE base[3] = {BYTE(a), BYTE(a), BYTE(a)};
    const BYTE layer[3] = {BYTE(l), BYTE(l), BYTE(l)};
    BYTE out[3] = {};
    EXPECT_TRUE(BlendByMode(mode, base, layer, out, 1, 1, 1, 1, 0, 0, 3));
    EXPECT_EQ(out[0], out[1]);
    EXPECT_EQ(out[0], out[2]);
    return out[0];
}

// Expected bytes worked out by hand, with the ends of the range where a formula could divide by
// zero or overflow. The divide rows fit a * 256 / (l + 1) capped at 255: 50 over 99 gives 12800 /
// 100 = 128, and 100 over 99 gives 256, hence 255. Screen of 128 and 128 is 255 - 127 * 127 / 255
// = 192.
TEST(Blend, FormulaTable)
{
    struct Case {
        int mode, a, l, out;
    } cases[] = {
        {BLEND_MULTIPLY, 255, 255, 255}, {BLEND_MULTIPLY, 128, 128, 64}, {BLEND_MULTIPLY, 0, 200, 0},
        {BLEND_DIVIDE, 255, 0, 255},     {BLEND_DIVIDE, 100, 255, 100},  {BLEND_DIVIDE, 100, 99, 255},
        {BLEND_DIVIDE, 50, 99, 128},
        {BLEND_SCREEN, 0, 0, 0},         {BLEND_SCREEN, 128, 128, 192},  {BLEND_SCREEN, 255, 3, 255},
        {BLEND_OVERLAY, 0, 255, 0},      {BLEND_OVERLAY, 0, 17, 0},      {BLEND_OVERLAY, 128, 128, 128},
        {BLEND_OVERLAY, 255, 0, 255},
        {BLEND_DIFFERENCE, 10, 200, 190}, {BLEND_DIFFERENCE, 200, 10, 190},
        {BLEND_ADDITION, 200, 100, 255}, {BLEND_ADDITION, 20, 30, 50},
        {BLEND_SUBTRACT, 20, 30, 0},     {BLEND_SUBTRACT, 200, 30, 170},
        {BLEND_DARKEN, 20, 30, 20},      {BLEND_LIGHTEN, 20, 30, 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendOne(c.mode, c.a, c.l), c.out) << "mode " << c.mode << " a " << c.a << " l " << c.l;
    // These two modes have no formula here and are answered with false. The null buffers also
    // require that the answer comes before a pixel is touched.
    EXPECT_FALSE(BlendByMode(BLEND_NORMAL, nullptr, nullptr, nullptr, 1, 1, 1, 1, 0, 0, 3));
    EXPECT_FALSE(BlendByMode(BLEND_BEHIND, nullptr, nullptr, nullptr, 1, 1, 1, 1, 0, 0, 3));
}

TEST(Blend, BlockPositionStridesAndAlpha)
{
    // A 4x3 base; a 2x2 block with alpha at (1, 1).
    std::vector<BYTE> base(4 * 3 * 3);
    // The largest value is 35 * 7 = 245, so nothing wraps and each base byte is different; a wrong
    // offset therefore shows up.
    for (std::size_t i = 0; i < base.size(); ++i)
        base[i] = BYTE(i * 7);
    // White layer pixels let the base through under darken and black ones give 0. The four alphas
    // differ, so a swapped or blended alpha is noticed.
    const BYTE layer[2 * 2 * 4] = {255, 255, 255, 11, 0, 0, 0, 22, 255, 255, 255, 33, 0, 0, 0, 44};
    BYTE out[16] = {};
    BlendDarken(base.data(), layer, out, 4, 3, 2, 2, 1, 1, 4);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 3; ++k) {
                // The base index uses the base's width of 4 and 3 bytes a pixel, the layer index
                // the block's width of 2 and 4 bytes. Block pixel (0, 0) is base pixel (1, 1), at
                // byte (4 + 1) * 3 = 15.
                const int a = base[((1 + r) * 4 + 1 + c) * 3 + k];
                const int l = layer[(r * 2 + c) * 4 + k];
                EXPECT_EQ(out[(r * 2 + c) * 4 + k], std::min(a, l));
            }
    EXPECT_EQ(out[3], 11);
    EXPECT_EQ(out[7], 22);
    EXPECT_EQ(out[11], 33);
    EXPECT_EQ(out[15], 44);
}

TEST(Blend, HueBasedModes)
{
    // Base pure red (storage order B, G, R = 0, 0, 255), layer pure blue.
    const BYTE base[3] = {0, 0, 255};
    const BYTE layer[3] = {255, 0, 0};
    BYTE out[3];
    // The bytes go to the conversions in storage order, so "hue" here is the
    // hue of (B, G, R) read as (r, g, b): swapping it swaps the two colours.
    BlendHsvComponent(base, layer, out, 1, 1, BLEND_HUE, 1, 1, 0, 0, 3);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    BlendHsvComponent(base, layer, out, 1, 1, 99, 1, 1, 0, 0, 3); // unknown mode: unchanged
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 255);
    const BYTE grey[3] = {128, 128, 128};
    BlendHsvComponent(base, grey, out, 1, 1, BLEND_SATURATION, 1, 1, 0, 0, 3);
    EXPECT_EQ(out[0], out[2]); // saturation 0 from the layer: a grey
    // Base and layer trade places: the grey keeps its saturation of 0 and takes the value 255 from
    // the red, which gives white. The layer's own first byte is 0, so 255 cannot be a plain copy.
    BlendHsvComponent(grey, base, out, 1, 1, BLEND_VALUE, 1, 1, 0, 0, 3);
    EXPECT_EQ(out[0], 255);
    BlendColor(grey, layer, out, 1, 1, 1, 1, 0, 0, 3);
    EXPECT_GT(out[0], out[2]); // the layer's hue on the base's lightness
    // RgbLightness takes red first, hence the reversed indices. One level of slack is needed
    // because a pure colour has lightness 127, not 128.
    EXPECT_NEAR(RgbLightness(out[2], out[1], out[0]), 128, 1);
}

TEST(Blend, AllCoresGiveTheBytesOfOneThread)
{
    // A block inside a larger base, with and without alpha, large enough for
    // the pool to split it.
    const int baseW = 420, baseH = 300, w = 400, h = 280, x = 13, y = 9;
    // The layer is sized for 4 bytes a pixel; the 3-byte runs use just the front part of it.
    std::vector<BYTE> base(std::size_t(baseW) * baseH * 3), layer(std::size_t(w) * h * 4);
    RandomGenerator rng(5);
    for (BYTE& v : base)
        v = BYTE(rng.Next() & 255);
    for (BYTE& v : layer)
        v = BYTE(rng.Next() & 255);
    // The mode loop relies on the blend constants from BLEND_MULTIPLY to BLEND_VALUE being
    // consecutive numbers.
    for (int b : {3, 4})
        for (int mode = BLEND_MULTIPLY; mode <= BLEND_VALUE; ++mode) {
            std::vector<BYTE> one(std::size_t(w) * h * b), all(one.size());
            SetParallelThreadLimit(1);
            BlendByMode(mode, base.data(), layer.data(), one.data(), baseW, baseH, w, h, x, y, b);
            SetParallelThreadLimit(0);
            BlendByMode(mode, base.data(), layer.data(), all.data(), baseW, baseH, w, h, x, y, b);
            EXPECT_EQ(one, all) << "mode " << mode << ", " << b << " bytes";
        }
}

TEST(Blend, DissolveIsAFixedPattern)
{
    const int w = 64, h = 64;
    std::vector<BYTE> opaque(w * h * 4), half(w * h * 4);
    for (int i = 0; i < w * h; ++i) {
        opaque[i * 4 + 0] = 255;
        opaque[i * 4 + 3] = 255;
        half[i * 4 + 0] = 128;
        half[i * 4 + 3] = 128;
    }
    std::vector<BYTE> out(w * h * 4), out2(w * h * 4), mask(w * h), mask2(w * h);
    BlendDissolve(nullptr, opaque.data(), out.data(), 0, 0, nullptr, 0, w, h, 0, 0, 4);
    for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(out[i * 4 + 3], 255);

    // After reseeding, the next PaintRand must again be the first draw of seed 7. Had the blend
    // drawn even one number in between, the value would differ from before.
    PaintSrand(7);
    const int before = PaintRand();
    PaintSrand(7);
    BlendDissolve(nullptr, half.data(), out.data(), 0, 0, mask.data(), 0, w, h, 0, 0, 4);
    EXPECT_EQ(PaintRand(), before) << "the process-wide generator must not be touched";
    // The generator has moved on by one draw since the last call, yet output and mask must repeat
    // byte for byte.
    BlendDissolve(nullptr, half.data(), out2.data(), 0, 0, mask2.data(), 0, w, h, 0, 0, 4);
    EXPECT_EQ(out, out2);
    EXPECT_EQ(mask, mask2);
    int kept = 0;
    for (int i = 0; i < w * h; ++i) {
        // Dissolve does not fade: a pixel keeps its alpha of 128 or drops to 0.
        ASSERT_TRUE(out[i * 4 + 3] == 128 || out[i * 4 + 3] == 0);
        ASSERT_EQ(mask[i], out[i * 4 + 3]) << "mask follows the same pattern";
        kept += out[i * 4 + 3] == 128;
    }
    // Alpha 128 of 255 should keep about 50.2% of the pixels; the tolerance admits roughly 1844 to
    // 2252 of the 4096.
    EXPECT_NEAR(kept / double(w * h), 0.5, 0.05);
}

TEST(PixelBuffer, Utilities)
{
    // 4 bytes a pixel, placed at (3, 5), 10 x 2 pixels: 20 pixels and 80 bytes, which the fill
    // below covers completely.
    auto buf = AllocPixelBuffer(nullptr, 4, 3, 5, 10, 2);
    ASSERT_TRUE(buf);
    EXPECT_EQ(buf->nX, 3);
    EXPECT_EQ(buf->nY, 5);
    const BYTE px[4] = {1, 2, 3, 4};
    FillPixels32(buf->pData.get(), px, 20);
    for (int i = 0; i < 80; ++i)
        ASSERT_EQ(buf->pData[i], px[i % 4]);
    // A width of 0 yields no buffer, even when an existing one is offered.
    EXPECT_FALSE(AllocPixelBuffer(buf.get(), 4, 0, 0, 0, 5));
    const double v[2] = {3, 4}, u[2] = {-1, 2};
    EXPECT_DOUBLE_EQ(VectorLength(v), 5.0);
    EXPECT_DOUBLE_EQ(VectorDot(v, u), 5.0);
}

} // namespace
