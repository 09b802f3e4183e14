// Ours beside libvips and ImageMagick on the same 12-megapixel photo in CPU
// time (every thread's, user and system): the turn by 17 degrees with
// bicubic sampling and the LZW TIFF save, on one thread and on all cores.
// Ours runs in this process under the editor's own memory set-up (the
// benchmarks' shared main calls ShareOneAllocationArena first); each peer runs
// its command line in a child process, and its figure is that command's CPU
// less the CPU of its plain read (and write) of the same input in the same
// round, which takes its start-up and its own file handling off.
//
// Each round runs the three once, the order rotated by one each round (the
// speed of a shared core drifts by more than the gaps measured); figures are
// medians of the rounds, ratios medians of the ratios within each round. The
// load average is printed before and after.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "bench_support.h"
#include "platform/codecs.h"
#include "platform/parallel_rows.h"
#include "tools/transform_math.h"

namespace {

constexpr int kRounds = 7;

std::string Scratch(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("paint_bench_cpu_" + name)).string();
}

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double ChildrenCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

// The CPU milliseconds of a shell command, negative when it fails.
double CommandCpuMs(const std::string& command)
{
    const double before = ChildrenCpuMs();
    const int rc = std::system((command + " >/dev/null 2>&1").c_str());
    return rc == 0 ? ChildrenCpuMs() - before : -1.0;
}

std::string LoadAverage()
{
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    return a + " " + b + " " + c;
}

// The photo as the peers read it: PPM for ImageMagick, vips' own format for
// libvips (written once per run).
const std::string& PhotoPpm()
{
    static const std::string path = [] {
        const std::string p = Scratch("photo.ppm");
        WritePpm(BenchPhoto(), p);
        return p;
    }();
    return path;
}

const std::string& PhotoV()
{
    static const std::string path = [] {
        const std::string p = Scratch("photo.v");
        std::filesystem::remove(p);
        CommandCpuMs("vips copy " + PhotoPpm() + " " + p);
        return p;
    }();
    return path;
}

// A peer's command and its plain read of the same input.
struct PeerCommand {
    std::string op, plain;
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Ours, then the peers, each round in a rotated order.
void RunRounds(benchmark::State& state, const std::function<bool()>& ours, const PeerCommand& vips,
               const PeerCommand& magick)
{
    const std::string loadBefore = LoadAverage();
    const std::function<double()> programs[3] = {
        [&ours] {
            const double t0 = ProcessCpuMs();
            const bool ok = ours();
            return ok ? ProcessCpuMs() - t0 : -1.0;
        },
        [&vips] {
            const double op = CommandCpuMs(vips.op), plain = CommandCpuMs(vips.plain);
            return op >= 0 && plain >= 0 ? std::max(0.0, op - plain) : -1.0;
        },
        [&magick] {
            const double op = CommandCpuMs(magick.op), plain = CommandCpuMs(magick.plain);
            return op >= 0 && plain >= 0 ? std::max(0.0, op - plain) : -1.0;
        }};
    for (const auto& run : programs) // each program's files and code in memory first
        run();
    std::vector<double> ms[3], vipsRatio, magickRatio;
    int round = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r, ++round) {
            double t[3];
            for (int k = 0; k < 3; ++k) {
                const int which = (k + round) % 3;
                t[which] = programs[which]();
            }
            for (int p = 0; p < 3; ++p)
                if (t[p] >= 0)
                    ms[p].push_back(t[p]);
            if (t[0] > 0 && t[1] >= 0)
                vipsRatio.push_back(t[1] / t[0]);
            if (t[0] > 0 && t[2] >= 0)
                magickRatio.push_back(t[2] / t[0]);
        }
        state.SetIterationTime(Median(ms[0]) / 1e3);
    }
    state.counters["ours_cpu_ms"] = Median(ms[0]);
    state.counters["vips_cpu_ms"] = Median(ms[1]);
    state.counters["imagemagick_cpu_ms"] = Median(ms[2]);
    state.counters["vips_over_ours"] = Median(vipsRatio);
    state.counters["imagemagick_over_ours"] = Median(magickRatio);
    state.SetLabel("load " + loadBefore + " before, " + LoadAverage() + " after");
}

// The peers' thread count: one, or what they choose themselves.
std::string VipsEnv(int threads) { return threads == 1 ? "VIPS_CONCURRENCY=1 " : ""; }
std::string MagickLimit(int threads) { return threads == 1 ? " -limit thread 1" : ""; }

void BM_Rotate17(benchmark::State& state, int threads)
{
    const Bitmap& photo = BenchPhoto();
    const std::vector<BYTE> mask(std::size_t(photo.GetWidth()) * photo.GetHeight(), 255);
    TransformMatrix m;
    MatrixTranslate(m, -photo.GetWidth() / 2.0, -photo.GetHeight() / 2.0);
    MatrixRotate(m, 17 * M_PI / 180);
    MatrixTranslate(m, photo.GetWidth() / 2.0, photo.GetHeight() / 2.0);
    ResampledSelection out;
    SetParallelThreadLimit(threads);
    const std::string vout = Scratch("out.v"), ppmOut = Scratch("out.ppm");
    RunRounds(
        state,
        [&] {
            const bool ok = ResampleSelection(photo, mask.data(), m, std::int64_t(1) << 26, out);
            out = ResampledSelection(); // freed inside the clock, as the peers free theirs
            return ok;
        },
        {VipsEnv(threads) + "vips similarity " + PhotoV() + " " + vout + " --angle 17 --interpolate bicubic",
         VipsEnv(threads) + "vips copy " + PhotoV() + " " + vout},
        {"convert-im6.q16" + MagickLimit(threads) + " " + PhotoPpm() +
             " -virtual-pixel transparent -interpolate Catrom -filter Point +distort SRT 17 " + ppmOut,
         "convert-im6.q16" + MagickLimit(threads) + " " + PhotoPpm() + " " + ppmOut});
    SetParallelThreadLimit(0);
}

void BM_TiffSaveLzw(benchmark::State& state, int threads)
{
    SetParallelThreadLimit(threads);
    const std::string ours = Scratch("ours.tif"), tif = Scratch("peer.tif");
    RunRounds(
        state, [&] { return SaveBitmapFile(ours, BenchPhoto(), FILE_TIF, 24, 0) == BITMAP_SUCCESS; },
        {VipsEnv(threads) + "vips copy " + PhotoV() + " " + tif + "[compression=lzw]",
         // Its load alone: the save reads the pixels itself (an average of
         // them here would take the averaging off too).
         VipsEnv(threads) + "vips getpoint " + PhotoV() + " 0 0"},
        {"convert-im6.q16" + MagickLimit(threads) + " " + PhotoPpm() + " -compress lzw " + tif,
         "convert-im6.q16" + MagickLimit(threads) + " " + PhotoPpm() + " null:"});
    SetParallelThreadLimit(0);
}

} // namespace

BENCHMARK_CAPTURE(BM_Rotate17, one_thread, 1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rotate17, all_cores, 0)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TiffSaveLzw, one_thread, 1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TiffSaveLzw, all_cores, 0)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
