// What a filter dialog costs: the preview render of each dialog filter for a
// 180 x 180 window of the 12-megapixel photo (the largest preview box; under
// 16 ms keeps a dragged slider fluid), beside the full apply on the photo, and
// ImageMagick's and libvips' nearest operation on the same photo (their
// figures include reading and writing the file; "read+write" is that part).
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "filters/filter_descriptors.h"
#include "image/paint_image.h"
#include "res/menus/command_ids.h"

namespace {

constexpr int kWindow = 180;

// Renders into b.preview with a final FALSE, where RunApply passes TRUE and reads its result from
// the picture itself. The shared photo and the default values are fetched before the loop, so
// their setup is not timed.
void RunPreview(benchmark::State& state, const filters::FilterDescriptor* d)
{
    PreviewPhoto& b = SharedPreviewPhoto();
    const filters::FilterValues values = filters::DefaultValues(*d);
    // Centres the window: in a 4000 x 3000 picture it starts at 1910, 1410. The picture must be at
    // least kWindow on each side, or the start turns negative.
    const int x = (b.image.m_nWidth - kWindow) / 2;
    const int y = (b.image.m_nHeight - kWindow) / 2;
    for (auto _ : state) {
        filters::CallFilter(*d, b.image, &b.preview, &b.source, x, y, kWindow, kWindow, values, FALSE);
        benchmark::DoNotOptimize(b.preview.Data());
    }
}

void RunApply(benchmark::State& state, const filters::FilterDescriptor* d)
{
    PreviewPhoto& b = SharedPreviewPhoto();
    const filters::FilterValues values = filters::DefaultValues(*d);
    for (auto _ : state) {
        filters::CallFilter(*d, b.image, &b.preview, &b.source, 0, 0, b.image.m_nWidth, b.image.m_nHeight, values,
                            TRUE);
        benchmark::DoNotOptimize(b.image.m_bmpDisplay.Data());
    }
    // The product is taken in 64 bits. Two iterations over 4000 x 3000 pixels count as 24,000,000
    // items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.image.m_nWidth) * b.image.m_nHeight);
}

// Reports the seconds that tool returns instead of the loop's own time, so a benchmark that calls
// this must be registered with UseManualTime.
void RunTool(benchmark::State& state, double (*tool)(const std::string&), const std::string& args)
{
    for (auto _ : state) {
        const double seconds = tool(args);
        // A negative time means the tool gave no result. The row is then marked as an error and
        // the loop left at once, while the other benchmarks still run.
        if (seconds < 0) {
            state.SkipWithError("tool not available");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// The dialogs' default values, done by the other two.
struct Other {
    // Matched against a descriptor's nID. The im command must not be null, since it is turned into
    // a string unchecked; vips may be null where there is no counterpart.
    UINT id;
    const char* im;
    const char* vips;
};
// A filter without an entry here gets our two rows only. In the maximum's vips command, a 7 x 7
// window holds 49 values ranked 0 to 48, so rank 48 picks the largest.
const Other kOthers[] = {
    {ID_FILTER_GAUSSIAN_BLUR, "IN -gaussian-blur 0x1.8 OUT.ppm", "gaussblur IN OUT.v 1.8"},
    {ID_FILTER_UNSHARP_MASK, "IN -unsharp 0x0.6+0.05+0 OUT.ppm", "sharpen IN OUT.v"},
    {ID_COLOR_THRESHOLD, "IN -threshold 50% OUT.ppm", "relational_const IN OUT.v moreeq 128"},
    {ID_COLOR_GAMMA, "IN -gamma 1.0 OUT.ppm", "gamma IN OUT.v"},
    {ID_COLOR_POSTERIZE, "IN -posterize 3 OUT.ppm", nullptr},
    {ID_FILTER_SOLARIZE, "IN -solarize 50% OUT.ppm", nullptr},
    {ID_FILTER_MEDIAN, "IN -statistic median 3x3 OUT.ppm", "median IN OUT.v 3"},
    {ID_FILTER_MAXIMUM, "IN -statistic maximum 7x7 OUT.ppm", "rank IN OUT.v 7 7 48"},
    {ID_FILTER_EMBOSS, "IN -emboss 1 OUT.ppm", nullptr},
    {ID_FILTER_SHARPEN, "IN -sharpen 0x1 OUT.ppm", "sharpen IN OUT.v"},
};

void Register()
{
    for (const filters::FilterDescriptor& d : filters::FilterDescriptors()) {
        const std::string name = d.pszDialog + 4; // without "CDlg"
        // The lambda keeps the descriptor's address and runs long after Register has returned, so
        // the descriptors must stay in place until the benchmarks are done.
        benchmark::RegisterBenchmark(("Preview180/" + name).c_str(), [p = &d](benchmark::State& s) { RunPreview(s, p); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Apply12MP/Ours/" + name).c_str(), [p = &d](benchmark::State& s) { RunApply(s, p); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
        for (const Other& o : kOthers) {
            if (o.id != d.nID)
                continue;
            benchmark::RegisterBenchmark(("Apply12MP/IM/" + name).c_str(),
                                         [a = std::string(o.im)](benchmark::State& s) { RunTool(s, TimeImageMagick, a); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
            // Without this test a string would be built from a null pointer for posterize,
            // solarize and emboss.
            if (o.vips)
                benchmark::RegisterBenchmark(("Apply12MP/vips/" + name).c_str(),
                                             [a = std::string(o.vips)](benchmark::State& s) {
                                                 RunTool(s, TimeVipsCommand, a);
                                             })
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(1);
        }
    }
    // Subtract these two from the tools' rows to compare the filtering alone.
    benchmark::RegisterBenchmark("Apply12MP/IM/read+write",
                                 [](benchmark::State& s) { RunTool(s, TimeImageMagick, "IN OUT.ppm"); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("Apply12MP/vips/read+write",
                                 [](benchmark::State& s) { RunTool(s, TimeVipsCommand, "copy IN OUT.v"); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
}

// The initializer runs Register during static initialization, so the benchmarks are in the list
// before main starts them.
const int g_registered = (Register(), 0);

} // namespace
