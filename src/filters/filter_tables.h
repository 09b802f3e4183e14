// Lookup tables of the filters. Each call builds its own, so two filters
// (two previews, or a preview off the UI thread) never share one.
#pragma once

// Sharpening tables of Sharpen and the camera enhancement.
struct SharpenTables {
    int nSharpenPos[256];
    int nSharpenNeg[256];
};

// Equalize: slot 0 counts the largest channel of each pixel, slots 1..3 blue,
// green and red; the partition points per channel (blue, green, red).
struct EqualizeTables {
    int nHistogram[4][256];
    int nEqualizeParts[3][257];
};

// Hue/saturation transfer tables by hue range (red, yellow, green, cyan,
// blue, magenta) and component value.
struct HueSaturationTables {
    int nHueTable[6][256];
    int nLightnessTable[6][256];
    int nSaturationTable[6][256];
};
