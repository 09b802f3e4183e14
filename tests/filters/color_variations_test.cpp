// The colour correction by variations: weight curves, steps and spreads,
// the sampled thumbnails against the applied correction, and the dialog's
// computed layout.
#include <string>

#include <gtest/gtest.h>

#include "filter_fixture.h"
#include "filters/color_variations.h"

using filters::ColorCorrectionHit;
using filters::ColorCorrectionLayout;
using filters::ColorVariations;
using filters::ComputeColorCorrectionLayout;
using filters::SpreadStep;
using filters::VK_CURRENT;
using filters::VK_HUE;
using filters::VK_SATURATION;
using filters::VK_VALUE;
using filtertest::Rgb;

// Pins the weight per level for a range and an amount. Doubling the amount does not exactly double
// the entries: level 128 in range 1 goes from 15 to 31.
TEST(ColorVariations, WeightTableRows)
{
    struct Case {
        int range, amount;
        int weights[10]; // at levels 0, 16, 32, 64, 128, 192, 224, 225, 240, 255
    } cases[] = {
        {0, 5, {8, 10, 8, 3, 0, 0, 0, 0, 0, 0}},
        {1, 5, {3, 5, 8, 12, 15, 12, 8, 7, 5, 3}},
        {1, 10, {6, 10, 16, 25, 31, 25, 16, 15, 10, 7}},
        {2, 5, {0, 0, 0, 0, 0, 3, 8, 8, 5, 3}},
        {1, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Must stay in the column order of Case::weights. The neighbours 224 and 225 catch the point
    // where range 1 at amount 5 drops from 8 to 7.
    const int levels[10] = {0, 16, 32, 64, 128, 192, 224, 225, 240, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.range) + "/" + std::to_string(c.amount));
        ColorVariations v;
        v.m_nRange = c.range;
        v.m_nAmount = c.amount;
        int table[256];
        v.BuildWeightTable(table);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(table[levels[i]], c.weights[i]) << levels[i];
        // Pins the exact level at which range 2 starts to have an effect.
        if (c.range == 2 && c.amount == 5) {
            EXPECT_EQ(table[157], 0);
            EXPECT_EQ(table[158], 1);
        }
    }
}

// Follows one set of shift tables through a run of steps. The first index is the measure in
// m_nSelectBy, the second the level, and the expected sizes are the range 1, amount 5 row of
// WeightTableRows.
TEST(ColorVariations, StepsAddWeightedShiftsAndTablesKeepTheSums)
{
    ColorVariations v;
    v.m_nRange = 1;
    v.m_nAmount = 5;
    v.m_nSelectBy = 2; // value
    v.ApplyVariation(VK_HUE, 0); // red
    EXPECT_EQ(v.m_nRedShift[2][128], 15);
    EXPECT_EQ(v.m_nGreenShift[2][128], -15);
    EXPECT_EQ(v.m_nBlueShift[2][128], -15);
    EXPECT_EQ(v.m_nRedShift[2][32], 8);
    EXPECT_EQ(v.m_nBlueShift[2][224], -8);
    EXPECT_EQ(v.m_nRedShift[2][0], 3);
    EXPECT_EQ(v.m_nRedShift[0][128], 0); // other measures untouched
    // With the step above this makes 31 steps of 15, or 465, well past 255: the sums must be kept
    // whole so that later steps can take them back.
    for (int i = 0; i < 30; ++i)
        v.ApplyVariation(VK_HUE, 0);
    EXPECT_EQ(v.m_nRedShift[2][128], 31 * 15); // unclamped
    // A value step moves all three channels the same way, so green falls from -465 to -480 and red
    // from 465 to 450.
    v.ApplyVariation(VK_VALUE, -1);
    EXPECT_EQ(v.m_nGreenShift[2][128], -31 * 15 - 15);
    // Saturation has its own table and leaves the red, green and blue sums alone.
    v.ApplyVariation(VK_SATURATION, 1);
    EXPECT_EQ(v.m_nSatShift[2][128], 15);
    v.m_nAmount = 0;
    v.ApplyVariation(VK_HUE, 3); // amount 0 adds nothing
    EXPECT_EQ(v.m_nRedShift[2][128], 31 * 15 - 15);
    v.ClearShifts();
    EXPECT_EQ(v.m_nRedShift[2][128], 0);
    EXPECT_EQ(v.m_nSatShift[2][128], 0);
}

// The largest channel moves by d and the smallest by -d, while the middle one stays and stops
// them. With d = -60, 50 would rise to 110 but halts at 100. When two channels tie, the stop is
// halfway between the extremes: (200 + 50) / 2 = 125.
TEST(ColorVariations, SpreadStep)
{
    struct Case {
        int in[3];
        int d;
        int out[3];
    } cases[] = {
        {{200, 100, 50}, -60, {140, 100, 100}},
        {{200, 100, 50}, 60, {260, 100, -10}},  // clamped later to (255, 100, 0)
        {{200, 200, 50}, 10, {210, 210, 40}},   // ties move together
        {{200, 200, 50}, -100, {125, 125, 125}}, // never past the middle
        {{90, 90, 90}, 50, {90, 90, 90}},       // greys never change
    };
    for (const Case& c : cases) {
        int p[3] = {c.in[0], c.in[1], c.in[2]};
        SpreadStep(p, c.in, c.d);
        EXPECT_EQ(p[0], c.out[0]);
        EXPECT_EQ(p[1], c.out[1]);
        EXPECT_EQ(p[2], c.out[2]);
    }
}

// 10 x 5 pixels grow to 150 x 75, a factor of 15 both ways, so thumbnail pixel (x, y) must show
// source pixel (x / 15, y / 15).
TEST(ColorVariations, ThumbnailOfATinySourceIsNearestNeighbour)
{
    CPaintImage image;
    filtertest::Load(image, filtertest::Noise(10, 5));
    ColorVariations v;
    v.SampleSource(image);
    EXPECT_EQ(v.m_nThumbWidth, 150);
    EXPECT_EQ(v.m_nThumbHeight, 75);
    v.RenderVariations();
    const Bitmap& source = v.m_bmpThumb[0];
    for (int y = 0; y < 75; y += 7)
        for (int x = 0; x < 150; x += 11)
            ASSERT_EQ(filtertest::At(source, x, y), filtertest::At(image.m_bmpDisplay, x / 15, y / 15)) << x << "," << y;
    // A source far wider than high still gets a thumbnail of one pixel row.
    CPaintImage thin;
    // Scaled to a width of 150 the height would be 5 * 150 / 1000, which is 0 in whole numbers.
    filtertest::Load(thin, filtertest::Noise(1000, 5));
    ColorVariations t;
    t.SampleSource(thin);
    EXPECT_EQ(t.m_nThumbHeight, 1);
}

// The source already has the thumbnail size of 150 x 100, so preview and corrected picture can be
// compared pixel by pixel without any scaling between them.
TEST(ColorVariations, PreviewMatchesTheAppliedCorrectionWithOneMeasure)
{
    CPaintImage image;
    filtertest::Load(image, filtertest::Noise(150, 100, 3));
    const Bitmap before = image.m_bmpDisplay;
    ColorVariations v;
    v.SampleSource(image);
    v.m_nSelectBy = 0; // hue
    v.m_nRange = 0;
    // Index 0 is the hue measure selected above; the flag and m_nSelectBy have to name the same
    // one.
    v.m_bTouched[0] = TRUE;
    v.ApplyVariation(VK_HUE, 5);
    v.ApplyVariation(VK_SATURATION, 1);
    v.ApplyVariation(VK_VALUE, 1);
    v.RenderVariations();
    v.ApplyToImage(image);
    // Without this check the comparison below would also pass if neither path changed anything.
    EXPECT_FALSE(image.m_bmpDisplay == before);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 150; ++x)
            ASSERT_EQ(filtertest::At(v.m_bmpThumb[1], x, y), filtertest::At(image.m_bmpDisplay, x, y)) << x << "," << y;
    // The variant shows one more step from the current result.
    v.ApplyVariation(VK_VALUE, 1);
    Bitmap next;
    next.Create(150, 100, 24);
    // Thumbnail 9 was drawn before the extra value step, as a look ahead to it. Calling
    // RenderVariations again first would move it one step further and break the comparison.
    v.RenderThumbnail(next, VK_CURRENT, 0);
    for (int y = 0; y < 100; y += 9)
        for (int x = 0; x < 150; x += 13)
            ASSERT_EQ(filtertest::At(next, x, y), filtertest::At(v.m_bmpThumb[9], x, y)) << x << "," << y;
}

// The preview honours the mask, the correction does not. m_nAmount keeps its default here, which
// has to be non-zero for the colour to change.
TEST(ColorVariations, FloatingSelectionShowsOverWhiteButIsCorrectedWhole)
{
    CPaintImage image;
    filtertest::Load(image, filtertest::Grey(40, 30, [](int, int) { return 128; }));
    image.m_bmpFloat = filtertest::Make(20, 10, [](int, int) { return Rgb{120, 60, 30}; });
    image.m_pFloatMask.Allocate(20, 10); // all 0: nothing of it shows
    image.m_nFloatWidth = 20;
    image.m_nFloatHeight = 10;
    ColorVariations v;
    v.SampleSource(image);
    // 20 is the width of the floating bitmap, not the 40 of the picture below it, so the selection
    // is what gets sampled.
    EXPECT_EQ(v.m_nSrcWidth, 20);
    EXPECT_EQ(v.m_nThumbWidth, 150);
    EXPECT_EQ(v.m_nThumbHeight, 75);
    v.m_nSelectBy = 2;
    v.m_nRange = 1;
    v.m_bTouched[2] = TRUE;
    v.ApplyVariation(VK_VALUE, 1);
    v.RenderVariations();
    EXPECT_EQ(filtertest::At(v.m_bmpThumb[1], 5, 5), (Rgb{255, 255, 255}));
    const Bitmap display = image.m_bmpDisplay;
    v.ApplyToImage(image);
    // The pixel changes although its mask value is 0, and the picture underneath must stay as it
    // was.
    EXPECT_NE(filtertest::At(image.m_bmpFloat, 3, 3), (Rgb{120, 60, 30}));
    EXPECT_TRUE(image.m_bmpDisplay == display);
}

TEST(ColorCorrectionLayout, WorkedExamples)
{
    // Neighbouring columns are the thumbnail width plus g apart, so B - A is 150 + 10 = 160. T is
    // the height plus 55, here 155.
    const ColorCorrectionLayout a = ComputeColorCorrectionLayout(150, 100);
    EXPECT_EQ(a.g, 10);
    EXPECT_EQ(a.A, 345);
    EXPECT_EQ(a.B, 505);
    EXPECT_EQ(a.C, 690);
    EXPECT_EQ(a.hc, 259);
    EXPECT_EQ(a.T, 155);
    EXPECT_EQ(a.window.cx, 895);
    EXPECT_EQ(a.window.cy, 550);
    // Left, top, right, bottom, with the right and bottom edges outside. The paired hue thumbnails
    // sit either side of hc, half of g away: 259 - 5 = 254 and 259 + 5 = 264.
    const CRect places[15] = {{25, 20, 175, 120},   {185, 20, 335, 120},  {104, 165, 254, 265}, {264, 165, 414, 265},
                              {25, 282, 175, 382},  {185, 282, 335, 382}, {345, 282, 495, 382}, {104, 399, 254, 499},
                              {264, 399, 414, 499}, {530, 165, 680, 265}, {530, 282, 680, 382}, {530, 399, 680, 499},
                              {715, 165, 865, 265}, {715, 282, 865, 382}, {715, 399, 865, 499}};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(a.thumb[i], places[i]) << i;
    // A narrow, tall thumbnail gets a much wider gap: B - A is 37 + 32 = 69, and T is 150 + 55 =
    // 205.
    const ColorCorrectionLayout b = ComputeColorCorrectionLayout(37, 150);
    EXPECT_EQ(b.g, 32);
    EXPECT_EQ(b.A, 185);
    EXPECT_EQ(b.B, 254);
    EXPECT_EQ(b.C, 370);
    EXPECT_EQ(b.hc, 133);
    EXPECT_EQ(b.T, 205);
    EXPECT_EQ(b.window.cx, 506);
    EXPECT_EQ(b.window.cy, 750);
    // Clicks: variants and the source by place; current results and gaps never.
    EXPECT_EQ(ColorCorrectionHit(a, 30, 30), 0);
    EXPECT_EQ(ColorCorrectionHit(a, 200, 30), -1);  // current result
    // The result is the index into thumb: (400, 300) falls in {345, 282, 495, 382}, which is entry
    // 6.
    EXPECT_EQ(ColorCorrectionHit(a, 400, 300), 6);  // red
    EXPECT_EQ(ColorCorrectionHit(a, 720, 170), 12); // less saturation
    EXPECT_EQ(ColorCorrectionHit(a, 180, 30), -1);  // the gap
    // kPlaces has to keep the order of the layout's rectangles, since a hit index selects the
    // variation from it; hue step 0 is the red one applied in the steps test.
    EXPECT_EQ(ColorVariations::kPlaces[6].kind, VK_HUE);
    EXPECT_EQ(ColorVariations::kPlaces[6].step, 0);
}
