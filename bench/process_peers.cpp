// Whole processes side by side on one 12-megapixel photo: ours (this
// program started again as a child, its memory set up as the editor's main
// sets it up, that opens the photo as the editor does and takes one step
// several times over; the JPEG load is itself the step, the first of the
// process) beside `vips` and `convert-im6.q16` taking the same
// step once, each in a fresh process. A peer's figure is its process's CPU
// less that of the same program only loading the photo (libvips: opening it
// and reading one pixel, as its steps read the pixels themselves;
// ImageMagick: decoding it into nothing); ours is the CPU of
// the step itself, the first one after the start (first_ms) and the median
// of the repeats (ms), with the kernel's part of each (first_sys_ms, sys_ms:
// mostly fresh memory mapped and cleared, whose cost depends on what the
// rest of the machine last freed), and the median of the repeats in a child
// whose allocator keeps its defaults (defaults_ms: what the editor's memory
// set-up costs). Each round runs every process once, the one to go first
// rotated each round; figures are medians of the rounds, ratios the
// medians of the ratios within a round. CPU time, not wall: the machine is
// shared. The load average is printed beside; last round's figures, where
// one was taken the same way, are printed as last_*. Rows ending /plain run
// ours alone with the kernels of no vector set (as PAINT_VECTOR_SET=plain),
// /avx2 with those of AVX2 where the processor has wider ones.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "bench_support.h"
#include "filters/filter_commands.h"
#include "image/canvas_transform.h"
#include "image/paint_image.h"
#include "platform/codecs.h"
#include "platform/cpu_features.h"
#include "platform/parallel_rows.h"
#include "platform/thread_memory.h"
#include "tools/transform_math.h"

namespace {

constexpr int kRounds = 7;
constexpr int kRepeats = 5; // steps in one of our processes

std::string Temp(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("paint_bench_peers_" + std::to_string(::getpid()) + name))
        .string();
}

// The photo in the three programs' own inputs, written once, and a policy
// for ImageMagick that holds a picture four times the photo in memory (the
// system's sends the resize's result to a file on disk, which costs it
// minutes).
struct Inputs {
    std::string bmp = Temp(".bmp"), ppm = Temp(".ppm"), v = Temp(".v"), jpg = Temp(".jpg"),
                policyDir = Temp("_policy");
    bool ok = false;
    Inputs()
    {
        WritePpm(BenchPhoto(), ppm);
        std::filesystem::create_directories(policyDir);
        std::ofstream(policyDir + "/policy.xml") << "<policymap>\n"
                                                    "<policy domain=\"resource\" name=\"memory\" value=\"4GiB\"/>\n"
                                                    "<policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
                                                    "<policy domain=\"resource\" name=\"area\" value=\"1GP\"/>\n"
                                                    "</policymap>\n";
        // The JPEG at the save's quality, the same file for all three.
        ok = SaveBitmapFile(bmp, BenchPhoto(), FILE_BMP, 24, 0) == BITMAP_SUCCESS &&
             SaveBitmapFile(jpg, BenchPhoto(), FILE_JPEG, 24, 30) == BITMAP_SUCCESS &&
             RunChild({"vips", "copy", ppm, v}).ok;
    }
    ~Inputs()
    {
        std::error_code ec;
        for (const std::string& f : {bmp, ppm, v, jpg})
            std::filesystem::remove(f, ec);
        std::filesystem::remove_all(policyDir, ec);
    }
};

const Inputs& TheInputs()
{
    static const Inputs inputs;
    return inputs;
}

// The process's CPU so far, and the part of it spent in the kernel.
struct Cpu {
    double ms = 0, sysMs = 0;
};
Cpu CpuNow()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    const double sys = double(u.ru_stime.tv_sec) * 1e3 + double(u.ru_stime.tv_usec) * 1e-3;
    return {double(u.ru_utime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec) * 1e-3 + sys, sys};
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The child: opens the photo into the image object and takes the step
// kRepeats times, printing the CPU of the first and the median of the rest,
// then the kernel's part of each (where fresh memory is mapped and cleared).
int ChildSteps(const std::string& step, const char* in, const char* out)
{
    CPaintImage image;
    const bool load = step == "jpeg-load";
    if (!load && !image.LoadFromFile(in))
        return 1;
    image.SetHistoryDepth(0);
    const int w = image.m_nWidth, h = image.m_nHeight;
    std::function<bool()> run;
    Bitmap sized;
    std::function<void()> prepare = [] {};
    std::vector<BYTE> mask;
    if (step == "jpeg-save") {
        run = [&] { return SaveBitmapFile(out, image.m_bmpDisplay, FILE_JPEG, 24, 30) == BITMAP_SUCCESS; };
    } else if (step == "jpeg-load") {
        // Freed inside the clock, as the peers' processes free theirs.
        run = [&] {
            std::optional<CPaintImage> loaded(std::in_place);
            return loaded->LoadFromFile(in) != FALSE;
        };
    } else if (step == "rotate17") {
        // The whole picture as a selection turned about its centre.
        mask.assign(static_cast<std::size_t>(w) * h, 255);
        TransformMatrix m;
        MatrixTranslate(m, -w / 2.0, -h / 2.0);
        MatrixRotate(m, 17 * M_PI / 180);
        MatrixTranslate(m, w / 2.0, h / 2.0);
        run = [&, m] {
            ResampledSelection turned;
            return ResampleSelection(image.m_bmpDisplay, mask.data(), m, std::int64_t(1) << 26, turned);
        };
    } else if (step == "rotate90") {
        run = [&] { return TransformCanvas(image, CanvasOp::RotateRight) != FALSE; };
    } else if (step == "resize200") {
        prepare = [&] { (void)sized.Copy(image.m_bmpDisplay); };
        run = [&] { return sized.Size(2 * w, 2 * h, SIZE_BICUBIC) == BITMAP_SUCCESS; };
    } else if (step == "gaussian5") {
        run = [&] {
            image.GaussianBlur(nullptr, nullptr, 0, 0, w, h, 5, TRUE);
            filters::MergeFloatingResult(image);
            return true;
        };
    } else {
        return 1;
    }
    std::vector<double> ms, sysMs;
    for (int i = 0; i < kRepeats; ++i) {
        prepare();
        const Cpu c0 = CpuNow();
        if (!run())
            return 1;
        const Cpu c1 = CpuNow();
        ms.push_back(c1.ms - c0.ms);
        sysMs.push_back(c1.sysMs - c0.sysMs);
        sized.Free();
    }
    std::printf("%.3f %.3f %.3f %.3f\n", ms[0], Median(std::vector<double>(ms.begin() + 1, ms.end())), sysMs[0],
                Median(std::vector<double>(sysMs.begin() + 1, sysMs.end())));
    return 0;
}

struct Step {
    std::string name;     // ours: the child's step
    std::vector<std::string> vips, vipsRead; // IN and OUT replaced
    std::vector<std::string> im, imRead;
    // Last round's figures (ms on all cores and on one thread, first_ms on
    // all cores), -1 where none was taken the same way.
    double lastMs = -1, lastOneThreadMs = -1, lastFirstMs = -1;
};

std::vector<std::string> Fill(std::vector<std::string> args, const std::string& in, const std::string& out)
{
    for (std::string& a : args) {
        if (a == "IN")
            a = in;
        else if (a.rfind("OUT", 0) == 0)
            a = out + a.substr(3);
    }
    return args;
}

// The kernels a row of ours runs: the widest the processor has, AVX2's, or
// those of no vector set (the peers are run only beside the first).
enum class Kernels { Widest, Avx2, Plain };

const char* KernelsArg(Kernels k) { return k == Kernels::Avx2 ? "avx2" : k == Kernels::Plain ? "plain" : "all"; }

void RunStep(benchmark::State& state, const Step& step, int threads, Kernels kernels)
{
    const Inputs& in = TheInputs();
    if (!in.ok) {
        state.SkipWithError("could not write the inputs (is vips there?)");
        return;
    }
    const std::string out = Temp("_out"), said = Temp("_said");
    std::vector<std::string> ours = {"/proc/self/exe", "--child", step.name, step.name == "jpeg-load" ? in.jpg : in.bmp,
                                     out + ".jpg", std::to_string(threads), KernelsArg(kernels)};
    // The same step with the allocator as it comes: what the editor's own
    // memory set-up costs.
    std::vector<std::string> oursDefaults = ours;
    oursDefaults.push_back("defaults");
    std::vector<std::string> vipsEnv;
    if (threads == 1)
        vipsEnv.push_back("VIPS_CONCURRENCY=1");
    const std::string& peerIn = step.name == "jpeg-load" ? in.jpg : in.ppm;
    std::vector<std::string> im = Fill(step.im, peerIn, out), imRead = Fill(step.imRead, peerIn, out);
    const std::vector<std::string> imEnv = {"MAGICK_CONFIGURE_PATH=" + in.policyDir};
    if (threads == 1) {
        for (auto* a : {&im, &imRead})
            a->insert(a->begin() + 1, {"-limit", "thread", "1"});
    }
    // 0 ours, 1 vips, 2 vips reading, 3 ImageMagick, 4 ImageMagick reading,
    // 5 ours with the allocator's defaults.
    constexpr int kRuns = 6;
    const std::function<ChildUse()> runs[kRuns] = {
        [&] { return RunChild(ours, {}, said); },
        [&] { return RunChild(Fill(step.vips, step.name == "jpeg-load" ? in.jpg : in.v, out), vipsEnv); },
        [&] { return RunChild(Fill(step.vipsRead, in.v, out), vipsEnv); },
        [&] { return RunChild(im, imEnv); },
        [&] { return RunChild(imRead, imEnv); },
        [&] { return RunChild(oursDefaults, {}, said + "_defaults"); },
    };
    std::vector<double> first, warm, firstSys, warmSys, vips, magick, vipsOverOurs, magickOverOurs, defaults,
        oursOverDefaults;
    bool failed = false;
    for (auto _ : state)
        for (int r = 0; r < kRounds; ++r) {
            ChildUse use[kRuns];
            double f = -1, m = -1, fs = -1, ms = -1, df = -1, dm = -1;
            for (int k = 0; k < kRuns; ++k) {
                const int i = (r + k) % kRuns;
                if (i != 0 && kernels == Kernels::Plain)
                    continue;
                use[i] = runs[i]();
                if (i == 0 && use[0].ok)
                    std::ifstream(said) >> f >> m >> fs >> ms;
                if (i == 5 && use[5].ok)
                    std::ifstream(said + "_defaults") >> df >> dm;
            }
            if (!use[0].ok || ms < 0) {
                failed = true;
                continue;
            }
            first.push_back(f);
            warm.push_back(m);
            firstSys.push_back(fs);
            warmSys.push_back(ms);
            if (use[1].ok && use[2].ok) {
                vips.push_back(use[1].cpuMs - use[2].cpuMs);
                vipsOverOurs.push_back(vips.back() / m);
            }
            if (use[3].ok && use[4].ok) {
                magick.push_back(use[3].cpuMs - use[4].cpuMs);
                magickOverOurs.push_back(magick.back() / m);
            }
            if (use[5].ok && dm > 0) {
                defaults.push_back(dm);
                oursOverDefaults.push_back(m / dm);
            }
        }
    std::error_code ec;
    for (const char* ext : {".jpg", ".v", ".ppm", ""})
        std::filesystem::remove(out + ext, ec);
    std::filesystem::remove(said, ec);
    std::filesystem::remove(said + "_defaults", ec);
    if (failed)
        state.SkipWithError("a step of ours failed");
    state.SetIterationTime(std::max(Median(warm), 0.0) / 1000.0);
    state.counters["first_ms"] = Median(first);
    state.counters["ms"] = Median(warm);
    state.counters["first_over_ms"] = Median(first) / Median(warm);
    state.counters["first_sys_ms"] = Median(firstSys);
    state.counters["sys_ms"] = Median(warmSys);
    state.counters["vips_ms"] = Median(vips);
    state.counters["imagemagick_ms"] = Median(magick);
    state.counters["vips_over_ours"] = Median(vipsOverOurs);
    state.counters["imagemagick_over_ours"] = Median(magickOverOurs);
    state.counters["defaults_ms"] = Median(defaults);
    state.counters["ours_over_defaults"] = Median(oursOverDefaults);
    const double last = threads == 1 ? step.lastOneThreadMs : step.lastMs;
    if (last > 0)
        state.counters["last_ms"] = last;
    if (threads == 0 && step.lastFirstMs > 0)
        state.counters["last_first_ms"] = step.lastFirstMs;
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        state.counters["load"] = load[0];
}

void Register()
{
    // The peers' settings are the in-process benchmark's: quality 85, 4:2:0,
    // Catmull-Rom, standard deviation 1.8 for our radius 5.
    const std::vector<Step> steps = {
        {"jpeg-save",
         {"vips", "jpegsave", "IN", "OUT.jpg", "--Q", "85", "--strip"},
         {"vips", "getpoint", "IN", "0", "0"},
         {"convert-im6.q16", "IN", "-quality", "85", "-sampling-factor", "2x2,1x1,1x1", "OUT.jpg"},
         {"convert-im6.q16", "IN", "null:"},
         41, 39},
        {"resize200",
         {"vips", "resize", "IN", "OUT.v", "2", "--kernel", "cubic"},
         {"vips", "getpoint", "IN", "0", "0"},
         {"convert-im6.q16", "IN", "-filter", "Catrom", "-resize", "200%", "null:"},
         {"convert-im6.q16", "IN", "null:"},
         395, 406, 431},
        {"rotate90",
         {"vips", "rot", "IN", "OUT.v", "d90"},
         {"vips", "getpoint", "IN", "0", "0"},
         {"convert-im6.q16", "IN", "-rotate", "90", "null:"},
         {"convert-im6.q16", "IN", "null:"},
         83, 57, 41},
        {"gaussian5",
         {"vips", "gaussblur", "IN", "OUT.v", "1.8"},
         {"vips", "getpoint", "IN", "0", "0"},
         {"convert-im6.q16", "IN", "-gaussian-blur", "0x1.8", "null:"},
         {"convert-im6.q16", "IN", "null:"},
         511, 457, 567},
        // The peers' turn as the in-process benchmark's: bicubic, Catmull-Rom.
        {"rotate17",
         {"vips", "similarity", "IN", "OUT.v", "--angle", "17", "--interpolate", "bicubic"},
         {"vips", "getpoint", "IN", "0", "0"},
         {"convert-im6.q16", "IN", "-virtual-pixel", "transparent", "-interpolate", "Catrom", "-filter", "Point",
          "+distort", "SRT", "17", "null:"},
         {"convert-im6.q16", "IN", "null:"},
         1444, 1467, 1485},
        // libvips' decode is the average over the JPEG less the same over
        // its own format (the pixels mapped); ImageMagick's, all its
        // decoding into nothing less its start on a one-pixel picture.
        {"jpeg-load",
         {"vips", "avg", "IN"},
         {"vips", "avg", "IN"},
         {"convert-im6.q16", "IN", "null:"},
         {"convert-im6.q16", "-size", "1x1", "xc:white", "null:"},
         199, 200, 196},
    };
    for (const Step& step : steps)
        for (int threads : {0, 1})
            for (Kernels kernels : {Kernels::Widest, Kernels::Avx2, Kernels::Plain}) {
                if (kernels == Kernels::Avx2 && (step.name != "gaussian5" || MachineVectorSet() != VectorSet::Avx512))
                    continue;
                // The quarter turn has no kernels of a vector set.
                if (kernels == Kernels::Plain && (step.name == "rotate90" || MachineVectorSet() == VectorSet::Plain))
                    continue;
                Step s = step;
                if (kernels != Kernels::Widest)
                    s.lastMs = s.lastOneThreadMs = s.lastFirstMs = -1;
                // Last round's all-core Gaussian: the AVX2 kernels' first call and warm.
                if (s.name == "gaussian5" && kernels == Kernels::Avx2) {
                    s.lastFirstMs = 311;
                    s.lastMs = 149;
                }
                const std::string name = "Peers/" + s.name + (threads == 1 ? "/one-thread" : "/all-cores") +
                                         (kernels == Kernels::Widest ? "" : std::string("/") + KernelsArg(kernels));
                benchmark::RegisterBenchmark(name.c_str(), [s, threads, kernels](benchmark::State& st) {
                    RunStep(st, s, threads, kernels);
                })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
            }
}

} // namespace

int main(int argc, char** argv)
{
    const bool child = (argc == 7 || argc == 8) && std::string(argv[1]) == "--child";
    if (!child || argc == 7)
        ShareOneAllocationArena(); // as the editor's main does first
    if (child) {
        SetParallelThreadLimit(std::stoi(argv[5]));
        if (std::string(argv[6]) == "avx2")
            LimitVectorSet(VectorSet::Avx2);
        else if (std::string(argv[6]) == "plain")
            LimitVectorSet(VectorSet::Plain);
        return ChildSteps(argv[2], argv[3], argv[4]);
    }
    Register();
    return RunBenchmarks(argc, argv);
}
