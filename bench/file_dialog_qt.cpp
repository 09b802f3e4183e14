// The file dialog on a folder of 100,000 names of every length: the time
// until its list holds them all, and the CPU time the window's thread spends
// on it (sorting them in, measuring each name once for the rows' width, the
// list's layout).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "bench_app_qt.h"
#include "bench_support.h"
#include "platform/file_dialog_qt.h"

namespace {

double ThreadCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Folder {
    Folder()
    {
        BenchApplication();
        const std::string root = dir.path().toStdString();
        for (int i = 0; i < 100000; ++i) {
            // 3 to 80 characters, some Hangul, numbers in the names
            std::string name = (i % 7 ? "photo_" : "\xEA\xB7\xB8\xEB\xA6\xBC_") + std::to_string(i * 7919 % 100000);
            name += std::string(std::size_t(i % 60), 'x') + (i % 50 ? ".jpg" : "");
            const int fd = ::open((root + "/" + name).c_str(), O_WRONLY | O_CREAT, 0644);
            if (fd >= 0)
                ::close(fd);
        }
    }
    QTemporaryDir dir;
};

void BM_FileDialogListsAHundredThousandNames(benchmark::State& state)
{
    static Folder folder;
    double windowCpu = 0;
    for (auto _ : state) {
        const double before = ThreadCpuSeconds();
        UserFileDialog dlg(nullptr, QString(), folder.dir.path(), QStringLiteral("모든 파일 (*);;JPEG (*.jpg)"));
        dlg.show();
        while (dlg.IsBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents(); // the list's layout
        windowCpu += ThreadCpuSeconds() - before;
    }
    state.counters["window_thread_cpu_s"] = benchmark::Counter(windowCpu / double(state.iterations()));
}
BENCHMARK(BM_FileDialogListsAHundredThousandNames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
