/*
 * Converts one colour between HSV and RGB, maps it to and from a point in the picker's square
 * field, and paints the field and strip pictures. A click runs from a client point through
 * PickerValueAt and a clamp into the two axis channels, then UpdateByChannelModel derives the
 * other model. PickerLayout names the axes for the marker and the click, while the field renderers
 * hold the same layout in their loops, so the two must change together. Each renderer calls
 * Prepare first and then writes three-byte pixels row by row. No state is kept between calls.
 */
#include "models/color_picker_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/clamp_byte.h"

namespace {

// Indexed by the PICKER_ constants, so the order must follow that enum.
constexpr int kChannelMax[PICKER_CHANNELS] = {360, 100, 100, 255, 255, 255};

// A stored 24-bit pixel: blue, green, red.
void Put(std::uint8_t* px, int r, int g, int b)
{
    px[0] = static_cast<std::uint8_t>(b);
    px[1] = static_cast<std::uint8_t>(g);
    px[2] = static_cast<std::uint8_t>(r);
}

// Truncation of a float that stays inside 0..255 for every input the
// renderers give it; held there so that no byte wraps.
int TruncToByte(double x) { return ClampToByte(static_cast<int>(x)); }

// Creates the bitmap anew only when its width, height or depth differs, so repeated drawing into
// one bitmap reuses its memory. On false the renderers return without writing a pixel.
bool Prepare(Bitmap& bmp, int width)
{
    if (bmp.GetWidth() != width || bmp.GetHeight() != kPickerBitmapHeight || bmp.GetBitsPerPixel() != 24)
        return bmp.Create(width, kPickerBitmapHeight, 24) == BITMAP_SUCCESS;
    return bmp.IsAllocated();
}

// The field's pixel for a hue (degrees), saturation and value (0..1).
void FieldPixel(std::uint8_t* px, float h, float s, float v)
{
    // The hue circle splits into six sectors of 60 degrees: i is the sector, f the way through it
    // on a 0..255 scale. Hue 90 at full saturation and value gives i = 1, f = 127, Q = 255 - 127 =
    // 128, W = 255 and p = 0, so the pixel is (128, 255, 0).
    const float h60 = h / 60.0f;
    const int i = static_cast<int>(h60);
    const int f = static_cast<int>((h60 - static_cast<float>(i)) * 255.0f);
    const float w = v * 255.0f;
    const int p = TruncToByte(v * 255.0f * (1.0f - s));
    const float q = (255.0f - static_cast<float>(f) * s) * v;
    const float t = (255.0f - static_cast<float>(255 - f) * s) * v;
    const int W = TruncToByte(w), Q = TruncToByte(q), T = TruncToByte(t);
    // Callers hold the hue to 0..359, so i is 0..5 and the default case is sector 5.
    switch (i) {
    case 0: Put(px, W, T, p); break;
    case 1: Put(px, Q, W, p); break;
    case 2: Put(px, p, W, T); break;
    case 3: Put(px, p, Q, W); break;
    case 4: Put(px, T, p, W); break;
    default: Put(px, W, p, Q); break;
    }
}

// The hue of field row r in the S and V layouts: red at the top.
float FieldRowHue(int r)
{
    // Row 0 gives 0 and row 255 gives 360, which the clamp turns into 359. Unclamped, 360 would
    // make i = 6 and f = 0 in FieldPixel, and at full saturation the default case would paint
    // magenta instead of red.
    const double h = 360.0 - (255 - r) * 360.0 / 255.0;
    return static_cast<float>(std::clamp(h, 0.0, 359.0));
}

// One of the three RGB fields: row gives `rowComp`, column `colComp`, the
// third component is fixed (components indexed red 0, green 1, blue 2).
void DrawRgbField(Bitmap& bmp, int fixedComp, int fixed, int rowComp, int colComp)
{
    if (!Prepare(bmp, kPickerFieldBitmapWidth))
        return;
    for (int r = 0; r < kPickerBitmapHeight; ++r) {
        std::uint8_t* row = bmp.RowPtr(r);
        int rgb[3];
        rgb[fixedComp] = std::clamp(fixed, 0, 255);
        // Rows start at 1, not 0, and the last two of the 256 rows both show 255. Columns run
        // 0..254, as the picture is only 255 wide.
        rgb[rowComp] = std::min(r + 1, 255);
        for (int c = 0; c < kPickerFieldBitmapWidth; ++c) {
            rgb[colComp] = c;
            Put(row + c * 3, rgb[0], rgb[1], rgb[2]);
        }
    }
}

// With grey set the base colour is ignored and the level goes to all three components. Otherwise
// the level scales the base, so a base component of 255 follows the ramp exactly and one of 0
// stays 0.
void DrawGreyStrip(Bitmap& bmp, int r0, int g0, int b0, bool reversed, bool grey)
{
    if (!Prepare(bmp, kPickerStripBitmapWidth))
        return;
    for (int r = 0; r < kPickerBitmapHeight; ++r) {
        // Reversed runs from 255 at the top to 0 at the bottom; the plain ramp runs from 1 to 255,
        // which fills the last two rows.
        const int level = reversed ? 255 - r : std::min(r + 1, 255);
        const int R = grey ? level : r0 * level / 255;
        const int G = grey ? level : g0 * level / 255;
        const int B = grey ? level : b0 * level / 255;
        std::uint8_t* row = bmp.RowPtr(r);
        for (int c = 0; c < kPickerStripBitmapWidth; ++c)
            Put(row + c * 3, R, G, B);
    }
}

} // namespace

// Returns a reference so that callers can write a channel by number. A write leaves the other
// colour model stale until UpdateByChannelModel runs. An unknown number means blue.
int& PickerColor::Channel(int channel)
{
    switch (channel) {
    case PICKER_HUE: return hue;
    case PICKER_SATURATION: return saturation;
    case PICKER_VALUE: return value;
    case PICKER_RED: return red;
    case PICKER_GREEN: return green;
    default: return blue;
    }
}

// Shares the switch of the other overload; the cast does no harm because the channel is only read
// and returned by value.
int PickerColor::Channel(int channel) const { return const_cast<PickerColor*>(this)->Channel(channel); }

// A number outside the enum takes the limit of the nearest channel: -1 gives 360, 9 gives 255.
int PickerChannelMax(int channel) { return kChannelMax[std::clamp(channel, 0, PICKER_CHANNELS - 1)]; }

bool PickerIsHsvChannel(int channel) { return channel >= PICKER_HUE && channel <= PICKER_VALUE; }

int ClampPickerChannel(int channel, int value) { return std::clamp(value, 0, PickerChannelMax(channel)); }

// The axes are the two other channels of the selected channel's own model. That lets a click
// change them and convert the colour without touching the selected channel.
PickerAxes PickerLayout(int channel)
{
    switch (channel) {
    case PICKER_HUE: return {PICKER_VALUE, PICKER_SATURATION};
    case PICKER_SATURATION: return {PICKER_VALUE, PICKER_HUE};
    case PICKER_VALUE: return {PICKER_SATURATION, PICKER_HUE};
    case PICKER_RED: return {PICKER_BLUE, PICKER_GREEN};
    case PICKER_GREEN: return {PICKER_BLUE, PICKER_RED};
    default: return {PICKER_GREEN, PICKER_RED};
    }
}

void UpdateRgbFromHsv(PickerColor& c)
{
    float h = static_cast<float>(c.hue);
    const float s = static_cast<float>(c.saturation) / 100.0f;
    const float v = static_cast<float>(c.value) / 100.0f;
    // Without saturation the hue has no effect and all three components equal the value: 50
    // percent gives 127.5, truncated to 127.
    if (s == 0.0f) {
        const int grey = TruncToByte(static_cast<double>(v) * 255.0);
        c.red = c.green = c.blue = grey;
        return;
    }
    // 360 is the same red as 0. Left alone it would give i = 6, and the switch would keep the old
    // RGB.
    if (h == 360.0f)
        h = 0.0f;
    h = h / 60.0f;
    // Hue 90 at full saturation and value gives i = 1, f = 0.5, q = 0.5 and p = 0, hence (127,
    // 255, 0). FieldPixel truncates f to a whole number first, so its red there is 128: the two
    // can differ by one.
    const int i = static_cast<int>(h);
    const float f = h - static_cast<float>(i);
    const float p = (1.0f - s) * v;
    const float q = (1.0f - s * f) * v;
    const float t = (1.0f - (1.0f - f) * s) * v;
    auto out = [&](float r, float g, float b) {
        c.red = TruncToByte(static_cast<double>(r) * 255.0);
        c.green = TruncToByte(static_cast<double>(g) * 255.0);
        c.blue = TruncToByte(static_cast<double>(b) * 255.0);
    };
    // Needed before the switch because the cast truncates towards zero: hue -30 gives h = -0.5 and
    // i = 0, which would pass for the first sector.
    if (h < 0.0f)
        return;
    switch (i) {
    case 0: out(v, t, p); break;
    case 1: out(q, v, p); break;
    case 2: out(p, v, t); break;
    case 3: out(p, q, v); break;
    case 4: out(t, p, v); break;
    case 5: out(v, p, q); break;
    default: break; // a hue outside 0..360 leaves the colour
    }
}

void UpdateHsvFromRgb(PickerColor& c)
{
    const int mx = std::max({c.red, c.green, c.blue});
    const int mn = std::min({c.red, c.green, c.blue});
    // Black has no largest component to divide by, so its saturation is set to 0.
    const float s = mx == 0 ? 0.0f : static_cast<float>(mx - mn) / static_cast<float>(mx);
    float h = 0.0f;
    // A grey has no hue and d would be 0, so the hue becomes 0 whatever it was before.
    if (s != 0.0f) {
        const float d = static_cast<float>(mx - mn);
        if (c.red == mx)
            h = static_cast<float>(c.green - c.blue) / d;
        else if (c.green == mx)
            h = static_cast<float>(c.blue - c.red) / d + 2.0f;
        else
            h = static_cast<float>(c.red - c.green) / d + 4.0f;
        h = h * 60.0f;
        // Hues between magenta and red come out negative: (255, 0, 255) gives -1, then -60, then
        // 300.
        if (h < 0.0f)
            h = h + 360.0f;
    }
    // All three results are truncated and the hue never comes back as 360, so a round trip can
    // lose a step: value 50 becomes grey 127, which reads back as 49.
    c.hue = std::clamp(static_cast<int>(h), 0, 359);
    c.saturation = static_cast<int>(s * 100.0f);
    c.value = static_cast<int>(mx * 100.0 / 255.0);
}

// The selected channel's model is the source and keeps its exact numbers; only the other one is
// recomputed. Passing a channel of the model that was not edited would overwrite the edit.
void UpdateByChannelModel(PickerColor& c, int channel)
{
    if (PickerIsHsvChannel(channel))
        UpdateRgbFromHsv(c);
    else
        UpdateHsvFromRgb(c);
}

// Multiplies before dividing so that the integer division keeps its precision. With hue selected,
// saturation 50 gives y = 30 + 50 * 255 / 100 = 157.
CPoint PickerMarkerPoint(const PickerColor& c, int channel)
{
    const PickerAxes a = PickerLayout(channel);
    return {kPickerFieldLeft + c.Channel(a.x) * kPickerFieldSpan / PickerChannelMax(a.x),
            kPickerFieldTop + c.Channel(a.y) * kPickerFieldSpan / PickerChannelMax(a.y)};
}

// Reverses PickerMarkerPoint only up to truncation: y = 157 with origin 30 and maximum 100 gives
// 12700 / 255 = 49, not the 50 that placed the marker there.
int PickerValueAt(int coord, int origin, int maximum) { return (coord - origin) * maximum / kPickerFieldSpan; }

void PickerSetAxesAt(PickerColor& c, int channel, CPoint point)
{
    const PickerAxes a = PickerLayout(channel);
    // Clamping after the division makes a point outside the field count as its nearest edge.
    c.Channel(a.x) = ClampPickerChannel(a.x, PickerValueAt(point.x, kPickerFieldLeft, PickerChannelMax(a.x)));
    c.Channel(a.y) = ClampPickerChannel(a.y, PickerValueAt(point.y, kPickerFieldTop, PickerChannelMax(a.y)));
    UpdateByChannelModel(c, channel);
}

void DrawHueField(Bitmap& bmp, int hue)
{
    if (!Prepare(bmp, kPickerFieldBitmapWidth))
        return;
    // Must come before the clamp, which would turn 360 into 359 instead of the red of 0.
    if (hue >= 360)
        hue -= 360;
    const float h = static_cast<float>(std::clamp(hue, 0, 359));
    const float step = 1.0f / 255.0f;
    for (int r = 0; r < kPickerBitmapHeight; ++r) {
        // Saturation grows downwards, r / 255, so row 0 is grey and row 255 fully saturated. The
        // value grows by one step a column from 0 at the left.
        const float s = static_cast<float>(1.0 - std::clamp((255 - r) / 255.0, 0.0, 1.0));
        std::uint8_t* row = bmp.RowPtr(r);
        float v = 0.0f;
        for (int c = 0; c < kPickerFieldBitmapWidth; ++c, v += step)
            FieldPixel(row + c * 3, h, s, v);
    }
}

void DrawSaturationField(Bitmap& bmp, int saturation)
{
    if (!Prepare(bmp, kPickerFieldBitmapWidth))
        return;
    const float s = static_cast<float>(std::clamp(saturation, 0, 100)) / 100.0f;
    const float step = 1.0f / 255.0f;
    for (int r = 0; r < kPickerBitmapHeight; ++r) {
        // The hue is fixed along a row and the value runs across it, as PickerLayout has it for
        // saturation.
        const float h = FieldRowHue(r);
        std::uint8_t* row = bmp.RowPtr(r);
        float v = 0.0f;
        for (int c = 0; c < kPickerFieldBitmapWidth; ++c, v += step)
            FieldPixel(row + c * 3, h, s, v);
    }
}

void DrawValueField(Bitmap& bmp, int value)
{
    if (!Prepare(bmp, kPickerFieldBitmapWidth))
        return;
    const float v = static_cast<float>(std::clamp(value, 0, 100)) / 100.0f;
    const float step = 1.0f / 255.0f;
    for (int r = 0; r < kPickerBitmapHeight; ++r) {
        const float h = FieldRowHue(r);
        std::uint8_t* row = bmp.RowPtr(r);
        // Here saturation runs across the row while the value stays at the selected one.
        float s = 0.0f;
        for (int c = 0; c < kPickerFieldBitmapWidth; ++c, s += step)
            FieldPixel(row + c * 3, h, s, v);
    }
}

// The numbers after the colour are the row component, then the column component. They must agree
// with PickerLayout's y and x: for red that is green (1) down and blue (2) across.
void DrawRedField(Bitmap& bmp, int red) { DrawRgbField(bmp, 0, red, 1, 2); }
void DrawGreenField(Bitmap& bmp, int green) { DrawRgbField(bmp, 1, green, 0, 2); }
void DrawBlueField(Bitmap& bmp, int blue) { DrawRgbField(bmp, 2, blue, 0, 1); }

// A field depends only on the selected channel's value. PickerSetAxesAt leaves that value alone,
// so moving the marker does not make the picture out of date.
void DrawPickerField(Bitmap& bmp, const PickerColor& c, int channel)
{
    switch (channel) {
    case PICKER_HUE: DrawHueField(bmp, c.hue); break;
    case PICKER_SATURATION: DrawSaturationField(bmp, c.saturation); break;
    case PICKER_VALUE: DrawValueField(bmp, c.value); break;
    case PICKER_RED: DrawRedField(bmp, c.red); break;
    case PICKER_GREEN: DrawGreenField(bmp, c.green); break;
    default: DrawBlueField(bmp, c.blue); break;
    }
}

void DrawHueStrip(Bitmap& bmp)
{
    if (!Prepare(bmp, kPickerStripBitmapWidth))
        return;
    for (int r = 0; r < kPickerBitmapHeight; ++r) {
        float hs = static_cast<float>(360.0 - (255 - r) * 360.0 / 255.0);
        // The last row comes to exactly 360 and is wrapped to 0, so the strip is red at both ends.
        if (hs < 0.0f || hs >= 360.0f)
            hs = 0.0f;
        const float h60 = hs / 60.0f;
        const int i = static_cast<int>(h60);
        const float f = (h60 - static_cast<float>(i)) * 255.0f;
        const int F = TruncToByte(f), G = TruncToByte(255.0f - f);
        int R = 255, Gc = 0, B = 0;
        // The strip runs backwards round the hue circle: red, magenta, blue, cyan, green, yellow,
        // red, so a row shows hue 360 - hs. Row 85 has hs = 120 and i = 2 and is pure blue, hue
        // 240. F is the rising ramp, G the falling one, and Gc the green component.
        switch (i) {
        case 0: R = 255, Gc = 0, B = F; break;
        case 1: R = G, Gc = 0, B = 255; break;
        case 2: R = 0, Gc = F, B = 255; break;
        case 3: R = 0, Gc = 255, B = G; break;
        case 4: R = F, Gc = 255, B = 0; break;
        default: R = 255, Gc = G, B = 0; break;
        }
        std::uint8_t* row = bmp.RowPtr(r);
        for (int c = 0; c < kPickerStripBitmapWidth; ++c)
            Put(row + c * 3, R, Gc, B);
    }
}

// Saturation: the grey ramp min(r + 1, 255) turned upside down, light at the top.
void DrawSaturationStrip(Bitmap& bmp)
{
    if (!Prepare(bmp, kPickerStripBitmapWidth))
        return;
    for (int r = 0; r < kPickerBitmapHeight; ++r) {
        // Rows 0 and 1 are both 255 and the bottom row is 1.
        const int level = std::min(kPickerBitmapHeight - r, 255);
        std::uint8_t* row = bmp.RowPtr(r);
        for (int c = 0; c < kPickerStripBitmapWidth; ++c)
            Put(row + c * 3, level, level, level);
    }
}

// The zeros are unused because grey is set; the strip is white at the top and black at the bottom.
void DrawValueStrip(Bitmap& bmp) { DrawGreyStrip(bmp, 0, 0, 0, true, true); }
// The three colour strips run the other way from the value strip, nearly black at the top and full
// colour at the bottom.
void DrawRedStrip(Bitmap& bmp) { DrawGreyStrip(bmp, 255, 0, 0, false, false); }
void DrawGreenStrip(Bitmap& bmp) { DrawGreyStrip(bmp, 0, 255, 0, false, false); }
void DrawBlueStrip(Bitmap& bmp) { DrawGreyStrip(bmp, 0, 0, 255, false, false); }

// A strip depends on the channel alone, not on the colour, so it needs drawing again only when
// another channel is selected.
void DrawPickerStrip(Bitmap& bmp, int channel)
{
    switch (channel) {
    case PICKER_HUE: DrawHueStrip(bmp); break;
    case PICKER_SATURATION: DrawSaturationStrip(bmp); break;
    case PICKER_VALUE: DrawValueStrip(bmp); break;
    case PICKER_RED: DrawRedStrip(bmp); break;
    case PICKER_GREEN: DrawGreenStrip(bmp); break;
    default: DrawBlueStrip(bmp); break;
    }
}
