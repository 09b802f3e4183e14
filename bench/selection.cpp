// Selection hot paths on 12-megapixel masks: outline tracing, feathering and
// polygon rasterising, with ImageMagick's blur of the same size beside the
// feather for scale.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_support.h"
#include "image/outline_tracer.h"
#include "image/polygon_raster.h"
#include "tools/mask_ops.h"

namespace {

constexpr int kW = 4000;
constexpr int kH = 3000;

// A large irregular selection: a wavy blob with round holes and a scatter of
// small islands, so the outline is long and has many loops.
const std::vector<BYTE>& BlobMask()
{
    static const std::vector<BYTE> mask = [] {
        std::vector<BYTE> m(static_cast<std::size_t>(kW) * kH, 0);
        const double cx = kW / 2.0, cy = kH / 2.0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const double dx = (x - cx) / (kW * 0.45), dy = (y - cy) / (kH * 0.45);
                const double a = std::atan2(dy, dx);
                const double r = std::sqrt(dx * dx + dy * dy);
                bool in = r < 0.8 + 0.12 * std::sin(a * 17) + 0.05 * std::sin(a * 61);
                const int hx = x % 400 - 200, hy = y % 300 - 150;
                if (hx * hx + hy * hy < 60 * 60)
                    in = !in;
                if ((x / 23 + y / 19) % 11 == 0 && (x % 23) < 9 && (y % 19) < 7)
                    in = !in;
                m[static_cast<std::size_t>(y) * kW + x] = in ? 255 : 0;
            }
        }
        return m;
    }();
    return mask;
}

void BM_TraceOutline12MP(benchmark::State& state)
{
    const std::vector<BYTE>& mask = BlobMask();
    COutlineTracer tracer;
    std::size_t segs = 0;
    for (auto _ : state) {
        CRect box;
        MaskNonZeroBox(mask.data(), kW, kH, box);
        segs = tracer.Trace(mask.data(), kW, kH, box).size();
        benchmark::DoNotOptimize(segs);
    }
    state.counters["segments"] = static_cast<double>(segs);
}
BENCHMARK(BM_TraceOutline12MP)->Unit(benchmark::kMillisecond);

void BM_FeatherRadius10_12MP(benchmark::State& state)
{
    const std::vector<BYTE>& mask = BlobMask();
    std::vector<BYTE> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = mask;
        state.ResumeTiming();
        FeatherMask(work.data(), kW, kH, 10.0);
        benchmark::DoNotOptimize(work.data());
    }
    // ImageMagick's Gaussian blur of the same reach on the 12-megapixel photo
    // (one grey channel), for scale.
    static const double im = TimeImageMagick("IN -colorspace Gray -blur 10x3.3 -depth 8 gray:OUT");
    state.counters["imagemagick_s"] = im;
}
BENCHMARK(BM_FeatherRadius10_12MP)->Unit(benchmark::kMillisecond);

void BM_RasterisePolygon1000(benchmark::State& state)
{
    const int samples = static_cast<int>(state.range(0));
    std::vector<PolyPoint> pts;
    for (int i = 0; i < 1000; ++i) {
        const double a = 2 * M_PI * i / 1000.0;
        const double r = 1300 + 150 * std::sin(a * 23) + 60 * std::sin(a * 101);
        pts.push_back({2000 + r * std::cos(a) * 1.4, 1500 + r * std::sin(a)});
    }
    for (auto _ : state) {
        CPolygonRaster raster;
        raster.Init(kW, kH, samples);
        raster.AddPolyline(pts);
        std::vector<BYTE> mask = raster.Render();
        benchmark::DoNotOptimize(mask.data());
    }
}
BENCHMARK(BM_RasterisePolygon1000)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
