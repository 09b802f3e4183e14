// Bicubic halving and reduction to 256 colours with Floyd-Steinberg of the
// 12-megapixel photo, beside ImageMagick's command line (counter "convert_s",
// seconds for one run including reading the photo and its start-up).
#include <benchmark/benchmark.h>

#include "bench_support.h"

static void BM_SizeBicubicHalf(benchmark::State& state)
{
    const Bitmap& src = BenchPhoto();
    Bitmap b;
    for (auto _ : state) {
        state.PauseTiming();
        b.Copy(src);
        state.ResumeTiming();
        b.Size(src.GetWidth() / 2, src.GetHeight() / 2, SIZE_BICUBIC);
        benchmark::DoNotOptimize(b.Data());
    }
    static const double im = TimeImageMagick("IN -filter Catrom -resize 50% null:");
    state.counters["convert_s"] = im;
}
BENCHMARK(BM_SizeBicubicHalf)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_ColorRes256FloydSteinberg(benchmark::State& state)
{
    const Bitmap& src = BenchPhoto();
    Bitmap b;
    for (auto _ : state) {
        state.PauseTiming();
        b.Copy(src);
        state.ResumeTiming();
        b.ColorRes(8, CRF_OPTIMIZEDPALETTE | CRF_FLOYDSTEINDITHERING);
        benchmark::DoNotOptimize(b.Data());
    }
    static const double im = TimeImageMagick("IN -dither FloydSteinberg -colors 256 null:");
    state.counters["convert_s"] = im;
}
BENCHMARK(BM_ColorRes256FloydSteinberg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
