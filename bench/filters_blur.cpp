// The blur and sharpening filters on the 12-megapixel photo, each beside
// libvips (vips_ms) and ImageMagick (imagemagick_ms) doing the nearest
// operation on the same picture in the same run, their file I/O taken off.
// Our blur radius r is a standard deviation of (r + 1) / 3.33, so radius 5
// compares with sigma 1.8 and radius 50 with sigma 15.3. A 1, 12 and 48
// megapixel series of Gaussian, median and levels shows that the cost grows
// with the pixel count.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "filters/filter_support.h"
#include "image/paint_image.h"

namespace {

// vips conv's mask for the 3 x 3 sharpening kernel (centre 16, scale 8).
std::string SharpenMask() { return VipsMask("sharpen", "3 3 8 0\n-1 -1 -1\n-1 16 -1\n-1 -1 -1\n"); }

BYTE g_levelTable[256];
LevelsTables g_levels;

void Register()
{
    for (int i = 0; i < 256; ++i)
        g_levelTable[i] = static_cast<BYTE>(i < 20 ? 0 : (i > 235 ? 255 : (i - 20) * 255 / 215));
    g_levels.pTable[0] = g_levels.pTable[1] = g_levels.pTable[2] = g_levelTable;

    const FilterRow gauss5{"GaussianBlur/r5",
                     [](CPaintImage& i, Bitmap* s, int w, int h) { i.GaussianBlur(nullptr, s, 0, 0, w, h, 5, TRUE); },
                     "gaussblur IN OUT 1.8", "IN -gaussian-blur 0x1.8 OUT"};
    const FilterRow gauss50{"GaussianBlur/r50",
                      [](CPaintImage& i, Bitmap* s, int w, int h) { i.GaussianBlur(nullptr, s, 0, 0, w, h, 50, TRUE); },
                      "gaussblur IN OUT 15.3", "IN -blur 0x15.3 OUT"};
    const FilterRow unsharp{"UnsharpMask/r5",
                      [](CPaintImage& i, Bitmap* s, int w, int h) {
                          i.UnsharpMask(nullptr, s, 0, 0, w, h, 5, 100, 4, TRUE);
                      },
                      "sharpen IN OUT --sigma 1.8", "IN -unsharp 0x1.8+1.0+0.016 OUT"};
    const FilterRow sharpen{"Sharpen",
                      [](CPaintImage& i, Bitmap* s, int w, int h) { i.Sharpen(nullptr, s, 0, 0, w, h, 30, TRUE); },
                      "conv IN OUT " + SharpenMask() + " --precision integer", "IN -sharpen 0x1 OUT"};
    const FilterRow camera{"CameraEnhance",
                     [](CPaintImage& i, Bitmap* s, int w, int h) {
                         i.CameraEnhance(nullptr, s, 0, 0, w, h, 5, 20, 30, 40, 0, 0, TRUE);
                     },
                     "conv IN OUT " + SharpenMask() + " --precision integer", "IN -sharpen 0x1 OUT"};
    const FilterRow median{"Median/11x11",
                     [](CPaintImage& i, Bitmap* s, int w, int h) { i.Median(nullptr, s, 0, 0, w, h, 11, TRUE); },
                     "rank IN OUT 11 11 60", "IN -statistic Median 11x11 OUT"};
    const FilterRow levels{"Levels",
                     [](CPaintImage& i, Bitmap* s, int w, int h) { i.Levels(nullptr, s, 0, 0, w, h, &g_levels, TRUE); },
                     "linear --uchar IN OUT -- 1.186 -23.7", "IN -level 8%,92% OUT"};

    for (const FilterRow& r : {gauss5, gauss50, unsharp, sharpen, camera})
        AddFilterRow(r);
    FilterRow one = gauss5;
    one.name += "/one-thread";
    AddFilterRow(one, 4000, 3000, 1);
    one = unsharp;
    one.name += "/one-thread";
    AddFilterRow(one, 4000, 3000, 1);

    const struct {
        const char* mp;
        int w, h;
    } sizes[] = {{"1MP", 1155, 866}, {"12MP", 4000, 3000}, {"48MP", 8000, 6000}};
    for (const FilterRow& r : {gauss5, median, levels})
        for (const auto& size : sizes) {
            FilterRow sized = r;
            sized.name = "Series/" + r.name + "/" + size.mp;
            AddFilterRow(sized, size.w, size.h);
        }
}

const int g_registered = (Register(), 0);

} // namespace
