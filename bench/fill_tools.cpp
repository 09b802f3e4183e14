// The gradient fill (linear and radial) and the paint bucket over 12
// megapixels, beside a plain copy of the image and beside ImageMagick and
// libvips drawing the matching gradient or flood fill.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_support.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "tools/gradient_fill.h"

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
    g_crForeground = RGB(255, 0, 0);
    g_crBackground = RGB(0, 0, 255);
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

} // namespace
