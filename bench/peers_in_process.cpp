// Four rows timed in this process beside libvips and ImageMagick (Magick++)
// on the same decoded 12-megapixel photo: the user's 5 x 5 convolution,
// bicubic halving, the JPEG save (quality 85, 4:2:0, standard Huffman
// tables, into memory) and emboss. Each row runs on one thread and on all
// cores. The three take turns round after round so that all see the same
// machine (the speed of a shared core drifts by more than the gaps measured),
// and each figure is the median of its rounds. libvips is tried in a few
// configurations and its best median counts. The closing table gives
// milliseconds: ours, libvips, ImageMagick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <Magick++.h>
#ifdef PAINT_HAVE_VIPS
#include <vips/vips.h>
#endif

#include "bench_support.h"
#include "image/paint_image.h"
#include "platform/codecs_internal.h"
#include "platform/parallel_rows.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kRounds = 15;

const int kUserKernel[25] = {1, 2, 3, 2, 1, 2, 4, 6, 4, 2, 3, 6, 9, 6, 3, 2, 4, 6, 4, 2, 1, 2, 3, 2, 1};
constexpr int kUserScale = 81;
// The 3 x 3 neighbourhood the emboss reads, as the peers' nearest work.
const double kEmbossMask[9] = {-1, -1, 0, -1, 0, 1, 0, 1, 1};

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F> double TimeMs(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    const bool ok = f();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return ok ? ms : -1.0;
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

// ------------------------------------------------------------------ ours

struct Ours {
    CPaintImage image;
    Bitmap preview, source, sized;
    std::vector<std::uint8_t> jpeg;
    Ours()
    {
        PutBenchPhoto(image);
        preview.Copy(BenchPhoto());
        source.Copy(BenchPhoto());
    }
};

Ours& Us()
{
    static Ours o;
    return o;
}

enum class Row { User5x5, BicubicHalf, JpegSave, Emboss };

// One run of ours, untimed set-up first, then the timed work.
double OursMs(Row row)
{
    Ours& o = Us();
    switch (row) {
    case Row::User5x5:
        return TimeMs([&] {
            o.image.UserFilter(&o.preview, &o.source, 0, 0, kWidth, kHeight, kUserKernel, kUserScale, 0, 1);
            return true;
        });
    case Row::BicubicHalf:
        o.sized.Copy(BenchPhoto());
        return TimeMs([&] { return o.sized.Size(kWidth / 2, kHeight / 2, SIZE_BICUBIC) == BITMAP_SUCCESS; });
    case Row::JpegSave:
        // Quality factor 30 is libjpeg's 85.
        return TimeMs([&] { return codec::WriteJpeg(BenchPhoto(), 30, o.jpeg) == BITMAP_SUCCESS; });
    case Row::Emboss:
        return TimeMs([&] {
            o.image.Emboss(&o.preview, &o.source, 0, 0, kWidth, kHeight, 135, 45, 20, 1);
            return true;
        });
    }
    return -1.0;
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
    const auto& rgb = RgbPhoto();
    return vips_image_new_from_memory(rgb.data(), rgb.size(), kWidth, kHeight, 3, VIPS_FORMAT_UCHAR);
}

VipsImage* VipsMaskImage(const double* values, int side, double scale)
{
    VipsImage* m = vips_image_new_matrix_from_array(side, side, values, side * side);
    if (m) {
        vips_image_set_double(m, "scale", scale);
        vips_image_set_double(m, "offset", 0);
    }
    return m;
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

// Evaluates out into memory; false when anything failed.
bool VipsFinish(int failed, VipsImage* out)
{
    if (failed || out == nullptr)
        return VipsFailed();
    std::size_t size = 0;
    void* bytes = vips_image_write_to_memory(out, &size);
    g_object_unref(out);
    if (bytes == nullptr)
        return VipsFailed();
    g_free(bytes);
    return true;
}

using VipsConfig = std::function<bool(VipsImage*)>;

std::vector<std::pair<std::string, VipsConfig>> VipsConfigs(Row row)
{
    switch (row) {
    case Row::User5x5:
    case Row::Emboss: {
        const bool user = row == Row::User5x5;
        std::vector<double> mask(user ? kUserKernel : nullptr, user ? kUserKernel + 25 : nullptr);
        if (!user)
            mask.assign(kEmbossMask, kEmbossMask + 9);
        const int side = user ? 5 : 3;
        const double scale = user ? kUserScale : 1;
        auto conv = [mask, side, scale](VipsPrecision precision) {
            return [mask, side, scale, precision](VipsImage* in) {
                VipsImage* m = VipsMaskImage(mask.data(), side, scale);
                VipsImage* out = nullptr;
                const int failed = m == nullptr || vips_conv(in, &out, m, "precision", precision, nullptr);
                if (m)
                    g_object_unref(m);
                return VipsFinish(failed, out);
            };
        };
        return {{"conv-integer", conv(VIPS_PRECISION_INTEGER)}, {"conv-float", conv(VIPS_PRECISION_FLOAT)}};
    }
    case Row::BicubicHalf:
        return {{"resize-cubic",
                 [](VipsImage* in) {
                     VipsImage* out = nullptr;
                     const int failed = vips_resize(in, &out, 0.5, "kernel", VIPS_KERNEL_CUBIC, nullptr);
                     return VipsFinish(failed, out);
                 }},
                {"reduce-cubic", [](VipsImage* in) {
                     VipsImage* out = nullptr;
                     const int failed = vips_reduce(in, &out, 2.0, 2.0, "kernel", VIPS_KERNEL_CUBIC, nullptr);
                     return VipsFinish(failed, out);
                 }}};
    case Row::JpegSave:
        return {{"jpegsave-buffer", [](VipsImage* in) {
                     void* buf = nullptr;
                     std::size_t len = 0;
                     const int failed = vips_jpegsave_buffer(in, &buf, &len, "Q", 85, "optimize_coding", FALSE,
                                                             "subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON, "strip",
                                                             TRUE, nullptr);
                     g_free(buf);
                     return !failed && len > 0 ? true : VipsFailed();
                 }}};
    }
    return {};
}
#endif

// ------------------------------------------------------------------ ImageMagick

Magick::Image& MagickPhoto()
{
    static Magick::Image image = [] {
        Magick::InitializeMagick(nullptr);
        Magick::Image i;
        i.read(kWidth, kHeight, "RGB", Magick::CharPixel, RgbPhoto().data());
        return i;
    }();
    return image;
}

// img: a copy of the photo with pixels of its own (made before the timing).
bool MagickRun(Row row, Magick::Image& img)
{
    try {
        switch (row) {
        case Row::User5x5: {
            double k[25];
            for (int i = 0; i < 25; ++i)
                k[i] = kUserKernel[i] / double(kUserScale);
            img.convolve(5, k);
            break;
        }
        case Row::Emboss:
            img.convolve(3, kEmbossMask);
            break;
        case Row::BicubicHalf:
            img.filterType(Magick::CatromFilter);
            img.resize(Magick::Geometry(kWidth / 2, kHeight / 2));
            break;
        case Row::JpegSave: {
            img.magick("JPEG");
            img.quality(85);
            img.defineValue("jpeg", "sampling-factor", "2x2,1x1,1x1");
            Magick::Blob blob;
            img.write(&blob);
            return blob.length() > 0;
        }
        }
        return img.columns() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// ------------------------------------------------------------------ the rows

struct Figures {
    double ours = -1, vips = -1, magick = -1;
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

void RunRow(benchmark::State& state, Row row, int threads, const std::string& name)
{
    SetParallelThreadLimit(threads);
    const int peerThreads = threads > 0 ? threads : int(std::thread::hardware_concurrency());
    Magick::ResourceLimits::thread(peerThreads);
#ifdef PAINT_HAVE_VIPS
    const bool vips = VipsReady();
    std::vector<std::pair<std::string, VipsConfig>> configs;
    VipsImage* in = nullptr;
    if (vips) {
        vips_concurrency_set(peerThreads);
        configs = VipsConfigs(row);
        in = VipsPhoto();
    }
#endif
    MagickPhoto();
    OursMs(row); // warm caches and first-touch pages for everyone
    for (auto _ : state) {
        std::vector<double> us, im;
#ifdef PAINT_HAVE_VIPS
        std::vector<std::vector<double>> them(configs.size());
#endif
        for (int r = 0; r < kRounds; ++r) {
            us.push_back(OursMs(row));
#ifdef PAINT_HAVE_VIPS
            for (std::size_t c = 0; c < configs.size(); ++c) {
                const double ms = TimeMs([&] { return configs[c].second(in); });
                if (ms >= 0)
                    them[c].push_back(ms);
            }
#endif
            // ImageMagick is many times slower: a few rounds tell its figure.
            if (r % 5 == 0) {
                Magick::Image img = MagickPhoto();
                img.modifyImage(); // its own pixels now, not at the first write
                const double ms = TimeMs([&] { return MagickRun(row, img); });
                if (ms >= 0)
                    im.push_back(ms);
            }
        }
        Figures f;
        f.ours = Median(us);
        f.magick = Median(im);
#ifdef PAINT_HAVE_VIPS
        for (std::size_t c = 0; c < configs.size(); ++c) {
            const double m = Median(them[c]);
            if (m >= 0 && (f.vips < 0 || m < f.vips)) {
                f.vips = m;
                f.vipsConfig = configs[c].first;
            }
        }
#endif
        state.SetIterationTime(f.ours / 1000.0);
        state.counters["ours_ms"] = f.ours;
        state.counters["vips_ms"] = f.vips;
        state.counters["imagemagick_ms"] = f.magick;
        state.counters["vips_over_ours"] = f.vips > 0 ? f.vips / f.ours : 0;
        if (!Table().count(name))
            Order().push_back(name);
        Table()[name] = f;
    }
#ifdef PAINT_HAVE_VIPS
    if (in)
        g_object_unref(in);
#endif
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
                {"Emboss", Row::Emboss}};
    for (const auto& r : rows)
        for (int threads : {1, 0}) {
            const std::string name = std::string("InProcess/") + r.name + (threads == 1 ? "/one-thread" : "/all-cores");
            const Row row = r.row;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [row, threads, name](benchmark::State& s) { RunRow(s, row, threads, name); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
        }
}

const int g_registered = (Register(), 0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-36s %10s %10s %12s  %s\n", "row (median ms)", "ours", "libvips", "ImageMagick", "libvips best of");
    for (const std::string& name : Order()) {
        const Figures& f = Table()[name];
        std::printf("%-36s %10.1f %10.1f %12.1f  %s%s\n", name.c_str(), f.ours, f.vips, f.magick,
                    f.vipsConfig.c_str(), f.vips > 0 && f.ours < f.vips ? "" : "  (libvips ahead)");
    }
    return 0;
}
