// Whole processes side by side on two 12-megapixel photos, the smooth bench
// photo and a camera-like one (noise over a plasma): ours (this program
// started again as a child, its memory set up as the editor's main sets it
// up, that opens the photo as the editor does and takes one step several
// times over; the JPEG load is itself the step, the first of the process)
// beside `vips` and `convert-im6.q16` taking the same step once, each in a
// fresh process. A peer's figure is its process's CPU less that of the same
// program doing the same start, read and write without the step: both
// peers read every pixel in that run and send the result where the step's
// goes (libvips: a raw write to /dev/null, ImageMagick: `null:`), so neither
// is charged a write ours does not make. Ours is taken the same way: a
// process taking the step once less one only opening the photo
// (whole_first_ms), and the further steps' share of a process taking it
// kRepeats times (whole_ms); what a process spends outside the clock (its
// threads' start, its memory handed back at the end) is in those as in the
// peers'. Inside the child the step itself is timed too, the first call
// (first_ms) and the median of the repeats (ms), with the kernel's part of
// each (first_sys_ms, sys_ms: mostly fresh memory mapped and cleared), and
// the median of the repeats in a child whose allocator keeps its defaults
// (defaults_ms: what the editor's memory set-up costs). A peer's process
// takes the step once, as a user does: its figure is set beside our first
// call (*_over_ours_first) and our warm one (*_over_ours). Each round
// runs every process once, the one to go first rotated each round (7
// rounds, or PAINT_BENCH_ROUNDS); each process's CPU is the median of the
// rounds, a step's figure the difference of two such medians, a ratio that
// of two figures (the in-child figures are medians of the rounds). CPU
// time, not wall: the machine is shared. The load average is
// printed beside. Before the rounds each row's outputs are made once more
// into files and compared (sizes, and the bytes within the tolerance the
// row states: *_mean_diff, *_off_share the share of bytes further off than
// it); a row whose outputs differ more fails. Rows ending /plain run ours
// alone with the kernels of no vector set (as PAINT_VECTOR_SET=plain),
// /avx2 with those of AVX2 where the processor has wider ones.
// bench/peers_by_hand.sh takes the same figures by hand (perf stat on the
// peers' own commands and on this program's child as the driver).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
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
#include "platform/kept_blocks.h"
#include "platform/parallel_rows.h"
#include "platform/thread_memory.h"
#include "tools/transform_math.h"

namespace {

// Rounds of a row: PAINT_BENCH_ROUNDS when set (at least 7).
int Rounds()
{
    const char* e = std::getenv("PAINT_BENCH_ROUNDS");
    return std::max(e ? std::atoi(e) : 7, 7);
}
constexpr int kRepeats = 5; // steps in one of our processes

std::string Temp(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("paint_bench_peers_" + std::to_string(::getpid()) + name))
        .string();
}

// The two photos.
enum class Photo { Smooth, Camera };
const char* PhotoName(Photo p) { return p == Photo::Smooth ? "smooth" : "camera"; }
const Bitmap& ThePhoto(Photo p) { return p == Photo::Smooth ? BenchPhoto() : CameraPhoto(); }

// A photo in the three programs' own inputs, written once, and a policy
// for ImageMagick that holds a picture four times the photo in memory (the
// system's sends the resize's result to a file on disk, which costs it
// minutes). `sink` is where libvips writes a result it is not to keep: a
// raw file that is /dev/null.
struct Inputs {
    std::string bmp, ppm, v, jpg, policyDir, sink;
    bool ok = false;
    explicit Inputs(Photo photo)
    {
        const std::string tag = std::string("_") + PhotoName(photo);
        bmp = Temp(tag + ".bmp");
        ppm = Temp(tag + ".ppm");
        v = Temp(tag + ".v");
        jpg = Temp(tag + ".jpg");
        policyDir = Temp(tag + "_policy");
        sink = Temp(tag + "_sink.raw");
        const Bitmap& b = ThePhoto(photo);
        WritePpm(b, ppm);
        std::filesystem::create_directories(policyDir);
        std::ofstream(policyDir + "/policy.xml") << "<policymap>\n"
                                                    "<policy domain=\"resource\" name=\"memory\" value=\"4GiB\"/>\n"
                                                    "<policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
                                                    "<policy domain=\"resource\" name=\"area\" value=\"1GP\"/>\n"
                                                    "</policymap>\n";
        std::error_code ec;
        std::filesystem::create_symlink("/dev/null", sink, ec);
        // The JPEG at quality 92 (a camera's), the same file for all three.
        ok = !ec && SaveBitmapFile(bmp, b, FILE_BMP, 24, 0) == BITMAP_SUCCESS &&
             SaveBitmapFile(jpg, b, FILE_JPEG, 24, 16) == BITMAP_SUCCESS && RunChild({"vips", "copy", ppm, v}).ok;
    }
    ~Inputs()
    {
        std::error_code ec;
        for (const std::string& f : {bmp, ppm, v, jpg, sink})
            std::filesystem::remove(f, ec);
        std::filesystem::remove_all(policyDir, ec);
    }
};

const Inputs& TheInputs(Photo photo)
{
    static const Inputs smooth(Photo::Smooth), camera(Photo::Camera);
    return photo == Photo::Smooth ? smooth : camera;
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

// Memory a process frees is cheap to the next one for a while after;
// memory freed long ago is faulted in again at several times the cost (this
// virtual machine hands it back to its host). So a process's CPU followed
// from what the one before it freed: a step once after the opening alone
// cost 340-650 ms, after a step five times 170-310. Each process measured
// is run after one that writes and frees kSettleMb, more than any of them
// asks for, so that each finds the same.
constexpr int kSettleMb = 768;

int TouchAndFree(int mb)
{
    // On huge pages, as the pictures' blocks are.
    void* p = AllocateHugeAdvised(std::size_t(mb) << 20);
    if (p == nullptr)
        return 1;
    for (std::size_t i = 0; i < (std::size_t(mb) << 20); i += 4096)
        static_cast<volatile char*>(p)[i] = 1;
    std::free(p);
    return 0;
}

void SettleFreshMemory() { (void)RunChild({"/proc/self/exe", "--settle-memory"}); }

// The child: opens the photo into the image object and takes the step
// kRepeats times (PAINT_BENCH_REPEATS times when set, 0 for the opening
// alone: the driver for whole-process figures taken by hand), printing the
// CPU of the first and the median of the rest, then the kernel's part of
// each. With PAINT_BENCH_RESULT set it writes the last result there as a
// PPM, after the clock.
int ChildSteps(const std::string& step, const char* in, const char* out)
{
    const char* repeatsEnv = std::getenv("PAINT_BENCH_REPEATS");
    const int repeats = repeatsEnv ? std::atoi(repeatsEnv) : kRepeats;
    const char* resultPath = std::getenv("PAINT_BENCH_RESULT");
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
    ResampledSelection turned;
    std::optional<CPaintImage> loaded;
    // The step's result, for the comparison.
    std::function<void(const std::string&)> write = [&](const std::string& path) {
        WritePpm(image.m_bmpDisplay, path);
    };
    if (step == "jpeg-save") {
        // The file itself is compared.
        run = [&] { return SaveBitmapFile(out, image.m_bmpDisplay, FILE_JPEG, 24, 30) == BITMAP_SUCCESS; };
        write = [](const std::string&) {};
    } else if (step == "jpeg-load") {
        // Freed inside the clock, as the peers' processes free theirs; the
        // last one is kept for the comparison.
        run = [&] {
            loaded.reset();
            loaded.emplace();
            return loaded->LoadFromFile(in) != FALSE;
        };
        write = [&](const std::string& path) { WritePpm(loaded->m_bmpDisplay, path); };
    } else if (step == "rotate17") {
        // The whole picture as a selection turned about its centre.
        mask.assign(static_cast<std::size_t>(w) * h, 255);
        TransformMatrix m;
        MatrixTranslate(m, -w / 2.0, -h / 2.0);
        MatrixRotate(m, 17 * M_PI / 180);
        MatrixTranslate(m, w / 2.0, h / 2.0);
        run = [&, m] { return ResampleSelection(image.m_bmpDisplay, mask.data(), m, std::int64_t(1) << 26, turned); };
        write = [&](const std::string& path) {
            Bitmap b;
            if (b.Create(turned.width, turned.height, 24) != BITMAP_SUCCESS)
                return;
            for (int y = 0; y < turned.height; ++y)
                std::memcpy(b.RowPtr(y), turned.bgr.data() + std::size_t(y) * turned.width * 3,
                            std::size_t(turned.width) * 3);
            WritePpm(b, path);
        };
    } else if (step == "rotate90") {
        run = [&] { return TransformCanvas(image, CanvasOp::RotateRight) != FALSE; };
    } else if (step == "resize200") {
        // The picture's pixels shared, not copied: the peers read theirs
        // and make nothing before the step either.
        prepare = [&] {
            sized.Free();
            sized.Share(image.m_bmpDisplay);
        };
        run = [&] { return sized.Size(2 * w, 2 * h, SIZE_BICUBIC) == BITMAP_SUCCESS; };
        write = [&](const std::string& path) { WritePpm(sized, path); };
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
    for (int i = 0; i < repeats; ++i) {
        prepare();
        const Cpu c0 = CpuNow();
        if (!run())
            return 1;
        const Cpu c1 = CpuNow();
        ms.push_back(c1.ms - c0.ms);
        sysMs.push_back(c1.sysMs - c0.sysMs);
    }
    if (resultPath && repeats > 0)
        write(resultPath);
    if (ms.empty())
        return 0;
    const auto rest = [](const std::vector<double>& v) {
        return v.size() > 1 ? Median(std::vector<double>(v.begin() + 1, v.end())) : v[0];
    };
    std::printf("%.3f %.3f %.3f %.3f\n", ms[0], rest(ms), sysMs[0], rest(sysMs));
    return 0;
}

// A binary PPM's size and bytes; empty when it cannot be read.
struct Ppm {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
};
Ppm ReadPpm(const std::string& path)
{
    Ppm p;
    std::ifstream in(path, std::ios::binary);
    // The header's numbers, past any comment line (libvips writes one).
    const auto number = [&in] {
        int c = in.peek();
        while (in && (std::isspace(c) || c == '#')) {
            if (c == '#')
                in.ignore(1 << 20, '\n');
            else
                in.get();
            c = in.peek();
        }
        int n = -1;
        in >> n;
        return n;
    };
    std::string magic;
    in >> magic;
    p.width = number();
    p.height = number();
    const int maxValue = number();
    in.get();
    if (!in || magic != "P6" || maxValue != 255 || p.width <= 0 || p.height <= 0)
        return {};
    p.bytes.resize(std::size_t(p.width) * p.height * 3);
    in.read(reinterpret_cast<char*>(p.bytes.data()), std::streamsize(p.bytes.size()));
    if (!in)
        return {};
    return p;
}

// How far apart two outputs are: their sizes, the mean difference of their
// bytes and the share of bytes further apart than tolerance.
struct Difference {
    bool sameSize = false;
    double mean = -1, offShare = -1;
};
Difference Compare(const Ppm& a, const Ppm& b, int tolerance)
{
    Difference d;
    d.sameSize = !a.bytes.empty() && a.width == b.width && a.height == b.height;
    if (!d.sameSize)
        return d;
    double sum = 0;
    std::size_t off = 0;
    for (std::size_t i = 0; i < a.bytes.size(); ++i) {
        const int diff = std::abs(int(a.bytes[i]) - int(b.bytes[i]));
        sum += diff;
        off += diff > tolerance;
    }
    d.mean = sum / double(a.bytes.size());
    d.offShare = double(off) / double(a.bytes.size());
    return d;
}

// What a row's outputs must keep to: each peer's sizes as ours, a mean
// difference of at most `mean` and at most `offShare` of the bytes further
// off than `tolerance` levels. Sizes only where the pixels cannot be set
// side by side (the 17 degree turn: each program places the turned picture
// in its box to its own fraction of a pixel, which over noise moves every
// byte).
struct Tolerance {
    bool pixels = true;
    int tolerance = 0;
    double mean = 0, offShare = 0;
    // libvips' pixels shown but not held to it: its upsizing places its
    // samples a quarter pixel off the others', which over noise moves
    // every byte (mean 7.5 levels where ImageMagick's is 0.02 from ours).
    bool vipsSizeOnly = false;
};

struct Step {
    std::string name; // ours: the child's step
    // OUT is where the result goes (the sink, or a file to compare), IN
    // the input.
    std::vector<std::string> vips, vipsRead;
    std::vector<std::string> im, imRead;
    Tolerance tolerance;
};

std::vector<std::string> Fill(std::vector<std::string> args, const std::string& in, const std::string& out)
{
    for (std::string& a : args) {
        if (a == "IN")
            a = in;
        else if (a == "OUT")
            a = out;
    }
    return args;
}

// The kernels a row of ours runs: the widest the processor has, AVX2's, or
// those of no vector set (the peers are run only beside the first).
enum class Kernels { Widest, Avx2, Plain };

const char* KernelsArg(Kernels k) { return k == Kernels::Avx2 ? "avx2" : k == Kernels::Plain ? "plain" : "all"; }

// The row's commands: ours, ours with the allocator's defaults, and each
// peer with and without the step. out names the results: ours, and the
// peers' when `keep` (else the peers' go to the sink).
struct Commands {
    std::vector<std::string> ours, oursDefaults, vips, vipsRead, im, imRead, vipsEnv, imEnv;
};
Commands MakeCommands(const Step& step, const Inputs& in, int threads, Kernels kernels, const std::string& out,
                      bool keep)
{
    Commands c;
    const bool jpegOut = step.name == "jpeg-save";
    const bool jpegIn = step.name == "jpeg-load";
    c.ours = {"/proc/self/exe", "--child", step.name, jpegIn ? in.jpg : in.bmp, out + "_ours.jpg",
              std::to_string(threads), KernelsArg(kernels)};
    // The same step with the allocator as it comes: what the editor's own
    // memory set-up costs.
    c.oursDefaults = c.ours;
    c.oursDefaults.push_back("defaults");
    if (threads == 1)
        c.vipsEnv.push_back("VIPS_CONCURRENCY=1");
    const std::string vipsOut = jpegOut ? out + "_vips.jpg" : keep ? out + "_vips.ppm" : in.sink;
    const std::string imOut = jpegOut ? out + "_im.jpg" : keep ? out + "_im.ppm" : "null:";
    c.vips = Fill(step.vips, jpegIn ? in.jpg : in.v, vipsOut);
    c.vipsRead = Fill(step.vipsRead, in.v, in.sink);
    const std::string& imIn = jpegIn ? in.jpg : in.ppm;
    c.im = Fill(step.im, imIn, imOut);
    c.imRead = Fill(step.imRead, imIn, "null:");
    c.imEnv = {"MAGICK_CONFIGURE_PATH=" + in.policyDir};
    if (threads == 1)
        for (auto* a : {&c.im, &c.imRead})
            a->insert(a->begin() + 1, {"-limit", "thread", "1"});
    return c;
}

// Makes the row's outputs once and compares them, each peer's with ours;
// the figures go into the row's counters. False when an output is missing,
// of another size, or further off than the row's tolerance.
bool CheckOutputs(benchmark::State& state, const Step& step, const Inputs& in, int threads, Kernels kernels,
                  std::string* why)
{
    const std::string out = Temp("_check");
    const Commands c = MakeCommands(step, in, threads, kernels, out, true);
    const std::string oursPpm = out + "_ours.ppm";
    bool ok = RunChild(c.ours, {"PAINT_BENCH_REPEATS=1", "PAINT_BENCH_RESULT=" + oursPpm}).ok;
    ok = ok && RunChild(c.vips, c.vipsEnv).ok && RunChild(c.im, c.imEnv).ok;
    if (ok && step.name == "jpeg-save")
        // The saved files as libvips decodes them.
        for (const char* who : {"_ours", "_vips", "_im"})
            ok = ok && RunChild({"vips", "copy", out + who + ".jpg", out + who + ".ppm"}).ok;
    if (!ok) {
        *why = "an output to compare was not made";
    } else {
        const Ppm ours = ReadPpm(oursPpm);
        for (const char* who : {"vips", "imagemagick"}) {
            const Ppm peer = ReadPpm(out + (who[0] == 'v' ? "_vips.ppm" : "_im.ppm"));
            const Difference d = Compare(ours, peer, step.tolerance.tolerance);
            state.counters[std::string(who) + "_same_size"] = d.sameSize;
            if (!d.sameSize) {
                // A turn's box may differ by a pixel where its edge falls.
                const bool near = !step.tolerance.pixels && std::abs(ours.width - peer.width) <= 2 &&
                                  std::abs(ours.height - peer.height) <= 2 && !ours.bytes.empty();
                if (!near) {
                    *why = std::string(who) + "'s output is " + std::to_string(peer.width) + " x " +
                           std::to_string(peer.height) + ", ours " + std::to_string(ours.width) + " x " +
                           std::to_string(ours.height);
                    ok = false;
                }
                continue;
            }
            if (!step.tolerance.pixels)
                continue;
            state.counters[std::string(who) + "_mean_diff"] = d.mean;
            state.counters[std::string(who) + "_off_share"] = d.offShare;
            if (who[0] == 'v' && step.tolerance.vipsSizeOnly)
                continue;
            if (d.mean > step.tolerance.mean || d.offShare > step.tolerance.offShare) {
                *why = std::string(who) + "'s output is further from ours than the row allows";
                ok = false;
            }
        }
    }
    std::error_code ec;
    for (const char* f : {"_ours.ppm", "_ours.jpg", "_vips.ppm", "_vips.jpg", "_im.ppm", "_im.jpg"})
        std::filesystem::remove(out + f, ec);
    return ok;
}

void RunStep(benchmark::State& state, const Step& step, Photo photo, int threads, Kernels kernels)
{
    const Inputs& in = TheInputs(photo);
    if (!in.ok) {
        state.SkipWithError("could not write the inputs (is vips there?)");
        return;
    }
    std::string why;
    if (kernels != Kernels::Plain && !CheckOutputs(state, step, in, threads, kernels, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::string out = Temp("_out"), said = Temp("_said");
    const Commands c = MakeCommands(step, in, threads, kernels, out, false);
    // 0 ours, 1 vips, 2 vips reading, 3 ImageMagick, 4 ImageMagick reading,
    // 5 ours with the allocator's defaults, 6 ours taking the step once, 7
    // ours only opening the photo.
    constexpr int kRuns = 8;
    const std::function<ChildUse()> runs[kRuns] = {
        [&] { return RunChild(c.ours, {}, said); },
        [&] { return RunChild(c.vips, c.vipsEnv); },
        [&] { return RunChild(c.vipsRead, c.vipsEnv); },
        [&] { return RunChild(c.im, c.imEnv); },
        [&] { return RunChild(c.imRead, c.imEnv); },
        [&] { return RunChild(c.oursDefaults, {}, said + "_defaults"); },
        [&] { return RunChild(c.ours, {"PAINT_BENCH_REPEATS=1"}); },
        [&] { return RunChild(c.ours, {"PAINT_BENCH_REPEATS=0"}); },
    };
    std::vector<double> first, warm, firstSys, warmSys, defaults, oursOverDefaults;
    // Each process's CPU, round by round.
    std::vector<double> cpu[kRuns];
    bool failed = false;
    for (auto _ : state)
        for (int r = 0; r < Rounds(); ++r) {
            ChildUse use[kRuns];
            double f = -1, m = -1, fs = -1, ms = -1, df = -1, dm = -1;
            for (int k = 0; k < kRuns; ++k) {
                const int i = (r + k) % kRuns;
                if (i != 0 && i < 6 && kernels == Kernels::Plain)
                    continue;
                SettleFreshMemory();
                use[i] = runs[i]();
                if (i == 0 && use[0].ok)
                    std::ifstream(said) >> f >> m >> fs >> ms;
                if (i == 5 && use[5].ok)
                    std::ifstream(said + "_defaults") >> df >> dm;
            }
            if (!use[0].ok || ms < 0 || !use[6].ok || !use[7].ok) {
                failed = true;
                continue;
            }
            for (int i = 0; i < kRuns; ++i)
                if (use[i].ok)
                    cpu[i].push_back(use[i].cpuMs);
            first.push_back(f);
            warm.push_back(m);
            firstSys.push_back(fs);
            warmSys.push_back(ms);
            if (use[5].ok && dm > 0) {
                defaults.push_back(dm);
                oursOverDefaults.push_back(m / dm);
            }
        }
    std::error_code ec;
    for (const char* f : {"_ours.jpg", "_vips.jpg", "_im.jpg"})
        std::filesystem::remove(out + f, ec);
    std::filesystem::remove(said, ec);
    std::filesystem::remove(said + "_defaults", ec);
    if (failed)
        state.SkipWithError("a step of ours failed");
    state.SetIterationTime(std::max(Median(warm), 0.0) / 1000.0);
    state.counters["first_ms"] = Median(first);
    state.counters["ms"] = Median(warm);
    state.counters["first_sys_ms"] = Median(firstSys);
    state.counters["sys_ms"] = Median(warmSys);
    // Ours as the peers are taken: whole processes, less the one that only
    // opens the photo; warm, the further steps' share. Each from the medians
    // of the processes' CPU: a difference taken round by round carries both
    // processes' noise (fresh memory costs a process 5 to 150 ms here, by
    // the moment), and a ratio of two such differences more again.
    const auto med = [&](int i) { return Median(cpu[i]); };
    const double wholeFirst = med(6) - med(7), wholeWarm = (med(0) - med(6)) / (kRepeats - 1);
    state.counters["whole_first_ms"] = wholeFirst;
    state.counters["whole_ms"] = wholeWarm;
    if (kernels != Kernels::Plain) {
        const double vips = med(1) - med(2), magick = med(3) - med(4);
        state.counters["vips_ms"] = vips;
        state.counters["imagemagick_ms"] = magick;
        state.counters["vips_over_ours_first"] = vips / wholeFirst;
        state.counters["vips_over_ours"] = vips / wholeWarm;
        state.counters["imagemagick_over_ours_first"] = magick / wholeFirst;
        state.counters["imagemagick_over_ours"] = magick / wholeWarm;
        state.counters["defaults_ms"] = Median(defaults);
        state.counters["ours_over_defaults"] = Median(oursOverDefaults);
    }
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        state.counters["load"] = load[0];
}

void Register()
{
    // The peers' settings are the in-process benchmark's: quality 85, 4:2:0,
    // Catmull-Rom, standard deviation 1.8 for our radius 5 (ImageMagick's
    // separable blur; libvips' mask down to an amplitude of 0.01, where its
    // default of 0.2 cuts the tails and leaves its result on average two
    // levels lighter). Every peer's read runs the same start and read and
    // sends every pixel where its step's result goes.
    const std::vector<std::string> vipsRead = {"vips", "copy", "IN", "OUT"};
    const std::vector<std::string> imRead = {"convert-im6.q16", "IN", "OUT"};
    const std::vector<Step> steps = {
        // The decoded files within a few levels (each encoder rounds its own
        // way; ImageMagick's colour conversion is its own).
        {"jpeg-save",
         {"vips", "jpegsave", "IN", "OUT", "--Q", "85", "--strip"},
         vipsRead,
         {"convert-im6.q16", "IN", "-quality", "85", "-sampling-factor", "2x2,1x1,1x1", "OUT"},
         imRead,
         {true, 8, 2.0, 0.02}},
        // Ours and ImageMagick's Catmull-Rom the same but for rounding;
        // libvips' the same size, its samples a quarter pixel off.
        {"resize200",
         {"vips", "resize", "IN", "OUT", "2", "--kernel", "cubic"},
         vipsRead,
         {"convert-im6.q16", "IN", "-filter", "Catrom", "-resize", "200%", "OUT"},
         imRead,
         {true, 8, 2.0, 0.02, true}},
        {"rotate90",
         {"vips", "rot", "IN", "OUT", "d90"},
         vipsRead,
         {"convert-im6.q16", "IN", "-rotate", "90", "OUT"},
         imRead,
         {true, 0, 0.0, 0.0}},
        // Ours is a recursive filter, the peers' masks are cut off: within
        // two levels nearly everywhere.
        {"gaussian5",
         {"vips", "gaussblur", "IN", "OUT", "1.8", "--min-ampl", "0.01"},
         vipsRead,
         {"convert-im6.q16", "IN", "-blur", "0x1.8", "OUT"},
         imRead,
         {true, 2, 1.0, 0.01}},
        // The peers' turn as the in-process benchmark's: bicubic, Catmull-Rom.
        {"rotate17",
         {"vips", "similarity", "IN", "OUT", "--angle", "17", "--interpolate", "bicubic"},
         vipsRead,
         {"convert-im6.q16", "IN", "-virtual-pixel", "transparent", "-interpolate", "Catrom", "-filter", "Point",
          "+distort", "SRT", "17", "OUT"},
         imRead,
         {false, 0, 0, 0}},
        // libvips' decode is the average over the JPEG less the same over
        // its own format (the pixels mapped); ImageMagick's, all its
        // decoding into nothing less its start on a one-pixel picture. The
        // decoded pixels within a level or two (each its own IDCT and
        // upsampling).
        {"jpeg-load",
         {"vips", "copy", "IN", "OUT"},
         {"vips", "copy", "IN", "OUT"},
         {"convert-im6.q16", "IN", "OUT"},
         {"convert-im6.q16", "-size", "1x1", "xc:white", "OUT"},
         {true, 4, 1.0, 0.01}},
    };
    for (const Step& step : steps)
        for (Photo photo : {Photo::Smooth, Photo::Camera})
            for (int threads : {0, 1})
                for (Kernels kernels : {Kernels::Widest, Kernels::Avx2, Kernels::Plain}) {
                    // The quarter turn has no kernels of a vector set.
                    if (kernels == Kernels::Avx2 &&
                        (step.name == "rotate90" || MachineVectorSet() != VectorSet::Avx512))
                        continue;
                    if (kernels == Kernels::Plain &&
                        (step.name == "rotate90" || MachineVectorSet() == VectorSet::Plain))
                        continue;
                    const std::string name = "Peers/" + step.name + "/" + PhotoName(photo) +
                                             (threads == 1 ? "/one-thread" : "/all-cores") +
                                             (kernels == Kernels::Widest ? "" : std::string("/") + KernelsArg(kernels));
                    benchmark::RegisterBenchmark(name.c_str(), [step, photo, threads, kernels](benchmark::State& st) {
                        RunStep(st, step, photo, threads, kernels);
                    })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
                }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--settle-memory")
        return TouchAndFree(kSettleMb);
    const bool child = (argc == 7 || argc == 8) && std::string(argv[1]) == "--child";
    if (!child || argc == 7) {
        // As the editor's main sets its memory up, first thing.
        ShareOneAllocationArena();
        GiveBackKeptBlocksWhenRefused();
    }
    if (child) {
        InitImageCodecs();
        SetParallelThreadLimit(std::stoi(argv[5]));
        if (std::string(argv[6]) == "avx2")
            LimitVectorSet(VectorSet::Avx2);
        else if (std::string(argv[6]) == "plain")
            LimitVectorSet(VectorSet::Plain);
        return ChildSteps(argv[2], argv[3], argv[4]);
    }
    // --inputs FOLDER: writes both photos' inputs there (photo.bmp, .ppm,
    // .v, .jpg) for figures taken by hand with the same files, and ends.
    if (argc == 3 && std::string(argv[1]) == "--inputs") {
        for (Photo photo : {Photo::Smooth, Photo::Camera}) {
            const Inputs& in = TheInputs(photo);
            const std::string to = std::string(argv[2]) + "/" + PhotoName(photo);
            std::error_code ec;
            for (const auto& [from, ext] : {std::pair{in.bmp, ".bmp"}, {in.ppm, ".ppm"}, {in.v, ".v"}, {in.jpg, ".jpg"}})
                std::filesystem::copy_file(from, to + ext, std::filesystem::copy_options::overwrite_existing, ec);
            if (!in.ok || ec)
                return 1;
            std::printf("%s.jpg: %ju bytes\n", to.c_str(), std::uintmax_t(std::filesystem::file_size(to + ".jpg")));
        }
        return 0;
    }
    Register();
    return RunBenchmarks(argc, argv);
}
