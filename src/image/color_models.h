// RGB to and from HSL and HSV. The integer forms work on 0..255 values with
// a hue scale of 0..255 and convert in place through three pointers; the
// double forms work on 0..1.
#pragma once

// (r, g, b) -> (hue, lightness, saturation)
void RgbToHsl(int* r, int* g, int* b);
// (hue, lightness, saturation) -> (r, g, b)
void HslToRgb(int* h, int* l, int* s);
// One channel of HslToRgb, 0..255.
int HslChannelValue(double low, double high, double hue);
int RgbLightness(int r, int g, int b);
// (r, g, b) -> (hue, saturation, value)
void RgbToHsv(int* r, int* g, int* b);
// (hue, saturation, value) -> (r, g, b)
void HsvToRgb(int* h, int* s, int* v);

void RgbToHsvDouble(double* r, double* g, double* b);
void HsvToRgbDouble(double* h, double* s, double* v);
