/*
 * Checks CameraEnhance by recomputing it on a plain pixel array and comparing every pixel exactly,
 * then probes its limits. CameraReference runs a fixed order of stages: power curve, saturation
 * through RefToHsl and RefFromHsl, brightness and contrast curve, speckle smoothing, sharpening.
 * Each stage cuts its result to an int before the next one reads it, so merging or reordering
 * stages changes the expected bytes. BrightnessContrastCurve is borrowed from CPaintImage itself,
 * so only TablesAndBounds tests it against separate values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "filter_scene.h"

using namespace ftest;

namespace {

// Stage by stage, as the enhancement is described, on a plain array of
// red, green, blue pixels.
struct Px {
    int c[3];
};

// Replaces the channels in place by hue, lightness and saturation, in that order, each cut to an
// int. (30, 60, 90) gives hue 42.5 * 3.5 = 148, lightness 60 and saturation 255 * 60 / 120 = 127.
void RefToHsl(int* v)
{
    const int r = v[0], g = v[1], b = v[2];
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2.0;
    double h = 0, s = 0;
    // Greys keep hue and saturation 0, which also keeps the division by mx - mn away from zero.
    if (mx != mn) {
        s = l < 128 ? 255.0 * (mx - mn) / (mx + mn) : 255.0 * (mx - mn) / (511 - mx - mn);
        const double d = mx - mn;
        h = 42.5 * (r == mx ? (g - b) / d : (g == mx ? 2 + (b - r) / d : 4 + (r - g) / d));
        // The full circle is 255. Red as the largest channel with blue above green gives a
        // negative hue: (200, 0, 100) yields -21.25, stored as 233.
        if (h < 0)
            h += 255;
        if (h > 255)
            h -= 255;
    }
    v[0] = int(h);
    v[1] = int(l);
    v[2] = int(s);
}

// The way back is not exact, because both directions truncate: (148, 60, 127) returns (30, 61,
// 89), although RefToHsl made it from (30, 60, 90).
void RefFromHsl(int* v)
{
    const int h = v[0], l = v[1], s = v[2];
    if (s == 0) {
        v[0] = v[1] = v[2] = l;
        return;
    }
    const double m2 = l < 128 ? l * (255.0 + s) / 65025 : (l + s - l * s / 255.0) / 255;
    const double m1 = l / 127.5 - m2;
    // Red, green and blue read the same curve a third of the circle (85) apart; the loop wraps
    // values that leave 0 to 255.
    const int hues[3] = {h + 85, h, h - 85};
    for (int i = 0; i < 3; ++i) {
        double hh = hues[i];
        if (hh > 255)
            hh -= 255;
        if (hh < 0)
            hh += 255;
        const double f = hh < 42.5 ? m1 + (m2 - m1) * hh / 42.5
                                   : (hh < 127.5 ? m2 : (hh < 170 ? m1 + (m2 - m1) * (170 - hh) / 42.5 : m1));
        v[i] = int(255 * f);
    }
}

std::vector<Px> CameraReference(const Bitmap& in, int bright, int quality, int sat, int sharp, int speck, int noise)
{
    const int w = in.GetWidth(), h = in.GetHeight();
    std::vector<Px> a(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb p = At(in, x, y);
            a[y * w + x] = {{p.r, p.g, p.b}};
        }
    for (auto& p : a) {
        // Brightness 5 means exponent 1. Lower values lighten: at 0 the exponent is 0.5 and level
        // 64 becomes 127.
        for (int& c : p.c)
            c = int(std::pow(c / 255.0, (bright + 5.0) / 10.0) * 255.0);
        RefToHsl(p.c);
        // -255 removes all saturation and 255 doubles it up to the clamp; at 100, a saturation of
        // 127 becomes 127 * 355 / 255 = 176.
        p.c[2] = std::clamp(p.c[2] * (sat + 255) / 255, 0, 255);
        RefFromHsl(p.c);
        for (int& c : p.c)
            c = int(CPaintImage::BrightnessContrastCurve(c / 255.0, 10 / 255.0, quality / 127.0) * 255.0);
    }
    // The window reaches n - 1 pixels each way: speck 5 covers the pixel alone, 25 reaches 2 and
    // 50 reaches 5.
    const int n = speck / 10 + 1;
    const double sd = speck / 33.29, c1 = 1 / std::sqrt(6.283184 * sd), c2 = -2 * sd * sd;
    // Speck 0 must skip this stage, as sd is then 0 and the weights are meaningless. Pixels are
    // replaced while the scan runs, so later ones average neighbours above and to the left that
    // are already smoothed; a separate output array would give other values.
    if (speck > 0)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int res[3];
                for (int k = 0; k < 3; ++k) {
                    double sum = 0, total = 0;
                    for (int dx = -(n - 1); dx <= n - 1; ++dx)
                        for (int dy = -(n - 1); dy <= n - 1; ++dy) {
                            if (x + dx < 0 || x + dx >= w || y + dy < 0 || y + dy >= h)
                                continue;
                            const int v = a[(y + dy) * w + x + dx].c[k];
                            const int d = a[y * w + x].c[k] - v;
                            // Each channel decides for itself which neighbours are close enough,
                            // so one neighbour may count for red and not for blue.
                            if (d >= -noise && d <= noise) {
                                const double wt = std::exp((dx * dx + dy * dy) / c2) * c1;
                                sum += v * wt;
                                total += wt;
                            }
                        }
                    // With a negative noise limit not even the pixel itself qualifies, and it
                    // keeps its value.
                    res[k] = total == 0 || std::isnan(total) ? a[y * w + x].c[k] : int(sum / total);
                }
                for (int k = 0; k < 3; ++k)
                    a[y * w + x].c[k] = res[k];
            }
    // Unlike smoothing, sharpening reads only unsharpened values from a; the copy also supplies
    // the outermost rows and columns, which the loops leave out.
    std::vector<Px> out = a;
    const int f = 100 - sharp;
    auto pos = [f](int v) { return 800 * v / f; };
    // Chosen so that flat areas stay put: at sharp 20, level 100 has pos 1000 and neg 25, and
    // (1000 - 8 * 25 + 4) >> 3 is 100 again.
    auto neg = [&](int v) { return (pos(v) + 4 - 8 * v) >> 3; };
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x)
            for (int k = 0; k < 3; ++k) {
                int p = pos(a[y * w + x].c[k]);
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i)
                        if (i || j)
                            p -= neg(a[(y + j) * w + x + i].c[k]);
                out[y * w + x].c[k] = std::clamp((p + 4) >> 3, 0, 255);
            }
    return out;
}

} // namespace

TEST(CameraEnhance, MatchesTheStagesInOrder)
{
    // The sets cover saturation removed and doubled, and smoothing windows reaching 0, 1, 2 and 5
    // pixels.
    struct Case {
        int bright, quality, sat, sharp, speck, noise;
    } cases[] = {{7, 25, 0, 1, 10, 40}, {0, 50, -255, 60, 50, 90}, {20, 0, 255, 30, 25, 10}, {5, 10, 100, 20, 5, 40}};
    for (const auto& c : cases) {
        Scene s(13, 11, RandomPixels(unsigned(c.bright + 1), 13));
        const std::vector<Px> expected = CameraReference(s.source, c.bright, c.quality, c.sat, c.sharp, c.speck, c.noise);
        s.image.CameraEnhance(&s.preview, &s.source, 0, 0, 13, 11, c.bright, c.quality, c.sat, c.sharp, c.speck,
                              c.noise, 1);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 13; ++x) {
                const Px& e = expected[y * 13 + x];
                ASSERT_EQ(At(s.Out(), x, y), (Rgb{e.c[0], e.c[1], e.c[2]})) << c.bright << " at " << x << "," << y;
            }
    }
}

TEST(CameraEnhance, TablesAndBounds)
{
    // Any quality maps white to white; quality 0 is the pure lift.
    for (int q = 0; q <= 50; ++q)
        EXPECT_EQ(int(CPaintImage::BrightnessContrastCurve(1.0, 10 / 255.0, q / 127.0) * 255.0), 255);
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        EXPECT_DOUBLE_EQ(CPaintImage::BrightnessContrastCurve(v, 10 / 255.0, 0.0), v + (1 - v) * (10 / 255.0));
    }
    // Saturation -255 turns the image grey.
    Scene grey(8, 8, RandomPixels(9, 8));
    // Once the saturation is 0 the three channels are equal, and the later stages treat them
    // alike, so they must stay equal to the end.
    grey.image.CameraEnhance(&grey.preview, &grey.source, 0, 0, 8, 8, 5, 25, -255, 30, 20, 40, 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Rgb p = At(grey.Out(), x, y);
            EXPECT_TRUE(p.r == p.g && p.g == p.b) << x << "," << y;
        }
    // Sharpness 100 (never from the dialog) does not divide by zero.
    Scene sharp(6, 6, RandomPixels(1, 6));
    // There is no expectation here: the check is that the call returns.
    sharp.image.CameraEnhance(&sharp.preview, &sharp.source, 0, 0, 6, 6, 5, 0, 0, 100, 0, 40, 1);
    // An area two rows high goes out after the colour stages, unsharpened.
    Scene low(9, 2, RandomPixels(2, 9)), lowSoft(9, 2, RandomPixels(2, 9));
    // The two runs differ only in sharpness, 60 against 1, so equal output shows that it has no
    // effect without an inner row.
    low.image.CameraEnhance(&low.preview, &low.source, 0, 0, 9, 2, 7, 25, 30, 60, 0, 40, 1);
    lowSoft.image.CameraEnhance(&lowSoft.preview, &lowSoft.source, 0, 0, 9, 2, 7, 25, 30, 1, 0, 40, 1);
    EXPECT_TRUE(low.Out() == lowSoft.Out());
}

TEST(CameraEnhance, FloatingSelectionIsFilteredWhole)
{
    Scene s(10, 10, RandomPixels(3, 10));
    s.image.m_bmpFloat.Create(5, 4, 24);
    s.image.m_bmpFloat.Fill(RGB(30, 60, 90));
    s.image.m_nFloatWidth = 5;
    s.image.m_nFloatHeight = 4;
    s.image.m_pFloatMask.Allocate(5, 4);
    s.image.CameraEnhance(&s.preview, &s.source, 2, 2, 3, 3, 0, 25, 0, 20, 0, 40, 1);
    // (4, 3) lies inside the window passed above and (0, 0) outside it. The fill is uniform, so
    // both must end up with the same new colour.
    const Rgb corner = At(s.image.m_bmpFloat, 4, 3);
    EXPECT_NE(corner, (Rgb{30, 60, 90})); // the window does not limit apply
    EXPECT_EQ(corner, At(s.image.m_bmpFloat, 0, 0));
}

// Below -5 the brightness exponent would turn negative (pow(0, g) infinite):
// it acts as -5.
TEST(CameraEnhance, BrightnessBelowTheRangeActsAsItsFloor)
{
    // At -5 the exponent is 0, and pow gives 1 for every level, black included.
    for (int bright : {-6, -50}) {
        Scene a(7, 5, RandomPixels(9, 7)), b(7, 5, RandomPixels(9, 7));
        a.image.CameraEnhance(&a.preview, &a.source, 0, 0, 7, 5, bright, 25, 0, 20, 0, 40, 1);
        b.image.CameraEnhance(&b.preview, &b.source, 0, 0, 7, 5, -5, 25, 0, 20, 0, 40, 1);
        EXPECT_TRUE(a.Out() == b.Out()) << bright;
    }
}
