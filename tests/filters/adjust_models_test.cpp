// The colour adjustment dialogs' arithmetic: levels tables and the gamma
// thumb, the curve editor's point rules and tables, colour balance tables.
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "filter_fixture.h"
#include "filters/adjust_map.h"
#include "filters/color_balance_model.h"
#include "filters/curve_model.h"
#include "filters/dialog_text.h"
#include "filters/levels_model.h"
#include "image/color_models.h"

using filters::BoundLevels;
using filters::ColorBalanceModel;
using filters::CountHistograms;
using filters::CurveModel;
using filters::DialogTextDouble;
using filters::GammaFromThumb;
using filters::GammaThumbPosition;
using filters::HistogramHeight;
using filters::Histograms;
using filters::LevelsChannel;
using filters::LevelsChannels;
using filters::LevelsTableSet;

namespace {

// One worked example: the levels go to a single channel and the rest stay neutral, then pairs of
// input and expected output are read from one finished table. The two numberings differ by one:
// channel 0 is the composite, which acts on all three tables, and channel 1 is red, whose table is
// 0.
struct TableCase {
    const char* name;
    int channel; // whose levels change
    LevelsChannel levels;
    int table;   // 0 red, 1 green, 2 blue
    std::vector<std::pair<int, int>> entries;
};

// Compares a gamma as two-decimal text, so the checks do not hang on the last bits of a double.
// The width of 5 explains the leading blank in " 0.99".
std::string Shown(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%5.2f", v);
    return text;
}

} // namespace

TEST(LevelsModel, TablesOfWorkedLevels)
{
    const LevelsChannel neutral;
    // Starts from a neutral channel and lets the caller change single fields, so a case names just
    // what differs.
    auto with = [](auto set) {
        LevelsChannel c;
        set(c);
        return c;
    };
    // Results are cut, not rounded. Input black 50 stretches 50..255 over the full range: 152
    // gives 102 x 255 / 205 = 126.9, so 126. Gamma 2 takes a square root: 64 gives 255 x sqrt(64 /
    // 255) = 127.7, so 127. With black and white both 100 there is no range to divide by, and the
    // table becomes a step: 100 gives 0 and 101 gives 255.
    const TableCase cases[] = {
        {"neutral", 0, neutral, 0, {{0, 0}, {1, 1}, {128, 128}, {254, 254}, {255, 255}}},
        {"input black 50", 0, with([](LevelsChannel& c) { c.dInBlack = 50; }), 1,
         {{0, 0}, {50, 0}, {51, 1}, {152, 126}, {255, 255}}},
        {"gamma 2", 0, with([](LevelsChannel& c) { c.dGamma = 2.0; }), 2,
         {{64, 127}, {128, 180}, {192, 221}, {255, 255}}},
        {"output white 200", 0, with([](LevelsChannel& c) { c.dOutWhite = 200; }), 0, {{0, 0}, {128, 100}, {255, 200}}},
        {"inverted output", 0, with([](LevelsChannel& c) { c.dOutBlack = 255, c.dOutWhite = 0; }), 1,
         {{0, 255}, {1, 254}, {128, 127}, {255, 0}}},
        {"red input black 100", 1, with([](LevelsChannel& c) { c.dInBlack = 100; }), 0,
         {{100, 0}, {101, 1}, {200, 164}}},
        {"red alone leaves green", 1, with([](LevelsChannel& c) { c.dInBlack = 100; }), 1, {{100, 100}, {200, 200}}},
        {"threshold", 0, with([](LevelsChannel& c) { c.dInBlack = c.dInWhite = 100; }), 2,
         {{0, 0}, {100, 0}, {101, 255}, {255, 255}}},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelsChannels channels;
        channels[static_cast<std::size_t>(c.channel)] = c.levels;
        const LevelsTableSet tables = BuildLevelsTables(channels);
        for (auto [v, expected] : c.entries)
            EXPECT_EQ(tables[static_cast<std::size_t>(c.table)][static_cast<std::size_t>(v)], expected) << v;
    }
}

TEST(LevelsModel, GammaThumbBothWays)
{
    // The places follow a logarithmic scale, 127.5 x (1 - log10 gamma), rounded: gamma 2 gives
    // 127.5 x 0.699 = 89.1, so 89. A larger gamma lies further left.
    const std::pair<double, int> places[] = {{1.0, 128}, {10.0, 0}, {0.1, 255}, {2.0, 89}, {0.5, 166}};
    for (auto [gamma, pos] : places)
        EXPECT_EQ(GammaThumbPosition(0, 255, gamma), pos) << gamma;
    // Reading a place back is not exact: gamma 1.0 sits at 127.5 and is rounded to 128, which
    // reads as 0.99. The last argument is the present gamma, kept when the range is empty.
    const std::pair<int, const char*> reads[] = {{128, " 0.99"}, {64, " 3.15"}, {192, " 0.31"}};
    for (auto [pos, text] : reads)
        EXPECT_EQ(Shown(GammaFromThumb(0, 255, pos, 1.0)), text);
    EXPECT_EQ(GammaFromThumb(100, 100, 40, 2.5), 2.5); // black on white keeps the gamma
}

// Whatever is typed, the tables stay bytes and nothing undefined happens:
// non-finite text reads as 0, output levels may be huge.
TEST(LevelsModel, ExtremeTypedLevelsGiveByteTables)
{
    // Covers text that overflows a double, text that is not a number, and huge values that are
    // still finite.
    for (const char* text : {"1e999", "nan", "-1e308", "inf", "1e308"}) {
        SCOPED_TRACE(text);
        const double v = DialogTextDouble(text);
        ASSERT_TRUE(std::isfinite(v));
        // Puts the extreme value into one field at a time, with fresh neutral channels on each
        // pass, so no field hides another's trouble.
        for (int field = 0; field < 5; ++field) {
            LevelsChannels channels;
            double* p[5] = {&channels[0].dInBlack, &channels[0].dGamma, &channels[0].dInWhite, &channels[0].dOutBlack,
                            &channels[0].dOutWhite};
            *p[field] = v;
            // Has to come before the tables are built: it lifts gamma to at least 0.1 and keeps
            // input black from passing input white.
            BoundLevels(channels[0]);
            EXPECT_GE(channels[0].dGamma, 0.1);
            EXPECT_LE(channels[0].dInBlack, channels[0].dInWhite);
            const LevelsTableSet tables = BuildLevelsTables(channels);
            (void)tables; // every entry is a byte by type; UBSan checks the conversions
            EXPECT_GE(GammaThumbPosition(channels[0].dInBlack, channels[0].dInWhite, channels[0].dGamma), -1);
        }
    }
    // 0 x infinity in the transfer: output black -1e308 and white 1e308.
    LevelsChannels channels;
    // White minus black is 2e308, more than a double holds, so the span becomes infinite and input
    // 0 multiplies it by zero, which is not a number. The tables must still end at 255 and 0.
    channels[0].dOutBlack = -1e308;
    channels[0].dOutWhite = 1e308;
    channels[1].dOutBlack = -1e308;
    channels[1].dOutWhite = 1e308;
    const LevelsTableSet tables = BuildLevelsTables(channels);
    // Red goes through both the composite and its own channel; the blue table checked next goes
    // through the composite alone.
    EXPECT_EQ(tables[0][255], 255);
    EXPECT_EQ(tables[2][0], 0);
}

TEST(LevelsModel, HistogramOfPureRed)
{
    const Bitmap red = filtertest::Make(5, 4, [](int, int) { return filtertest::Rgb{255, 0, 0}; });
    const Histograms h = CountHistograms(red);
    // All 5 x 4 = 20 pixels fall into one bin per colour: 255 for red, 0 for green and blue.
    EXPECT_EQ(h[0][255], 20);
    EXPECT_EQ(h[1][0], 20);
    EXPECT_EQ(h[2][0], 20);
    // A count equal to the second argument fills the full height of 100, and 131 - 100 = 31. An
    // empty bin has height 0.
    EXPECT_EQ(131 - HistogramHeight(h[0][255], 20, 100), 31);
    EXPECT_EQ(131 - HistogramHeight(h[0][10], 20, 100), 131);
    // Nothing counted at all must give 0 and not divide by zero.
    EXPECT_EQ(HistogramHeight(0, 0, 100), 0);
}

TEST(CurveModel, IdentityAtFirstAndAfterReset)
{
    CurveModel m;
    const CurveModel::Luts luts = m.BuildLuts();
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(luts[static_cast<std::size_t>(c)][static_cast<std::size_t>(v)], v);
    m.SetChannel(2);
    // The second coordinate runs downwards as on screen, so 55 means the value 255 - 55 = 200. The
    // point lands in slot (100 + 8) / 16 = 6, which is read back below.
    m.Press(100, 55); // green 100 -> 200
    m.Release();
    m.SetChannel(1);
    m.ResetCurve(1); // reset only touches the red curve
    EXPECT_EQ(m.Table(2)[100], 200);
    EXPECT_EQ(m.Point(2, 6)[0], 100);
}

TEST(CurveModel, PressAddsGrabsOrReplaces)
{
    CurveModel m;
    m.Press(100, 255 - 150); // far from both ends: slot (100 + 8) / 16 = 6
    m.Release();
    EXPECT_EQ(m.Point(0, 6), (std::array<int, 2>{100, 150}));
    // The curve passes exactly through its point, so the table holds 150 at input 100.
    EXPECT_EQ(m.Table(0)[100], 150);
    m.Press(106, 255 - 160); // within 8 of 100: grabs slot 6 and moves it
    m.Release();
    EXPECT_EQ(m.Point(0, 6), (std::array<int, 2>{106, 160}));
    int used = 0;
    for (int s = 0; s < CurveModel::kSlots; ++s)
        used += m.Point(0, s)[0] != -1;
    // An unused slot has x -1. The two ends and one point make 3, which shows that the second
    // press moved the point and added none.
    EXPECT_EQ(used, 3);
    m.Press(90, 255 - 40); // 16 away, slot (90 + 8) / 16 = 6 again: replaces the point
    m.Release();
    EXPECT_EQ(m.Point(0, 6), (std::array<int, 2>{90, 40}));
}

TEST(CurveModel, DragPastANeighbourRemovesThePointUntilItComesBack)
{
    CurveModel m;
    m.Press(64, 255 - 64); // slot 4
    m.Release();
    m.Press(128, 255 - 128); // slot 8
    m.Drag(60, 255 - 100);   // onto the left neighbour's side: gone
    // An x of -1 marks the slot as empty; the neighbour at 64 is left alone.
    EXPECT_EQ(m.Point(0, 8)[0], -1);
    EXPECT_EQ(m.Point(0, 4)[0], 64);
    // The drag still holds slot 8 although its point is gone, so coming back before Release
    // restores the point at the new place.
    m.Drag(120, 255 - 130); // back between the neighbours before the release
    m.Release();
    EXPECT_EQ(m.Point(0, 8), (std::array<int, 2>{120, 130}));
    // The two end points alone: an end moved inward leaves the table flat outside.
    CurveModel ends;
    ends.Press(0, 255 - 30);
    ends.Drag(20, 255 - 30);
    ends.Release();
    EXPECT_EQ(ends.Table(0)[0], 30);
    EXPECT_EQ(ends.Table(0)[19], 30);
}

TEST(CurveModel, FreeHandStrokeFillsBetweenSamples)
{
    CurveModel m;
    // Free-hand mode must be on before the press, since a press in smooth mode sets a curve point
    // instead of drawing into the table.
    m.SetFreeHand();
    m.Press(10, 255 - 0);
    m.Drag(50, 255 - 200);
    m.Release();
    // Two samples 40 inputs apart are joined by a straight line in whole numbers: input 30 gets
    // 200 x 20 / 40 = 100.
    for (int i = 10; i <= 50; ++i)
        EXPECT_EQ(m.Table(0)[static_cast<std::size_t>(i)], 0 + (200 * (i - 10)) / 40) << i;
    // Inputs beyond the stroke keep what they had, here the identity.
    EXPECT_EQ(m.Table(0)[51], 51);
    // Back to smooth: the curve is resampled at 0, 32, ..., 224, 255.
    m.SetSmooth();
    const int xs[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
    // The nine samples go into the even slots: x 32 into slot (32 + 8) / 16 = 2, and x 255 into
    // slot 16.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m.Point(0, 2 * i)[0], xs[i]);
    EXPECT_EQ(m.Point(0, 2)[1], 110); // the drawn value at 32: (200 x 22) / 40
}

TEST(CurveModel, CompositeActsAfterTheChannel)
{
    CurveModel m;
    // Writes straight into the tables, without points, since the result is built from the tables.
    // Table 1 is red here, but the finished red table is luts[0].
    m.Table(1)[100] = 200; // red 100 -> 200
    m.Table(0)[200] = 50;  // composite 200 -> 50
    const CurveModel::Luts luts = m.BuildLuts();
    // The order shows in this value: 100 goes to 200 in red, then to 50 in the composite. The
    // other way round it would end at 200.
    EXPECT_EQ(luts[0][100], 50);
    EXPECT_EQ(luts[1][100], 100);
    EXPECT_EQ(luts[1][200], 50); // the composite changes every colour
    EXPECT_EQ(luts[2][200], 50);
}

TEST(ColorBalanceModel, TablesOfWorkedLevels)
{
    struct Case {
        int range, level;
        std::vector<std::pair<int, int>> red;
    } cases[] = {
        {ColorBalanceModel::Midtones, 100, {{0, 0}, {64, 114}, {127, 193}, {200, 244}, {255, 254}}},
        {ColorBalanceModel::Shadows, 100, {{0, 0}, {64, 114}, {127, 193}, {200, 244}, {255, 254}}},
        {ColorBalanceModel::Highlights, 100, {{0, 7}, {200, 255}}},
        {ColorBalanceModel::Highlights, -100, {{64, 14}, {200, 156}}},
        {ColorBalanceModel::Shadows, -100, {{127, 31}, {255, 248}}},
        {ColorBalanceModel::Midtones, 500, {{64, 114}}}, // a typed 500 counts as 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.range) + " " + std::to_string(c.level));
        ColorBalanceModel m;
        // Colour 0 is red, so the green and blue tables must stay the identity, which the loop at
        // the end samples in steps of 51.
        m.SetLevel(c.range, 0, c.level);
        const auto tables = m.BuildLookupTables();
        for (auto [in, out] : c.red)
            EXPECT_EQ(tables[0][static_cast<std::size_t>(in)], out) << in;
        for (int v = 0; v < 256; v += 51) {
            EXPECT_EQ(tables[1][static_cast<std::size_t>(v)], v);
            EXPECT_EQ(tables[2][static_cast<std::size_t>(v)], v);
        }
    }
}

TEST(ColorBalanceModel, PreserveLuminosityKeepsEachPixelsLightness)
{
    ColorBalanceModel m;
    m.SetLevel(ColorBalanceModel::Midtones, 0, 100);
    m.SetLevel(ColorBalanceModel::Highlights, 2, -60);
    m.m_bPreserveLuminosity = true;
    // Built after both levels are set, as the tables hold the levels of that moment.
    const auto tables = m.BuildLookupTables();
    Bitmap pic = filtertest::Noise(16, 16);
    for (int y = 0; y < 16; ++y) {
        BYTE* row = pic.RowPtr(y);
        // MapRow changes the row in place, so the 16 x 3 = 48 bytes are copied first for
        // comparison.
        std::vector<BYTE> before(row, row + 48);
        m.MapRow(tables, row, 16);
        for (int x = 0; x < 16; ++x) {
            // Pixels lie in memory as blue, green, red, so offset 2 is the red that goes in first.
            const int l0 = RgbLightness(before[3 * x + 2], before[3 * x + 1], before[3 * x]);
            const int l1 = RgbLightness(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            // Lightness may be off by 2, as the colours are stored back as whole bytes.
            EXPECT_NEAR(l1, l0, 2) << x << "," << y;
        }
    }
}
