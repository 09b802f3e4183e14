// Gaussian blur, unsharp mask and sharpen against worked values.
#include <gtest/gtest.h>

#include "filter_fixture.h"
#include "filters/filter_tables.h"

using namespace filtertest;

namespace {

Bitmap Gaussian(const Bitmap& pic, int radius)
{
    CPaintImage img;
    Load(img, pic);
    Bitmap src;
    src.Copy(pic);
    img.GaussianBlur(nullptr, &src, 0, 0, pic.GetWidth(), pic.GetHeight(), radius, TRUE);
    return img.m_bmpDisplay;
}

Bitmap Unsharp(const Bitmap& pic, int radius, int amount, int threshold)
{
    CPaintImage img;
    Load(img, pic);
    Bitmap src;
    src.Copy(pic);
    img.UnsharpMask(nullptr, &src, 0, 0, pic.GetWidth(), pic.GetHeight(), radius, amount, threshold, TRUE);
    return img.m_bmpDisplay;
}

Bitmap Sharpened(const Bitmap& pic, int strength)
{
    CPaintImage img;
    Load(img, pic);
    Bitmap src;
    src.Copy(pic);
    img.Sharpen(nullptr, &src, 0, 0, pic.GetWidth(), pic.GetHeight(), strength, TRUE);
    return img.m_bmpDisplay;
}

} // namespace

TEST(GaussianBlur, StepEdgeRadius5)
{
    // Every row is a step from 0 to 255 between columns 19 and 20.
    const Bitmap out = Gaussian(Grey(40, 3, [](int x, int) { return x < 20 ? 0 : 255; }), 5);
    const int want[] = {0, 1, 6, 20, 50, 99, 155, 204, 234, 248, 253, 254, 255};
    for (int y = 0; y < 3; ++y)
        for (int k = 0; k < 13; ++k)
            EXPECT_EQ(At(out, 14 + k, y).g, want[k]) << "column " << 14 + k;
}

TEST(GaussianBlur, UniformLevelKeptAndRadiusZeroGain)
{
    for (int radius : {1, 2, 5, 17, 60, 250}) {
        const Bitmap flat = Grey(30, 20, [](int, int) { return 137; });
        EXPECT_TRUE(Gaussian(flat, radius) == flat) << radius;
    }
    // A negative radius acts as its absolute value; radius 0 has a gain of about 1.34.
    const Bitmap pic = Noise(25, 18);
    EXPECT_TRUE(Gaussian(pic, -4) == Gaussian(pic, 4));
    EXPECT_EQ(At(Gaussian(Grey(9, 9, [](int, int) { return 200; }), 0), 4, 4).r, 255);
}

TEST(GaussianBlur, PreviewSeedsRunsWithTheWindowEdges)
{
    // The preview of a window equals the blur applied to that window cut out.
    const Bitmap pic = Noise(30, 24);
    CPaintImage img;
    Load(img, pic);
    Bitmap preview, src;
    preview.Copy(pic);
    src.Copy(pic);
    img.GaussianBlur(&preview, &src, 7, 5, 12, 9, 6, FALSE);
    const Bitmap window = Make(12, 9, [&](int x, int y) { return At(pic, 7 + x, 5 + y); });
    const Bitmap cut = Gaussian(window, 6);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(At(preview, 7 + x, 5 + y), At(cut, x, y));
}

TEST(UnsharpMask, AmountThresholdAndRounding)
{
    const Bitmap pic = Grey(40, 3, [](int x, int) { return x < 20 ? 60 : 190; });
    const Bitmap blurred = Gaussian(pic, 3);
    // Amount is a percentage: 5 already changes the pixels next to the edge.
    const Bitmap soft = Unsharp(pic, 3, 5, 0);
    for (int x = 0; x < 40; ++x) {
        const int u = At(pic, x, 1).r;
        const int d = u - At(blurred, x, 1).r;
        const double v = u + d * 0.05;
        const int want = v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v + 0.5));
        ASSERT_EQ(At(soft, x, 1).r, want) << x;
    }
    EXPECT_NE(At(soft, 19, 1).r, 60);
    // Large amount: clamped to the range.
    const Bitmap hard = Unsharp(pic, 3, 500, 0);
    EXPECT_EQ(At(hard, 19, 0).r, 0);
    EXPECT_EQ(At(hard, 20, 0).r, 255);
    // Threshold 255 keeps every pixel whose |difference| is below 128.
    EXPECT_TRUE(Unsharp(pic, 3, 500, 255) == pic);
}

TEST(Sharpen, TablesAndWorkedPixel)
{
    // Centre 100 with four neighbours of 100 and four of 0.
    const Bitmap pic = Grey(3, 3, [](int x, int y) { return (x == 1 || y == 1) ? 100 : 0; });
    EXPECT_EQ(At(Sharpened(pic, 10), 1, 1).r, 106);
    EXPECT_EQ(At(Sharpened(pic, 100), 1, 1).r, 255);
    // Uniform areas never change, at any strength.
    const Bitmap flat = Grey(6, 5, [](int, int) { return 173; });
    for (int s = 1; s <= 100; s += 11)
        EXPECT_TRUE(Sharpened(flat, s) == flat) << s;
}

TEST(Sharpen, MatchesDirectKernelAndKeepsBorders)
{
    const Bitmap pic = Noise(17, 11);
    const int strength = 37;
    const Bitmap out = Sharpened(pic, strength);
    SharpenTables t;
    CPaintImage::BuildSharpenTables(strength, t);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 17; ++x) {
            const BYTE* p = pic.RowPtr(y) + 3 * x;
            const BYTE* q = out.RowPtr(y) + 3 * x;
            for (int c = 0; c < 3; ++c) {
                int want = p[c];
                if (x > 0 && x < 16 && y > 0 && y < 10) {
                    int sum = t.g_nSharpenPos[p[c]];
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (dx || dy)
                                sum -= t.g_nSharpenNeg[pic.RowPtr(y + dy)[3 * (x + dx) + c]];
                    want = std::clamp((sum + 4) >> 3, 0, 255);
                }
                ASSERT_EQ(q[c], want) << x << "," << y;
            }
        }
    for (int h : {1, 2}) {
        const Bitmap thin = Noise(8, h);
        EXPECT_TRUE(Sharpened(thin, 50) == thin);
    }
}
