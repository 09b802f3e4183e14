#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "image/paint_image.h"
#include "platform/parallel_rows.h"
#include "platform/random.h"

const Bitmap& BenchPhoto() { return BenchPhotoOfSize(4000, 3000); }

const Bitmap& BenchPhotoOfSize(int width, int height)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Bitmap>> photos;
    auto& slot = photos[{width, height}];
    if (!slot) {
        slot = std::make_unique<Bitmap>();
        Bitmap& b = *slot;
        b.Create(width, height, 24);
        RandomGenerator rng(7);
        for (int y = 0; y < b.GetHeight(); ++y) {
            std::uint8_t* row = b.RowPtr(y);
            for (int x = 0; x < b.GetWidth(); ++x) {
                int n = rng.Next() & 31;
                row[x * 3] = static_cast<std::uint8_t>((x * 255 / (width - 1) + n) & 0xFF);
                row[x * 3 + 1] = static_cast<std::uint8_t>((y * 255 / (height - 1) + n) & 0xFF);
                row[x * 3 + 2] = static_cast<std::uint8_t>(((x + y) / 27 + n) & 0xFF);
            }
        }
    }
    return *slot;
}

const Bitmap& CameraPhoto()
{
    static const Bitmap photo = [] {
        constexpr int kW = 4000, kH = 3000;
        // The plasma: octaves of a random lattice, each half the spacing and
        // amplitude of the one before, smoothly interpolated, per channel.
        std::vector<float> light(std::size_t(kW) * kH * 3, 0.0f);
        RandomGenerator rng(11);
        float amplitude = 90.0f;
        for (int cell = 1024; cell >= 4; cell /= 2, amplitude *= 0.55f) {
            const int gw = kW / cell + 2, gh = kH / cell + 2;
            std::vector<float> lattice(std::size_t(gw) * gh * 3);
            for (float& v : lattice)
                v = (float(rng.Next()) / RandomGenerator::kMax - 0.5f) * 2 * amplitude;
            for (int y = 0; y < kH; ++y) {
                const int gy = y / cell;
                float fy = float(y % cell) / cell;
                fy = fy * fy * (3 - 2 * fy);
                for (int x = 0; x < kW; ++x) {
                    const int gx = x / cell;
                    float fx = float(x % cell) / cell;
                    fx = fx * fx * (3 - 2 * fx);
                    for (int c = 0; c < 3; ++c) {
                        const auto at = [&](int i, int j) { return lattice[(std::size_t(j) * gw + i) * 3 + c]; };
                        const float top = at(gx, gy) + (at(gx + 1, gy) - at(gx, gy)) * fx;
                        const float bottom = at(gx, gy + 1) + (at(gx + 1, gy + 1) - at(gx, gy + 1)) * fx;
                        light[(std::size_t(y) * kW + x) * 3 + c] += top + (bottom - top) * fy;
                    }
                }
            }
        }
        // Sensor noise: mostly shared by the channels, some of each its own
        // (a sum of four uniform draws, near a normal spread).
        const auto draw = [&] {
            return float(rng.Next() + rng.Next() + rng.Next() + rng.Next()) / RandomGenerator::kMax - 2.0f;
        };
        Bitmap b;
        b.Create(kW, kH, 24);
        for (int y = 0; y < kH; ++y) {
            std::uint8_t* row = b.RowPtr(y);
            for (int x = 0; x < kW; ++x) {
                const float shared = draw() * 32.0f;
                for (int c = 0; c < 3; ++c) {
                    const float v = 128.0f + light[(std::size_t(y) * kW + x) * 3 + c] + shared + draw() * 14.0f;
                    row[x * 3 + c] = std::uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f);
                }
            }
        }
        return b;
    }();
    return photo;
}

void PutBenchPhoto(CPaintImage& image)
{
    const Bitmap& photo = BenchPhoto();
    image.m_bmpDisplay.Copy(photo);
    image.m_bmpBase.Copy(photo);
    image.m_nWidth = photo.GetWidth();
    image.m_nHeight = photo.GetHeight();
    image.m_nBitsPerPixel = 24;
}

PreviewPhoto& SharedPreviewPhoto()
{
    static PreviewPhoto b;
    return b;
}

namespace {
// This run's scratch folder: benchmarks of several worktrees run at once and
// must not share file names. Removed when the program ends.
const std::filesystem::path& ScratchDir()
{
    // Never destroyed, so the exit handler can still read it.
    static const std::filesystem::path* dir = [] {
        auto* d = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                            ("paint_bench_" + std::to_string(::getpid())));
        std::filesystem::create_directories(*d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchDir(), ec);
        });
        return d;
    }();
    return *dir;
}

} // namespace

void WritePpm(const Bitmap& b, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << b.GetWidth() << " " << b.GetHeight() << "\n255\n";
    std::string row(std::size_t(b.GetWidth()) * 3, '\0');
    for (int y = 0; y < b.GetHeight(); ++y) {
        const std::uint8_t* src = b.RowPtr(y);
        for (int x = 0; x < b.GetWidth(); ++x) {
            row[x * 3] = static_cast<char>(src[x * 3 + 2]);
            row[x * 3 + 1] = static_cast<char>(src[x * 3 + 1]);
            row[x * 3 + 2] = static_cast<char>(src[x * 3]);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
}

namespace {
std::string PhotoPpm(int width = 4000, int height = 3000)
{
    static std::map<std::pair<int, int>, std::string> paths;
    auto& path = paths[{width, height}];
    if (path.empty()) {
        auto p = ScratchDir() / ("paint_bench_photo_" + std::to_string(width) + "x" + std::to_string(height) + ".ppm");
        WritePpm(BenchPhotoOfSize(width, height), p.string());
        path = p.string();
    }
    return path;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to)
{
    for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
}
} // namespace

namespace {
// Seconds one run of program with args takes (IN: the photo, OUT: a scratch
// file named after out); -1 when the program is missing or fails.
double TimeTool(const char* program, const std::string& args, const char* out)
{
    if (std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) != 0)
        return -1.0;
    std::string a = args;
    ReplaceAll(a, "IN", PhotoPpm());
    ReplaceAll(a, "OUT", (ScratchDir() / out).string());
    const std::string cmd = std::string(program) + " " + a + " >/dev/null 2>&1";
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(cmd.c_str());
    auto end = std::chrono::steady_clock::now();
    if (rc != 0)
        return -1.0;
    return std::chrono::duration<double>(end - start).count();
}
} // namespace

double TimeImageMagick(const std::string& args) { return TimeTool("convert-im6.q16", args, "paint_bench_out"); }

double TimeVipsCommand(const std::string& args) { return TimeTool("vips", args, "paint_bench_vips_out"); }

namespace {

// CPU seconds (user and system) used so far by the children waited for.
double ChildCpuSeconds()
{
    struct rusage u {};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Wall seconds of a shell command, negative when it fails; *cpu gets the
// CPU seconds of all its threads.
double TimeCommand(const std::string& cmd, double* cpu = nullptr)
{
    const double cpu0 = ChildCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    const int rc = std::system((cmd + " >/dev/null 2>&1").c_str());
    auto end = std::chrono::steady_clock::now();
    if (cpu)
        *cpu = ChildCpuSeconds() - cpu0;
    return rc == 0 ? std::chrono::duration<double>(end - start).count() : -1.0;
}

// Median of five runs (the machine is shared), negative if any run fails;
// *cpu gets the median CPU seconds.
double MedianSeconds(const std::string& cmd, double* cpu = nullptr)
{
    std::vector<double> t, c;
    for (int i = 0; i < 5; ++i) {
        double used = 0;
        const double s = TimeCommand(cmd, &used);
        if (s < 0)
            return -1.0;
        t.push_back(s);
        c.push_back(used);
    }
    std::sort(t.begin(), t.end());
    std::sort(c.begin(), c.end());
    if (cpu)
        *cpu = c[c.size() / 2];
    return t[t.size() / 2];
}

// The CPU milliseconds of the last NetMs, the same way (on a loaded machine
// the wall times of two runs differ by more than a fast operation takes).
double g_lastNetCpuMs = -1.0;

bool HaveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

std::string TempPath(const std::string& name) { return (ScratchDir() / name).string(); }

// The peer's net milliseconds: the operation minus a plain copy (cached per command).
double NetMs(const std::string& op, const std::string& copy)
{
    static std::map<std::string, std::pair<double, double>> cache; // wall, CPU
    auto net = cache.find(op);
    if (net != cache.end()) {
        g_lastNetCpuMs = net->second.second;
        return net->second.first;
    }
    auto io = cache.find(copy);
    if (io == cache.end()) {
        double cpu = 0;
        const double wall = MedianSeconds(copy, &cpu);
        io = cache.emplace(copy, std::make_pair(wall, cpu)).first;
    }
    double cpu = 0;
    const double s = MedianSeconds(op, &cpu);
    const bool bad = s < 0 || io->second.first < 0;
    const double ms = bad ? -1.0 : std::max(0.0, s - io->second.first) * 1000.0;
    g_lastNetCpuMs = bad ? -1.0 : std::max(0.0, cpu - io->second.second) * 1000.0;
    cache.emplace(op, std::make_pair(ms, g_lastNetCpuMs));
    return ms;
}

} // namespace

namespace {

// "OUT.jpg" and the like: the command writes a file format of its own.
bool SavesOtherKind(const std::string& args)
{
    const std::size_t at = args.find("OUT.");
    if (at == std::string::npos)
        return false;
    const std::string ext = args.substr(at + 4, args.find_first_of(" [", at) - at - 4);
    return ext != "v" && ext != "ppm";
}

// The vips command for args on the picture and the command whose time is
// taken off it; false when vips is missing or cannot read the picture.
bool VipsCommandsOnPpm(const std::string& ppm, const std::string& vfile, const std::string& args, int nThreads,
                       std::string* op, std::string* io)
{
    if (!HaveTool("vips"))
        return false;
    const std::string in = TempPath(vfile);
    if (!std::filesystem::exists(in) && TimeCommand("vips copy " + ppm + " " + in) < 0)
        return false;
    const std::string out = TempPath("paint_bench_vips_out.v");
    const std::string env = nThreads > 0 ? "VIPS_CONCURRENCY=" + std::to_string(nThreads) + " " : "";
    std::string a = args;
    ReplaceAll(a, "IN", in);
    ReplaceAll(a, "OUT", out);
    *op = env + "vips " + a;
    // A save to a file of another kind writes far less than a copy: take off
    // only the reading of the picture then.
    *io = env + (SavesOtherKind(args) ? "vips avg " + in : "vips copy " + in + " " + out);
    return true;
}

double VipsMsOnPpm(const std::string& ppm, const std::string& vfile, const std::string& args, int nThreads)
{
    std::string op, io;
    return VipsCommandsOnPpm(ppm, vfile, args, nThreads, &op, &io) ? NetMs(op, io) : -1.0;
}

double ImageMagickMsOnPpm(const std::string& in, const std::string& args)
{
    if (!HaveTool("convert-im6.q16"))
        return -1.0;
    const std::string out = TempPath("paint_bench_im_out.ppm");
    std::string a = args;
    ReplaceAll(a, "IN", in);
    ReplaceAll(a, "OUT", out);
    const std::string io = SavesOtherKind(args) ? in + " null:" : in + " " + out;
    return NetMs("convert-im6.q16 " + a, "convert-im6.q16 " + io);
}

// The picture written once per name, for the peers.
std::string OwnPpm(const Bitmap& picture, const std::string& name)
{
    static std::map<std::string, std::string> paths;
    auto& path = paths[name];
    if (path.empty()) {
        path = TempPath("paint_bench_" + name + ".ppm");
        WritePpm(picture, path);
        std::filesystem::remove(TempPath("paint_bench_" + name + ".v"));
    }
    return path;
}

} // namespace

double VipsMs(const std::string& args, int width, int height, int nThreads)
{
    return VipsMsOnPpm(PhotoPpm(width, height),
                       "paint_bench_photo_" + std::to_string(width) + "x" + std::to_string(height) + ".v", args,
                       nThreads);
}

double ImageMagickMs(const std::string& args, int width, int height)
{
    return ImageMagickMsOnPpm(PhotoPpm(width, height), args);
}

double VipsMsOn(const Bitmap& picture, const std::string& name, const std::string& args, int nThreads)
{
    return VipsMsOnPpm(OwnPpm(picture, name), "paint_bench_" + name + ".v", args, nThreads);
}

double ImageMagickMsOn(const Bitmap& picture, const std::string& name, const std::string& args)
{
    return ImageMagickMsOnPpm(OwnPpm(picture, name), args);
}

void AddPeerCounters(benchmark::State& state, const std::string& vipsArgs, const std::string& imArgs, int width,
                     int height, int nThreads)
{
    if (!vipsArgs.empty()) {
        state.counters["vips_ms"] = VipsMs(vipsArgs, width, height, nThreads);
        state.counters["vips_cpu_ms"] = g_lastNetCpuMs;
    }
    if (!imArgs.empty()) {
        state.counters["imagemagick_ms"] = ImageMagickMs(imArgs, width, height);
        state.counters["imagemagick_cpu_ms"] = g_lastNetCpuMs;
    }
}

std::string VipsMask(const std::string& name, const std::string& text)
{
    const std::string path = TempPath("paint_bench_" + name + ".mat");
    std::ofstream(path) << text;
    return path;
}

namespace {

// Ours and the vips command taken in turn, round after round, the one to go
// first changing each round, so that both see the same machine: on a shared
// machine the speed of one core drifts between runs by more than the gap
// being measured. ours_paired_ms is the
// median of our rounds, vips_paired_ms the median of the command's rounds less
// the median of its I/O rounds.
void AddPairedCounters(benchmark::State& state, const std::function<void()>& ours, const std::string& vipsArgs,
                       int width, int height, int threads)
{
    std::string op, io;
    if (!VipsCommandsOnPpm(PhotoPpm(width, height),
                           "paint_bench_photo_" + std::to_string(width) + "x" + std::to_string(height) + ".v",
                           vipsArgs, threads, &op, &io))
        return;
    constexpr int kRounds = 15;
    std::vector<double> us, them, copy;
    for (int r = 0; r < kRounds; ++r) {
        const auto timeOurs = [&] {
            const auto start = std::chrono::steady_clock::now();
            ours();
            us.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        };
        if (r % 2 == 0)
            timeOurs();
        const double a = TimeCommand(op), b = TimeCommand(io);
        if (a < 0 || b < 0)
            return;
        them.push_back(a);
        copy.push_back(b);
        if (r % 2 == 1)
            timeOurs();
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double ms = median(us) * 1000.0, vips = (median(them) - median(copy)) * 1000.0;
    state.counters["ours_paired_ms"] = ms;
    state.counters["vips_paired_ms"] = vips;
    state.counters["vips_over_ours"] = vips / ms;
}

void RunFilterRow(benchmark::State& state, const BenchFilter& filter, int width, int height, int threads,
                  const std::string& paired)
{
    const Bitmap& photo = BenchPhotoOfSize(width, height);
    CPaintImage image;
    image.m_bmpDisplay.Copy(photo);
    image.m_bmpBase.Copy(photo);
    image.m_nWidth = width;
    image.m_nHeight = height;
    image.m_nBitsPerPixel = 24;
    Bitmap source;
    source.Copy(photo);
    SetParallelThreadLimit(threads);
    for (auto _ : state) {
        filter(image, &source, width, height);
        benchmark::DoNotOptimize(image.m_bmpDisplay.Data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(width) * height);
    if (!paired.empty())
        AddPairedCounters(state, [&] { filter(image, &source, width, height); }, paired, width, height, threads);
    SetParallelThreadLimit(0);
}

} // namespace

void AddFilterRow(const FilterRow& row, int width, int height, int nThreads)
{
    benchmark::RegisterBenchmark(row.name.c_str(),
                                 [row, width, height, nThreads](benchmark::State& s) {
                                     // On one thread the gap to vips is narrow enough for
                                     // the machine's drift to matter: take turns with it.
                                     RunFilterRow(s, row.ours, width, height, nThreads,
                                                  nThreads == 1 ? row.vips : std::string());
                                     AddPeerCounters(s, row.vips, nThreads == 1 ? "" : row.im, width, height,
                                                     nThreads);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime() // CPU: every thread's, comparable with the peers' *_cpu_ms
        ->UseRealTime()
        ->MinTime(1.0);
}

extern char** environ;

ChildUse RunChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                  const std::string& outPath)
{
    ChildUse use;
    const auto start = std::chrono::steady_clock::now();
    std::vector<char*> envp;
    for (const std::string& e : extraEnv)
        envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outPath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return use;
    int status = 0;
    struct rusage usage {};
    const bool ended = wait4(pid, &status, 0, &usage) == pid;
    use.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    use.ok = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    use.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
    use.peakMb = double(usage.ru_maxrss) / 1024.0;
    return use;
}

double ChildPeakMb(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, double* seconds)
{
    const ChildUse use = RunChild(args, extraEnv);
    if (seconds)
        *seconds = use.seconds;
    return use.ok ? use.peakMb : -1.0;
}

int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

int OpenIntoImage(const char* path)
{
    CPaintImage image;
    return image.LoadFromFile(path, 96, 96) ? 0 : 1;
}
