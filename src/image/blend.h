// The integer product of two 0..255 values, the weighted step of masks and
// opacity, and the per-pixel blend loops behind the sixteen blend modes.
#pragma once

#include "platform/wintypes.h"

// a * b / 255 rounded to the nearest integer, for a and b in 0..255.
constexpr int INT_MULT(int a, int b)
{
    const int t = a * b + 128;
    return ((t >> 8) + t) >> 8;
}

// oldValue moved toward newValue by weight m (0..255): old + (new - old) * m / 255
// rounded, with arithmetic shifts on the signed difference.
constexpr BYTE WeightedStep(int oldValue, int newValue, int m)
{
    const int t = (newValue - oldValue) * m + 128;
    return static_cast<BYTE>(oldValue + (((t >> 8) + t) >> 8));
}

// Blend modes, in the order every dialog lists them.
enum BlendMode : int {
    BLEND_NORMAL = 0,
    BLEND_DISSOLVE = 1,
    BLEND_BEHIND = 2,
    BLEND_MULTIPLY = 3,
    BLEND_DIVIDE = 4,
    BLEND_SCREEN = 5,
    BLEND_OVERLAY = 6,
    BLEND_DIFFERENCE = 7,
    BLEND_ADDITION = 8,
    BLEND_SUBTRACT = 9,
    BLEND_DARKEN = 10,
    BLEND_LIGHTEN = 11,
    BLEND_HUE = 12,
    BLEND_SATURATION = 13,
    BLEND_COLOR = 14,
    BLEND_VALUE = 15,
};

// The loops combine base pixel (x + c, y + r) of a 24-bit base image (rows of
// baseWidth * 3 bytes) with layer pixel (c, r) of a packed w x h block of b
// bytes per pixel (3, or 4 with alpha) and write out laid out like the layer;
// with b == 4 the layer's alpha is copied. baseHeight is not read.
void BlendDarken(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int baseHeight, int w, int h, int x, int y, int b);
void BlendLighten(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int baseHeight, int w, int h, int x, int y, int b);
void BlendMultiply(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int baseHeight, int w, int h, int x, int y, int b);
void BlendDivide(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int baseHeight, int w, int h, int x, int y, int b);
void BlendScreen(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int baseHeight, int w, int h, int x, int y, int b);
void BlendOverlay(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int baseHeight, int w, int h, int x, int y, int b);
void BlendDifference(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int baseHeight, int w, int h, int x, int y, int b);
void BlendAddition(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int baseHeight, int w, int h, int x, int y, int b);
void BlendSubtract(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int baseHeight, int w, int h, int x, int y, int b);
// Mode 14: the layer's HSL hue and saturation with the base's lightness.
void BlendColor(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int baseHeight, int w, int h, int x, int y, int b);
// Modes 12, 13 and 15: the layer's HSV hue, saturation or value replaces the
// base's; any other mode converts there and back unchanged.
void BlendHsvComponent(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int baseHeight, int mode, int w, int h, int x, int y, int b);
// Copies the layer's colours and keeps a fixed pseudo-random subset of its
// coverage (the same pattern on every call): maskOut (w x h, may be null)
// and, with b == 4, the out alpha. base, its size, opacity, x and y are not read.
void BlendDissolve(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int baseHeight, BYTE* maskOut, int opacity, int w, int h, int x, int y, int b);

// One row of that pattern: the row of image row `row`, columns 0 .. w - 1,
// the same bytes BlendDissolve gives for that row of a whole-image block.
void BlendDissolveRow(const BYTE* layer, BYTE* out, BYTE* maskOut, int w, int row, int b);

// Runs the loop of mode (3..15, except the caller-copied 0 and 2) and
// returns false for the modes without a loop (0, 2) and unknown ones.
bool BlendByMode(int mode, const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int baseHeight, int w, int h, int x, int y, int b);
