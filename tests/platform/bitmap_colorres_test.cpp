// Colour reduction: palettes, dither methods on tiny hand-worked cases, and
// the colour table matching the pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/bitmap.h"
#include "platform/color_res.h"
#include "platform/parallel_rows.h"
#include "../test_bitmaps.h"

namespace {

using test_bitmaps::Grey;

// A smooth gradient in three channels. At the default size the largest values are 252, 235 and
// 220, so no channel overflows its byte; a much larger size would. Red follows x and green follows
// y, so all 3072 pixels differ and no palette of 256 can hold them.
Bitmap Photo(int w = 64, int h = 48)
{
    Bitmap b;
    b.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.PutPixelColor(y, x, RGB(x * 4, y * 5, (x + y) * 2));
    return b;
}

// The palette indices row by row: pixel (y, x) lands at y * width + x, the order in which the
// expected lists are written.
std::vector<int> Indices(const Bitmap& b)
{
    std::vector<int> v;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            v.push_back(b.GetIndex(y, x));
    return v;
}

TEST(ColorRes, FloydSteinbergByHand)
{
    // One row of mid grey: white (error -127, 7/16 of it to the right: -56),
    // then 72 -> black (error +72, +32 to the right), then 160 -> white.
    Bitmap row = Grey(3, 1, 128);
    ASSERT_EQ(row.ColorRes(1, CRF_FIXEDPALETTE | CRF_FLOYDSTEINDITHERING), BITMAP_SUCCESS);
    EXPECT_EQ(Indices(row), (std::vector<int>{1, 0, 1}));
    // Two rows: the errors sent down turn the second row into the opposite phase.
    Bitmap square = Grey(2, 2, 128);
    // The first row goes as above: white (-127), then 72 -> black (+72). Below the white pixel
    // arrive 5/16 of -127 and 3/16 of 72, about -26, so 102 -> black. The last pixel gets (-127 +
    // 5 * 72 + 7 * 102) / 16, about 59, so 187 -> white.
    ASSERT_EQ(square.ColorRes(1, CRF_FIXEDPALETTE | CRF_FLOYDSTEINDITHERING), BITMAP_SUCCESS);
    EXPECT_EQ(Indices(square), (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(square.GetPixelColor(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(square.GetPixelColor(0, 1), RGB(0, 0, 0));
}

TEST(ColorRes, NoDitherAndOrderedByHand)
{
    Bitmap flat = Grey(4, 2, 128);
    ASSERT_EQ(flat.ColorRes(1, CRF_FIXEDPALETTE | CRF_NODITHERING), BITMAP_SUCCESS);
    EXPECT_EQ(Indices(flat), std::vector<int>(8, 1)); // 128 is nearer to white

    // Ordered: a flat mid grey lights exactly the Bayer cells of 32 and up.
    Bitmap tile = Grey(8, 8, 128);
    ASSERT_EQ(tile.ColorRes(1, CRF_FIXEDPALETTE | CRF_ORDEREDDITHERING), BITMAP_SUCCESS);
    // Index 1 is white, so the sum of the indices counts the white pixels: half of the 64 cells.
    int white = 0;
    for (int v : Indices(tile))
        white += v;
    EXPECT_EQ(white, 32);
    EXPECT_EQ(tile.GetIndex(0, 0), 0);  // threshold cell 0
    EXPECT_EQ(tile.GetIndex(1, 0), 1);  // threshold cell 48

    // Clustered dots grow from the centre of each 4 x 4 cell.
    Bitmap dark = Grey(4, 4, 40);
    ASSERT_EQ(dark.ColorRes(1, CRF_FIXEDPALETTE | CRF_CLUSTEREDDITHERING), BITMAP_SUCCESS);
    EXPECT_EQ(dark.GetIndex(0, 0), 0);
    EXPECT_EQ(dark.GetIndex(3, 3), 1);
}

// With only black and white to use, the mean can hold only if the share of white pixels is right:
// level 64 needs about 257 of the 1024. The tolerance of 12 levels allows some 48 pixels more or
// fewer, room for the error lost at the edges and for the coarse steps of the threshold patterns.
TEST(ColorRes, EveryDitherKeepsTheMeanOfAFlatGrey)
{
    const std::uint32_t methods[] = {CRF_FLOYDSTEINDITHERING, CRF_STUCKIDITHERING, CRF_BURKESDITHERING,
                                     CRF_SIERRADITHERING, CRF_STEVENSONARCEDITHERING, CRF_JARVISDITHERING,
                                     CRF_ORDEREDDITHERING, CRF_CLUSTEREDDITHERING};
    for (std::uint32_t m : methods) {
        for (int level : {64, 191}) {
            Bitmap b = Grey(32, 32, level);
            ASSERT_EQ(b.ColorRes(1, CRF_FIXEDPALETTE | m), BITMAP_SUCCESS);
            double sum = 0;
            // Red alone will do, since black and white have three equal channels.
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    sum += GetRValue(b.GetPixelColor(y, x));
            EXPECT_NEAR(sum / 1024, level, 12) << std::hex << m << " level " << std::dec << level;
        }
    }
}

TEST(ColorRes, ColourTableMatchesThePixelsAndHoldsAtMostNColours)
{
    struct Case {
        int bits;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {1, CRF_OPTIMIZEDPALETTE | CRF_FLOYDSTEINDITHERING}, {4, CRF_OPTIMIZEDPALETTE | CRF_NODITHERING},
        {4, CRF_WINDOWSPALETTE | CRF_STUCKIDITHERING},       {8, CRF_OPTIMIZEDPALETTE | CRF_FLOYDSTEINDITHERING},
        {8, CRF_WINDOWSPALETTE | CRF_ORDEREDDITHERING},      {8, CRF_WEBPALETTE | CRF_JARVISDITHERING},
    };
    for (const Case& c : cases) {
        Bitmap b = Photo();
        ASSERT_EQ(b.ColorRes(c.bits, c.flags), BITMAP_SUCCESS);
        EXPECT_EQ(b.GetBitsPerPixel(), c.bits);
        std::vector<RGBQUAD> table(std::size_t(1) << c.bits);
        // The table is asked for at its full size, 2, 16 or 256 entries, and must come back full
        // even where the picture needs fewer colours.
        ASSERT_EQ(b.GetColors(0, int(table.size()), table.data()), int(table.size()));
        EXPECT_LE(b.GetColorCount(), 1 << c.bits);
        for (int y = 0; y < b.GetHeight(); ++y)
            for (int x = 0; x < b.GetWidth(); ++x) {
                // The index must lead to the very colour the pixel reports; a palette reordered
                // after the mapping would break this.
                const RGBQUAD& q = table[std::size_t(b.GetIndex(y, x))];
                ASSERT_EQ(b.GetPixelColor(y, x), RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
            }
        // The web palette has six levels a channel, 0, 51, 102 and so on to 255, so a remainder
        // means a colour from elsewhere.
        if (c.flags & CRF_WEBPALETTE) {
            for (int y = 0; y < b.GetHeight(); ++y)
                for (int x = 0; x < b.GetWidth(); ++x)
                    ASSERT_EQ(GetRValue(b.GetPixelColor(y, x)) % 51, 0);
        }
    }
}

TEST(ColorRes, OptimisedPaletteIsExactForFewColoursAndCloseForPhotos)
{
    Bitmap few;
    few.Create(10, 10, 24);
    const COLORREF c[6] = {RGB(1, 2, 3), RGB(200, 10, 10), RGB(10, 200, 10), RGB(10, 10, 200), RGB(255, 255, 0),
                           RGB(128, 128, 128)};
    // 7 leaves 1 when divided by 6, so the colour steps on with each x and each row of ten holds
    // all six.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            few.PutPixelColor(y, x, c[(x * 7 + y) % 6]);
    // Six colours fit in 16 entries as well as in 256. When each has its exact entry the error is
    // zero, so even the diffusion has nothing to spread and the way back to 24 bits restores the
    // picture.
    for (int bits : {4, 8}) {
        Bitmap b = few;
        ASSERT_EQ(b.ColorRes(bits, CRF_OPTIMIZEDPALETTE | CRF_FLOYDSTEINDITHERING), BITMAP_SUCCESS);
        ASSERT_EQ(b.ColorRes(24, CRF_BYTEORDERBGR), BITMAP_SUCCESS);
        EXPECT_TRUE(b == few) << bits;
    }

    Bitmap photo = Photo();
    Bitmap b = photo;
    ASSERT_EQ(b.ColorRes(8, CRF_OPTIMIZEDPALETTE | CRF_NODITHERING), BITMAP_SUCCESS);
    double se = 0;
    for (int y = 0; y < photo.GetHeight(); ++y)
        for (int x = 0; x < photo.GetWidth(); ++x) {
            // A COLORREF holds red in its lowest byte, then green, then blue, so the shifts 0, 8
            // and 16 visit the channels.
            const COLORREF p = photo.GetPixelColor(y, x), q = b.GetPixelColor(y, x);
            for (int s = 0; s < 24; s += 8) {
                const double d = double((p >> s) & 255) - double((q >> s) & 255);
                se += d * d;
            }
        }
    // The peak signal-to-noise ratio over all channel values. 35 dB means a mean squared error of
    // about 20.6, or some 4.5 levels a channel. The sum cannot be zero here, as 3072 colours do
    // not fit in 256 entries.
    const double psnr = 10 * std::log10(255.0 * 255 * 3 * photo.GetWidth() * photo.GetHeight() / se);
    EXPECT_GT(psnr, 35.0);
}

TEST(ColorRes, UserPaletteAndDepthChanges)
{
    // An RGBQUAD lists blue first, then green and red.
    const RGBQUAD pal[3] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}}; // red, green, blue
    Bitmap b;
    b.Create(3, 1, 24);
    b.PutPixelColor(0, 0, RGB(250, 5, 5));
    b.PutPixelColor(0, 1, RGB(5, 5, 250));
    b.PutPixelColor(0, 2, RGB(5, 250, 5));
    ASSERT_EQ(b.ColorRes(8, CRF_USERPALETTE, pal, 3), BITMAP_SUCCESS);
    // The pixels are nearly red, blue and green, so the indices follow the order of the palette
    // given, not that of the pixels.
    EXPECT_EQ(Indices(b), (std::vector<int>{0, 2, 1}));

    // 24 -> 16 -> 32 -> 24 keeps the top five bits of every channel.
    Bitmap d = Grey(2, 2, 0);
    d.PutPixelColor(1, 1, RGB(255, 128, 8));
    ASSERT_EQ(d.ColorRes(16), BITMAP_SUCCESS);
    ASSERT_EQ(d.ColorRes(32), BITMAP_SUCCESS);
    ASSERT_EQ(d.ColorRes(24), BITMAP_SUCCESS);
    EXPECT_EQ(d.GetBitsPerPixel(), 24);
    // 128 keeps 16 of 31 in five bits, and 16 * 255 / 31 in whole numbers is 131. 8 keeps 1 and
    // returns as 8.
    EXPECT_EQ(d.GetPixelColor(1, 1), RGB(255, 131, 8));
    EXPECT_EQ(d.ColorRes(2), BITMAP_ERROR_INV_PARAMETER);
}

} // namespace

namespace {

TEST(ColorRes, LargePicturesMapToTheTrueNearestEntry)
{
    // Past 65536 pixels the mapping goes through per-cell candidate lists; it
    // must still pick the nearest entry, the first one on ties.
    Bitmap b;
    // 320 x 240 is 76800 pixels, past the limit.
    b.Create(320, 240, 24);
    unsigned seed = 12345;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            // The unsigned product wraps, so each run gets the same picture. The lowest byte is
            // not used, because the low bits of such a generator repeat after a few steps.
            seed = seed * 1103515245u + 12345u;
            b.PutPixelColor(y, x, RGB((seed >> 8) & 255, (seed >> 16) & 255, (seed >> 24) & 255));
        }
    // ColorRes changes the picture in place, so the true colours are kept for the search.
    const Bitmap src = b;
    ASSERT_EQ(b.ColorRes(8, CRF_WINDOWSPALETTE | CRF_NODITHERING), BITMAP_SUCCESS);
    const auto& pal = b.GetPalette();
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const COLORREF c = src.GetPixelColor(y, x);
            int best = 0, bestDist = 1 << 30;
            for (int i = 0; i < 256; ++i) {
                const int dr = GetRValue(c) - pal[i].rgbRed, dg = GetGValue(c) - pal[i].rgbGreen,
                          db = GetBValue(c) - pal[i].rgbBlue;
                // The strict comparison keeps the first of several equally near entries. The start
                // value 1 << 30 lies above the largest possible distance, 3 * 255 * 255 = 195075.
                if (dr * dr + dg * dg + db * db < bestDist) {
                    bestDist = dr * dr + dg * dg + db * db;
                    best = i;
                }
            }
            ASSERT_EQ(b.GetIndex(y, x), best) << x << "," << y;
        }
}

} // namespace

namespace {

// One target of the error: dx columns and dy rows away, with its weight as a part of the kernel's
// divisor.
struct RefTap {
    int dx, dy, weight;
};
struct RefKernel {
    std::uint32_t flag;
    int divisor;
    std::vector<RefTap> taps;
};

// The error diffusion as written out plainly: one pixel after another, each
// pushing its error onto the pixels its kernel reaches.
std::vector<int> SerialDiffusion(const Bitmap& src, const std::vector<RGBQUAD>& pal, const RefKernel& k)
{
    const int w = src.GetWidth(), h = src.GetHeight();
    // Four rows of error sums, the current one first, since the kernels reach three rows down.
    // Three spare columns on either side take what falls outside the picture, so dx from -3 to 3
    // needs no check; they are never read.
    std::vector<std::vector<int>> acc(4, std::vector<int>(std::size_t(w + 6) * 3, 0));
    std::vector<int> out;
    // Rounds to the nearest, halves away from zero, alike for both signs: -889 / 16 gives -56 and
    // 504 / 16 gives 32. Plain division would cut towards zero.
    auto divRound = [](int a, int d) { return a >= 0 ? (a + d / 2) / d : -((-a + d / 2) / d); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const COLORREF c = src.GetPixelColor(y, x);
            int v[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
            // The sums hold undivided weights and are divided once here, so rounding happens once
            // a channel and not once a tap.
            for (int i = 0; i < 3; ++i)
                v[i] = std::clamp(v[i] + divRound(acc[0][std::size_t(x + 3) * 3 + i], k.divisor), 0, 255);
            int best = 0, bestDist = 1 << 30;
            for (std::size_t i = 0; i < pal.size(); ++i) {
                const int dr = v[0] - pal[i].rgbRed, dg = v[1] - pal[i].rgbGreen, db = v[2] - pal[i].rgbBlue;
                if (dr * dr + dg * dg + db * db < bestDist) {
                    bestDist = dr * dr + dg * dg + db * db;
                    best = int(i);
                }
            }
            out.push_back(best);
            // Measured from the clamped value, so what the clamp cut off is not passed on.
            const int e[3] = {v[0] - pal[best].rgbRed, v[1] - pal[best].rgbGreen, v[2] - pal[best].rgbBlue};
            for (const RefTap& t : k.taps)
                for (int i = 0; i < 3; ++i)
                    acc[std::size_t(t.dy)][std::size_t(x + t.dx + 3) * 3 + i] += e[i] * t.weight;
        }
        // The next row's sums move to the front; the row just used goes to the back and must be
        // cleared, or its old errors would return three rows later.
        std::rotate(acc.begin(), acc.begin() + 1, acc.end());
        std::fill(acc.back().begin(), acc.back().end(), 0);
    }
    return out;
}

TEST(ColorRes, ErrorDiffusionOnAllCoresEqualsThePlainSerialLoop)
{
    // The weights of each kernel add up to its divisor, so the whole error is handed on. Taps in
    // the current row point right only, to pixels not yet visited.
    const std::vector<RefKernel> kernels = {
        {CRF_FLOYDSTEINDITHERING, 16, {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}},
        {CRF_STUCKIDITHERING, 42, {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2},
                                   {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4}, {1, 2, 2}, {2, 2, 1}}},
        {CRF_BURKESDITHERING, 32, {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}}},
        {CRF_SIERRADITHERING, 32, {{1, 0, 5}, {2, 0, 3}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5}, {1, 1, 4}, {2, 1, 2},
                                   {-1, 2, 2}, {0, 2, 3}, {1, 2, 2}}},
        {CRF_STEVENSONARCEDITHERING, 200, {{2, 0, 32}, {-3, 1, 12}, {-1, 1, 26}, {1, 1, 30}, {3, 1, 16},
                                           {-2, 2, 12}, {0, 2, 26}, {2, 2, 12}, {-3, 3, 5}, {-1, 3, 12},
                                           {1, 3, 12}, {3, 3, 5}}},
        {CRF_JARVISDITHERING, 48, {{1, 0, 7}, {2, 0, 5}, {-2, 1, 3}, {-1, 1, 5}, {0, 1, 7}, {1, 1, 5}, {2, 1, 3},
                                   {-2, 2, 1}, {-1, 2, 3}, {0, 2, 5}, {1, 2, 3}, {2, 2, 1}}},
    };
    // Large enough for the pool and the candidate lists; the noise keeps
    // errors flowing across the block edges of the wavefront.
    Bitmap src;
    // 397 x 263 is 104411 pixels, and neither side is a multiple of a power of two.
    src.Create(397, 263, 24);
    unsigned seed = 99;
    for (int y = 0; y < src.GetHeight(); ++y)
        for (int x = 0; x < src.GetWidth(); ++x) {
            seed = seed * 1103515245u + 12345u;
            const int n = int((seed >> 16) & 63) - 32;
            src.PutPixelColor(y, x, RGB(std::clamp(x * 255 / 396 + n, 0, 255), std::clamp(y + n, 0, 255),
                                        std::clamp((x + 2 * y) / 3 - n, 0, 255)));
        }
    colorres::SetWavefrontFollowsLoad(false);
    for (const RefKernel& k : kernels) {
        std::vector<int> byThreads[2];
        // One thread first, into byThreads[0], then no limit, into byThreads[1].
        for (int limit : {1, 0}) {
            SetParallelThreadLimit(limit);
            Bitmap b = src;
            ASSERT_EQ(b.ColorRes(8, CRF_WINDOWSPALETTE | k.flag), BITMAP_SUCCESS);
            byThreads[limit == 0] = Indices(b);
            // The slow reference runs once a kernel, with the palette ColorRes chose. The
            // comparison after the loop ties the threaded result to it, so a failure shows whether
            // the arithmetic or the threading differs.
            if (limit == 1) {
                EXPECT_EQ(byThreads[0], SerialDiffusion(src, b.GetPalette(), k)) << std::hex << k.flag;
            }
        }
        SetParallelThreadLimit(0);
        EXPECT_EQ(byThreads[0], byThreads[1]) << std::hex << k.flag;
    }
    colorres::SetWavefrontFollowsLoad(true);
}

} // namespace
