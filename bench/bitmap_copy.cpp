/*
 * Measures how fast the benchmark photo's pixels copy into another bitmap.
 */
#include <benchmark/benchmark.h>

#include "bench_support.h"

static void BM_BitmapCopy(benchmark::State& state)
{
    const Bitmap& src = BenchPhoto();
    // Outlives the iterations, so only the first copy starts from an empty bitmap.
    Bitmap dst;
    for (auto _ : state) {
        dst.Copy(src);
        benchmark::DoNotOptimize(dst.Data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.DataSize()));
}
BENCHMARK(BM_BitmapCopy)->Unit(benchmark::kMillisecond);
