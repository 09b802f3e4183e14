// The program's file workers, on an X server under a window manager, most
// with the file-call stand-in preloaded (the test run again by itself, its
// folder slow): a walk through the Open dialog's rows starts few threads and
// looks at the row it stops on; with no thread to be had, a read is refused
// with the memory message and never made on the window's thread; the
// browser's grid shows names from the listing before it looks at any file,
// keeps them sorted as late ones come, and stops looking once the folder is
// left; the Open dialog's preview and 정보 go with the folder left.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "app/browser_bar.h"
#include "app/dlg_open_image.h"
#include "app/image_preview.h"
#include "app/thumb_view_wnd.h"
#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"
#include "shell_fixture.h"
#include "../real_paint.h"
#include "../watched_run.h"
#include "../test_paths.h"

using namespace realpaint;

namespace {

// Shows dlg on folder, waits until it lists rows names, and makes it the
// active window with its list in focus; the list, null when it did not come so.
QListView* ShowOn(CDlgImageFile& dlg, const QString& folder, int rows)
{
    dlg.setDirectory(folder);
    dlg.setGeometry(60, 60, 800, 440);
    dlg.show();
    auto* list = dlg.findChild<QListView*>(QStringLiteral("listView"));
    if (!QTest::qWaitForWindowExposed(&dlg) || !list
        || !WaitUntil([&] { return !dlg.IsBusy() && list->model()->rowCount() == rows; }))
        return nullptr;
    Xdo({"windowactivate", "--sync", QString::number(dlg.winId())});
    if (!WaitUntil([&] { return dlg.isActiveWindow(); }))
        return nullptr;
    list->setFocus();
    return list;
}

bool IsWatchedRun() { return std::getenv(watched::kWatchedFolder) != nullptr; }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kStandInLoads = false; // it would come before the sanitizer's runtime
#else
constexpr bool kStandInLoads = true;
#endif

// In the run under the stand-in, the test is body; else it is the part
// that starts that run and reads its calls.
#define WATCHED_PART(body)                                                                                             \
    if (IsWatchedRun())                                                                                                \
        return body;                                                                                                   \
    if (!kStandInLoads)                                                                                                \
        GTEST_SKIP() << "the stand-in cannot be loaded"

class FileWorkers : public ShellTest {
protected:
    static void SetUpTestSuite() { SharedWindowManager(); }
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(SharedWindowManager().Running()) << "openbox (scripts/setup) runs the window manager";
    }
    // Runs this test again under the stand-in watching folder, with vars
    // added to its environment; the calls it wrote down.
    QStringList RunWatched(const QString& folder, const QStringList& vars)
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name = QString::fromLatin1(test->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(test->name());
        const QString log = dir.filePath(QStringLiteral("calls.log"));
        EXPECT_EQ(watched::Run(name, folder, log, vars), 0) << "the run under the stand-in passed";
        return watched::Calls(log);
    }
};
QString Watched() { return UserPathFromBytes(std::getenv(watched::kWatchedFolder)); }

// The names of this process's threads, as the kernel has them.
QStringList ThreadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}
// The threads that may look at files: all but the pools that draw, which
// come and go with the previews (the picture's row workers, and Qt's own
// pool that scales and converts large images), whatever the files do.
int ThreadsOfThisProcess()
{
    const QStringList names = ThreadNames();
    return int(names.size() - names.count(QStringLiteral("paint-rows")) - names.count(QStringLiteral("Thread (pooled)")));
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A metafile whose placeable header gives it a size: the browser lists it.
QByteArray PlaceableMetafile()
{
    const unsigned char header[22] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 100, 0, 50, 0, 0x60, 0, 0, 0, 0, 0, 0, 0};
    return QByteArray(reinterpret_cast<const char*>(header), sizeof header);
}

// The calls of the log the stand-in wrote that match pattern (after the
// "<main|worker> <thread> " part), each once (not again as " waited").
QStringList CallsMatching(const QStringList& calls, const QString& pattern)
{
    return calls.filter(QRegularExpression(QStringLiteral("^\\S+ ") + pattern + QStringLiteral("$")));
}

// The grid's order for the plain names here: without regard to case.
bool Before(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }
bool Sorted(const QStringList& names) { return std::is_sorted(names.begin(), names.end(), Before); }

} // namespace

// ---------------------------------------------------------------- the Open dialog's walk

namespace {

constexpr int kRows = 200;

QString RowName(int i) { return QStringLiteral("r%1.png").arg(i, 3, 10, QLatin1Char('0')); }

// Run under the stand-in, each stat in the folder taking seconds.
void WalkTheRows()
{
    const QString folder = Watched();
    CDlgImageFile dlg(true);
    QListView* list = ShowOn(dlg, folder, kRows);
    ASSERT_NE(list, nullptr);
    const int before = ThreadsOfThisProcess();
    Key(QStringLiteral("Home"));
    Xdo({"key", "--clearmodifiers", "--delay", "5", "--repeat", QString::number(kRows - 1), "Down"});
    ASSERT_TRUE(WaitUntil([&] { return list->currentIndex().row() == kRows - 1; })) << "every row walked";
    EXPECT_LE(ThreadsOfThisProcess() - before, 3)
        << "threads started by a walk of " << kRows << " rows; now: " << ThreadNames().join(QLatin1Char(' ')).toStdString();
    const QString last = folder + QLatin1Char('/') + RowName(kRows - 1);
    EXPECT_TRUE(WaitUntil([&] { return dlg.m_strPath == last; }, 120000)) << "the row the walk stopped on is looked at";
}

} // namespace

TEST_F(FileWorkers, AWalkThroughTheOpenDialogOnASlowFolderLooksAtTheRowItStopsOn)
{
    WATCHED_PART(WalkTheRows());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::red);
    for (int i = 0; i < kRows; ++i)
        ASSERT_TRUE(dot.save(folder.filePath(RowName(i))));
    const QStringList calls = RunWatched(folder.path(), {"PAINT_WATCH_MS=5000", "PAINT_WATCH_SLOW=stat"});
    const QStringList looked = CallsMatching(calls, QStringLiteral("paint-look stat .*/r\\d+\\.png"));
    EXPECT_LE(looked.size(), 4) << "rows looked at:\n" << looked.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(watched::OnTheWindowsThread(calls), "");
}

// ---------------------------------------------------------------- no thread to be had

namespace {

// Run under the stand-in with thread creation refusable.
void RefuseEveryKindOfJob(RecordingMessageSink& sink)
{
    const auto refuse = reinterpret_cast<void (*)(int)>(::dlsym(RTLD_DEFAULT, "PaintRefuseThreads"));
    ASSERT_NE(refuse, nullptr) << "the thread refuser is preloaded";
    // Qt's own threads (the accessibility bridge's bus) start before.
    QLabel().setText(QStringLiteral("-"));
    // None of the program's workers is left from before: a job would go to it.
    ASSERT_TRUE(WaitUntil([] {
        for (const QByteArray name : {"paint-files", "paint-look", "paint-open", "paint-save", "paint-preview"})
            if (ThreadsNamed(QCoreApplication::applicationPid(), name) > 0)
                return false;
        return true;
    }));
    const std::string file = UserPathBytes(Watched()) + "/a.bmp";
    const auto read = [file] {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    };
    QObject context;
    const std::string memory = OutOfMemoryText(false);
    struct Row {
        const char* job;
        std::function<bool(std::function<void()>)> start; // false: refused
        bool told;                                        // the message comes at once
    } rows[] = {
        {"an open", [](std::function<void()> work) { return ReadUserFile(std::move(work)); }, true},
        {"a save", [](std::function<void()> work) { return WriteUserFile(std::move(work)); }, true},
        {"a look",
         [&context](std::function<void()> work) { return AskUserFiles("paint-look", &context, std::move(work), [] {}); },
         false},
        {"a preview",
         [](std::function<void()> work) {
             return StartPreviewDecode(
                 "paint-preview", DecodeTurns::Preview(), std::make_shared<std::atomic<bool>>(false),
                 [] { return std::int64_t(0); },
                 [work] {
                     work();
                     return ImagePreviewResult();
                 },
                 [](const ImagePreviewResult&) {});
         },
         false},
    };
    refuse(1);
    for (const Row& row : rows) {
        sink.entries.clear();
        auto ran = std::make_shared<std::atomic<bool>>(false);
        EXPECT_FALSE(row.start([ran, read] {
            *ran = true;
            read();
        })) << row.job;
        EXPECT_FALSE(*ran) << row.job << " ran with no thread";
        if (row.told) {
            ASSERT_EQ(sink.entries.size(), 1u) << row.job;
            EXPECT_EQ(sink.entries[0].text, memory) << row.job;
        }
    }
    // The Open dialog's look at a row says so once (made now: its listing
    // would leave a worker behind).
    sink.entries.clear();
    CDlgImageFile dlg(true);
    dlg.OnFileNameChange(UserPathFromBytes(file));
    EXPECT_TRUE(WaitUntil([&] { return !sink.entries.empty(); })) << "the look refused is said";
    EXPECT_EQ(sink.entries.size(), 1u);
    EXPECT_TRUE(dlg.m_strPath.isEmpty());
    refuse(0);
    // With a thread to be had, the same read runs, on a worker.
    sink.entries.clear();
    EXPECT_TRUE(ReadUserFile(read));
    EXPECT_TRUE(sink.entries.empty());
}

} // namespace

TEST_F(FileWorkers, WithNoThreadToBeHadAJobIsRefusedAndNeverRunOnTheWindowsThread)
{
    WATCHED_PART(RefuseEveryKindOfJob(sink));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_NO_FATAL_FAILURE(WriteBytes(folder.filePath(QStringLiteral("a.bmp")), QByteArray("BM")));
    const QStringList calls = RunWatched(folder.path(), {QStringLiteral("LD_PRELOAD=") + QString::fromUtf8(testpaths::kSlowReadsLib)
                                                         + QLatin1Char(':') + QString::fromUtf8(testpaths::kNoThreadsLib)});
    EXPECT_EQ(watched::OnTheWindowsThread(calls), "");
    EXPECT_TRUE(watched::ReachedOnAWorker(calls, folder.filePath(QStringLiteral("a.bmp"))))
        << "the read with a thread to be had";
}

// ---------------------------------------------------------------- the browser's grid

namespace {

// The files of the browser's folder: plain pictures, metafiles (whose
// header is read before they show) among them in name order, a link.
QStringList PlainNames()
{
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QStringLiteral("p%1.bmp").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}
QStringList LateNames()
{
    QStringList names{QStringLiteral("a.wmf"), QStringLiteral("l.bmp"), QStringLiteral("zz.wmf")};
    for (int i = 0; i < 10; ++i)
        names << QStringLiteral("p%1x.wmf").arg(i * 4, 2, 10, QLatin1Char('0'));
    return names;
}
constexpr int kManyMetafiles = 300;

// Run under the stand-in, every call in the folder taking 50 ms.
void BrowseTheFolder()
{
    const QString folder = Watched();
    const QString log = QString::fromLocal8Bit(std::getenv("PAINT_WATCH_LOG"));
    const auto mark = [&log](const char* line) {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(line);
    };
    CDlgBrowserPane pane;
    pane.setGeometry(60, 60, 900, 600);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    CThumbViewWnd& grid = *pane.Grid();

    QStringList expected = PlainNames() + LateNames();
    std::sort(expected.begin(), expected.end(), Before);
    ASSERT_TRUE(pane.LoadFolder(folder + QStringLiteral("/mixed")));
    ASSERT_TRUE(WaitUntil([&] { return grid.GetCount() > 0; }));
    const QStringList first = grid.m_names;
    for (const QString& name : PlainNames())
        EXPECT_TRUE(first.contains(name)) << name.toStdString() << " shows with the first names";
    bool sorted = true;
    EXPECT_TRUE(WaitUntil([&] {
        sorted = sorted && Sorted(grid.m_names);
        return grid.GetCount() == expected.size();
    })) << "the late files came";
    EXPECT_TRUE(sorted) << "the grid was out of order on the way";
    EXPECT_EQ(grid.m_names, expected);

    // A folder of many metafiles, glanced at and left: the looks stop.
    ASSERT_TRUE(pane.LoadFolder(folder + QStringLiteral("/many")));
    ASSERT_TRUE(WaitUntil([&] { return grid.GetCount() > 0; }));
    pane.LoadFolder(folder + QStringLiteral("/mixed"));
    ASSERT_NO_FATAL_FAILURE(mark("worker test left\n"));
    EXPECT_TRUE(WaitForUserFileReads(std::chrono::seconds(120)));
}

} // namespace

TEST_F(FileWorkers, TheBrowserShowsNamesFromTheListingKeepsThemSortedAndStopsWhenLeft)
{
    WATCHED_PART(BrowseTheFolder());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir root(folder.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("mixed")) && root.mkpath(QStringLiteral("many")));
    for (const QString& name : PlainNames()) {
        ASSERT_NO_FATAL_FAILURE(WriteBytes(root.filePath(QStringLiteral("mixed/") + name), QByteArray("BM")));
    }
    for (const QString& name : LateNames()) {
        if (name.endsWith(QStringLiteral(".wmf"))) {
            ASSERT_NO_FATAL_FAILURE(WriteBytes(root.filePath(QStringLiteral("mixed/") + name), PlaceableMetafile()));
        }
    }
    ASSERT_EQ(::symlink("p00.bmp", QFile::encodeName(root.filePath(QStringLiteral("mixed/l.bmp"))).constData()), 0);
    for (int i = 0; i < kManyMetafiles; ++i) {
        ASSERT_NO_FATAL_FAILURE(
            WriteBytes(root.filePath(QStringLiteral("many/m%1.wmf").arg(i, 3, 10, QLatin1Char('0'))), PlaceableMetafile()));
    }
    const QStringList calls = RunWatched(folder.path(), {"PAINT_WATCH_MS=50"});
    const QString mixed = QRegularExpression::escape(root.filePath(QStringLiteral("mixed")));
    const QString looks = QStringLiteral("(stat|lstat|fstatat|statx|access|faccessat)");
    // The listing looked at no plain file (whose type the listing told).
    const QStringList plainLooks =
        CallsMatching(calls, QStringLiteral("paint-list ") + looks + QLatin1Char(' ') + mixed + QStringLiteral("/p\\d+\\.bmp"));
    EXPECT_TRUE(plainLooks.isEmpty()) << plainLooks.join(QLatin1Char('\n')).toStdString();
    // Once the folder of many was left, only the looks under way finished.
    const qsizetype left = calls.indexOf(QStringLiteral("worker test left"));
    ASSERT_GE(left, 0);
    const QString many = QRegularExpression::escape(root.filePath(QStringLiteral("many")));
    const QStringList after = CallsMatching(calls.mid(left), QStringLiteral("paint-list \\S+ ") + many + QStringLiteral("/\\S+"));
    // (each check under way makes a few calls; one per core runs at a time)
    EXPECT_LE(after.size(), 4 * QThread::idealThreadCount()) << "calls in the folder left";
    EXPECT_EQ(watched::OnTheWindowsThread(calls), "");
}

// ---------------------------------------------------------------- the Open dialog's preview

TEST_F(FileWorkers, TheOpenDialogsPreviewAndInformationGoWithTheFolderLeft)
{
    const QDir root(dir.path());
    struct Row {
        const char* how;
        bool deleted; // the folder is deleted while its picture shows
    } rows[] = {{"the folder left", false}, {"the folder deleted, then left", true}};
    QImage red(120, 80, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        ASSERT_TRUE(root.mkpath(QStringLiteral("pictures")));
        const QString folder = root.filePath(QStringLiteral("pictures"));
        ASSERT_TRUE(red.save(folder + QStringLiteral("/red.png")));
        int infos = 0;
        CDlgImageFile::s_runInfo = [&infos](CDlgImageInfo&) { ++infos; };
        CDlgImageFile dlg(true);
        ASSERT_NE(ShowOn(dlg, folder, 1), nullptr);
        Key(QStringLiteral("Home"));
        ASSERT_TRUE(WaitUntil([&] { return dlg.m_pPreviewFrame->GetState() == CPreviewFrame::State::Picture; }));
        // 정보 names the picture.
        const QPoint info = dlg.m_btnInfo->mapToGlobal(dlg.m_btnInfo->rect().center());
        MoveTo(info);
        Xdo({"click", "1"});
        ASSERT_TRUE(WaitUntil([&] { return infos == 1; }));

        if (row.deleted) {
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
        // Up one folder, by the dialog's button.
        auto* up = dlg.findChild<QWidget*>(QStringLiteral("toParentButton"));
        ASSERT_NE(up, nullptr);
        MoveTo(up->mapToGlobal(up->rect().center()));
        Xdo({"click", "1"});
        ASSERT_TRUE(WaitUntil([&] { return dlg.directory() == root.path(); })) << "the folder above entered";
        // The preview box shows nothing of the picture, as the screen has it.
        CPreviewFrame* frame = dlg.m_pPreviewFrame;
        EXPECT_TRUE(WaitUntil([&] {
            const QRect box(frame->mapToGlobal(QPoint(0, 0)), frame->size());
            const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, box.x(), box.y(), box.width(), box.height()).toImage();
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (shot.pixel(x, y) == qRgb(255, 0, 0))
                        return false;
            return !shot.isNull();
        })) << "the picture left the preview";
        EXPECT_EQ(frame->GetState(), CPreviewFrame::State::Empty);
        // 정보 names nothing now: the box does not come.
        bool clicked = false;
        QObject::connect(dlg.m_btnInfo, &QPushButton::clicked, &dlg, [&clicked] { clicked = true; });
        MoveTo(info);
        Xdo({"click", "1"});
        ASSERT_TRUE(WaitUntil([&] { return clicked; }));
        EXPECT_TRUE(dlg.m_strPath.isEmpty());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(infos, 1) << "정보 after the folder was left";
        dlg.reject();
        QDir(folder).removeRecursively();
    }
    CDlgImageFile::s_runInfo = nullptr;
}
