// Rotating and flipping a 12-megapixel canvas, with a plain copy of the same
// picture into a reused buffer beside each (the memory-bound floor; the goal
// is within three times of it), and ImageMagick's and libvips' same commands.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_support.h"
#include "image/canvas_transform.h"
#include "platform/parallel_rows.h"

namespace {

// Median milliseconds of a copy of the photo into a buffer that already exists.
double CopyMs()
{
    static const double ms = [] {
        const Bitmap& src = BenchPhoto();
        Bitmap dst;
        dst.Copy(src);
        std::vector<double> t;
        for (int i = 0; i < 9; ++i) {
            const auto a = std::chrono::steady_clock::now();
            dst.Copy(src);
            benchmark::DoNotOptimize(dst.Data());
            t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
        }
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }();
    return ms;
}

void Run(benchmark::State& state, CanvasOp op, const std::string& vipsArgs, const std::string& imArgs)
{
    const Bitmap& src = BenchPhoto();
    Bitmap dst;
    TransformBitmap(src, dst, op); // the result's buffer exists, as the copy's does
    for (auto _ : state) {
        TransformBitmap(src, dst, op);
        benchmark::DoNotOptimize(dst.Data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.DataSize()));
    state.counters["copy_ms"] = CopyMs();
    // On one thread, as the copy runs: the ratio a busy machine disturbs least.
    SetParallelThreadLimit(1);
    std::vector<double> t;
    for (int i = 0; i < 5; ++i) {
        const auto a = std::chrono::steady_clock::now();
        TransformBitmap(src, dst, op);
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    SetParallelThreadLimit(0);
    std::sort(t.begin(), t.end());
    state.counters["one_thread_ms"] = t[t.size() / 2];
    AddPeerCounters(state, vipsArgs, imArgs);
}

void BM_Rotate90(benchmark::State& s) { Run(s, CanvasOp::RotateRight, "rot IN OUT d90", "IN -rotate 90 OUT"); }
void BM_RotateLeft90(benchmark::State& s) { Run(s, CanvasOp::RotateLeft, "rot IN OUT d270", "IN -rotate -90 OUT"); }
void BM_Rotate180(benchmark::State& s) { Run(s, CanvasOp::Rotate180, "rot IN OUT d180", "IN -rotate 180 OUT"); }
void BM_FlipHorz(benchmark::State& s) { Run(s, CanvasOp::FlipHorz, "flip IN OUT horizontal", "IN -flop OUT"); }
void BM_FlipVert(benchmark::State& s) { Run(s, CanvasOp::FlipVert, "flip IN OUT vertical", "IN -flip OUT"); }

} // namespace

BENCHMARK(BM_Rotate90)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotateLeft90)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate180)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlipHorz)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlipVert)->Unit(benchmark::kMillisecond)->UseRealTime();
