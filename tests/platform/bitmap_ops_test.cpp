// Size, Trim, Combine, GrayScale and the colour queries of Bitmap.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/parallel_rows.h"
#include "../test_bitmaps.h"

namespace {

using test_bitmaps::Grey;

// Checks the Bitmap operations that resize, crop, copy blocks and turn to grey, on small pictures
// whose expected pixels can be worked out by hand. The interpolating resampler is also pinned bit
// for bit: NoiseBitmap makes a repeatable input, Size resamples it and PixelHash reduces the
// result to one number to compare with a stored one. Size, Trim and GrayScale change the bitmap
// they are called on, so tests that need the source again work on a copy. The thread limit is the
// one setting here that outlives a bitmap, and it is put back to 0 after each resize.
TEST(Size, NearestRepeatsAndPicksCentres)
{
    Bitmap b;
    b.Create(2, 2, 24);
    b.PutPixelColor(0, 0, RGB(1, 0, 0));
    b.PutPixelColor(0, 1, RGB(2, 0, 0));
    b.PutPixelColor(1, 0, RGB(3, 0, 0));
    b.PutPixelColor(1, 1, RGB(4, 0, 0));
    ASSERT_EQ(b.Size(4, 4, SIZE_NORMAL), BITMAP_SUCCESS);
    // Each target pixel takes the source pixel under its centre: column 1 has its centre at 1.5 /
    // 2 = 0.75, so source column 0; column 2 at 2.5 / 2 = 1.25, so source column 1.
    const int want[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(GetRValue(b.GetPixelColor(y, x)), want[y][x]);

    Bitmap row;
    row.Create(4, 1, 8);
    for (int x = 0; x < 4; ++x)
        row.RowPtr(0)[x] = std::uint8_t(x);
    ASSERT_EQ(row.Size(2, 1, SIZE_NORMAL), BITMAP_SUCCESS);
    EXPECT_EQ(row.GetBitsPerPixel(), 8); // plain sizing keeps an indexed bitmap indexed
    // Halving puts the target centres at 0.5 * 2 = 1 and 1.5 * 2 = 3, so indexes 1 and 3 survive,
    // not 0 and 2.
    EXPECT_EQ(row.RowPtr(0)[0], 1);
    EXPECT_EQ(row.RowPtr(0)[1], 3);
}

TEST(Size, InterpolatingModesKeepFlatAreasAndAverageWhenShrinking)
{
    for (std::uint32_t mode : {SIZE_RESAMPLE, SIZE_BICUBIC}) {
        Bitmap flat = Grey(7, 5, 77);
        // Shrinks the width and enlarges the height in one call. A flat area stays exactly 77 only
        // if the weights for each target pixel sum to one after rounding.
        ASSERT_EQ(flat.Size(3, 11, mode), BITMAP_SUCCESS);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 3; ++x)
                ASSERT_EQ(flat.GetPixelColor(y, x), RGB(77, 77, 77)) << mode;

        // A one-pixel checkerboard halved is an even grey, not a copy of one phase.
        Bitmap check;
        check.Create(8, 8, 24);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                check.PutPixelColor(y, x, (x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
        // Each 2 x 2 block holds two white and two black pixels, a mean of 127.5. Picking single
        // samples would give 0 or 255, far outside the tolerance of 20.
        ASSERT_EQ(check.Size(4, 4, mode), BITMAP_SUCCESS);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_NEAR(GetGValue(check.GetPixelColor(y, x)), 128, 20) << mode;
    }
}

TEST(Size, RampStaysOrderedAndBounded)
{
    Bitmap ramp;
    ramp.Create(5, 1, 24);
    for (int x = 0; x < 5; ++x)
        ramp.PutPixelColor(0, x, RGB(x * 60, x * 60, x * 60));
    for (std::uint32_t mode : {SIZE_RESAMPLE, SIZE_BICUBIC}) {
        Bitmap b = ramp;
        ASSERT_EQ(b.Size(17, 1, mode), BITMAP_SUCCESS);
        // Starts below the lowest channel value, so the first pixel passes the order check
        // whatever it is.
        int prev = -1;
        for (int x = 0; x < 17; ++x) {
            const int v = GetRValue(b.GetPixelColor(0, x));
            EXPECT_GE(v, prev) << mode << " at " << x;
            prev = v;
        }
        EXPECT_EQ(GetRValue(b.GetPixelColor(0, 0)), 0);
        // Cubic may overshoot a little at the edge where the ramp stops.
        EXPECT_NEAR(GetRValue(b.GetPixelColor(0, 16)), 240, mode == SIZE_BICUBIC ? 10 : 0);
    }
}

// FNV-1a of a bitmap's pixel bytes.
std::uint64_t PixelHash(const Bitmap& b)
{
    std::uint64_t h = 1469598103934665603ull;
    // Hashes whole rows as GetBytesPerLine counts them, so any padding is part of the result. The
    // unsigned product wraps modulo 2^64 by design of the hash.
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int i = 0; i < b.GetBytesPerLine(); ++i)
            h = (h ^ b.RowPtr(y)[i]) * 1099511628211ull;
    return h;
}

// Random bytes, the same for a seed.
Bitmap NoiseBitmap(int w, int h, int bits, std::uint32_t seed)
{
    Bitmap b;
    if (bits == 8) {
        // With entry i set to grey level i, a random index is also a random grey.
        std::vector<RGBQUAD> grey(256);
        for (int i = 0; i < 256; ++i)
            grey[std::size_t(i)] = {BYTE(i), BYTE(i), BYTE(i), 0};
        b.Create(w, h, 8, grey.data(), 256);
    } else {
        b.Create(w, h, bits);
    }
    // Fills rows to their full byte length from one running sequence, so a different row length
    // would shift the noise in later rows and change the stored hashes.
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < b.GetBytesPerLine(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Takes the top byte because the low bits of such a generator, which wraps modulo
            // 2^32, repeat after short periods.
            b.RowPtr(y)[i] = std::uint8_t(seed >> 24);
        }
    return b;
}

TEST(Size, InterpolatedResultsKeepTheirBitsOnAnyNumberOfThreads)
{
    // The hashes of these results as the resampler has always made them:
    // shrinking, halving and enlarging, linear and cubic, in every depth
    // it resamples, with widths around the vector steps.
    const struct {
        int w, h, bits, toW, toH;
        std::uint32_t mode;
        std::uint64_t hash;
    } cases[] = {
        {301, 207, 24, 150, 103, SIZE_BICUBIC, 0xa27e968d5863cd0cull},
        {4000 / 8, 3000 / 8, 24, 250, 187, SIZE_BICUBIC, 0xe9b9ad1349ad85efull},
        {301, 207, 24, 640, 415, SIZE_BICUBIC, 0xc7456e81dfab5fd8ull},
        {301, 207, 24, 77, 300, SIZE_RESAMPLE, 0xb892cffea31bf9caull},
        {9, 7, 24, 4, 3, SIZE_BICUBIC, 0x08ad6d8ee81cad6eull},
        {5, 5, 24, 3, 9, SIZE_BICUBIC, 0x0e1be84f88ef0f2bull},
        {301, 207, 32, 150, 103, SIZE_BICUBIC, 0x0ed76e3452179828ull},
        {301, 207, 8, 150, 103, SIZE_BICUBIC, 0xa858823d6228b37cull},
        {1000, 40, 24, 333, 17, SIZE_BICUBIC, 0x2f4ea2b223bc903aull},
        {64, 64, 24, 1000, 20, SIZE_RESAMPLE, 0x30f930cc3d21e037ull},
    };
    // Both thread settings must reach the same stored hash, so the way rows are shared out among
    // threads may not alter a single bit.
    for (const auto& c : cases)
        for (const int threads : {1, 0}) {
            SetParallelThreadLimit(threads);
            // The seed depends on width and depth only, so both thread settings start from
            // identical pixels; 301 wide at 24 bits gives 301 * 31 + 24 = 9355.
            Bitmap b = NoiseBitmap(c.w, c.h, c.bits, std::uint32_t(c.w * 31 + c.bits));
            ASSERT_EQ(b.Size(c.toW, c.toH, c.mode), BITMAP_SUCCESS);
            SetParallelThreadLimit(0);
            EXPECT_EQ(PixelHash(b), c.hash) << c.w << "x" << c.h << "x" << c.bits << " to " << c.toW << "x" << c.toH
                                            << " threads " << threads;
        }
}

TEST(Size, RefusesBadSizes)
{
    Bitmap b = Grey(3, 3, 0);
    EXPECT_EQ(b.Size(0, 3), BITMAP_ERROR_INV_PARAMETER);
    EXPECT_EQ(b.Size(3, -1), BITMAP_ERROR_INV_PARAMETER);
    // 65536 * 65536 is 2^32 pixels, a product that wraps to 0 in 32 bits, so the limit has to be
    // tested in a wider type.
    EXPECT_EQ(b.Size(1 << 16, 1 << 16), BITMAP_ERROR_TOO_LARGE);
    EXPECT_EQ(b.GetWidth(), 3);
    Bitmap none;
    EXPECT_EQ(none.Size(2, 2), BITMAP_ERROR_NO_BITMAP);
}

TEST(Trim, KeepsTheRectangleClippedToTheBitmap)
{
    Bitmap b;
    b.Create(10, 6, 24);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            b.PutPixelColor(y, x, RGB(x, y, 0));
    Bitmap t = b;
    // The arguments are left, top, width, height. Target row 2, column 3 therefore comes from x =
    // 3 + 3 = 6, y = 2 + 2 = 4.
    ASSERT_EQ(t.Trim(3, 2, 4, 3), BITMAP_SUCCESS);
    EXPECT_EQ(t.GetWidth(), 4);
    EXPECT_EQ(t.GetHeight(), 3);
    EXPECT_EQ(t.GetPixelColor(0, 0), RGB(3, 2, 0));
    EXPECT_EQ(t.GetPixelColor(2, 3), RGB(6, 4, 0));
    t = b;
    // Columns -2 to 2 are cut to 0 to 2, and rows 4 to 13 to 4 and 5, which leaves 3 x 2.
    ASSERT_EQ(t.Trim(-2, 4, 5, 10), BITMAP_SUCCESS);
    EXPECT_EQ(t.GetWidth(), 3);
    EXPECT_EQ(t.GetHeight(), 2);
    EXPECT_EQ(t.GetPixelColor(1, 2), RGB(2, 5, 0));
    t = b;
    // The rectangle starts right of the 10 columns, so nothing is left after clipping; the call
    // fails and the bitmap stays as it was.
    EXPECT_EQ(t.Trim(20, 0, 5, 5), BITMAP_ERROR_INV_PARAMETER);
    EXPECT_TRUE(t == b);

    Bitmap mono;
    mono.Create(9, 1, 1);
    mono.PutPixelColor(0, 5, RGB(255, 255, 255));
    // Column 4 lies inside a byte, so the bits have to be shifted: the white pixel moves from
    // column 5 to column 1.
    ASSERT_EQ(mono.Trim(4, 0, 3, 1), BITMAP_SUCCESS);
    EXPECT_EQ(mono.GetPixelColor(0, 1), RGB(255, 255, 255));
    EXPECT_EQ(mono.GetPixelColor(0, 0), RGB(0, 0, 0));
}

TEST(Combine, CopiesABlockClippedToBothBitmaps)
{
    Bitmap dst = Grey(6, 4, 0);
    Bitmap src;
    src.Create(3, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            src.PutPixelColor(y, x, RGB(10 * (y * 3 + x + 1), 0, 0));
    // A block hanging over the top-left corner of the destination.
    ASSERT_EQ(dst.Combine(src, 3, 3, -1, -1, 0, 0, 0x320), BITMAP_SUCCESS);
    // The block starts at -1, -1, so this pixel comes from source row 1, column 1: 10 * (3 + 1 +
    // 1) = 50.
    EXPECT_EQ(dst.GetPixelColor(0, 0), RGB(50, 0, 0));
    EXPECT_EQ(dst.GetPixelColor(1, 1), RGB(90, 0, 0));
    EXPECT_EQ(dst.GetPixelColor(2, 2), RGB(0, 0, 0));
    // A block starting inside the source, hanging over the right edge.
    ASSERT_EQ(dst.Combine(src, 5, 5, 5, 2, 1, 1), BITMAP_SUCCESS);
    // From 1, 1 the source has only 2 x 2 pixels left, and the destination only column 5, so two
    // pixels are written: 50 and, below it, 80.
    EXPECT_EQ(dst.GetPixelColor(2, 5), RGB(50, 0, 0));
    EXPECT_EQ(dst.GetPixelColor(3, 5), RGB(80, 0, 0));
    // Overlapping copy within one bitmap reads the pixels as they were.
    Bitmap line;
    line.Create(4, 1, 24);
    for (int x = 0; x < 4; ++x)
        line.PutPixelColor(0, x, RGB(x + 1, 0, 0));
    ASSERT_EQ(line.Combine(line, 3, 1, 1, 0, 0, 0), BITMAP_SUCCESS);
    // 1 2 3 4 becomes 1 1 2 3. Copying left to right in place would spread the 1 over the whole
    // line.
    EXPECT_EQ(line.GetPixelColor(0, 3), RGB(3, 0, 0));
    Bitmap eight;
    eight.Create(2, 2, 8);
    EXPECT_EQ(dst.Combine(eight, 2, 2, 0, 0, 0, 0), BITMAP_ERROR_INV_PARAMETER);
}

TEST(GrayScale, LumaAndQueries)
{
    Bitmap b;
    b.Create(3, 1, 24);
    b.PutPixelColor(0, 0, RGB(255, 0, 0));
    b.PutPixelColor(0, 1, RGB(0, 255, 0));
    b.PutPixelColor(0, 2, RGB(255, 0, 0));
    EXPECT_FALSE(b.IsGrayScale());
    EXPECT_EQ(b.GetColorCount(), 2);
    ASSERT_EQ(b.GrayScale(8), BITMAP_SUCCESS);
    EXPECT_EQ(b.GetBitsPerPixel(), 8);
    EXPECT_TRUE(b.IsGrayScale());
    // Luma weights of 0.299 for red and 0.587 for green give 76.2 and 149.7, rounded to 76 and
    // 150.
    EXPECT_EQ(b.GetPixelColor(0, 0), RGB(76, 76, 76));
    EXPECT_EQ(b.GetPixelColor(0, 1), RGB(150, 150, 150));
    RGBQUAD q[2];
    // Reads two table entries from index 76 on; in the grey table the index equals the level, so
    // the second is 77.
    EXPECT_EQ(b.GetColors(76, 2, q), 2);
    EXPECT_EQ(q[1].rgbRed, 77);
    EXPECT_EQ(b.GrayScale(4), BITMAP_ERROR_INV_PARAMETER);

    // A two-colour 1-bit bitmap with other colours than black and white is not grey.
    const RGBQUAD two[2] = {{0, 0, 255, 0}, {255, 0, 0, 0}};
    Bitmap mono;
    mono.Create(2, 1, 1, two, 2);
    EXPECT_FALSE(mono.IsGrayScale());
}

} // namespace
