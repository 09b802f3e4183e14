// The gradient fill (linear and radial) and the paint bucket over 12
// megapixels, beside a plain copy of the image and beside ImageMagick and
// libvips drawing the matching gradient or flood fill.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "platform/parallel_rows.h"
#include "tools/bucket_tool.h"
#include "tools/fill_composite.h"
#include "tools/gradient_fill.h"
#include "tools/region_grower.h"

namespace {

CPaintImage& Photo()
{
    static CPaintImage image;
    if (!image.m_bmpDisplay.IsAllocated())
        PutBenchPhoto(image);
    return image;
}

// The yardstick of the per-pixel work: one copy of the image's bytes.
void BM_CopyImage(benchmark::State& state)
{
    const Bitmap& photo = BenchPhoto();
    std::vector<BYTE> out(photo.DataSize());
    for (auto _ : state) {
        std::memcpy(out.data(), photo.Data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(out.size()));
}
BENCHMARK(BM_CopyImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GradientFill(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    CPaintImage& image = Photo();
    g_crForeground() = RGB(255, 0, 0);
    g_crBackground() = RGB(0, 0, 255);
    for (auto _ : state) {
        CGradientFill fill;
        fill.Init(&image, 2000, 1500);
        fill.m_nShape = shape;
        fill.m_nEndX = shape == GRADIENT_LINEAR ? 3500 : 3000;
        fill.m_nEndY = shape == GRADIENT_LINEAR ? 2800 : 1500;
        fill.Apply();
        benchmark::DoNotOptimize(image.m_bmpDisplay.Data());
    }
    state.SetItemsProcessed(state.iterations() * 4000 * 3000);
    // Ours and a copy of the image, both on one thread: the ratio a busy
    // machine disturbs least.
    const auto medianMs = [](auto&& run) {
        std::vector<double> t;
        for (int i = 0; i < 5; ++i) {
            const auto a = std::chrono::steady_clock::now();
            run();
            t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
        }
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    };
    SetParallelThreadLimit(1);
    state.counters["one_thread_ms"] = medianMs([&] {
        CGradientFill fill;
        fill.Init(&image, 2000, 1500);
        fill.m_nShape = shape;
        fill.m_nEndX = shape == GRADIENT_LINEAR ? 3500 : 3000;
        fill.m_nEndY = shape == GRADIENT_LINEAR ? 2800 : 1500;
        fill.Apply();
    });
    SetParallelThreadLimit(0);
    std::vector<BYTE> copy(BenchPhoto().DataSize());
    state.counters["copy_ms"] = medianMs([&] {
        std::memcpy(copy.data(), BenchPhoto().Data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    });
    if (shape == GRADIENT_LINEAR) {
        state.SetLabel("linear");
        AddPeerCounters(state, "grey OUT 4000 3000", "IN -size 4000x3000 gradient:red-blue -composite OUT.ppm");
    } else {
        state.SetLabel("radial (vips: zone plate)");
        AddPeerCounters(state, "zone OUT 4000 3000",
                        "IN -size 4000x3000 radial-gradient:red-blue -composite OUT.ppm");
    }
}
BENCHMARK(BM_GradientFill)->Arg(GRADIENT_LINEAR)->Arg(GRADIENT_RADIAL)->Unit(benchmark::kMillisecond)->UseRealTime();

// A bucket click in a region covering most of the picture: a dark grey
// field with a little noise and a white band across the bottom tenth.
void BM_BucketFill(benchmark::State& state)
{
    static CPaintImage image;
    const int w = 4000, h = 3000;
    if (!image.m_bmpDisplay.IsAllocated()) {
        image.Create(w, h, 0, 2);
        for (int y = 0; y < h; ++y) {
            BYTE* row = image.m_bmpDisplay.RowPtr(y);
            for (int x = 0; x < w; ++x)
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = y >= h * 9 / 10 ? 255 : BYTE(40 + (x * 7 + y * 13) % 5);
        }
        image.m_bmpBase = image.m_bmpDisplay;
    }
    CPaintBucketTool bucket;
    for (auto _ : state) {
        state.PauseTiming();
        image.m_bmpDisplay = image.m_bmpBase;
        state.ResumeTiming();
        bucket.m_pImage = &image;
        bucket.m_nImageWidth = w;
        bucket.m_nImageHeight = h;
        bucket.m_crFill = RGB(255, 0, 0);
        bucket.m_nOpacity = 255;
        bucket.m_pWork = BuildWorkImage(image);
        bucket.m_pRegion.assign(std::size_t(w) * h, 0);
        GrowSoftRegion(bucket.m_pWork.data(), w, h, 100, 100, 25, bucket.m_pRegion.data());
        bucket.FillRegion();
        benchmark::DoNotOptimize(image.m_bmpDisplay.Data());
    }
    bucket.m_pImage = nullptr;
    state.SetItemsProcessed(state.iterations() * std::int64_t(w) * h);
    state.SetLabel("90% of the picture");
    // The peers flood a plain field of the same size.
    AddPeerCounters(state, "black OUT 4000 3000 --bands 3 && vips draw_flood OUT \"255 0 0\" 100 100",
                    "-size 4000x3000 xc:gray16 -fuzz 10% -fill red -floodfill +100+100 gray16 OUT.ppm");
}
BENCHMARK(BM_BucketFill)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
