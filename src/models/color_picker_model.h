// The colour picker's arithmetic, free of any widget: the two colour models
// and their conversions, where a colour sits in the colour field of each
// channel, and the pictures of the field and the channel strip.
#pragma once

#include "platform/bitmap.h"
#include "platform/wintypes.h"

// The six channels, in the order of the picker's radio buttons.
enum : int {
    PICKER_HUE = 0, PICKER_SATURATION = 1, PICKER_VALUE = 2,
    PICKER_RED = 3, PICKER_GREEN = 4, PICKER_BLUE = 5,
    PICKER_CHANNELS = 6,
};

// Dialog client coordinates of the field and the strip (right and bottom
// edges excluded), and the size of their pictures.
constexpr int kPickerFieldLeft = 13;
constexpr int kPickerFieldTop = 30;
constexpr int kPickerFieldSpan = 255; // the field is 255 x 255 pixels
constexpr int kPickerFieldBitmapWidth = 255;
constexpr int kPickerStripBitmapWidth = 20;
constexpr int kPickerBitmapHeight = 256;

// A colour in both models: hue 0..360 degrees, saturation and value 0..100
// percent, red, green and blue 0..255.
struct PickerColor {
    int hue = 0;
    int saturation = 0;
    int value = 100;
    int red = 255;
    int green = 255;
    int blue = 255;

    int& Channel(int channel);
    int Channel(int channel) const;
    COLORREF Rgb() const { return RGB(red, green, blue); }
    friend bool operator==(const PickerColor&, const PickerColor&) = default;
};

// 360 for hue, 100 for saturation and value, 255 for red, green and blue.
int PickerChannelMax(int channel);
bool PickerIsHsvChannel(int channel);
// A value as read from an edit, held to the channel's range.
int ClampPickerChannel(int channel, int value);

// The channels on the field's axes when `channel` is selected.
struct PickerAxes {
    int x;
    int y;
};
PickerAxes PickerLayout(int channel);

// HSV to RGB: only red, green and blue change. A hue outside 0..360 leaves
// them as they were.
void UpdateRgbFromHsv(PickerColor& c);
// RGB to HSV: only hue, saturation and value change.
void UpdateHsvFromRgb(PickerColor& c);
// Converts by the model of `channel`: HSV to RGB for H, S, V, else RGB to HSV.
void UpdateByChannelModel(PickerColor& c, int channel);

// The point of the colour in the field of `channel` (dialog client
// coordinates, truncating divisions).
CPoint PickerMarkerPoint(const PickerColor& c, int channel);
// The axis value at a client coordinate (origin 13 or 30), truncating; the
// result is not clamped, the callers keep the point inside the field.
int PickerValueAt(int coord, int origin, int maximum);
// Sets the two axis channels of `channel` to their values at a client point
// and converts the colour by the channel's model.
void PickerSetAxesAt(PickerColor& c, int channel, CPoint point);

// The field picture of a channel: 255 x 256, 24 bits, row 0 at the top.
void DrawHueField(Bitmap& bmp, int hue);
void DrawSaturationField(Bitmap& bmp, int saturation);
void DrawValueField(Bitmap& bmp, int value);
void DrawRedField(Bitmap& bmp, int red);
void DrawGreenField(Bitmap& bmp, int green);
void DrawBlueField(Bitmap& bmp, int blue);
void DrawPickerField(Bitmap& bmp, const PickerColor& c, int channel);

// The strip picture of a channel: 20 x 256, one colour a row.
void DrawHueStrip(Bitmap& bmp);
void DrawSaturationStrip(Bitmap& bmp);
void DrawValueStrip(Bitmap& bmp);
void DrawRedStrip(Bitmap& bmp);
void DrawGreenStrip(Bitmap& bmp);
void DrawBlueStrip(Bitmap& bmp);
void DrawPickerStrip(Bitmap& bmp, int channel);
