// Bicubic halving and reduction to 256 colours of the 12-megapixel photo;
// the reduction beside ImageMagick ("imagemagick_ms"), its own time with a
// plain copy subtracted (libvips has no dithered reduction to compare with).
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "platform/parallel_rows.h"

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
    // The peers halve the same picture in process in bench_peers_in_process.
}
BENCHMARK(BM_SizeBicubicHalf)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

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
    AddPeerCounters(state, "", "IN -dither FloydSteinberg -colors 256 OUT");
}
BENCHMARK(BM_ColorRes256FloydSteinberg)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

// The same on one thread: the wavefront must give the same bits and gain on more cores.
static void BM_ColorRes256FloydSteinbergOneThread(benchmark::State& state)
{
    const Bitmap& src = BenchPhoto();
    Bitmap b;
    SetParallelThreadLimit(1);
    for (auto _ : state) {
        state.PauseTiming();
        b.Copy(src);
        state.ResumeTiming();
        b.ColorRes(8, CRF_OPTIMIZEDPALETTE | CRF_FLOYDSTEINDITHERING);
        benchmark::DoNotOptimize(b.Data());
    }
    SetParallelThreadLimit(0);
}
BENCHMARK(BM_ColorRes256FloydSteinbergOneThread)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(2);
