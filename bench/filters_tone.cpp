// Tone and colour filters on the 12-megapixel photo, each beside libvips
// (vips_ms) and ImageMagick (imagemagick_ms) doing the nearest operation on
// the same picture in the same run, their file I/O taken off. libvips has no
// single hue/saturation operation: its figure there is the conversion to HSV
// alone, less than it would need. The blurs are in the blur benchmark.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "filters/filter_support.h"
#include "image/paint_image.h"

namespace {

const double kHue[7] = {20, 0, 0, 0, 0, 0, 0};
const double kLightness[7] = {10, 0, 0, 0, 0, 0, 0};
const double kSaturation[7] = {30, 0, 0, 0, 0, 0, 0};
BYTE g_levelTable[256];
LevelsTables g_levels;

void Register()
{
    for (int i = 0; i < 256; ++i)
        g_levelTable[i] = static_cast<BYTE>(i < 20 ? 0 : (i > 235 ? 255 : (i - 20) * 255 / 215));
    g_levels.pTable[0] = g_levels.pTable[1] = g_levels.pTable[2] = g_levelTable;

    const FilterRow rows[] = {
        {"BrightnessContrast",
         [](CPaintImage& i, Bitmap* s, int w, int h) { i.BrightnessContrast(nullptr, s, 0, 0, w, h, 20, 30, TRUE); },
         "linear --uchar IN OUT -- 1.3 20", "IN -brightness-contrast 20x30 OUT"},
        {"Levels", [](CPaintImage& i, Bitmap* s, int w, int h) { i.Levels(nullptr, s, 0, 0, w, h, &g_levels, TRUE); },
         "linear --uchar IN OUT -- 1.186 -23.7", "IN -level 8%,92% OUT"},
        {"Invert", [](CPaintImage& i, Bitmap*, int, int) { i.Invert(); }, "invert IN OUT", "IN -negate OUT"},
        {"Desaturate", [](CPaintImage& i, Bitmap*, int, int) { i.Desaturate(); }, "colourspace IN OUT b-w",
         "IN -modulate 100,0 OUT"},
        {"HueSaturation",
         [](CPaintImage& i, Bitmap* s, int w, int h) {
             i.HueSaturation(nullptr, s, 0, 0, w, h, kHue, kLightness, kSaturation, TRUE);
         },
         "sRGB2HSV IN OUT", "IN -modulate 110,130,111 OUT"},
        {"Equalize", [](CPaintImage& i, Bitmap*, int, int) { i.Equalize(); }, "hist_equal IN OUT", "IN -equalize OUT"},
        {"Sobel", [](CPaintImage& i, Bitmap*, int, int) { i.Sobel(); }, "sobel IN OUT", "IN -edge 1 OUT"},
    };
    for (const FilterRow& r : rows)
        AddFilterRow(r);
}

const int g_registered = (Register(), 0);

} // namespace
