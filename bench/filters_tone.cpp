// Tone, colour and blur filters on the 12-megapixel photo, each beside
// ImageMagick's nearest operation on the same picture. ImageMagick's figure
// includes reading and writing the PPM file; "IM/read+write" shows that part
// alone. Our blur radius r is a standard deviation of (r + 1) / 3.33, so
// radius 5 compares with sigma 1.8 and radius 50 with sigma 15.3 (there with
// ImageMagick's separable -blur; its 2-D -gaussian-blur takes minutes).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "bench_support.h"
#include "filters/filter_support.h"
#include "image/paint_image.h"

namespace {

// An image holding the photo, filtered in apply mode without a selection.
struct BenchImage {
    CPaintImage image;
    Bitmap source;
    BenchImage()
    {
        PutBenchPhoto(image);
        source.Copy(BenchPhoto());
    }
};

void RunOurs(benchmark::State& state, const std::function<void(CPaintImage&, Bitmap*, int, int)>& filter)
{
    BenchImage b;
    for (auto _ : state) {
        state.PauseTiming();
        b.image.m_bmpDisplay.Copy(b.source);
        state.ResumeTiming();
        filter(b.image, &b.source, b.image.m_nWidth, b.image.m_nHeight);
        benchmark::DoNotOptimize(b.image.m_bmpDisplay.Data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.image.m_nWidth) * b.image.m_nHeight);
}

void RunImageMagick(benchmark::State& state, const std::string& args)
{
    for (auto _ : state) {
        const double seconds = TimeImageMagick(args);
        if (seconds < 0) {
            state.SkipWithError("convert-im6.q16 is not available");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

const double kHue[7] = {20, 0, 0, 0, 0, 0, 0};
const double kLightness[7] = {10, 0, 0, 0, 0, 0, 0};
const double kSaturation[7] = {30, 0, 0, 0, 0, 0, 0};
BYTE g_levelTable[256];

void Register()
{
    for (int i = 0; i < 256; ++i)
        g_levelTable[i] = static_cast<BYTE>(i < 20 ? 0 : (i > 235 ? 255 : (i - 20) * 255 / 215));
    static LevelsTables levels;
    levels.pTable[0] = levels.pTable[1] = levels.pTable[2] = g_levelTable;

    struct Pair {
        const char* name;
        std::function<void(CPaintImage&, Bitmap*, int, int)> ours;
        const char* im;
    };
    const Pair pairs[] = {
        {"GaussianBlur/r5",
         [](CPaintImage& i, Bitmap* s, int w, int h) { i.GaussianBlur(nullptr, s, 0, 0, w, h, 5, TRUE); },
         "IN -gaussian-blur 0x1.8 OUT.ppm"},
        {"GaussianBlur/r50",
         [](CPaintImage& i, Bitmap* s, int w, int h) { i.GaussianBlur(nullptr, s, 0, 0, w, h, 50, TRUE); },
         "IN -blur 0x15.3 OUT.ppm"},
        {"UnsharpMask",
         [](CPaintImage& i, Bitmap* s, int w, int h) { i.UnsharpMask(nullptr, s, 0, 0, w, h, 5, 100, 4, TRUE); },
         "IN -unsharp 0x1.8+1.0+0.016 OUT.ppm"},
        {"BrightnessContrast",
         [](CPaintImage& i, Bitmap* s, int w, int h) { i.BrightnessContrast(nullptr, s, 0, 0, w, h, 20, 30, TRUE); },
         "IN -brightness-contrast 20x30 OUT.ppm"},
        {"Levels",
         [](CPaintImage& i, Bitmap* s, int w, int h) { i.Levels(nullptr, s, 0, 0, w, h, &levels, TRUE); },
         "IN -level 8%,92% OUT.ppm"},
        {"HueSaturation",
         [](CPaintImage& i, Bitmap* s, int w, int h) {
             i.HueSaturation(nullptr, s, 0, 0, w, h, kHue, kLightness, kSaturation, TRUE);
         },
         "IN -modulate 110,130,111 OUT.ppm"},
        {"Equalize", [](CPaintImage& i, Bitmap*, int, int) { i.Equalize(); }, "IN -equalize OUT.ppm"},
        {"Sobel", [](CPaintImage& i, Bitmap*, int, int) { i.Sobel(); }, "IN -edge 1 OUT.ppm"},
    };
    for (const Pair& p : pairs) {
        benchmark::RegisterBenchmark((std::string("Ours/") + p.name).c_str(),
                                     [f = p.ours](benchmark::State& s) { RunOurs(s, f); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
        benchmark::RegisterBenchmark((std::string("IM/") + p.name).c_str(),
                                     [a = std::string(p.im)](benchmark::State& s) { RunImageMagick(s, a); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark("IM/read+write", [](benchmark::State& s) { RunImageMagick(s, "IN OUT.ppm"); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
}

const int g_registered = (Register(), 0);

} // namespace
