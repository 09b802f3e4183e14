// Peak memory of a whole process that opens a 12-megapixel JPEG, blurs it
// (Gaussian radius 5, recorded for undo as the editor does) and saves it as
// JPEG, beside libvips and ImageMagick doing the same, each in a fresh
// process: the counters are megabytes of peak resident memory (ru_maxrss).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "bench_support.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/codecs.h"

extern char** environ;

namespace {

std::string Temp(const std::string& name) { return (std::filesystem::temp_directory_path() / name).string(); }

// Runs argv to its end; its peak resident megabytes, negative when it fails.
double PeakMb(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1.0;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return double(usage.ru_maxrss) / 1024.0;
}

// The child's work: what the editor holds for one open picture (displayed
// and base bitmaps), a filter applied with its undo step, then the save.
int OpenFilterSave(const char* in, const char* out)
{
    Bitmap loaded;
    if (LoadBitmapFile(in, loaded, nullptr, 24) != BITMAP_SUCCESS)
        return 1;
    CPaintImage image;
    image.m_nWidth = loaded.GetWidth();
    image.m_nHeight = loaded.GetHeight();
    image.m_nBitsPerPixel = 24;
    image.m_bmpBase = loaded;
    image.m_bmpDisplay = std::move(loaded);
    image.SetHistoryDepth(0);
    if (!SaveUndoRect(&image, 0, 0, image.m_nWidth, image.m_nHeight, 22))
        return 1;
    image.GaussianBlur(nullptr, nullptr, 0, 0, image.m_nWidth, image.m_nHeight, 5, TRUE);
    return SaveBitmapFile(out, image.m_bmpDisplay, FILE_JPEG, 24, 30) == BITMAP_SUCCESS ? 0 : 1;
}

void BM_PeakOpenBlurSave(benchmark::State& state)
{
    const std::string in = Temp("paint_bench_peak_in.jpg");
    if (SaveBitmapFile(in, BenchPhoto(), FILE_JPEG, 24, 30) != BITMAP_SUCCESS) {
        state.SkipWithError("could not write the input");
        return;
    }
    double ours = 0;
    for (auto _ : state)
        ours = PeakMb({"/proc/self/exe", "--open-filter-save", in, Temp("paint_bench_peak_ours.jpg")});
    state.counters["ours_peak_mb"] = ours;
    state.counters["vips_peak_mb"] =
        PeakMb({"vips", "gaussblur", in, Temp("paint_bench_peak_vips.jpg[Q=85]"), "1.8"});
    state.counters["imagemagick_peak_mb"] = PeakMb(
        {"convert-im6.q16", in, "-gaussian-blur", "0x1.8", "-quality", "85", Temp("paint_bench_peak_im.jpg")});
}
BENCHMARK(BM_PeakOpenBlurSave)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--open-filter-save")
        return OpenFilterSave(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
