// The image browser on a folder of 200 12-megapixel JPEGs (the time until the
// first 20 thumbnails are shown and until all are) and on a folder of 10,000
// small ones (until all are), beside vipsthumbnail and ImageMagick's mogrify
// -thumbnail (with its reduced JPEG decode) on the same files. Each peer is
// one process over the files, as a user would run it on a folder.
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

#include <sys/resource.h>

#include "app/browser_bar.h"
#include "app/doc_image_io.h"
#include "app/thumb_view_wnd.h"
#include "bench_support.h"
#include "platform/bitmap_qt.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 200;
constexpr int kSmallPictures = 10000;
constexpr int kRounds = 5;

QApplication& App()
{
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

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

const PictureFolder& Photos()
{
    static const PictureFolder folder =
        MakeFolder("paint_bench_thumbs", "photo", kPhotos, BitmapToImage(BenchPhoto()), 90);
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
    DocWaitForDecodes(std::chrono::seconds(60));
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
                                                           [&peers] { return peers.MagickMs(); }};
    for (const auto& run : programs) // every file read once before timing
        run();
    const std::string loadBefore = LoadAverage();
    std::vector<double> times[3], cpu[3];
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            const int which = (k + round) % 3;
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
    if (ours > 0)
        state.counters["vips_over_ours"] = Median(times[1]) / ours;
    // CPU a file: ours counts the panel's every thread until the last decode stopped.
    state.counters["ours_cpu_ms_per_file"] = Median(cpu[0]) / shown;
    state.counters["vips_cpu_ms_per_file"] = Median(cpu[1]) / shown;
    state.counters["imagemagick_cpu_ms_per_file"] = Median(cpu[2]) / shown;
    state.SetLabel("load " + loadBefore + " before, " + LoadAverage() + " after");
}

void BM_BrowserFirst20(benchmark::State& state) { BrowseUntil(state, Photos(), 20); }
void BM_BrowserAll200(benchmark::State& state) { BrowseUntil(state, Photos(), kPhotos); }
void BM_BrowserTenThousandSmall(benchmark::State& state) { BrowseUntil(state, SmallPictures(), kSmallPictures); }

} // namespace

BENCHMARK(BM_BrowserFirst20)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserAll200)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserTenThousandSmall)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);
