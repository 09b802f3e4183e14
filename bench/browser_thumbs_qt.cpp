// The image browser on a folder of 200 12-megapixel photos (the time until
// the first 20 thumbnails are shown and until all are) and on a folder of
// 10,000 small pictures (until all are), beside vipsthumbnail and
// ImageMagick's mogrify -thumbnail (with its reduced JPEG decode) on the same
// files. Each peer is one process over the files, as a user would run it on
// a folder. The photos differ as a camera's and the web's do: their sizes and
// sides, quality, chroma sampling, baseline or progressive, Huffman tables,
// and an EXIF block with a small picture of its own.
//
// Each round runs the three once, the order rotated by one each round (a
// shared machine's speed drifts by more than the gaps measured); figures are
// medians of the rounds. The same conditions for all: the photos are in the
// page cache (each program has read them before it is timed), the peers
// write their thumbnails to memory (/dev/shm) as ours keeps them in memory,
// and the next program starts once the one before has stopped every thread.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include <sys/resource.h>

#include <jpeglib.h>

#include "app/browser_bar.h"
#include "app/image_preview.h"
#include "app/thumb_view_wnd.h"
#include "bench_app_qt.h"
#include "bench_support.h"
#include "platform/bitmap_qt.h"
#include "platform/random.h"
#include "platform/user_file_reads_qt.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 200;
constexpr int kSmallPictures = 10000;
constexpr int kRounds = 5;

QApplication& App() { return BenchApplication(); }

// A folder of count copies of one JPEG, named stem0.jpg, stem1.jpg, ...
struct PictureFolder {
    fs::path dir;
    std::string stem;
    int count = 0;
    fs::path File(int i) const { return dir / (stem + std::to_string(i) + ".jpg"); }
};

// Written once per machine.
PictureFolder MakeFolder(const char* name, const char* stem, int count, const QImage& picture, int quality)
{
    PictureFolder folder{fs::temp_directory_path() / name, stem, count};
    if (!fs::exists(folder.File(count - 1))) {
        fs::create_directories(folder.dir);
        picture.save(QString::fromStdString(folder.File(0).string()), "JPG", quality);
        for (int i = 1; i < count; ++i)
            fs::copy_file(folder.File(0), folder.File(i), fs::copy_options::overwrite_existing);
    }
    return folder;
}

// How one photo of the folder is written.
struct PhotoKind {
    int width = 4000, height = 3000;
    int quality = 90;
    int hSamp = 2, vSamp = 2; // the luma's sampling factors: 2 x 2 is 4:2:0, 2 x 1 4:2:2, 1 x 1 4:4:4
    bool progressive = false;
    bool optimized = false; // Huffman tables of its own (a camera writes the standard ones)
    int orientation = 1;
    double grain = 3; // the sensor's noise, in levels
    float detail = 30; // the fine texture over the whole scene, in levels
};

PhotoKind KindOf(int index)
{
    static const int sizes[][2] = {{4000, 3000}, {3000, 4000}, {4032, 3024}, {3024, 4032},
                                   {4288, 2848}, {4240, 2832}, {4000, 2672}, {3968, 2976}};
    static const int qualities[] = {75, 80, 85, 88, 90, 92, 95, 98};
    RandomGenerator rng(std::uint32_t(1000 + index * 7919));
    PhotoKind k;
    const auto pick = [&rng](int n) { return int(rng.Next() % std::uint32_t(n)); };
    const int* size = sizes[pick(8)];
    k.width = size[0];
    k.height = size[1];
    k.quality = qualities[pick(8)];
    const int sampling = pick(10); // most are 4:2:0
    k.hSamp = sampling < 2 ? 1 : 2;
    k.vSamp = sampling < 4 ? 1 : 2;
    k.progressive = pick(10) < 3;
    k.optimized = k.progressive || pick(2) == 0;
    const int turn = pick(10);
    k.orientation = turn < 7 ? 1 : turn < 9 ? 6 : 8;
    k.grain = 2.0 + pick(10);
    k.detail = float(15 + pick(40));
    return k;
}

// Fractal noise, one tile shared by every photo (each samples it at its own
// place and scale): foliage, gravel, fabric.
struct NoiseTile {
    static constexpr int kSide = 1024;
    std::vector<float> v = std::vector<float>(std::size_t(kSide) * kSide, 0.f);
    NoiseTile()
    {
        RandomGenerator rng(99);
        for (int cell = 4; cell <= 256; cell *= 2) {
            const int n = kSide / cell;
            std::vector<float> grid(std::size_t(n) * n);
            for (float& g : grid)
                g = float(rng.Next() % 2001) / 1000.f - 1.f;
            const float weight = float(cell) / 256.f;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const float fx = float(x) / cell, fy = float(y) / cell;
                    const int x0 = int(fx), y0 = int(fy);
                    const float ax = fx - x0, ay = fy - y0;
                    const auto at = [&](int gx, int gy) { return grid[std::size_t((gy % n) * n + gx % n)]; };
                    const float top = at(x0, y0) * (1 - ax) + at(x0 + 1, y0) * ax;
                    const float bottom = at(x0, y0 + 1) * (1 - ax) + at(x0 + 1, y0 + 1) * ax;
                    v[std::size_t(y) * kSide + std::size_t(x)] += weight * (top * (1 - ay) + bottom * ay);
                }
        }
    }
    float At(int x, int y) const { return v[std::size_t(y & (kSide - 1)) * kSide + std::size_t(x & (kSide - 1))]; }
};

// A scene of one photo: a smooth sky-and-ground of a few colours, shapes
// with hard and soft edges, textured regions and the sensor's grain.
class Scene {
public:
    Scene(const PhotoKind& kind, int index, const NoiseTile& noise)
        : m_kind(kind), m_noise(noise), m_rng(std::uint32_t(5000 + index * 104729))
    {
        for (float& c : m_corners)
            c = float(m_rng.Next() % 256);
        const int shapes = 20 + int(m_rng.Next() % 40);
        for (int i = 0; i < shapes; ++i) {
            Shape s;
            s.cx = float(m_rng.Next() % std::uint32_t(kind.width));
            s.cy = float(m_rng.Next() % std::uint32_t(kind.height));
            s.rx = float(40 + m_rng.Next() % std::uint32_t(kind.width / 4));
            s.ry = float(40 + m_rng.Next() % std::uint32_t(kind.height / 4));
            for (float& c : s.colour)
                c = float(m_rng.Next() % 256);
            s.texture = float(m_rng.Next() % 90);
            s.scale = 1 + int(m_rng.Next() % 3);
            m_shapes.push_back(s);
        }
        m_offset = int(m_rng.Next() % 4096);
    }

    // Row y in R, G, B order.
    void Row(int y, std::uint8_t* out)
    {
        const int w = m_kind.width;
        const float fy = float(y) / float(m_kind.height);
        for (int x = 0; x < w; ++x) {
            const float fx = float(x) / float(w);
            for (int c = 0; c < 3; ++c) {
                const float top = m_corners[c] * (1 - fx) + m_corners[3 + c] * fx;
                const float bottom = m_corners[6 + c] * (1 - fx) + m_corners[9 + c] * fx;
                m_row[std::size_t(x) * 3 + std::size_t(c)] = top * (1 - fy) + bottom * fy;
            }
            const float t = m_kind.detail * m_noise.At(x * 3 + m_offset, y * 3);
            for (int c = 0; c < 3; ++c)
                m_row[std::size_t(x) * 3 + std::size_t(c)] += t * (0.8f + 0.2f * float(c));
        }
        for (const Shape& s : m_shapes) {
            const float dy = (float(y) - s.cy) / s.ry;
            if (dy <= -1 || dy >= 1)
                continue;
            const float half = s.rx * std::sqrt(1 - dy * dy);
            const int x0 = std::max(0, int(s.cx - half)), x1 = std::min(w, int(s.cx + half));
            for (int x = x0; x < x1; ++x) {
                const float t = s.texture * m_noise.At((x + m_offset) / s.scale, (y + m_offset) / s.scale);
                for (int c = 0; c < 3; ++c)
                    m_row[std::size_t(x) * 3 + std::size_t(c)] = s.colour[c] + t;
            }
        }
        const int grain = int(m_kind.grain * 2) + 1;
        for (int i = 0; i < w * 3; ++i) {
            const int n = int(m_rng.Next() % std::uint32_t(grain)) - grain / 2;
            out[i] = std::uint8_t(std::clamp(int(m_row[std::size_t(i)]) + n, 0, 255));
        }
    }

private:
    struct Shape {
        float cx, cy, rx, ry;
        float colour[3];
        float texture;
        int scale;
    };
    const PhotoKind& m_kind;
    const NoiseTile& m_noise;
    RandomGenerator m_rng;
    float m_corners[12] = {};
    std::vector<Shape> m_shapes;
    int m_offset = 0;
    std::vector<float> m_row = std::vector<float>(std::size_t(m_kind.width) * 3);
};

// An EXIF block (little-endian TIFF) with a camera's usual first entries and
// its small picture.
std::vector<JOCTET> ExifBlock(const PhotoKind& kind, const std::vector<unsigned char>& small)
{
    std::vector<JOCTET> b;
    b.reserve(256 + small.size());
    const auto u16 = [&b](unsigned v) { b.push_back(JOCTET(v & 0xFF)); b.push_back(JOCTET(v >> 8)); };
    const auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
    const char make[] = "Maker";
    const char model[] = "Camera 12";
    const char when[] = "2026:12:17 08:00:00";
    // IFD0: 5 entries at 8, then the strings; IFD1 after them.
    const unsigned ifd0 = 8, strings = ifd0 + 2 + 5 * 12 + 4;
    const unsigned ifd1 = strings + sizeof make + sizeof model + sizeof when;
    const unsigned picture = ifd1 + 2 + 2 * 12 + 4;
    u16('E' | 'x' << 8);
    u16('i' | 'f' << 8);
    u16(0);
    u16('I' | 'I' << 8);
    u16(42);
    u32(ifd0);
    u16(5);
    u16(0x010F); u16(2); u32(sizeof make); u32(strings);
    u16(0x0110); u16(2); u32(sizeof model); u32(strings + sizeof make);
    u16(0x0112); u16(3); u32(1); u32(unsigned(kind.orientation));
    u16(0x0128); u16(3); u32(1); u32(2);
    u16(0x0132); u16(2); u32(sizeof when); u32(strings + sizeof make + sizeof model);
    u32(ifd1);
    b.insert(b.end(), make, make + sizeof make);
    b.insert(b.end(), model, model + sizeof model);
    b.insert(b.end(), when, when + sizeof when);
    u16(2);
    u16(0x0201); u16(4); u32(1); u32(picture);
    u16(0x0202); u16(4); u32(1); u32(unsigned(small.size()));
    u32(0);
    b.insert(b.end(), small.begin(), small.end());
    return b;
}

// The camera's small picture: 160 x 120 of grey.
std::vector<unsigned char> SmallPicture()
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = 160;
    c.image_height = 120;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 80, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(160 * 3);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160 * 3; ++x)
            row[std::size_t(x)] = std::uint8_t(x + y);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<unsigned char> bytes(mem, mem + size);
    std::free(mem);
    return bytes;
}

void WritePhoto(const fs::path& path, int index, const NoiseTile& noise, const std::vector<unsigned char>& small)
{
    const PhotoKind kind = KindOf(index);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(kind.width);
    c.image_height = JDIMENSION(kind.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, kind.quality, TRUE);
    c.comp_info[0].h_samp_factor = kind.hSamp;
    c.comp_info[0].v_samp_factor = kind.vSamp;
    c.optimize_coding = kind.optimized ? TRUE : FALSE;
    c.write_JFIF_header = FALSE;
    if (kind.progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    const std::vector<JOCTET> exif = ExifBlock(kind, small);
    jpeg_write_marker(&c, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
    Scene scene(kind, index, noise);
    std::vector<std::uint8_t> row(std::size_t(kind.width) * 3);
    for (int y = 0; y < kind.height; ++y) {
        scene.Row(y, row.data());
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

// Written once per machine (a few threads: it takes a while), each photo
// under a temporary name until it is whole.
const PictureFolder& Photos()
{
    static const PictureFolder folder = [] {
        PictureFolder f{fs::temp_directory_path() / "paint_bench_thumbs_photos", "photo", kPhotos};
        bool whole = true;
        for (int i = 0; i < kPhotos; ++i)
            whole = whole && fs::exists(f.File(i));
        if (whole)
            return f;
        fs::create_directories(f.dir);
        const NoiseTile noise;
        const std::vector<unsigned char> small = SmallPicture();
        std::atomic<int> next{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = next++; i < kPhotos; i = next++) {
                    const fs::path part = f.dir / ("part" + std::to_string(i));
                    WritePhoto(part, i, noise, small);
                    fs::rename(part, f.File(i));
                }
            });
        for (std::thread& t : threads)
            t.join();
        return f;
    }();
    return folder;
}

// Small pictures: each decodes in next to no time, so what is measured is
// the panel's own work per file.
const PictureFolder& SmallPictures()
{
    static const PictureFolder folder = [] {
        QImage tiny(32, 24, QImage::Format_RGB32);
        for (int y = 0; y < tiny.height(); ++y)
            for (int x = 0; x < tiny.width(); ++x)
                tiny.setPixel(x, y, qRgb(x * 8, y * 10, 128));
        return MakeFolder("paint_bench_small_pictures", "s", kSmallPictures, tiny, 90);
    }();
    return folder;
}

double MsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double RunMs(const std::string& command)
{
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double ms = MsSince(t0);
    return rc == 0 ? ms : -1.0;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The browser panel until shown thumbnails are in; the decodes left when it
// closes have stopped before the time is returned (they would slow the next program).
double OursMs(const PictureFolder& pictures, int shown)
{
    const QString folder = QString::fromStdString(pictures.dir.string());
    double ms = 0;
    {
        CDlgBrowserPane pane;
        pane.resize(800, 600);
        pane.show();
        const auto t0 = std::chrono::steady_clock::now();
        pane.LoadFolder(folder);
        CThumbViewWnd* grid = pane.Grid();
        while (grid->m_nLoaded < std::min(shown, grid->m_nFiles))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // blocks: a timed call returns at once when idle
        ms = MsSince(t0);
    }
    WaitForUserFileReads(std::chrono::seconds(60));
    return ms;
}

// The peers on the first n files, thumbnails written to a scratch folder in
// memory, each run in the folder on the files' names (all of them by a
// pattern the shell expands: a list of 10,000 paths is longer than one
// argument may be).
struct Peers {
    fs::path out;
    std::string folder;
    std::string files;
    Peers(const PictureFolder& pictures, int n)
    {
        const fs::path shm("/dev/shm");
        out = (fs::is_directory(shm) ? shm : fs::temp_directory_path()) / "paint_bench_thumbs_out";
        fs::remove_all(out);
        fs::create_directories(out);
        folder = "cd " + pictures.dir.string() + " && ";
        if (n == pictures.count) {
            files = " " + pictures.stem + "*.jpg";
        } else {
            for (int i = 0; i < n; ++i)
                files += " " + pictures.File(i).filename().string();
        }
    }
    ~Peers() { fs::remove_all(out); }
    double VipsMs() const { return RunMs(folder + "vipsthumbnail -s 150" + files + " -o " + out.string() + "/%s.jpg"); }
    // Eight processes at once, each on an eighth of the files (for
    // comparison: a user does not run it so on a folder).
    double EightVipsMs(int n) const
    {
        return RunMs(folder + "printf '%s\\n'" + files + " | xargs -P 8 -n " + std::to_string((n + 7) / 8) +
                     " vipsthumbnail -s 150 -o " + out.string() + "/%s.jpg");
    }
    double MagickMs() const
    {
        return RunMs(folder + "mogrify-im6.q16 -path " + out.string() + " -define jpeg:size=300x300 -thumbnail 150x150" +
                     files);
    }
};

// CPU milliseconds (user and system, every thread) of this process and of
// the children waited for.
double CpuMs(int who)
{
    struct rusage u {};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

std::string LoadAverage()
{
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    return a + " " + b + " " + c;
}

void BrowseUntil(benchmark::State& state, const PictureFolder& pictures, int shown)
{
    App();
    const Peers peers(pictures, shown);
    const std::vector<std::function<double()>> programs = {[&pictures, shown] { return OursMs(pictures, shown); },
                                                           [&peers] { return peers.VipsMs(); },
                                                           [&peers] { return peers.MagickMs(); },
                                                           [&peers, shown] { return peers.EightVipsMs(shown); }};
    const int kinds = int(programs.size());
    for (const auto& run : programs) // every file read once before timing
        run();
    const std::string loadBefore = LoadAverage();
    std::vector<double> times[4], cpu[4];
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < kinds; ++k) {
            const int which = (k + round) % kinds;
            const int who = which == 0 ? RUSAGE_SELF : RUSAGE_CHILDREN;
            const double cpu0 = CpuMs(who);
            times[which].push_back(programs[std::size_t(which)]());
            cpu[which].push_back(CpuMs(who) - cpu0);
        }
        ++round;
        state.SetIterationTime(times[0].back() / 1000.0);
    }
    const double ours = Median(times[0]);
    state.counters["files"] = shown;
    state.counters["ours_median_ms"] = ours;
    state.counters["vips_ms"] = Median(times[1]);
    state.counters["imagemagick_ms"] = Median(times[2]);
    state.counters["eight_vips_ms"] = Median(times[3]);
    if (ours > 0) {
        state.counters["vips_over_ours"] = Median(times[1]) / ours;
        state.counters["eight_vips_over_ours"] = Median(times[3]) / ours;
    }
    // CPU a file: ours counts the panel's every thread until the last decode stopped.
    state.counters["ours_cpu_ms_per_file"] = Median(cpu[0]) / shown;
    state.counters["vips_cpu_ms_per_file"] = Median(cpu[1]) / shown;
    state.counters["imagemagick_cpu_ms_per_file"] = Median(cpu[2]) / shown;
    state.counters["eight_vips_cpu_ms_per_file"] = Median(cpu[3]) / shown;
    state.SetLabel("load " + loadBefore + " before, " + LoadAverage() + " after");
}

// CPU of one thread's decode of each photo for its cell (no scheduling, no
// panel): the cost per file the panel's workers share out.
void BM_ThumbnailDecodeOneThread(benchmark::State& state)
{
    const PictureFolder& photos = Photos();
    const auto threadMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    };
    double ms = 0;
    for (auto _ : state) {
        const double t0 = threadMs();
        for (int i = 0; i < photos.count; ++i)
            benchmark::DoNotOptimize(DecodeImagePreview(QString::fromStdString(photos.File(i).string()),
                                                        QSize(kThumbnailBox, kThumbnailBox)));
        ms += threadMs() - t0;
    }
    state.counters["cpu_ms_per_file"] = ms / double(state.iterations()) / photos.count;
}

void BM_BrowserFirst20(benchmark::State& state) { BrowseUntil(state, Photos(), 20); }
void BM_BrowserAll200(benchmark::State& state) { BrowseUntil(state, Photos(), kPhotos); }
void BM_BrowserTenThousandSmall(benchmark::State& state) { BrowseUntil(state, SmallPictures(), kSmallPictures); }

} // namespace

BENCHMARK(BM_ThumbnailDecodeOneThread)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserFirst20)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserAll200)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserTenThousandSmall)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);
