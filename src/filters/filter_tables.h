// Process-wide lookup tables of the filters. They are rebuilt at the start of
// every call that uses them; filters run one at a time on the UI thread.
#pragma once

// Sharpening tables of Sharpen and the camera enhancement.
extern int g_nSharpenPos[256];
extern int g_nSharpenNeg[256];

// Equalize: slot 0 counts the largest channel of each pixel, slots 1..3 blue,
// green and red; the partition points per channel (blue, green, red).
extern int g_nHistogram[4][256];
extern int g_nEqualizeParts[3][257];

// Hue/saturation transfer tables by hue range (red, yellow, green, cyan,
// blue, magenta) and component value.
extern int g_nHueTable[6][256];
extern int g_nLightnessTable[6][256];
extern int g_nSaturationTable[6][256];
