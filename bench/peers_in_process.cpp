// Ours beside libvips and ImageMagick (MagickCore) in this process on the
// same decoded 12-megapixel photo: the user's 5 x 5 convolution, bicubic
// halving, the JPEG save (quality 85, 4:2:0, standard Huffman tables, into
// memory) and emboss (a 3 x 3 convolution for the peers, their nearest
// work) and the Gaussian blur of radius 5 (standard deviation 1.8 for the
// peers; ImageMagick's separable blur), the blur once more with our kernels
// capped at AVX2, as on a processor without AVX-512. Each row runs on one
// thread and on all cores.
//
// Memory is set up as the editor's main sets it up, and only so: every
// program allocates through the same malloc under the editor's policy, which
// is what the editor's figures must be taken under. Every program has run
// twice before it is timed. Inputs are resident; outputs are freed after the
// clock stops.
//
// Each round runs every program once, the order rotated by one each round
// (the speed of a shared core drifts by more than the gaps measured).
// Figures are medians of the rounds; a ratio is the median of the ratios of
// the two runs made in the same round. libvips is tried in a few
// configurations and its best median counts. The page faults of a run are
// printed beside, so that the memory conditions can be seen to match.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <Magick++.h>
#ifdef PAINT_HAVE_VIPS
#include <vips/vips.h>
#endif

#include "bench_support.h"
#include "image/paint_image.h"
#include "platform/codecs_internal.h"
#include "platform/cpu_features.h"
#include "platform/parallel_rows.h"
#include "platform/thread_memory.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kRounds = 15;
constexpr int kWarmUps = 2;

const int kUserKernel[25] = {1, 2, 3, 2, 1, 2, 4, 6, 4, 2, 3, 6, 9, 6, 3, 2, 4, 6, 4, 2, 1, 2, 3, 2, 1};
constexpr int kUserScale = 81;
const double kEmbossMask[9] = {-1, -1, 0, -1, 0, 1, 0, 1, 1};
constexpr int kBlurRadius = 5;
constexpr double kBlurSigma = 1.8; // the standard deviation of our radius 5

enum class Row { User5x5, BicubicHalf, JpegSave, Emboss, Gaussian, GaussianAvx2 };

long MinorFaults()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

std::string LoadAverage()
{
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    return a + " " + b + " " + c;
}

// The photo in the peers' channel order (RGB), made once.
const std::vector<std::uint8_t>& RgbPhoto()
{
    static const std::vector<std::uint8_t> rgb = [] {
        const Bitmap& b = BenchPhoto();
        std::vector<std::uint8_t> v(std::size_t(b.GetWidth()) * b.GetHeight() * 3);
        for (int y = 0; y < b.GetHeight(); ++y) {
            const std::uint8_t* s = b.RowPtr(y);
            std::uint8_t* d = v.data() + std::size_t(y) * b.GetWidth() * 3;
            for (int x = 0; x < b.GetWidth(); ++x) {
                d[3 * x] = s[3 * x + 2];
                d[3 * x + 1] = s[3 * x + 1];
                d[3 * x + 2] = s[3 * x];
            }
        }
        return v;
    }();
    return rgb;
}

// One program's part in a row: prepare and finish run outside the clock.
struct Contender {
    std::string name;
    int peer; // 0 ours, 1 libvips, 2 ImageMagick
    std::function<void()> prepare;
    std::function<bool()> run;
    std::function<void()> finish;
};

// ------------------------------------------------------------------ ours

struct Ours {
    CPaintImage image;
    Bitmap preview, source, sized;
    std::vector<std::uint8_t> jpeg;
    Ours()
    {
        PutBenchPhoto(image);
        (void)preview.Copy(BenchPhoto());
        (void)source.Copy(BenchPhoto());
    }
};

Ours& Us()
{
    static Ours o;
    return o;
}

Contender OursFor(Row row)
{
    Ours& o = Us();
    Contender c{"ours", 0, [] {}, nullptr, [] {}};
    switch (row) {
    case Row::User5x5:
        c.run = [&o] {
            o.image.UserFilter(&o.preview, &o.source, 0, 0, kWidth, kHeight, kUserKernel, kUserScale, 0, 1);
            return true;
        };
        break;
    case Row::Emboss:
        c.run = [&o] {
            o.image.Emboss(&o.preview, &o.source, 0, 0, kWidth, kHeight, 135, 45, 20, 1);
            return true;
        };
        break;
    case Row::Gaussian:
    case Row::GaussianAvx2:
        c.run = [&o] {
            o.image.GaussianBlur(&o.preview, &o.source, 0, 0, kWidth, kHeight, kBlurRadius, 1);
            return true;
        };
        if (row == Row::GaussianAvx2) {
            c.prepare = [] { LimitVectorSet(VectorSet::Avx2); };
            c.finish = [] { LimitVectorSet(VectorSet::Avx512); };
        }
        break;
    case Row::BicubicHalf:
        c.prepare = [&o] { (void)o.sized.Copy(BenchPhoto()); };
        c.run = [&o] { return o.sized.Size(kWidth / 2, kHeight / 2, SIZE_BICUBIC) == BITMAP_SUCCESS; };
        c.finish = [&o] { o.sized.Free(); };
        break;
    case Row::JpegSave:
        // Quality factor 30 is libjpeg's 85.
        c.run = [&o] { return codec::WriteJpeg(BenchPhoto(), 30, o.jpeg) == BITMAP_SUCCESS; };
        c.finish = [&o] { std::vector<std::uint8_t>().swap(o.jpeg); };
        break;
    }
    return c;
}

// ------------------------------------------------------------------ libvips

#ifdef PAINT_HAVE_VIPS
bool VipsReady()
{
    static const bool ok = [] {
        if (VIPS_INIT("paint_bench"))
            return false;
        vips_cache_set_max(0); // every round computes afresh
        return true;
    }();
    return ok;
}

VipsImage* VipsPhoto()
{
    static VipsImage* in = [] {
        const auto& rgb = RgbPhoto();
        return vips_image_new_from_memory(rgb.data(), rgb.size(), kWidth, kHeight, 3, VIPS_FORMAT_UCHAR);
    }();
    return in;
}

// Says once why libvips failed.
bool VipsFailed()
{
    static bool told = false;
    if (!told)
        std::fprintf(stderr, "libvips: %s\n", vips_error_buffer());
    told = true;
    vips_error_clear();
    return false;
}

// What a run leaves for finish to free.
struct VipsResult {
    VipsImage* image = nullptr;
    void* bytes = nullptr;
    void Free()
    {
        if (image)
            g_object_unref(image);
        g_free(bytes);
        image = nullptr;
        bytes = nullptr;
    }
};

// Evaluates out into memory.
bool VipsFinish(int failed, VipsImage* out, VipsResult& r)
{
    r.image = out;
    if (failed || out == nullptr)
        return VipsFailed();
    std::size_t size = 0;
    r.bytes = vips_image_write_to_memory(out, &size);
    return r.bytes != nullptr ? true : VipsFailed();
}

using VipsOp = std::function<bool(VipsImage*, VipsResult&)>;

std::vector<std::pair<std::string, VipsOp>> VipsOps(Row row)
{
    switch (row) {
    case Row::User5x5:
    case Row::Emboss: {
        const bool user = row == Row::User5x5;
        std::vector<double> mask = user ? std::vector<double>(kUserKernel, kUserKernel + 25)
                                        : std::vector<double>(kEmbossMask, kEmbossMask + 9);
        const int side = user ? 5 : 3;
        const double scale = user ? kUserScale : 1;
        auto conv = [mask, side, scale](VipsPrecision precision) {
            return [mask, side, scale, precision](VipsImage* in, VipsResult& r) {
                VipsImage* m = vips_image_new_matrix_from_array(side, side, mask.data(), side * side);
                if (m) {
                    vips_image_set_double(m, "scale", scale);
                    vips_image_set_double(m, "offset", 0);
                }
                VipsImage* out = nullptr;
                const int failed = m == nullptr || vips_conv(in, &out, m, "precision", precision, nullptr);
                if (m)
                    g_object_unref(m);
                return VipsFinish(failed, out, r);
            };
        };
        return {{"conv-integer", conv(VIPS_PRECISION_INTEGER)}, {"conv-float", conv(VIPS_PRECISION_FLOAT)}};
    }
    case Row::Gaussian:
    case Row::GaussianAvx2: {
        auto blur = [](VipsPrecision precision) {
            return [precision](VipsImage* in, VipsResult& r) {
                VipsImage* out = nullptr;
                const int failed = vips_gaussblur(in, &out, kBlurSigma, "precision", precision, nullptr);
                return VipsFinish(failed, out, r);
            };
        };
        return {{"gaussblur-integer", blur(VIPS_PRECISION_INTEGER)}, {"gaussblur-float", blur(VIPS_PRECISION_FLOAT)}};
    }
    case Row::BicubicHalf:
        return {{"resize-cubic",
                 [](VipsImage* in, VipsResult& r) {
                     VipsImage* out = nullptr;
                     const int failed = vips_resize(in, &out, 0.5, "kernel", VIPS_KERNEL_CUBIC, nullptr);
                     return VipsFinish(failed, out, r);
                 }},
                {"reduce-cubic", [](VipsImage* in, VipsResult& r) {
                     VipsImage* out = nullptr;
                     const int failed = vips_reduce(in, &out, 2.0, 2.0, "kernel", VIPS_KERNEL_CUBIC, nullptr);
                     return VipsFinish(failed, out, r);
                 }}};
    case Row::JpegSave:
        return {{"jpegsave-buffer", [](VipsImage* in, VipsResult& r) {
                     std::size_t len = 0;
                     const int failed = vips_jpegsave_buffer(in, &r.bytes, &len, "Q", 85, "optimize_coding", FALSE,
                                                             "subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON, "strip",
                                                             TRUE, nullptr);
                     return !failed && len > 0 ? true : VipsFailed();
                 }}};
    }
    return {};
}
#endif

// ------------------------------------------------------------------ ImageMagick

MagickCore::Image* MagickPhoto()
{
    static Magick::Image image = [] {
        Magick::InitializeMagick(nullptr);
        Magick::Image i;
        i.read(kWidth, kHeight, "RGB", Magick::CharPixel, RgbPhoto().data());
        return i;
    }();
    return image.image();
}

Contender MagickFor(Row row)
{
    // What a run leaves for finish: the new image, or the file's bytes.
    struct State {
        MagickCore::Image* in = nullptr;
        MagickCore::Image* out = nullptr;
        MagickCore::ImageInfo* info = nullptr;
        void* blob = nullptr;
    };
    auto s = std::make_shared<State>();
    Contender c{"ImageMagick", 2, [] {}, nullptr, nullptr};
    c.finish = [s] {
        if (s->out)
            MagickCore::DestroyImage(s->out);
        if (s->in)
            MagickCore::DestroyImage(s->in);
        if (s->info)
            MagickCore::DestroyImageInfo(s->info);
        MagickCore::RelinquishMagickMemory(s->blob);
        *s = State{};
    };
    auto result = [s](MagickCore::Image* out, MagickCore::ExceptionInfo* ex) {
        s->out = out;
        MagickCore::DestroyExceptionInfo(ex);
        return out != nullptr;
    };
    switch (row) {
    case Row::User5x5:
    case Row::Emboss: {
        std::vector<double> k;
        if (row == Row::User5x5)
            for (int v : kUserKernel)
                k.push_back(v / double(kUserScale));
        else
            k.assign(kEmbossMask, kEmbossMask + 9);
        const std::size_t side = row == Row::User5x5 ? 5 : 3;
        c.run = [k, side, result] {
            MagickCore::ExceptionInfo* ex = MagickCore::AcquireExceptionInfo();
            return result(MagickCore::ConvolveImage(MagickPhoto(), side, k.data(), ex), ex);
        };
        break;
    }
    case Row::Gaussian:
    case Row::GaussianAvx2:
        c.run = [result] {
            MagickCore::ExceptionInfo* ex = MagickCore::AcquireExceptionInfo();
            return result(MagickCore::BlurImage(MagickPhoto(), 0, kBlurSigma, ex), ex);
        };
        break;
    case Row::BicubicHalf:
        c.run = [result] {
            MagickCore::ExceptionInfo* ex = MagickCore::AcquireExceptionInfo();
            return result(
                MagickCore::ResizeImage(MagickPhoto(), kWidth / 2, kHeight / 2, MagickCore::CatromFilter, 1.0, ex),
                ex);
        };
        break;
    case Row::JpegSave:
        // The writer sets fields of the picture it writes: a clone that
        // shares the photo's pixels, with the same settings as the others.
        c.prepare = [s] {
            MagickCore::ExceptionInfo* ex = MagickCore::AcquireExceptionInfo();
            s->in = MagickCore::CloneImage(MagickPhoto(), 0, 0, MagickCore::MagickTrue, ex);
            MagickCore::DestroyExceptionInfo(ex);
            s->info = MagickCore::CloneImageInfo(nullptr);
            std::strcpy(s->info->magick, "JPEG");
            s->info->quality = 85;
            MagickCore::SetImageOption(s->info, "jpeg:sampling-factor", "2x2,1x1,1x1");
            MagickCore::SetImageOption(s->info, "jpeg:optimize-coding", "false");
            if (s->in)
                s->in->quality = 85;
        };
        c.run = [s] {
            if (!s->in)
                return false;
            MagickCore::ExceptionInfo* ex = MagickCore::AcquireExceptionInfo();
            std::size_t length = 0;
            s->blob = MagickCore::ImageToBlob(s->info, s->in, &length, ex);
            MagickCore::DestroyExceptionInfo(ex);
            return s->blob != nullptr && length > 0;
        };
        break;
    }
    return c;
}

// ------------------------------------------------------------------ the rows

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The ratios of the runs of two programs made in the same round.
struct Ratio {
    std::vector<double> rounds; // in round order; 0 where either run failed
    double median = -1, q1 = -1, q3 = -1;
};

// a[r] / b[r] round by round.
Ratio PairRatio(const std::vector<double>& a, const std::vector<double>& b)
{
    Ratio ratio;
    std::vector<double> q;
    for (std::size_t r = 0; r < a.size() && r < b.size(); ++r) {
        ratio.rounds.push_back(a[r] > 0 && b[r] > 0 ? a[r] / b[r] : 0.0);
        if (ratio.rounds.back() > 0)
            q.push_back(ratio.rounds.back());
    }
    if (!q.empty()) {
        std::sort(q.begin(), q.end());
        ratio.median = q[q.size() / 2];
        ratio.q1 = q[q.size() / 4];
        ratio.q3 = q[q.size() * 3 / 4];
    }
    return ratio;
}

struct Figures {
    double ms[3] = {-1, -1, -1};
    double faults[3] = {-1, -1, -1};
    Ratio vipsOverOurs, magickOverOurs, magickOverVips;
    std::string vipsConfig;
};

std::map<std::string, Figures>& Table()
{
    static std::map<std::string, Figures> t;
    return t;
}

std::vector<std::string>& Order()
{
    static std::vector<std::string> o;
    return o;
}

struct Runs {
    std::vector<double> ms, faults; // per round; -1 when that run failed
};

void RunOnce(const Contender& c, Runs& runs)
{
    c.prepare();
    const long f0 = MinorFaults();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = c.run();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long f1 = MinorFaults();
    c.finish();
    runs.ms.push_back(ok ? ms : -1.0);
    runs.faults.push_back(double(f1 - f0));
}

std::vector<double> Valid(const std::vector<double>& v)
{
    std::vector<double> out;
    for (double x : v)
        if (x >= 0)
            out.push_back(x);
    return out;
}

void RunRow(benchmark::State& state, Row row, int threads, const std::string& name)
{
    SetParallelThreadLimit(threads);
    const int peerThreads = threads > 0 ? threads : int(std::thread::hardware_concurrency());
    MagickPhoto();
    Magick::ResourceLimits::thread(peerThreads);
    std::vector<Contender> contenders{OursFor(row)};
#ifdef PAINT_HAVE_VIPS
    if (VipsReady()) {
        vips_concurrency_set(peerThreads);
        for (auto& [config, op] : VipsOps(row)) {
            auto r = std::make_shared<VipsResult>();
            contenders.push_back({config, 1, [] {}, [op, r] { return op(VipsPhoto(), *r); }, [r] { r->Free(); }});
        }
    }
#endif
    contenders.push_back(MagickFor(row));

    const std::size_t n = contenders.size();
    std::vector<Runs> runs(n);
    for (auto _ : state) {
        for (std::size_t c = 0; c < n; ++c)
            for (int w = 0; w < kWarmUps; ++w) {
                Runs ignored;
                RunOnce(contenders[c], ignored);
            }
        for (int r = 0; r < kRounds; ++r)
            for (std::size_t k = 0; k < n; ++k) {
                const std::size_t c = (std::size_t(r) + k) % n;
                RunOnce(contenders[c], runs[c]);
            }
    }

    Figures f;
    const Runs* best[3] = {nullptr, nullptr, nullptr};
    for (std::size_t c = 0; c < n; ++c) {
        const int p = contenders[c].peer;
        const double m = Median(Valid(runs[c].ms));
        if (m >= 0 && (f.ms[p] < 0 || m < f.ms[p])) {
            f.ms[p] = m;
            f.faults[p] = Median(runs[c].faults);
            best[p] = &runs[c];
            if (p == 1)
                f.vipsConfig = contenders[c].name;
        }
    }
    const std::vector<double> none;
    const auto& us = best[0] ? best[0]->ms : none;
    const auto& vips = best[1] ? best[1]->ms : none;
    const auto& magick = best[2] ? best[2]->ms : none;
    f.vipsOverOurs = PairRatio(vips, us);
    f.magickOverOurs = PairRatio(magick, us);
    f.magickOverVips = PairRatio(magick, vips);

    state.SetIterationTime(std::max(f.ms[0], 0.0) / 1000.0);
    state.counters["ours_ms"] = f.ms[0];
    state.counters["vips_ms"] = f.ms[1];
    state.counters["imagemagick_ms"] = f.ms[2];
    state.counters["vips_over_ours"] = f.vipsOverOurs.median;
    state.counters["imagemagick_over_ours"] = f.magickOverOurs.median;
    if (!Table().count(name))
        Order().push_back(name);
    Table()[name] = f;
    SetParallelThreadLimit(0);
}

void Register()
{
    const struct {
        const char* name;
        Row row;
    } rows[] = {{"UserFilter5x5", Row::User5x5},
                {"BicubicHalf", Row::BicubicHalf},
                {"JpegSave", Row::JpegSave},
                {"Emboss", Row::Emboss},
                {"Gaussian5", Row::Gaussian},
                {"Gaussian5/avx2", Row::GaussianAvx2}};
    for (const auto& r : rows)
        for (int threads : {0, 1}) {
            const std::string name =
                std::string("InProcess/") + r.name + (threads == 1 ? "/one-thread" : "/all-cores");
            const Row row = r.row;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [row, threads, name](benchmark::State& s) { RunRow(s, row, threads, name); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
        }
}

const int g_registered = (Register(), 0);

std::string RatioText(const Ratio& r)
{
    if (r.median < 0)
        return "-";
    char s[64];
    std::snprintf(s, sizeof s, "%.2f (%.2f-%.2f)", r.median, r.q1, r.q3);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    ShareOneAllocationArena(); // as the editor's main does first, and nothing else
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::string loadBefore = LoadAverage();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%d rounds, order rotated each round; ms: median of the rounds; ratios: median of the ratios of\n"
                "the two runs in each round (quartiles); faults: page faults of one run (median).\n"
                "Memory set up as the editor's main does; cores %u; load average %s before, %s after.\n\n",
                kRounds, std::thread::hardware_concurrency(), loadBefore.c_str(),
                LoadAverage().c_str());
    std::printf("%-32s %8s %8s %11s  %-20s %-20s %-20s %20s  %s\n", "row", "ours", "libvips", "ImageMagick",
                "libvips/ours", "IM/ours", "IM/libvips", "faults ours/vips/IM", "libvips as");
    for (const std::string& name : Order()) {
        const Figures& f = Table()[name];
        char faults[64];
        std::snprintf(faults, sizeof faults, "%.0f/%.0f/%.0f", f.faults[0], f.faults[1], f.faults[2]);
        std::printf("%-32s %8.1f %8.1f %11.1f  %-20s %-20s %-20s %20s  %s\n", name.c_str() + 10, f.ms[0], f.ms[1],
                    f.ms[2], RatioText(f.vipsOverOurs).c_str(), RatioText(f.magickOverOurs).c_str(),
                    RatioText(f.magickOverVips).c_str(), faults, f.vipsConfig.c_str());
    }
    std::printf("\nThe ratio of each round, in round order:\n");
    for (const std::string& name : Order()) {
        const Figures& f = Table()[name];
        const std::pair<const char*, const Ratio*> pairs[] = {
            {"libvips/ours", &f.vipsOverOurs}, {"IM/ours", &f.magickOverOurs}, {"IM/libvips", &f.magickOverVips}};
        for (const auto& [what, ratio] : pairs) {
            std::printf("%-32s %-13s", name.c_str() + 10, what);
            for (double q : ratio->rounds)
                std::printf(" %5.2f", q);
            std::printf("\n");
        }
    }
    return 0;
}
