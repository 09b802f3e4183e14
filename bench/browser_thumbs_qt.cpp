// The image browser on a folder of 200 12-megapixel JPEGs: the time until the
// first 20 thumbnails are shown and until all are, beside vipsthumbnail and
// ImageMagick's mogrify -thumbnail (with its reduced JPEG decode) on the same files.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/browser_bar.h"
#include "app/thumb_view_wnd.h"
#include "bench_support.h"
#include "platform/bitmap_qt.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 200;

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

double RunMs(const std::string& command)
{
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const auto t1 = std::chrono::steady_clock::now();
    return rc == 0 ? std::chrono::duration<double, std::milli>(t1 - t0).count() : -1.0;
}

// The peers on the first n files, thumbnails written to a scratch folder.
void PeerCounters(benchmark::State& state, int n)
{
    const fs::path out = fs::temp_directory_path() / "paint_bench_thumbs_out";
    fs::remove_all(out);
    fs::create_directories(out);
    std::string files;
    for (int i = 0; i < n; ++i)
        files += " " + (Folder() / ("photo" + std::to_string(i) + ".jpg")).string();
    state.counters["vips_ms"] = RunMs("vipsthumbnail -s 150" + files + " -o " + out.string() + "/%s.jpg");
    state.counters["imagemagick_ms"] = RunMs("mogrify-im6.q16 -path " + out.string() +
                                             " -define jpeg:size=300x300 -thumbnail 150x150" + files);
    fs::remove_all(out);
}

void BrowseUntil(benchmark::State& state, int shown)
{
    App();
    const QString folder = QString::fromStdString(Folder().string());
    for (auto _ : state) {
        CDlgBrowserPane pane;
        pane.resize(800, 600);
        pane.show();
        QElapsedTimer timer;
        timer.start();
        pane.LoadFolder(folder);
        CThumbViewWnd* grid = pane.Grid();
        while (grid->m_nLoaded < std::min(shown, grid->m_nFiles))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["files"] = shown;
    PeerCounters(state, shown);
}

void BM_BrowserFirst20(benchmark::State& state) { BrowseUntil(state, 20); }
void BM_BrowserAll200(benchmark::State& state) { BrowseUntil(state, kFiles); }

} // namespace

BENCHMARK(BM_BrowserFirst20)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserAll200)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
