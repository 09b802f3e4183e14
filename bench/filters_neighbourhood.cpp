// Neighbourhood and noise filters applied to a 12-megapixel picture, beside
// libvips (vips_ms) and ImageMagick (imagemagick_ms) doing the matching
// operation on the same picture, their file I/O taken off.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>

#include "bench_support.h"
#include "image/paint_image.h"

namespace {

// "1 1 ... 1": n ones for a one-row vips mask.
std::string Ones(int n)
{
    // The separator goes before each number but the first, so Ones(3) gives "1 1 1" with no
    // trailing blank.
    std::string s;
    for (int i = 0; i < n; ++i)
        s += i ? " 1" : "1";
    return s;
}

// Times the filter over the shared picture, then has the peers measured after the loop, outside
// our time. The ImageMagick command comes first here but second in AddPeerCounters; both are
// strings, so a swap would still compile.
void Run(benchmark::State& state, const std::function<void(PreviewPhoto&)>& filter, const std::string& imArgs,
         const std::string& vipsArgs)
{
    PreviewPhoto& s = SharedPreviewPhoto();
    for (auto _ : state) {
        filter(s);
        benchmark::DoNotOptimize(s.image.m_bmpDisplay.Data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(s.image.m_nWidth) * s.image.m_nHeight);
    AddPeerCounters(state, vipsArgs, imArgs);
}

// The peers' 11 x 11 window holds 121 values ranked 0 to 120, so rank 60 is the median.
void BM_Median10(benchmark::State& state)
{
    Run(state, [](auto& s) { s.image.Median(&s.preview, &s.source, 0, 0, s.image.m_nWidth, s.image.m_nHeight, 10, 1); },
        "IN -statistic Median 11x11 OUT.ppm", "rank IN OUT 11 11 60");
}

// Rank 120 is the largest of the 121 values. Square:5 reaches 5 pixels each way, which is also 11
// x 11.
void BM_Maximum10(benchmark::State& state)
{
    Run(state, [](auto& s) { s.image.Maximum(&s.preview, &s.source, 0, 0, s.image.m_nWidth, s.image.m_nHeight, 10, 1); },
        "IN -morphology Dilate Square:5 OUT.ppm", "rank IN OUT 11 11 120");
}

void BM_Minimum10(benchmark::State& state)
{
    Run(state, [](auto& s) { s.image.Minimum(&s.preview, &s.source, 0, 0, s.image.m_nWidth, s.image.m_nHeight, 10, 1); },
        "IN -morphology Erode Square:5 OUT.ppm", "rank IN OUT 11 11 0");
}

// The vips mask is one row of 30 ones with scale 30 and offset 0, so a flat area keeps its value.
// It averages along the row only, while ImageMagick is given an angle of 30. The mask is made
// before the timed loop starts.
void BM_MotionBlur30(benchmark::State& state)
{
    Run(state,
        [](auto& s) { s.image.MotionBlur(&s.preview, &s.source, 0, 0, s.image.m_nWidth, s.image.m_nHeight, 30, 30, 1); },
        "IN -motion-blur 0x10+30 OUT.ppm",
        "conv IN OUT " + VipsMask("motion", "30 1 30 0\n" + Ones(30) + "\n") + " --precision integer");
}

// Emboss and the 5 x 5 user kernel meet their peers in process, on one
// thread and on all cores, in bench_peers_in_process.
void BM_Emboss(benchmark::State& state)
{
    Run(state,
        [](auto& s) { s.image.Emboss(&s.preview, &s.source, 0, 0, s.image.m_nWidth, s.image.m_nHeight, 135, 45, 20, 1); },
        "", "");
}

void BM_AddNoise(benchmark::State& state)
{
    Run(state,
        [](auto& s) {
            s.image.AddNoise(&s.preview, &s.source, 0, 0, s.image.m_nWidth, s.image.m_nHeight, 0.5, 0.5, 0.5, 1, 1);
        },
        "IN -attenuate 0.5 +noise Gaussian OUT.ppm", "");
}

void BM_UserFilter5x5(benchmark::State& state)
{
    // The rows add up to 9, 18, 27, 18 and 9, in all 81, the number passed after the kernel;
    // change both together. Being static, the array can be used in the lambda without a capture.
    static const int kernel[25] = {1, 2, 3, 2, 1, 2, 4, 6, 4, 2, 3, 6, 9, 6, 3, 2, 4, 6, 4, 2, 1, 2, 3, 2, 1};
    Run(state,
        [](auto& s) {
            s.image.UserFilter(&s.preview, &s.source, 0, 0, s.image.m_nWidth, s.image.m_nHeight, kernel, 81, 0, 1);
        },
        "", "");
}

// Wall time is used because the CPU time of the calling thread would leave out work done on other
// threads.
BENCHMARK(BM_Median10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Maximum10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Minimum10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MotionBlur30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Emboss)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AddNoise)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UserFilter5x5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
