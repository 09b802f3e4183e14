// Point filters against worked values: each maps one channel value (or one
// pixel) at a time, so a row of inputs checks a whole table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "filter_fixture.h"
#include "filters/filter_support.h"
#include "filters/filter_tables.h"

using namespace filtertest;

namespace {

// Applies fn (apply mode, no selection) to one row of the given colours.
template <typename Fn>
std::vector<Rgb> MapColours(const std::vector<Rgb>& in, Fn fn)
{
    // One pixel per input in a single row, so the result at column x belongs to in[x].
    const Bitmap pic = Make(static_cast<int>(in.size()), 1, [&](int x, int) { return in[x]; });
    CPaintImage img;
    Load(img, pic);
    Bitmap src;
    src.Copy(pic);
    fn(img, &src, static_cast<int>(in.size()));
    std::vector<Rgb> out;
    for (int x = 0; x < pic.GetWidth(); ++x)
        out.push_back(At(img.m_bmpDisplay, x, 0));
    return out;
}

// The same for grey values: returns the red channel of each.
template <typename Fn>
std::vector<int> MapGreys(const std::vector<int>& in, Fn fn)
{
    std::vector<Rgb> colours;
    for (int v : in)
        colours.push_back({v, v, v});
    std::vector<int> out;
    for (const Rgb& c : MapColours(colours, fn)) {
        // Only red is returned, so a channel that drifted from the others has to be caught here.
        // EXPECT is used because ASSERT needs a function returning void.
        EXPECT_EQ(c.r, c.g);
        EXPECT_EQ(c.r, c.b);
        out.push_back(c.r);
    }
    return out;
}

auto BrightnessContrast(int b, int c)
{
    // Captured by value, since the returned lambda outlives b and c.
    return [=](CPaintImage& img, Bitmap* src, int w) { img.BrightnessContrast(nullptr, src, 0, 0, w, 1, b, c, TRUE); };
}
auto GammaOf(double g)
{
    return [=](CPaintImage& img, Bitmap* src, int w) { img.Gamma(nullptr, src, 0, 0, w, 1, g, TRUE); };
}

} // namespace

TEST(BrightnessContrast, TruncationAndClampCases)
{
    // The results fit brightness scaling the value by (100 + b) / 100 first, then contrast scaling
    // the distance from 128, cut toward zero. For c = 50, 127 gives -1 * 1.5 = -1.5, cut to -1, so
    // 127 again. For b = 50, 200 gives 300, clamped to 255. With both at -100 brightness yields 0
    // and contrast then pulls it to 128.
    struct Case {
        int b, c, in, out;
    } cases[] = {
        {0, 50, 127, 127}, {0, -50, 127, 128}, {50, 0, 100, 150}, {50, 0, 200, 255}, {0, 100, 100, 72},
        {0, 100, 129, 130}, {0, 100, 10, 0},   {-100, 0, 200, 0}, {-100, -100, 200, 128}, {77, -100, 3, 128},
    };
    for (const Case& k : cases)
        EXPECT_EQ(MapGreys({k.in}, BrightnessContrast(k.b, k.c))[0], k.out) << k.b << " " << k.c << " " << k.in;
    std::vector<int> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = i;
    EXPECT_EQ(MapGreys(all, BrightnessContrast(0, 0)), all);
}

TEST(Gamma, PowerTable)
{
    // 255 * (v / 255) ^ g with the fraction dropped: for g = 2, 64 gives 16.06, so 16, and 254
    // gives 253.004, so 253.
    EXPECT_EQ(MapGreys({1, 2, 64, 128, 192, 254, 255}, GammaOf(2.0)), (std::vector<int>{0, 0, 16, 64, 144, 253, 255}));
    EXPECT_EQ(MapGreys({1, 64, 128}, GammaOf(0.5)), (std::vector<int>{15, 127, 180}));
    // Exponent 0 turns black into 255 too, since 0 to the power 0 counts as 1.
    EXPECT_EQ(MapGreys({0, 1, 200}, GammaOf(0.0)), (std::vector<int>{255, 255, 255}));
    std::vector<int> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = i;
    EXPECT_EQ(MapGreys(all, GammaOf(1.0)), all);
    // A negative exponent counts as 0; not-a-number leaves the image alone.
    EXPECT_EQ(MapGreys({0, 90}, GammaOf(-2.5)), (std::vector<int>{255, 255}));
    EXPECT_EQ(MapGreys({0, 90}, GammaOf(std::numeric_limits<double>::quiet_NaN())), (std::vector<int>{0, 90}));
}

TEST(Colorize, LinearMixPerChannelInRowOrder)
{
    auto colorize = [](int ar, int ag, int ab, int tr, int tg, int tb) {
        return [=](CPaintImage& img, Bitmap* src, int w) {
            img.Colorize(nullptr, src, 0, 0, w, 1, ar, ag, ab, tr, tg, tb, TRUE);
        };
    };
    EXPECT_EQ(MapGreys({200, 201}, colorize(50, 50, 50, 0, 0, 0)), (std::vector<int>{100, 100}));
    // The amount is the percentage of the way to the target, and the fraction is dropped from the
    // final mix: 255 * 0.67 = 170.85 gives 170. Cutting the pull of 84.15 to 84 first would give
    // 171.
    EXPECT_EQ(MapGreys({255}, colorize(33, 33, 33, 0, 0, 0)), (std::vector<int>{170}));
    // Only blue pulled fully toward 255: blue is byte 0 of the row.
    EXPECT_EQ(MapColours({{10, 20, 30}}, colorize(0, 0, 100, 0, 0, 255))[0], (Rgb{10, 20, 255}));
    EXPECT_EQ(MapColours({{10, 20, 30}}, colorize(100, 0, 0, 99, 0, 0))[0], (Rgb{99, 20, 30}));
}

TEST(HueSaturation, ConversionRoundTripAndMasterHue)
{
    const double zero[7] = {};
    auto hueSat = [](const double* h, const double* l, const double* s) {
        return [=](CPaintImage& img, Bitmap* src, int w) { img.HueSaturation(nullptr, src, 0, 0, w, 1, h, l, s, TRUE); };
    };
    // Even with no adjustment, coloured pixels can lose one level per channel in the conversion
    // and back, while these greys return exactly.
    EXPECT_EQ(MapColours({{255, 0, 0}, {200, 100, 50}, {0, 0, 0}, {128, 128, 128}, {255, 255, 255}},
                         hueSat(zero, zero, zero)),
              (std::vector<Rgb>{{254, 0, 0}, {200, 99, 49}, {0, 0, 0}, {128, 128, 128}, {255, 255, 255}}));
    const double h60[7] = {60}, h180[7] = {180}, hm180[7] = {-180};
    EXPECT_EQ(MapColours({{255, 0, 0}}, hueSat(h60, zero, zero))[0], (Rgb{254, 251, 0}));
    // With blue (240 degrees) at hue 170, a half turn is 127.5 steps. Turning by +180 and by -180
    // therefore lands on either side of cyan: blue falls a little short here, green in the next
    // case.
    EXPECT_EQ(MapColours({{255, 0, 0}}, hueSat(h180, zero, zero))[0], (Rgb{0, 254, 251}));
    EXPECT_EQ(MapColours({{255, 0, 0}}, hueSat(hm180, zero, zero))[0], (Rgb{0, 251, 254}));
}

TEST(HueSaturation, RangesLightnessAndSaturation)
{
    const double zero[7] = {};
    auto hueSat = [](const double* h, const double* l, const double* s) {
        return [=](CPaintImage& img, Bitmap* src, int w) { img.HueSaturation(nullptr, src, 0, 0, w, 1, h, l, s, TRUE); };
    };
    // Index 0 is the master value, which acts on all hues; the later entries belong to single hue
    // ranges, such as 1 for red, 4 for cyan and 5 for blue.
    const double masterDesat[7] = {-100};
    const double redDesat[7] = {0, -100};
    const double blueDesat[7] = {0, 0, 0, 0, 0, -100};
    const double cyanDesat[7] = {0, 0, 0, 0, -100};
    // Without saturation only the lightness is left: (255 + 0) / 2 = 127 in all channels.
    EXPECT_EQ(MapColours({{255, 0, 0}}, hueSat(zero, zero, masterDesat))[0], (Rgb{127, 127, 127}));
    // Pure yellow (hue 42) lies in the red range; pure blue (170) in the cyan range.
    EXPECT_EQ(MapColours({{255, 255, 0}}, hueSat(zero, zero, redDesat))[0], (Rgb{127, 127, 127}));
    EXPECT_EQ(MapColours({{0, 0, 255}}, hueSat(zero, zero, blueDesat))[0], (Rgb{0, 0, 254}));
    EXPECT_EQ(MapColours({{0, 0, 255}}, hueSat(zero, zero, cyanDesat))[0], (Rgb{127, 127, 127}));

    const double lightUp[7] = {100}, lightDown[7] = {-100};
    // Full lightness squeezes 0..255 into 127..255: 128 becomes 127 + 128 * 128 / 255 = 191. Pure
    // red goes from lightness 127 to 190, so its top channel stays at 255 and the others rise to 2
    // * 190 - 255 = 125.
    EXPECT_EQ(MapColours({{128, 128, 128}, {255, 0, 0}}, hueSat(zero, lightUp, zero)),
              (std::vector<Rgb>{{191, 191, 191}, {255, 125, 125}}));
    EXPECT_EQ(MapColours({{255, 0, 0}}, hueSat(zero, lightDown, zero))[0], (Rgb{126, 0, 0}));

    // The tables themselves.
    const double satUp[7] = {100};
    HueSaturationTables t;
    CPaintImage::BuildHueSaturationTables(zero, lightUp, satUp, t);
    EXPECT_EQ(t.nLightnessTable[0][0], 127);
    EXPECT_EQ(t.nLightnessTable[0][127], 190);
    EXPECT_EQ(t.nLightnessTable[0][255], 255);
    // Only the master entry is set, yet row 3 doubles its values, so the master reaches the range
    // rows too. 128 would double to 256 and is held at 255.
    EXPECT_EQ(t.nSaturationTable[3][1], 2);
    EXPECT_EQ(t.nSaturationTable[3][100], 200);
    EXPECT_EQ(t.nSaturationTable[3][128], 255);
}

TEST(Threshold, BrightestChannelDecides)
{
    auto threshold = [](int level) {
        return [=](CPaintImage& img, Bitmap* src, int w) { img.Threshold(nullptr, src, 0, 0, w, 1, level, TRUE); };
    };
    EXPECT_EQ(MapColours({{10, 200, 10}, {127, 127, 127}}, threshold(128)),
              (std::vector<Rgb>{{255, 255, 255}, {0, 0, 0}}));
    // A value equal to the level turns white, so level 0 whitens even black; 256 lies above any
    // byte and blackens everything.
    EXPECT_EQ(MapGreys({0, 3}, threshold(0)), (std::vector<int>{255, 255}));
    EXPECT_EQ(MapGreys({255}, threshold(256)), (std::vector<int>{0}));
}

TEST(Posterize, LevelTables)
{
    auto posterize = [](int n) {
        return [=](CPaintImage& img, Bitmap* src, int w) { img.Posterize(nullptr, src, 0, 0, w, 1, n, TRUE); };
    };
    std::vector<int> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = i;
    // One level is treated as two.
    EXPECT_EQ(MapGreys(all, posterize(1)), MapGreys(all, posterize(2)));
    EXPECT_EQ(MapGreys({127, 128}, posterize(2)), (std::vector<int>{0, 255}));
    // Each value goes to the nearest of 0, 127.5 and 255, fraction dropped; the first two meet at
    // 63.75, between 63 and 64.
    EXPECT_EQ(MapGreys({63, 64, 255}, posterize(3)), (std::vector<int>{0, 127, 255}));
    const std::vector<int> fine = MapGreys(all, posterize(255));
    // 256 inputs share 255 levels, so one pair must merge: 127 and 128 both give 127. From there
    // results run one lower up to 254, and 255 stays, leaving 254 unused.
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(fine[v], v >= 128 && v <= 254 ? v - 1 : v) << v;
}

TEST(Solarize, PercentOfFullScale)
{
    auto solarize = [](int t) {
        return [=](CPaintImage& img, Bitmap* src, int w) { img.Solarize(nullptr, src, 0, 0, w, 1, t, TRUE); };
    };
    // Only values above the threshold are inverted: 50 percent of 255 is 127.5, so 127 stays and
    // 128 becomes 127.
    EXPECT_EQ(MapGreys({0, 127, 128, 255}, solarize(50)), (std::vector<int>{0, 127, 127, 0}));
    // Black is not above a threshold of 0, so it stays black while 1 becomes 254.
    EXPECT_EQ(MapGreys({0, 1, 200}, solarize(0)), (std::vector<int>{0, 254, 55}));
    EXPECT_EQ(MapGreys({0, 254, 255}, solarize(100)), (std::vector<int>{0, 254, 255}));
}

TEST(Levels, TablesByChannel)
{
    BYTE zero[256] = {}, identity[256], half[256];
    for (int i = 0; i < 256; ++i) {
        identity[i] = static_cast<BYTE>(i);
        half[i] = static_cast<BYTE>(i / 2);
    }
    // The tables go in red, green, blue order, unlike the blue-first bytes of a row. All three
    // differ, so a swap shows: exchanging red and blue would give 200, 50, 0.
    LevelsTables t;
    t.pTable[0] = zero;     // red
    t.pTable[1] = half;     // green
    t.pTable[2] = identity; // blue
    const auto out = MapColours({{200, 100, 50}}, [&](CPaintImage& img, Bitmap* src, int w) {
        img.Levels(nullptr, src, 0, 0, w, 1, &t, TRUE);
    });
    EXPECT_EQ(out[0], (Rgb{0, 50, 50}));
}

TEST(OldPhoto, WorkedTints)
{
    auto oldPhoto = [](int p) {
        return [=](CPaintImage& img, Bitmap* src, int w) { img.OldPhoto(nullptr, src, 0, 0, w, 1, p, TRUE); };
    };
    const std::vector<Rgb> in{{255, 255, 255}, {0, 0, 0}, {128, 128, 128}, {255, 0, 0}};
    // Strength 0 gives plain greys in a narrowed range, 39 to 198. Pure red ends where grey 128
    // does, so its own colour is dropped.
    EXPECT_EQ(MapColours(in, oldPhoto(0)),
              (std::vector<Rgb>{{198, 198, 198}, {39, 39, 39}, {119, 119, 119}, {119, 119, 119}}));
    // Strength raises red and lowers blue but leaves green alone: white keeps green 198 at 0, 70
    // and 100, while red climbs 198, 230, 243 and blue falls 198, 139, 113.
    EXPECT_EQ(MapColours(in, oldPhoto(70)),
              (std::vector<Rgb>{{230, 198, 139}, {63, 39, 0}, {165, 119, 52}, {165, 119, 52}}));
    const auto strong = MapColours(in, oldPhoto(100));
    EXPECT_EQ(strong[0], (Rgb{243, 198, 113}));
    EXPECT_EQ(strong[2], (Rgb{185, 119, 23}));
}
