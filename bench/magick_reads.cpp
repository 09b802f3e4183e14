// The formats read through ImageMagick, opened whole process to whole
// process: ours through the editor's Open path (a fresh process opening the
// file into the image object) beside ImageMagick's own command reading the
// same file (convert FILE null:), in rounds that take turns at going first,
// both started the same way from this small process. Counters: the medians
// of the wall times (ours_ms, imagemagick_ms, ours_over_im) and the peaks of
// resident memory (ours_peak_mb, imagemagick_peak_mb). The 12-megapixel
// photo, saved as the editor saves it where it can, else written by the
// library; an icon is 256 x 256.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_support.h"
#include "platform/codecs.h"
#include "platform/codecs_internal.h"
#include "platform/thread_memory.h"

namespace {

constexpr int kRounds = 7;

std::string InputPath(const char* ext)
{
    return (std::filesystem::temp_directory_path() /
            ("paint_bench_magick_" + std::to_string(::getpid()) + "." + ext))
        .string();
}

// The child's work: the input in format (the photo, or its grey copy for
// formats of palettes only).
int MakeInput(const char* path, int format)
{
    InitImageCodecs();
    Bitmap photo;
    if (photo.Copy(format == FILE_ICO ? BenchPhotoOfSize(256, 256) : BenchPhoto()) != BITMAP_SUCCESS)
        return 1;
    const int bits = format == FILE_WPG ? 8 : 24;
    if (bits == 8 && photo.GrayScale(8) != BITMAP_SUCCESS)
        return 1;
    if (SaveBitmapFile(path, photo, format, bits, 30) == BITMAP_SUCCESS)
        return 0;
    std::vector<std::uint8_t> bytes;
    if (codec::WriteMagick(photo, format, 0, bytes) != BITMAP_SUCCESS)
        return 1;
    return WriteFileAtomic(path, bytes) == BITMAP_SUCCESS ? 0 : 1;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

void BM_OpenBesideImageMagick(benchmark::State& state, const char* ext, int format)
{
    const std::string in = InputPath(ext);
    if (ChildPeakMb({"/proc/self/exe", "--make-input", in, std::to_string(format)}) < 0) {
        state.SkipWithError("could not write the input");
        return;
    }
    const std::vector<std::string> ours = {"/proc/self/exe", "--open", in};
    const std::vector<std::string> im = {"convert-im6.q16", in, "null:"};
    std::vector<double> oursSeconds, imSeconds;
    double oursMb = 0, imMb = 0;
    for (auto _ : state) {
        // Once each untimed, so that both find the file in the page cache.
        ChildPeakMb(ours);
        ChildPeakMb(im);
        for (int round = 0; round < kRounds; ++round) {
            double s = 0;
            for (int turn = 0; turn < 2; ++turn) {
                const bool oursNow = (round + turn) % 2 == 0;
                const double mb = ChildPeakMb(oursNow ? ours : im, {}, &s);
                if (mb < 0) {
                    state.SkipWithError(oursNow ? "our open failed" : "ImageMagick's read failed");
                    return;
                }
                (oursNow ? oursMb : imMb) = std::max(oursNow ? oursMb : imMb, mb);
                (oursNow ? oursSeconds : imSeconds).push_back(s);
            }
        }
    }
    const double oursMs = Median(oursSeconds) * 1000, imMs = Median(imSeconds) * 1000;
    state.counters["ours_ms"] = oursMs;
    state.counters["imagemagick_ms"] = imMs;
    state.counters["ours_over_im"] = oursMs / imMs;
    state.counters["ours_peak_mb"] = oursMb;
    state.counters["imagemagick_peak_mb"] = imMb;
    state.counters["file_mb"] = double(std::filesystem::file_size(in)) / (1 << 20);
    std::error_code ec;
    std::filesystem::remove(in, ec);
}

#define PAINT_MAGICK_READ(name, ext, format)                                                                  \
    BENCHMARK_CAPTURE(BM_OpenBesideImageMagick, name, ext, format)                                          \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->Iterations(1)                                                                                      \
        ->UseRealTime()

PAINT_MAGICK_READ(tga, "tga", FILE_TGA);
PAINT_MAGICK_READ(pcx, "pcx", FILE_PCX);
PAINT_MAGICK_READ(dcx, "dcx", FILE_DCX);
PAINT_MAGICK_READ(sgi, "sgi", FILE_SGI);
PAINT_MAGICK_READ(psd, "psd", FILE_PSD);
PAINT_MAGICK_READ(gif, "gif", FILE_GIF);
PAINT_MAGICK_READ(pict, "pct", FILE_PCT);
PAINT_MAGICK_READ(wpg, "wpg", FILE_WPG);
PAINT_MAGICK_READ(ico, "ico", FILE_ICO);

} // namespace

int main(int argc, char** argv)
{
    ShareOneAllocationArena(); // as the editor's main does first
    if (argc == 3 && std::string(argv[1]) == "--open")
        return OpenIntoImage(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "--make-input")
        return MakeInput(argv[2], std::stoi(argv[3]));
    return RunBenchmarks(argc, argv);
}
