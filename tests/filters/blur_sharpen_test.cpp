// Gaussian blur, unsharp mask and sharpen against worked values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "filter_fixture.h"
#include "filters/filter_tables.h"
#include "platform/cpu_features.h"
#include "../vector_sets.h"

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

// The apply form with no source bitmap: the picture is blurred in place.
Bitmap GaussianInPlace(const Bitmap& pic, int radius)
{
    CPaintImage img;
    Load(img, pic);
    img.GaussianBlur(nullptr, nullptr, 0, 0, pic.GetWidth(), pic.GetHeight(), radius, TRUE);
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

// The recursive Gaussian written out plainly, one channel of one line at a
// time: the causal sum forward (samples before the start count as the first),
// the anti-causal sum backward (samples after the end count as the last), the
// byte their clamped, truncated sum; every column first, then every row.
void ReferenceLine(const double* Np, const double* Nm, const double* Dp, const double* Dm, const double* Bp,
                   const double* Bm, const std::vector<BYTE>& x, std::vector<BYTE>& out)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> sp(n), sm(n);
    for (int t = 0; t < n; ++t) {
        double a = 0.0;
        for (int i = 0; i <= std::min(t, 4); ++i)
            a += Np[i] * x[t - i] - Dp[i] * (i == 0 ? 0.0 : sp[t - i]);
        for (int j = t + 1; j <= 4; ++j)
            a += (Np[j] - Bp[j]) * x[0];
        sp[t] = a;
    }
    for (int t = n - 1; t >= 0; --t) {
        const int d = n - 1 - t;
        double b = 0.0;
        for (int i = 0; i <= std::min(d, 4); ++i)
            b += Nm[i] * x[t + i] - Dm[i] * (i == 0 ? 0.0 : sm[t + i]);
        for (int j = d + 1; j <= 4; ++j)
            b += (Nm[j] - Bm[j]) * x[n - 1];
        sm[t] = b;
    }
    out.resize(x.size());
    CPaintImage::TransferIirPixels(sp.data(), sm.data(), out.data(), n);
}

Bitmap ReferenceGaussian(const Bitmap& pic, int radius)
{
    const double r = std::fabs(static_cast<double>(radius)) + 1.0;
    double Np[5], Nm[5], Dp[5], Dm[5], Bp[5], Bm[5];
    CPaintImage::FindIirConstants(Np, Nm, Dp, Dm, Bp, Bm, std::sqrt(-(r * r) / (2 * std::log(0.00392156862745098))));
    const int w = pic.GetWidth(), h = pic.GetHeight();
    Bitmap mid(pic), out(pic);
    std::vector<BYTE> line, res;
    for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) {
            line.clear();
            for (int y = 0; y < h; ++y)
                line.push_back(pic.RowPtr(y)[3 * x + c]);
            ReferenceLine(Np, Nm, Dp, Dm, Bp, Bm, line, res);
            for (int y = 0; y < h; ++y)
                mid.RowPtr(y)[3 * x + c] = res[y];
        }
    for (int y = 0; y < h; ++y)
        for (int c = 0; c < 3; ++c) {
            line.clear();
            for (int x = 0; x < w; ++x)
                line.push_back(mid.RowPtr(y)[3 * x + c]);
            ReferenceLine(Np, Nm, Dp, Dm, Bp, Bm, line, res);
            for (int x = 0; x < w; ++x)
                out.RowPtr(y)[3 * x + c] = res[x];
        }
    return out;
}

} // namespace

TEST(GaussianBlur, EqualsThePlainFormulaByteForByte)
{
    // Sizes around the column bands and the vector width, tiny ones included.
    const int sizes[][2] = {{1, 1}, {2, 5}, {5, 2}, {3, 9}, {17, 4}, {37, 23}, {70, 9}, {33, 130}, {131, 67}};
    for (const auto& sz : sizes)
        for (int radius : {0, 3, 50}) {
            const Bitmap pic = Noise(sz[0], sz[1], static_cast<unsigned>(sz[0] * 31 + sz[1]));
            const Bitmap want = ReferenceGaussian(pic, radius);
            EXPECT_TRUE(Gaussian(pic, radius) == want) << sz[0] << "x" << sz[1] << " radius " << radius;
            EXPECT_TRUE(GaussianInPlace(pic, radius) == want) << sz[0] << "x" << sz[1] << " radius " << radius;
        }
    // Black and white fields, where sums run to exact zeros and saturate.
    Bitmap fields = Noise(61, 45, 7);
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 61; ++x)
            if (x < 30 || y < 20)
                std::fill_n(fields.RowPtr(y) + 3 * x, 3, static_cast<BYTE>(x < 30 && y < 20 ? 0 : (x < 30 ? 255 : 0)));
    for (int radius : {0, 5})
        EXPECT_TRUE(Gaussian(fields, radius) == ReferenceGaussian(fields, radius)) << "fields, radius " << radius;
}

TEST(GaussianBlur, EveryVectorSetGivesThePlainFormulasBytes)
{
    const std::vector<VectorSet> sets = VectorSetsOfThisMachine();
    struct Restore {
        ~Restore() { LimitVectorSet(VectorSet::Avx512); }
    } restore;
    // Odd and tiny sizes, partial column bands and row blocks (lane counts
    // that are no multiple of a vector, or that leave the smaller vector
    // group and a rest), whole and partial 16 x 16 tiles.
    const int sizes[][2] = {{1, 1},  {2, 5},   {7, 3},   {16, 16},  {17, 31},  {33, 16},
                            {23, 40}, {47, 50}, {64, 64}, {101, 37}, {130, 131}};
    for (const auto& sz : sizes)
        for (int radius : {0, 1, 5, 50}) {
            const Bitmap pic = Noise(sz[0], sz[1], static_cast<unsigned>(sz[0] * 7 + sz[1] * 3 + radius));
            const Bitmap want = ReferenceGaussian(pic, radius);
            LimitVectorSet(VectorSet::Plain);
            const Bitmap sharp = Unsharp(pic, radius, 150, 3);
            for (VectorSet set : sets) {
                LimitVectorSet(set);
                const auto what = [&] {
                    return ::testing::Message() << sz[0] << "x" << sz[1] << " radius " << radius << " set "
                                                << static_cast<int>(set);
                };
                EXPECT_TRUE(Gaussian(pic, radius) == want) << what();
                EXPECT_TRUE(GaussianInPlace(pic, radius) == want) << what();
                EXPECT_TRUE(Unsharp(pic, radius, 150, 3) == sharp) << what();
            }
        }
}

TEST(UnsharpMask, EqualsThePlainFormulaOverTheBlur)
{
    const Bitmap pic = Noise(45, 31, 5);
    for (int threshold : {0, 9}) {
        const Bitmap blurred = ReferenceGaussian(pic, 4);
        const Bitmap out = Unsharp(pic, 4, 150, threshold);
        for (int y = 0; y < 31; ++y)
            for (int k = 0; k < 45 * 3; ++k) {
                const int u = pic.RowPtr(y)[k];
                const int d = u - blurred.RowPtr(y)[k];
                int want = u;
                if (!(std::fabs(2.0 * d) < threshold)) {
                    const double v = u + d * 1.5;
                    want = v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v + 0.5));
                }
                ASSERT_EQ(out.RowPtr(y)[k], want) << k << "," << y << " threshold " << threshold;
            }
    }
}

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
    // The larger picture spans several row blocks and threads.
    for (const auto& [w, h] : {std::pair{17, 11}, std::pair{203, 150}}) {
        const Bitmap pic = Noise(w, h);
        const int strength = 37;
        const Bitmap out = Sharpened(pic, strength);
        SharpenTables t;
        CPaintImage::BuildSharpenTables(strength, t);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const BYTE* p = pic.RowPtr(y) + 3 * x;
                const BYTE* q = out.RowPtr(y) + 3 * x;
                for (int c = 0; c < 3; ++c) {
                    int want = p[c];
                    if (x > 0 && x < w - 1 && y > 0 && y < h - 1) {
                        int sum = t.nSharpenPos[p[c]];
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx)
                                if (dx || dy)
                                    sum -= t.nSharpenNeg[pic.RowPtr(y + dy)[3 * (x + dx) + c]];
                        want = std::clamp((sum + 4) >> 3, 0, 255);
                    }
                    ASSERT_EQ(q[c], want) << x << "," << y;
                }
            }
        // In place (the source is the destination), block edges included.
        CPaintImage img;
        Load(img, pic);
        Bitmap same = pic;
        img.Sharpen(&same, &same, 0, 0, w, h, strength, FALSE);
        EXPECT_TRUE(same == out) << w << "x" << h;
    }
    for (int h : {1, 2}) {
        const Bitmap thin = Noise(8, h);
        EXPECT_TRUE(Sharpened(thin, 50) == thin);
    }
}
