// The colour picker's models, field positions and pictures.
#include <gtest/gtest.h>

#include "models/color_picker_model.h"

namespace {

PickerColor FromRgb(int r, int g, int b)
{
    PickerColor c;
    c.red = r, c.green = g, c.blue = b;
    UpdateHsvFromRgb(c);
    return c;
}

} // namespace

TEST(ColorPickerModel, RgbToHsvAndBack)
{
    struct Case {
        int r, g, b;
        int h, s, v;    // after RGB to HSV
        int r2, g2, b2; // after converting those integers back
    };
    const Case cases[] = {
        {128, 128, 128, 0, 0, 50, 127, 127, 127}, // a grey quantises down
        {255, 0, 0, 0, 100, 100, 255, 0, 0},
        {255, 0, 1, 359, 100, 100, 255, 0, 4}, // negative hue wraps to 359
        {255, 255, 0, 60, 100, 100, 255, 255, 0}, // red and green tie: red's formula
        {255, 128, 0, 30, 100, 100, 255, 127, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {255, 255, 255, 0, 0, 100, 255, 255, 255},
        {10, 20, 30, 210, 66, 11, 9, 18, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        PickerColor pc = FromRgb(c.r, c.g, c.b);
        EXPECT_EQ(pc.hue, c.h);
        EXPECT_EQ(pc.saturation, c.s);
        EXPECT_EQ(pc.value, c.v);
        UpdateRgbFromHsv(pc);
        EXPECT_EQ(pc.red, c.r2);
        EXPECT_EQ(pc.green, c.g2);
        EXPECT_EQ(pc.blue, c.b2);
    }
}

TEST(ColorPickerModel, HsvToRgb)
{
    struct Case {
        int h, s, v, r, g, b;
    };
    const Case cases[] = {
        {0, 0, 50, 127, 127, 127},  // no saturation: a grey, hue ignored
        {200, 0, 100, 255, 255, 255},
        {360, 100, 100, 255, 0, 0}, // 360 is 0
        {0, 100, 100, 255, 0, 0},
        {120, 100, 100, 0, 255, 0},
        {240, 100, 100, 0, 0, 255},
        {300, 100, 50, 127, 0, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.v);
        PickerColor pc;
        pc.hue = c.h, pc.saturation = c.s, pc.value = c.v;
        pc.red = pc.green = pc.blue = 7;
        UpdateRgbFromHsv(pc);
        EXPECT_EQ(pc.red, c.r);
        EXPECT_EQ(pc.green, c.g);
        EXPECT_EQ(pc.blue, c.b);
    }
    // A hue outside the circle leaves the colour alone.
    PickerColor out;
    out.hue = 400, out.saturation = 50, out.value = 50;
    out.red = 1, out.green = 2, out.blue = 3;
    UpdateRgbFromHsv(out);
    EXPECT_EQ(out.Rgb(), RGB(1, 2, 3));
}

TEST(ColorPickerModel, ChannelValuesAreHeldToTheirRanges)
{
    EXPECT_EQ(ClampPickerChannel(PICKER_HUE, 400), 360);
    EXPECT_EQ(ClampPickerChannel(PICKER_SATURATION, 150), 100);
    EXPECT_EQ(ClampPickerChannel(PICKER_VALUE, -3), 0);
    EXPECT_EQ(ClampPickerChannel(PICKER_BLUE, 300), 255);
    EXPECT_EQ(ClampPickerChannel(PICKER_RED, 17), 17);
}

TEST(ColorPickerModel, MarkerPositions)
{
    PickerColor white; // H 0 S 0 V 100, RGB 255
    EXPECT_EQ(PickerMarkerPoint(white, PICKER_HUE), CPoint(268, 30));
    const PickerColor c = FromRgb(10, 20, 30); // H 210 S 66 V 11
    struct Case {
        int channel;
        CPoint at;
    };
    const Case cases[] = {
        {PICKER_HUE, {13 + 11 * 255 / 100, 30 + 66 * 255 / 100}},
        {PICKER_SATURATION, {13 + 11 * 255 / 100, 30 + 210 * 255 / 360}},
        {PICKER_VALUE, {13 + 66 * 255 / 100, 30 + 210 * 255 / 360}},
        {PICKER_RED, {43, 50}},
        {PICKER_GREEN, {43, 40}},
        {PICKER_BLUE, {33, 40}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(PickerMarkerPoint(c, k.channel), k.at) << "channel " << k.channel;
}

TEST(ColorPickerModel, ValuesAtAPoint)
{
    // A click reaches at most one step below the maximum; the far edge (a
    // drag clamps to it) reaches the maximum.
    PickerColor c;
    PickerSetAxesAt(c, PICKER_RED, CPoint(267, 284));
    EXPECT_EQ(c.blue, 254);
    EXPECT_EQ(c.green, 254);
    PickerSetAxesAt(c, PICKER_RED, CPoint(268, 285));
    EXPECT_EQ(c.blue, 255);
    EXPECT_EQ(c.green, 255);
    EXPECT_EQ(c.hue, 0); // the colour was converted to HSV
    EXPECT_EQ(c.value, 100);

    PickerColor h;
    PickerSetAxesAt(h, PICKER_SATURATION, CPoint(267, 284)); // V across, H down
    EXPECT_EQ(h.value, 99);
    EXPECT_EQ(h.hue, 358);
    PickerSetAxesAt(h, PICKER_SATURATION, CPoint(268, 285));
    EXPECT_EQ(h.value, 100);
    EXPECT_EQ(h.hue, 360);
    EXPECT_EQ(h.Rgb(), RGB(255, 255, 255)); // saturation 0 still: white
    PickerSetAxesAt(h, PICKER_HUE, CPoint(268, 285)); // V across, S down
    EXPECT_EQ(h.saturation, 100);
    EXPECT_EQ(h.Rgb(), RGB(255, 0, 0)); // H 360 converts as 0
    // Points outside the field are held to the channel ranges.
    PickerSetAxesAt(h, PICKER_VALUE, CPoint(-500, 900));
    EXPECT_EQ(h.saturation, 0);
    EXPECT_EQ(h.hue, 360);
}

TEST(ColorPickerModel, FieldPictures)
{
    struct Spot {
        int channel;
        int fixed; // the selected channel's value
        int row, col;
        COLORREF rgb;
    };
    const Spot spots[] = {
        // H: value across, saturation down (none at the top).
        {PICKER_HUE, 0, 0, 0, RGB(0, 0, 0)},
        {PICKER_HUE, 0, 0, 254, RGB(254, 254, 254)},
        {PICKER_HUE, 0, 255, 254, RGB(254, 0, 0)},
        {PICKER_HUE, 120, 255, 254, RGB(0, 254, 0)},
        {PICKER_HUE, 360, 255, 254, RGB(254, 0, 0)}, // 360 is red
        // S: value across, hue down from red.
        {PICKER_SATURATION, 100, 0, 0, RGB(0, 0, 0)},
        {PICKER_SATURATION, 100, 0, 254, RGB(254, 0, 0)},
        {PICKER_SATURATION, 100, 255, 254, RGB(254, 0, 4)}, // hue held at 359
        {PICKER_SATURATION, 0, 128, 254, RGB(254, 254, 254)},
        // V: saturation across, hue down.
        {PICKER_VALUE, 100, 0, 0, RGB(255, 255, 255)},
        {PICKER_VALUE, 100, 0, 254, RGB(255, 1, 0)},
        {PICKER_VALUE, 0, 100, 100, RGB(0, 0, 0)},
        // R, G, B: the other two, row r gives r + 1.
        {PICKER_RED, 200, 0, 0, RGB(200, 1, 0)},
        {PICKER_RED, 200, 0, 254, RGB(200, 1, 254)},
        {PICKER_RED, 200, 255, 9, RGB(200, 255, 9)},
        {PICKER_GREEN, 50, 3, 7, RGB(4, 50, 7)},
        {PICKER_BLUE, 90, 3, 7, RGB(4, 7, 90)},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(testing::Message() << "channel " << s.channel << " value " << s.fixed << " at " << s.row
                                        << "," << s.col);
        PickerColor c;
        c.Channel(s.channel) = s.fixed;
        Bitmap bmp;
        DrawPickerField(bmp, c, s.channel);
        ASSERT_EQ(bmp.GetWidth(), 255);
        ASSERT_EQ(bmp.GetHeight(), 256);
        EXPECT_EQ(bmp.GetPixelColor(s.row, s.col), s.rgb);
    }
}

TEST(ColorPickerModel, StripPictures)
{
    struct Spot {
        int channel;
        int row;
        COLORREF rgb;
    };
    const Spot spots[] = {
        {PICKER_HUE, 0, RGB(255, 0, 0)},     // red at the top ...
        {PICKER_HUE, 128, RGB(0, 255, 251)}, // cyan in the middle ...
        {PICKER_HUE, 255, RGB(255, 0, 0)},   // ... and red at the bottom
        {PICKER_SATURATION, 0, RGB(255, 255, 255)},
        {PICKER_SATURATION, 255, RGB(1, 1, 1)},
        {PICKER_VALUE, 0, RGB(255, 255, 255)},
        {PICKER_VALUE, 255, RGB(0, 0, 0)},
        {PICKER_RED, 0, RGB(1, 0, 0)},
        {PICKER_RED, 255, RGB(255, 0, 0)},
        {PICKER_GREEN, 99, RGB(0, 100, 0)},
        {PICKER_BLUE, 254, RGB(0, 0, 255)},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(testing::Message() << "channel " << s.channel << " row " << s.row);
        Bitmap bmp;
        DrawPickerStrip(bmp, s.channel);
        ASSERT_EQ(bmp.GetWidth(), 20);
        ASSERT_EQ(bmp.GetHeight(), 256);
        EXPECT_EQ(bmp.GetPixelColor(s.row, 0), s.rgb);
        EXPECT_EQ(bmp.GetPixelColor(s.row, 19), s.rgb); // one colour a row
    }
}
