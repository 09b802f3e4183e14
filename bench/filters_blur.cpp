// The blur and sharpening filters on the 12-megapixel photo, each beside
// libvips (vips_ms) and ImageMagick (imagemagick_ms) doing the nearest
// operation on the same picture in the same run, their file I/O taken off.
// Our blur radius r is a standard deviation of (r + 1) / 3.33, so radius 5
// compares with sigma 1.8 and radius 50 with sigma 15.3. A 1, 12 and 48
// megapixel series of Gaussian, median and levels shows that the cost grows
// with the pixel count.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "bench_support.h"
#include "filters/filter_support.h"
#include "image/paint_image.h"
#include "platform/parallel_rows.h"

namespace {

using Filter = std::function<void(CPaintImage&, Bitmap*, int, int)>;

// Filters the photo in apply mode without a selection, as the menu does.
void RunOurs(benchmark::State& state, const Filter& filter, int width, int height, int threads)
{
    const Bitmap& photo = BenchPhotoOfSize(width, height);
    CPaintImage image;
    image.m_bmpDisplay.Copy(photo);
    image.m_bmpBase.Copy(photo);
    image.m_nWidth = width;
    image.m_nHeight = height;
    image.m_nBitsPerPixel = 24;
    Bitmap source;
    source.Copy(photo);
    SetParallelThreadLimit(threads);
    for (auto _ : state) {
        filter(image, &source, width, height);
        benchmark::DoNotOptimize(image.m_bmpDisplay.Data());
    }
    SetParallelThreadLimit(0);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(width) * height);
}

// vips conv's mask for the 3 x 3 sharpening kernel (centre 16, scale 8).
std::string SharpenMask() { return VipsMask("sharpen", "3 3 8 0\n-1 -1 -1\n-1 16 -1\n-1 -1 -1\n"); }

BYTE g_levelTable[256];
LevelsTables g_levels;

struct Row {
    std::string name;
    Filter ours;
    std::string vips;
    std::string im;
};

void Add(const Row& r, int width, int height, int threads)
{
    benchmark::RegisterBenchmark(r.name.c_str(),
                                 [r, width, height, threads](benchmark::State& s) {
                                     RunOurs(s, r.ours, width, height, threads);
                                     AddPeerCounters(s, r.vips, threads == 1 ? "" : r.im, width, height, threads);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime() // CPU: every thread's, comparable with the peers' *_cpu_ms
        ->UseRealTime()
        ->MinTime(1.0);
}

void Register()
{
    for (int i = 0; i < 256; ++i)
        g_levelTable[i] = static_cast<BYTE>(i < 20 ? 0 : (i > 235 ? 255 : (i - 20) * 255 / 215));
    g_levels.pTable[0] = g_levels.pTable[1] = g_levels.pTable[2] = g_levelTable;

    const Row gauss5{"GaussianBlur/r5",
                     [](CPaintImage& i, Bitmap* s, int w, int h) { i.GaussianBlur(nullptr, s, 0, 0, w, h, 5, TRUE); },
                     "gaussblur IN OUT 1.8", "IN -gaussian-blur 0x1.8 OUT"};
    const Row gauss50{"GaussianBlur/r50",
                      [](CPaintImage& i, Bitmap* s, int w, int h) { i.GaussianBlur(nullptr, s, 0, 0, w, h, 50, TRUE); },
                      "gaussblur IN OUT 15.3", "IN -blur 0x15.3 OUT"};
    const Row unsharp{"UnsharpMask/r5",
                      [](CPaintImage& i, Bitmap* s, int w, int h) {
                          i.UnsharpMask(nullptr, s, 0, 0, w, h, 5, 100, 4, TRUE);
                      },
                      "sharpen IN OUT --sigma 1.8", "IN -unsharp 0x1.8+1.0+0.016 OUT"};
    const Row sharpen{"Sharpen",
                      [](CPaintImage& i, Bitmap* s, int w, int h) { i.Sharpen(nullptr, s, 0, 0, w, h, 30, TRUE); },
                      "conv IN OUT " + SharpenMask() + " --precision integer", "IN -sharpen 0x1 OUT"};
    const Row camera{"CameraEnhance",
                     [](CPaintImage& i, Bitmap* s, int w, int h) {
                         i.CameraEnhance(nullptr, s, 0, 0, w, h, 5, 20, 30, 40, 0, 0, TRUE);
                     },
                     "conv IN OUT " + SharpenMask() + " --precision integer", "IN -sharpen 0x1 OUT"};
    const Row median{"Median/11x11",
                     [](CPaintImage& i, Bitmap* s, int w, int h) { i.Median(nullptr, s, 0, 0, w, h, 11, TRUE); },
                     "rank IN OUT 11 11 60", "IN -statistic Median 11x11 OUT"};
    const Row levels{"Levels",
                     [](CPaintImage& i, Bitmap* s, int w, int h) { i.Levels(nullptr, s, 0, 0, w, h, &g_levels, TRUE); },
                     "linear IN OUT 1.186 -23.7 --uchar", "IN -level 8%,92% OUT"};

    for (const Row& r : {gauss5, gauss50, unsharp, sharpen, camera})
        Add(r, 4000, 3000, 0);
    Row one = gauss5;
    one.name += "/one-thread";
    Add(one, 4000, 3000, 1);
    one = unsharp;
    one.name += "/one-thread";
    Add(one, 4000, 3000, 1);

    const struct {
        const char* mp;
        int w, h;
    } sizes[] = {{"1MP", 1155, 866}, {"12MP", 4000, 3000}, {"48MP", 8000, 6000}};
    for (const Row& r : {gauss5, median, levels})
        for (const auto& size : sizes) {
            Row sized = r;
            sized.name = "Series/" + r.name + "/" + size.mp;
            Add(sized, size.w, size.h, 0);
        }
}

const int g_registered = (Register(), 0);

} // namespace
