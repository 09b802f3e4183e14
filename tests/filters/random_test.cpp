#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "filters/filter_call.h"
#include "filter_scene.h"
#include "platform/clock.h"

using namespace ftest;

namespace {

// The time-seeded filters read the application clock.
struct FixedClock {
    explicit FixedClock(std::int64_t seconds) : clock(0, seconds * 1000), scope(&clock) {}
    ManualClock clock;
    ScopedClock scope;
};

} // namespace

TEST(GaussRandom, SumOfFourDraws)
{
    PaintSrand(1234);
    RandomGenerator twin(1234);
    int sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += twin.Next();
    EXPECT_DOUBLE_EQ(CPaintImage::GaussRandom(), sum * 5.28596089837e-5 - 3.46410161514);
    EXPECT_EQ(GlobalRandom().State(), twin.State());
    for (int i = 0; i < 2000; ++i) {
        const double g = CPaintImage::GaussRandom();
        ASSERT_LE(std::fabs(g), 3.4642);
    }
}

TEST(AddNoise, MatchesOneSequenceDrawnInPixelOrder)
{
    // The straightforward form: seed 0, pixels in order, one or three deviates each.
    for (int independent : {0, 1}) {
        Scene s(157, 131, RandomPixels(6, 157));
        const double amount[3] = {0.7, 0.0, 0.4};
        Bitmap expected;
        expected.Copy(s.source);
        PaintSrand(0);
        for (int y = 0; y < s.H(); ++y)
            for (int x = 0; x < s.W(); ++x) {
                int n = independent ? 0 : int(CPaintImage::GaussRandom() * amount[0] * 127.0);
                for (int ch = 0; ch < 3; ++ch) {
                    if (independent)
                        n = int(CPaintImage::GaussRandom() * amount[ch] * 127.0);
                    std::uint8_t& v = expected.RowPtr(y)[3 * x + 2 - ch];
                    if (amount[ch] > 0)
                        v = std::uint8_t(std::clamp(v + n, 0, 255));
                }
            }
        const std::uint32_t after = GlobalRandom().State();
        s.image.AddNoise(&s.preview, &s.source, 0, 0, s.W(), s.H(), amount[0], amount[1], amount[2], independent, 1);
        EXPECT_TRUE(s.Out() == expected) << independent;
        EXPECT_EQ(GlobalRandom().State(), after);
    }
}

TEST(AddNoise, SwitchesAndRepeatablePreviews)
{
    // Not independent with red 0: nothing changes although green is on.
    Scene s(20, 10, RandomPixels(1, 20));
    s.image.AddNoise(&s.preview, &s.source, 0, 0, 20, 10, 0.0, 0.5, 0.5, 0, 1);
    EXPECT_TRUE(s.Out() == s.source);
    // Independent with all amounts 0: unchanged, still three deviates a pixel.
    s.image.AddNoise(&s.preview, &s.source, 0, 0, 20, 10, 0.0, 0.0, 0.0, 1, 1);
    EXPECT_TRUE(s.Out() == s.source);
    EXPECT_EQ(GlobalRandom().State(), filters::AdvanceRandomState(0, 12 * 200));
    // Two previews with the same values show the same noise.
    Scene a(20, 10, Flat({128, 128, 128})), b(20, 10, Flat({128, 128, 128}));
    PaintSrand(99);
    a.image.AddNoise(&a.preview, &a.source, 3, 2, 10, 5, 1.0, 1.0, 1.0, 1, 0);
    b.image.AddNoise(&b.preview, &b.source, 3, 2, 10, 5, 1.0, 1.0, 1.0, 1, 0);
    EXPECT_TRUE(a.preview == b.preview);
    EXPECT_FALSE(a.preview == a.source);
}

TEST(Spread, NeighboursWithinTheAmounts)
{
    Scene same(9, 7, RandomPixels(2, 9));
    same.image.Spread(&same.preview, &same.source, 0, 0, 9, 7, 0, 0, 1);
    EXPECT_TRUE(same.Out() == same.source);

    // Amount X 1: each pixel changes places with itself or its left neighbour,
    // so pixels only travel right within their row and the first column stays.
    Scene s(40, 30, [](int x, int y) { return Rgb{x, y, 0}; });
    PaintSrand(3);
    s.image.Spread(&s.preview, &s.source, 0, 0, 40, 30, 1, 0, 1);
    int kept = 0;
    for (int y = 0; y < 30; ++y) {
        EXPECT_EQ(At(s.Out(), 0, y).r, 0);
        for (int x = 0; x < 40; ++x) {
            const Rgb p = At(s.Out(), x, y);
            EXPECT_EQ(p.g, y);
            EXPECT_LE(p.r, x);
            kept += p.r == x;
        }
    }
    EXPECT_GT(kept, 30);
    EXPECT_LT(kept, 40 * 30);
    // Negative amounts (never from the dialog) stay inside the area.
    Scene neg(6, 6, RandomPixels(4, 6));
    neg.image.Spread(&neg.preview, &neg.source, 0, 0, 6, 6, -3, -3, 1);
    EXPECT_TRUE(neg.Out() == neg.source);
}

TEST(PixelShift, WrappedOffsetsFromTheClock)
{
    FixedClock clock(1700000000);
    Scene a(30, 20, [](int x, int y) { return Rgb{x, y, 0}; }), b(30, 20, [](int x, int y) { return Rgb{x, y, 0}; });
    a.image.PixelShift(&a.preview, &a.source, 0, 0, 30, 20, 1, 0, 1);
    b.image.PixelShift(&b.preview, &b.source, 0, 0, 30, 20, 1, 0, 1);
    EXPECT_TRUE(a.Out() == b.Out());
    // Amount 1: each row stays or moves by one, wrapping.
    std::set<int> offsets;
    for (int y = 0; y < 20; ++y) {
        const int off = (At(a.Out(), 0, y).r + 30) % 30;
        offsets.insert(off == 0 ? 0 : off - 30);
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(At(a.Out(), x, y), (Rgb{(x + off) % 30, y, 0}));
    }
    EXPECT_EQ(offsets, (std::set<int>{-1, 0}));
    // A vertical shift wraps inside a narrow preview window.
    Scene v(10, 10, [](int x, int y) { return Rgb{x, y, 0}; });
    v.image.PixelShift(&v.preview, &v.source, 2, 3, 4, 3, 200, 1, 0);
    for (int y = 3; y < 6; ++y)
        for (int x = 2; x < 6; ++x) {
            EXPECT_EQ(At(v.preview, x, y).r, x);
            EXPECT_GE(At(v.preview, x, y).g, 3);
            EXPECT_LT(At(v.preview, x, y).g, 6);
        }
}

TEST(Fibers, PatternsGammaAndGrain)
{
    FixedClock clock(42);
    for (int mode = 0; mode < 9; ++mode) {
        Scene s(9, 6, RandomPixels(5, 9));
        s.image.Fibers(&s.preview, &s.source, 0, 0, 9, 6, 0, 0, mode, 1.0, 1);
        EXPECT_TRUE(s.Out() == s.source) << mode;
    }
    Scene v(8, 4, Flat({100, 100, 100}));
    v.image.Fibers(&v.preview, &v.source, 0, 0, 8, 4, 10, 0, 6, 1.0, 1);
    Scene h(8, 4, Flat({100, 100, 100}));
    h.image.Fibers(&h.preview, &h.source, 0, 0, 8, 4, 10, 0, 5, 1.0, 1);
    const int stripes[4] = {90, 100, 110, 120}, bands[4] = {120, 110, 90, 100};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(At(v.Out(), x, y).g, stripes[x % 4]);
            EXPECT_EQ(At(h.Out(), x, y).g, bands[y]);
        }
    Scene g(4, 4, [](int x, int) { return Rgb{128, 255, x}; });
    g.image.Fibers(&g.preview, &g.source, 0, 0, 4, 4, 10, 0, 8, 2.0, 1);
    EXPECT_EQ(At(g.Out(), 0, 0), (Rgb{64, 255, 0}));
    g.image.Fibers(&g.preview, &g.source, 0, 0, 4, 4, 10, 0, 8, 0.0, 1);
    EXPECT_EQ(At(g.Out(), 0, 0), (Rgb{255, 255, 255}));
    // The pattern is anchored at the preview window's corner.
    Scene p(8, 4, Flat({100, 100, 100}));
    p.image.Fibers(&p.preview, &p.source, 1, 0, 6, 4, 10, 0, 6, 1.0, 0);
    EXPECT_EQ(At(p.preview, 1, 0).g, 90);
    // With grain, a fixed clock gives the same bytes twice.
    Scene a(17, 9, RandomPixels(3, 17)), b(17, 9, RandomPixels(3, 17));
    a.image.Fibers(&a.preview, &a.source, 0, 0, 17, 9, 20, 30, 1, 1.3, 1);
    b.image.Fibers(&b.preview, &b.source, 0, 0, 17, 9, 20, 30, 1, 1.3, 1);
    EXPECT_TRUE(a.Out() == b.Out());
    EXPECT_FALSE(a.Out() == a.source);
}

// Exponents outside the range act as the Gamma filter treats them: a negative
// one as 0, one that is not a number as 1 (no undefined float-to-int casts).
TEST(Fibers, GammaOutsideTheRangeIsClamped)
{
    FixedClock clock(7);
    struct Case {
        double given, same;
    } cases[] = {{-1.0, 0.0}, {-1e300, 0.0}, {std::nan(""), 1.0}};
    for (const Case& c : cases) {
        Scene a(6, 5, RandomPixels(4, 6)), b(6, 5, RandomPixels(4, 6));
        a.image.Fibers(&a.preview, &a.source, 0, 0, 6, 5, 10, 0, 8, c.given, 1);
        b.image.Fibers(&b.preview, &b.source, 0, 0, 6, 5, 10, 0, 8, c.same, 1);
        EXPECT_TRUE(a.Out() == b.Out()) << c.given;
    }
}
