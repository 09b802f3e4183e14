/*
 * Checks the conversions between RGB and the hue-based models, which overwrite their three
 * arguments in place. Fixed values pin down the scales and argument order, then round trips over a
 * grid of colours bound the loss of the integer versions, where hue too is squeezed into 0..255.
 * The double versions work on 0..1 and must come back almost exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "image/color_models.h"

namespace {

// Three channels in the order the conversion takes them: red, green, blue on one side; on the
// other hue, lightness, saturation for HSL, or hue, saturation, value for HSV. Red in HSL is thus
// {0, 127, 255}, with lightness in the middle.
struct Triple {
    int a, b, c;
};

TEST(ColorModels, KnownValues)
{
    // Hue maps the full circle to 255, so green at a third is 85 and blue at two thirds is 170.
    struct Case {
        const char* what;
        void (*fn)(int*, int*, int*);
        Triple in, out;
    } cases[] = {
        {"hsl red", RgbToHsl, {255, 0, 0}, {0, 127, 255}},
        {"hsl blue", RgbToHsl, {0, 0, 255}, {170, 127, 255}},
        {"hsl grey", RgbToHsl, {128, 128, 128}, {0, 128, 0}},
        {"hsv green", RgbToHsv, {0, 255, 0}, {85, 255, 255}},
        {"hsv black", RgbToHsv, {0, 0, 0}, {0, 0, 0}},
        {"hsv->rgb red", HsvToRgb, {0, 255, 255}, {255, 0, 0}},
        // Hue 255 is the same colour as hue 0, not the inputs left in place.
        {"hsv->rgb hue 255", HsvToRgb, {255, 255, 255}, {255, 0, 0}},
        {"hsv->rgb grey", HsvToRgb, {100, 0, 77}, {77, 77, 77}},
        {"hsl->rgb grey", HslToRgb, {40, 99, 0}, {99, 99, 99}},
    };
    for (const Case& c : cases) {
        // The conversion writes over its arguments, so it gets copies and the table stays intact
        // for the comparison.
        int a = c.in.a, b = c.in.b, d = c.in.c;
        c.fn(&a, &b, &d);
        EXPECT_EQ(a, c.out.a) << c.what;
        EXPECT_EQ(b, c.out.b) << c.what;
        EXPECT_EQ(d, c.out.c) << c.what;
    }
    EXPECT_EQ(RgbLightness(255, 0, 0), 127);
    // Lightness is the mean of the largest and smallest channel, rounded down: (200 + 10) / 2 =
    // 105. The middle channel, 30, has no say.
    EXPECT_EQ(RgbLightness(10, 200, 30), 105);
}

// The 0..255 hue scale and the truncations lose precision, so a round trip is
// exact only up to a few levels; these bounds are what the formulas give.
TEST(ColorModels, RoundTripsOverTheCube)
{
    int worstHsl = 0, worstHsv = 0;
    // Steps of 5 hit both 0 and 255, giving 52 values a channel and 140608 colours.
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 5) {
                int x = r, y = g, z = b;
                RgbToHsl(&x, &y, &z);
                HslToRgb(&x, &y, &z);
                worstHsl = std::max({worstHsl, std::abs(x - r), std::abs(y - g), std::abs(z - b)});
                // The HSL trip has overwritten x, y and z, so the HSV trip must start again from
                // the original colour.
                x = r, y = g, z = b;
                RgbToHsv(&x, &y, &z);
                HsvToRgb(&x, &y, &z);
                worstHsv = std::max({worstHsv, std::abs(x - r), std::abs(y - g), std::abs(z - b)});
                ASSERT_TRUE(x >= 0 && x <= 255 && y >= 0 && y <= 255 && z >= 0 && z <= 255);
            }
    EXPECT_LE(worstHsl, 8);
    EXPECT_LE(worstHsv, 8);
}

TEST(ColorModels, GreysAndPrimariesSurviveExactly)
{
    // These colours lose nothing to truncation: greys have no saturation, and the primaries sit at
    // hues 0, 85 and 170, which are whole numbers on the 255 scale.
    const Triple colours[] = {{0, 0, 0}, {255, 255, 255}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (const Triple& t : colours) {
        int x = t.a, y = t.b, z = t.c;
        RgbToHsv(&x, &y, &z);
        HsvToRgb(&x, &y, &z);
        EXPECT_EQ(x, t.a);
        EXPECT_EQ(y, t.b);
        EXPECT_EQ(z, t.c);
    }
}

TEST(ColorModels, DoubleRoundTrip)
{
    for (int r = 0; r <= 10; ++r)
        for (int g = 0; g <= 10; ++g)
            for (int b = 0; b <= 10; ++b) {
                double x = r / 10.0, y = g / 10.0, z = b / 10.0;
                RgbToHsvDouble(&x, &y, &z);
                ASSERT_GE(x, 0.0);
                ASSERT_LE(x, 1.0);
                HsvToRgbDouble(&x, &y, &z);
                // The original is computed again from the loop counter, because x no longer holds
                // it.
                EXPECT_NEAR(x, r / 10.0, 1e-9);
                EXPECT_NEAR(y, g / 10.0, 1e-9);
                EXPECT_NEAR(z, b / 10.0, 1e-9);
            }
    // The end of the hue range must wrap to red, (1, 0, 0), instead of falling past the last
    // section of the colour circle.
    double h = 1.0, s = 1.0, v = 1.0; // hue 1 is hue 0
    HsvToRgbDouble(&h, &s, &v);
    EXPECT_DOUBLE_EQ(h, 1.0);
    EXPECT_DOUBLE_EQ(s, 0.0);
    EXPECT_DOUBLE_EQ(v, 0.0);
}

} // namespace
