// The colour mixer's rules, free of any widget: the colour echo of its value
// edits, the palette match of the two colours, the hue field and ratio ramp
// pictures, and the pattern the painting tools mix with.
#pragma once

#include <string>
#include <string_view>

#include "platform/wintypes.h"

class Bitmap;
struct ColorMixerState;

// The value of an edit's text as the mixer reads it: the first three
// characters through atoi, and only the first two when that exceeds limit.
int ColorEchoValue(std::string_view text, int limit = 255);

// Whether the active image is indexed (256 colours or fewer): tools then
// paint with the matched colours.
bool MixerPaletteImage();
// The active image's first nearest palette entry; c itself without a palette.
COLORREF MixerPaletteMatch(COLORREF c);

// The edited colour (g_nColorTarget(): 0 foreground, 1 background).
COLORREF EditedColor();
// Store a colour and, for an indexed image, its matched copy.
void SetForegroundMatched(COLORREF c);
void SetBackgroundMatched(COLORREF c);
// Brings both matched copies up to date (after swap, reset, a swatch).
void RefreshBothMatched();
// Swap and reset of the two colours; both keep their matched copies current.
void SwapPaintColors();
void ResetPaintColors();

// The hue field for a page of the given size (Wf = width - 49, Hf = height -
// 3): hue across, white to pure in the upper half, pure to dark below. False
// (out freed) when the page is too small for one.
bool BuildHueField(Bitmap& out, int pageWidth, int pageHeight);
// The field itself for Wf x Hf pixels.
bool BuildHueFieldSized(Bitmap& out, int wf, int hf);
// The black-to-white ramp, w x h: column x is grey x * 255 / w.
bool BuildRatioRamp(Bitmap& out, int w, int h);

// The mixer's default pattern: the first file of folder with the extension
// "bmp" in any letter case (name order); empty when there is none.
std::string DefaultPatternFile(const std::string& folder);
// The pattern buffer (red, green, blue a pixel, rows top first) of a 24-bit
// bitmap into the tools' state; an empty bitmap gives an empty pattern.
void SetPatternFromBitmap(ColorMixerState& state, const Bitmap& bmp);
