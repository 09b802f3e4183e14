// The image browser on a folder of 200 12-megapixel JPEGs: the time until the
// first 20 thumbnails are shown and until all are, beside vipsthumbnail and
// ImageMagick's mogrify -thumbnail (with its reduced JPEG decode) on the same
// files.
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
#include <functional>
#include <string>
#include <vector>

#include "app/browser_bar.h"
#include "app/doc_image_io.h"
#include "app/thumb_view_wnd.h"
#include "bench_support.h"
#include "platform/bitmap_qt.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 200;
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

// The folder of photos, written once per machine.
const fs::path& Folder()
{
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / "paint_bench_thumbs";
        const fs::path last = d / ("photo" + std::to_string(kFiles - 1) + ".jpg");
        if (!fs::exists(last)) {
            fs::create_directories(d);
            const QImage photo = BitmapToImage(BenchPhoto());
            const fs::path first = d / "photo0.jpg";
            photo.save(QString::fromStdString(first.string()), "JPG", 90);
            for (int i = 1; i < kFiles; ++i)
                fs::copy_file(first, d / ("photo" + std::to_string(i) + ".jpg"), fs::copy_options::overwrite_existing);
        }
        return d;
    }();
    return dir;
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
double OursMs(int shown)
{
    const QString folder = QString::fromStdString(Folder().string());
    double ms = 0;
    {
        CDlgBrowserPane pane;
        pane.resize(800, 600);
        pane.show();
        const auto t0 = std::chrono::steady_clock::now();
        pane.LoadFolder(folder);
        CThumbViewWnd* grid = pane.Grid();
        while (grid->m_nLoaded < std::min(shown, grid->m_nFiles))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ms = MsSince(t0);
    }
    DocWaitForDecodes(std::chrono::seconds(60));
    return ms;
}

// The peers on the first n files, thumbnails written to a scratch folder in memory.
struct Peers {
    fs::path out;
    std::string files;
    explicit Peers(int n)
    {
        const fs::path shm("/dev/shm");
        out = (fs::is_directory(shm) ? shm : fs::temp_directory_path()) / "paint_bench_thumbs_out";
        fs::remove_all(out);
        fs::create_directories(out);
        for (int i = 0; i < n; ++i)
            files += " " + (Folder() / ("photo" + std::to_string(i) + ".jpg")).string();
    }
    ~Peers() { fs::remove_all(out); }
    double VipsMs() const { return RunMs("vipsthumbnail -s 150" + files + " -o " + out.string() + "/%s.jpg"); }
    double MagickMs() const
    {
        return RunMs("mogrify-im6.q16 -path " + out.string() + " -define jpeg:size=300x300 -thumbnail 150x150" +
                     files);
    }
};

void BrowseUntil(benchmark::State& state, int shown)
{
    App();
    const Peers peers(shown);
    const std::vector<std::function<double()>> programs = {
        [shown] { return OursMs(shown); }, [&peers] { return peers.VipsMs(); }, [&peers] { return peers.MagickMs(); }};
    for (const auto& run : programs) // every file read once before timing
        run();
    std::vector<double> times[3];
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            const int which = (k + round) % 3;
            times[which].push_back(programs[std::size_t(which)]());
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
}

void BM_BrowserFirst20(benchmark::State& state) { BrowseUntil(state, 20); }
void BM_BrowserAll200(benchmark::State& state) { BrowseUntil(state, kFiles); }

} // namespace

BENCHMARK(BM_BrowserFirst20)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserAll200)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);
