// What the check of the image's rules, run after every command, adds to a
// whole-picture step on the 12-megapixel photo: the same step without it and
// with it, beside the peers' nearest command.
#include <benchmark/benchmark.h>

#include <new>
#include <string>

#include "bench_support.h"
#include "filters/filter_commands.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "res/menus/command_ids.h"

namespace {

CPaintImage& RulesImage()
{
    static CPaintImage* image = [] {
        auto* img = new CPaintImage;
        PutBenchPhoto(*img);
        return img;
    }();
    return *image;
}

// A menu filter as the view runs it: the whole picture recorded, filtered,
// the base brought level; then the rules checked with rowStep (0: not).
void WholePictureStep(benchmark::State& state, UINT id, int rowStep, const std::string& vips, const std::string& im)
{
    CPaintImage& img = RulesImage();
    const auto record = [](CPaintImage& i, int code) {
        if (!SaveUndoRect(&i, 0, 0, i.m_nWidth, i.m_nHeight, code))
            throw std::bad_alloc();
    };
    std::size_t broken = 0;
    for (auto _ : state) {
        filters::RunSimpleFilterCommand(img, id, record);
        if (rowStep > 0)
            broken += img.CheckInvariants().size();
        state.PauseTiming();
        FreeUndoList(&img, 1, img.m_undoList);
        state.ResumeTiming();
    }
    if (broken)
        state.SkipWithError("a rule broke");
    AddPeerCounters(state, vips, im);
}

void CheckAlone(benchmark::State& state, int rowStep)
{
    const CPaintImage& img = RulesImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(img.CheckInvariants());
    (void)rowStep;
}

void Register()
{
    const struct {
        const char* name;
        int rowStep;
    } checks[] = {{"unchecked", 0}, {"every-row", 1}};
    for (const auto& c : checks) {
        const int rowStep = c.rowStep;
        benchmark::RegisterBenchmark((std::string("WholePictureStep/invert/") + c.name).c_str(), [rowStep](benchmark::State& s) {
            WholePictureStep(s, ID_COLOR_INVERT, rowStep, "invert IN OUT.v", "IN -negate OUT.ppm");
        })->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((std::string("WholePictureStep/blur/") + c.name).c_str(), [rowStep](benchmark::State& s) {
            WholePictureStep(s, ID_FILTER_BLUR, rowStep,
                             "conv IN OUT.v " + VipsMask("blur3", "3 3 9 0\n1 1 1\n1 1 1\n1 1 1\n"),
                             "IN -define convolve:scale=! -morphology Convolve Square:1 OUT.ppm");
        })->Unit(benchmark::kMillisecond)->UseRealTime();
        if (rowStep > 0)
            benchmark::RegisterBenchmark((std::string("CheckInvariants/12MP/") + c.name).c_str(),
                                         [rowStep](benchmark::State& s) { CheckAlone(s, rowStep); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
}

const bool registered = (Register(), true);

} // namespace
