#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/browser_bar.h"
#include "app/browser_logic.h"
#include "app/image_preview.h"
#include "app/thumb_view_wnd.h"
#include "platform/codecs.h"
#include "platform/profile_qt.h"
#include "../cpu_time.h"
#include "../crafted_files.h"
#include "../scratch_folder.h"
#include "../scoped_profile.h"

namespace {

// Lists a folder in the pane and waits for the listing, which a worker reads.
bool List(CDlgBrowserPane& pane, const QString& folder)
{
    return pane.LoadFolder(folder) && QTest::qWaitFor([&] { return !pane.IsListing(); }, 60000);
}

} // namespace

TEST(BrowserLogic, ListsImageExtensionsOnly)
{
    struct {
        const char* name;
        bool listed;
    } cases[] = {{"PHOTO.JPG", true}, {"a.bmp", true}, {"c.tif", true}, {"d.PSD", true},  {"photo.jpeg", false},
                 {"scan.tiff", false}, {"a.gif", false}, {"noext", false}, {"x.wmf", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsBrowsableImage(QString::fromLatin1(c.name)), c.listed) << c.name;
    // a metafile only with a placeable header of some size
    const QString wmf = QDir::temp().filePath(QStringLiteral("paint_browser_test.wmf"));
    {
        std::ofstream f(wmf.toStdString(), std::ios::binary);
        const unsigned char header[22] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 100, 0, 50, 0, 0x60, 0, 0, 0, 0, 0, 0, 0};
        f.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    EXPECT_TRUE(IsBrowsableImage(QStringLiteral("x.wmf"), &WmfHeaderOk, wmf));
    QFile::remove(wmf);
    EXPECT_FALSE(IsBrowsableImage(QStringLiteral("x.wmf"), &WmfHeaderOk, wmf));
}

TEST(BrowserLogic, ThumbnailSizesProgressAndPaths)
{
    EXPECT_EQ(ThumbnailSize(100, 80), QSize(100, 80));
    EXPECT_EQ(ThumbnailSize(600, 300), QSize(150, 75));
    EXPECT_EQ(ThumbnailSize(300, 600), QSize(75, 150));
    EXPECT_EQ(ThumbnailSize(3000, 1), QSize(150, 1)); // never a side of 0
    EXPECT_EQ(ThumbProgressText(1, 3), QString::fromUtf8("33% 진행 중 입니다."));
    EXPECT_EQ(ThumbProgressText(2, 3), QString::fromUtf8("66% 진행 중 입니다."));
    EXPECT_EQ(JoinFolderPath(QStringLiteral("/"), QStringLiteral("a.jpg")), QStringLiteral("/a.jpg"));
    EXPECT_EQ(JoinFolderPath(QStringLiteral("/home/x"), QStringLiteral("a.jpg")), QStringLiteral("/home/x/a.jpg"));
}

TEST(BrowserLogic, GridLayoutAndHits)
{
    ThumbViewLayout l;
    EXPECT_EQ(l.Pitch(), QSize(82, 102));
    const int cols = l.Columns(400);
    EXPECT_EQ(cols, 4);
    EXPECT_EQ(l.Rows(10, cols), 3);
    EXPECT_EQ(l.Columns(60), 0);
    EXPECT_EQ(l.HitTest(QPoint(20, 20), 0, 10), -1); // no columns, no hits
    EXPECT_EQ(l.Origin(0, cols), QPoint(10, 5));
    EXPECT_EQ(l.HitTest(QPoint(10, 5), cols, 10), 0);
    EXPECT_EQ(l.HitTest(QPoint(83, 5), cols, 10), -1);  // right edge of cell 0's hit box, excluded
    EXPECT_EQ(l.HitTest(QPoint(92, 5), cols, 10), 1);
    EXPECT_EQ(l.HitTest(QPoint(340, 5), cols, 10), -1); // beyond the last column
    EXPECT_EQ(l.HitTest(QPoint(174, 210), cols, 10), -1); // below the last file (index 10)
    const QRect pic = l.Picture(0, cols, 150, 75);
    EXPECT_EQ(pic, QRect(12, 25, 68, 32)); // 72 x 36 shown, from (x + 2, y + 20)
    EXPECT_EQ(l.Picture(0, cols, 40, 30).size(), QSize(36, 26)); // small ones are not enlarged
}

TEST(Browser, ListsAFolderLoadsThumbnailsAndOpensOnDoubleClick)
{
    namespace fs = std::filesystem;
    const fs::path dir = scratch::Folder() / "browse";
    fs::create_directories(dir / "holiday.jpg"); // a folder with an image's name is not listed
    QImage img(600, 300, QImage::Format_RGB32);
    img.fill(qRgb(200, 30, 30));
    for (int y = 0; y < 300; ++y) // the right quarter blue
        for (int x = 450; x < 600; ++x)
            img.setPixel(x, y, qRgb(30, 30, 200));
    ASSERT_TRUE(img.save(QString::fromStdString((dir / "b.jpg").string())));
    ASSERT_TRUE(img.save(QString::fromStdString((dir / "a.bmp").string())));
    std::ofstream(dir / "broken.jpg") << "not a picture";
    std::ofstream(dir / "notes.txt") << "x";

    CDlgBrowserPane pane;
    pane.resize(600, 300);
    QString opened;
    pane.m_openFile = [&](const QString& p) { opened = p; };
    pane.show(); // (showing lets the tree choose a folder of its own first)
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(List(pane, QString::fromStdString(dir.string())));
    EXPECT_EQ(QDir::currentPath(), cwd); // never changes the current directory
    CThumbViewWnd* grid = pane.Grid();
    ASSERT_EQ(grid->GetCount(), 3);
    EXPECT_EQ(grid->m_names[0], QStringLiteral("a.bmp"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->IsLoading(); }, 10000));
    EXPECT_EQ(grid->m_thumbs[1].size(), QSize(150, 75));
    EXPECT_TRUE(grid->m_thumbs[2].isNull()); // broken: an empty cell
    EXPECT_FALSE(pane.Progress()->isVisibleTo(&pane));

    ASSERT_GE(grid->Columns(), 2) << grid->viewport()->width();
    // The cell shows the whole picture shrunk to fit, its blue right edge included.
    const QImage shown = grid->viewport()->grab().toImage();
    const QRect pic = grid->m_layout.Picture(1, grid->Columns(), 150, 75);
    EXPECT_GT(qBlue(shown.pixel(pic.right() - 2, pic.center().y())), 150);
    EXPECT_GT(qRed(shown.pixel(pic.left() + 2, pic.center().y())), 150);
    const QPoint cell1(92 + 20, 5 + 20);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell1);
    EXPECT_EQ(grid->m_nSelected, 1);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell1);
    EXPECT_EQ(opened, QString::fromStdString((dir / "b.jpg").string()));

    // another folder replaces the listing; a missing one lists nothing
    EXPECT_TRUE(List(pane, QString::fromStdString((dir / "missing").string())));
    EXPECT_EQ(grid->GetCount(), 0);
    fs::remove_all(dir);
}

namespace {

// A grid of 40 listed files, none loaded yet, 200 x 200: it scrolls.
struct LoadingGrid {
    CThumbViewWnd grid;
    QSignalSpy started{&grid, &CThumbViewWnd::scrollStarted};
    QSignalSpy ended{&grid, &CThumbViewWnd::scrollEnded};
    LoadingGrid()
    {
        for (int i = 0; i < 40; ++i)
            grid.AddFile(QStringLiteral("f%1.jpg").arg(i));
        grid.m_nFiles = 40;
        grid.resize(200, 200);
        grid.show();
    }
};

} // namespace

TEST(ThumbView, EveryKindOfScrollPausesLoadingUntilItEnds)
{
    enum Kind { ArrowClick, PageClick, Wheel };
    for (Kind kind : {ArrowClick, PageClick, Wheel}) {
        LoadingGrid g;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g.grid));
        QScrollBar* bar = g.grid.verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        if (kind == Wheel) {
            QWheelEvent wheel(QPointF(50, 50), g.grid.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(g.grid.viewport(), &wheel);
            EXPECT_EQ(g.started.count(), 1);
        } else {
            // the down arrow at the bottom end; a page click below the slider
            const QPoint at(bar->width() / 2, kind == ArrowClick ? bar->height() - 3 : bar->height() * 3 / 4);
            QTest::mousePress(bar, Qt::LeftButton, {}, at);
            EXPECT_EQ(g.started.count(), 1) << kind;
            EXPECT_EQ(g.ended.count(), 0) << kind; // held: still scrolling
            QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
        }
        EXPECT_GT(bar->value(), 0) << kind;
        ASSERT_TRUE(QTest::qWaitFor([&] { return g.ended.count() == 1; }, 5000)) << kind;
        EXPECT_EQ(g.started.count(), 1) << kind;
    }
    // once everything is loaded a scroll pauses nothing
    LoadingGrid done;
    done.grid.m_nLoaded = 40;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&done.grid));
    done.grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(done.started.count(), 0);
}

TEST(ThumbView, HandOverCellsLabelFontAndHighlightFromTheSettings)
{
    LoadingGrid g;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g.grid));
    QWidget* vp = g.grid.viewport();
    QTest::mouseMove(vp, QPoint(20, 20)); // inside the first cell
    EXPECT_EQ(vp->cursor().shape() == Qt::ArrowCursor, false);
    const QCursor hand = vp->cursor();
    QTest::mouseMove(vp, QPoint(87, 40)); // in the gap between two cells
    EXPECT_EQ(vp->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(vp, QPoint(100, 30)); // second cell
    EXPECT_EQ(vp->cursor().shape(), hand.shape());
    // the label font is 14 pixels from ascent to descent
    EXPECT_EQ(QFontMetrics(g.grid.LabelFont()).height(), 14);

    // the highlight colour the preferences stored is the one the pane starts with
    QTemporaryDir dir;
    QSettingsProfile profile(dir.filePath(QStringLiteral("paint.ini")));
    profile.WriteProfileString("Preference", "ThumbBtn Color", "255   0   0");
    const ScopedAppProfile useProfile(&profile);
    {
        CDlgBrowserPane pane;
        EXPECT_EQ(pane.Grid()->HighlightColor(), QColor(255, 0, 0));
    }
}

namespace {

// The browser's decoding threads alive in this process, by id.
QStringList ThumbDecodeThreadIds()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    QStringList ids;
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "paint-thumb")
            ids.push_back(tid);
    }
    return ids;
}

int ThumbDecodeThreads() { return int(ThumbDecodeThreadIds().size()); }

} // namespace

// Thumbnails of large legal pictures are costly: together they hold no more
// than the byte budget the decodes share; a new folder and a closed panel
// stop the decodes: those under way cost at most what a whole decode costs,
// those waiting never start (counted in CPU time, which busy cores do not
// stretch), and the panel opened again makes the thumbnails still missing.
TEST(Browser, CostlyDecodesShareTheBudgetAndStopForANewFolderOrAClosedPanel)
{
    namespace fs = std::filesystem;
    const fs::path dir = scratch::Folder() / "large_pictures";
    const fs::path empty = scratch::Folder() / "no_pictures";
    fs::create_directories(dir);
    fs::create_directories(empty);
    // Within the budget, every row painted: our own reader writes it whole.
    const crafted::Bytes picture = crafted::PaintedRleBmp(4000);
    constexpr int kFiles = 24;
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(crafted::WriteBytes((dir / ("p" + std::to_string(i) + ".bmp")).string(), picture));
    double oneCpu = 0;
    {
        Bitmap pixels;
        ImageFileInfo info;
        const double start = cputime::Process();
        ASSERT_EQ(LoadBitmapPreview((dir / "p0.bmp").string(), std::int64_t(16) << 20, pixels, info), BITMAP_SUCCESS);
        oneCpu = cputime::Process() - start;
    }

    QMainWindow frame;
    auto* bar = new CBrowserBar(&frame);
    frame.addDockWidget(Qt::BottomDockWidgetArea, bar);
    frame.resize(800, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CDlgBrowserPane* pane = bar->Pane();
    // the tree lists its start folder once it has read the way there
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane->Tree()->IsBusy(); }, 30000));
    CThumbViewWnd* grid = pane->Grid();
    const QString folder = QString::fromStdString(dir.string());
    std::int64_t most = 0;
    // A minute for each next thumbnail, not for all: without optimisation
    // and beside busy cores one decode takes seconds.
    const auto loaded = [&](int n) {
        for (;;) {
            const int had = grid->m_nLoaded;
            QTest::qWaitFor(
                [&] {
                    most = std::max(most, DecodeTurns::BudgetTaken());
                    return grid->m_nLoaded >= n || grid->m_nLoaded != had;
                },
                60000);
            if (grid->m_nLoaded >= n)
                return true;
            if (grid->m_nLoaded == had)
                return false;
        }
    };
    // The CPU the decoding threads spent from now until they were all gone
    // (this thread's own is taken out): a decode under way may run to its
    // end, and a loaded machine makes each cost a little more.
    const auto stopped = [&] {
        const int running = ThumbDecodeThreads();
        const double all = cputime::Process(), own = cputime::ThisThread();
        EXPECT_TRUE(QTest::qWaitFor([] { return ThumbDecodeThreads() == 0; }, 60000));
        const double spent = (cputime::Process() - all) - (cputime::ThisThread() - own);
        std::printf("[ figures ] %d decodes under way stopped after %.3f s of CPU; one decode %.3f s\n", running,
                    spent, oneCpu);
        EXPECT_LT(spent, 1.5 * (running + 1) * oneCpu + 0.25)
            << "CPU seconds until the decodes stopped; " << running << " under way, one decode " << oneCpu;
    };

    // A new folder.
    ASSERT_TRUE(List(*pane, folder));
    ASSERT_TRUE(loaded(1));
    ASSERT_TRUE(List(*pane, QString::fromStdString(empty.string())));
    stopped();

    // The panel closed, then opened again.
    ASSERT_TRUE(List(*pane, folder));
    ASSERT_TRUE(loaded(1));
    bar->close();
    stopped();
    const int before = grid->m_nLoaded;
    EXPECT_LT(before, kFiles);
    bar->show();
    ASSERT_TRUE(loaded(kFiles));
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(grid->m_thumbs[i].size(), QSize(150, 150)) << i;
    const std::int64_t cost = ImagePreviewCost(folder + QStringLiteral("/p0.bmp"), QSize(kThumbnailBox, kThumbnailBox));
    EXPECT_GT(cost, kCheapDecodeBytes);
    EXPECT_GE(most, cost);
    EXPECT_LE(most, kCostlyDecodeBudget) << "bytes the decodes held at once";
    fs::remove_all(dir);
    fs::remove_all(empty);
}

namespace {

// The process's processor time so far (all threads), in milliseconds.
double ProcessCpuMs()
{
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(use.ru_utime) + ms(use.ru_stime);
}

// The painted areas of a widget.
struct PaintLog : QObject {
    QList<QRect> rects;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

} // namespace

// A thumbnail that comes paints its own cell again and nothing else (one
// out of view nothing at all). Once all are in, the selected cell's colour
// changes and it is painted again.
TEST(ThumbView, AThumbnailThatComesPaintsItsOwnCellOnly)
{
    LoadingGrid g;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g.grid));
    g.grid.viewport()->repaint();
    QCoreApplication::processEvents();
    PaintLog log;
    g.grid.viewport()->installEventFilter(&log);
    const int cols = g.grid.Columns();
    ASSERT_GE(cols, 1);
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    g.grid.ThumbnailLoaded(39, red); // far below the view
    g.grid.ThumbnailLoaded(0, red);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.rects.isEmpty(); }, 5000));
    for (const QRect& r : log.rects)
        EXPECT_TRUE(g.grid.m_layout.CellArea(0, cols).contains(r)) << r.x() << ',' << r.y() << ' ' << r.width();
    g.grid.m_nSelected = 1;
    g.grid.m_nLoaded = 39;
    log.rects.clear();
    g.grid.ThumbnailLoaded(38, red); // the last: loading ends
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.rects.isEmpty(); }, 5000));
    EXPECT_FALSE(g.grid.IsLoading());
    QRect painted;
    for (const QRect& r : log.rects)
        painted |= r;
    EXPECT_TRUE(painted.intersects(g.grid.m_layout.Frame(1, cols)));
    EXPECT_TRUE(g.grid.m_layout.CellArea(1, cols).contains(painted));
}

// Ten thousand small pictures: all shown within the ceiling (painting every
// cell at each one took minutes) by a few workers (not a thread per file),
// the cells in view and those scrolled to painted, and the process idle
// once they are in.
TEST(Browser, TenThousandSmallPicturesShownAndTheProcessIdleAfter)
{
    namespace fs = std::filesystem;
    const fs::path dir = scratch::Folder() / "many_small";
    fs::create_directories(dir);
    QImage tiny(6, 6, QImage::Format_RGB32);
    tiny.fill(qRgb(220, 20, 20));
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(tiny.save(&buffer, "BMP"));
    }
    constexpr int kFiles = 10000;
    for (int i = 0; i < kFiles; ++i)
        std::ofstream(dir / ("s" + std::to_string(i) + ".bmp"), std::ios::binary).write(bmp.data(), bmp.size());

    CDlgBrowserPane pane;
    pane.resize(700, 400);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    CThumbViewWnd* grid = pane.Grid();
    ASSERT_TRUE(List(pane, QString::fromStdString(dir.string())));
    ASSERT_EQ(grid->m_nFiles, kFiles);
    int most = 0; // threads alive at once while they load
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            most = std::max(most, ThumbDecodeThreads());
            return !grid->IsLoading();
        },
        60000))
        << grid->m_nLoaded << " loaded";
    // (A worker that found nothing to do for a while leaves, and a new one
    // may start while it winds down: as many again at the most.)
    EXPECT_LE(most, 2 * DecodeTurns::Thumbnails().Turns()) << "threads that decoded at once";
    EXPECT_EQ(std::count_if(grid->m_thumbs.begin(), grid->m_thumbs.end(), [](const QImage& i) { return !i.isNull(); }),
              kFiles);
    ASSERT_TRUE(QTest::qWaitFor([] { return ThumbDecodeThreads() == 0; }, 60000));

    const int cols = grid->Columns();
    ASSERT_GE(cols, 1);
    const auto shownRed = [&](int index) {
        const QImage shot = grid->viewport()->grab().toImage();
        const QPoint centre = grid->m_layout.Picture(index, cols, 6, 6).center() -
                              QPoint(grid->horizontalScrollBar()->value(), grid->verticalScrollBar()->value());
        return qRed(shot.pixel(centre)) > 200 && qGreen(shot.pixel(centre)) < 60;
    };
    EXPECT_TRUE(shownRed(0));
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    EXPECT_TRUE(shownRed(kFiles - 1));

    // Idle: hardly any processor time over a while of the event loop.
    const double cpu0 = ProcessCpuMs();
    {
        QEventLoop window;
        QTimer::singleShot(1000, &window, &QEventLoop::quit);
        window.exec();
    }
    EXPECT_LT(ProcessCpuMs() - cpu0, 200.0) << "ms of processor time in a second after all were shown";
    fs::remove_all(dir);
}

// The thumbnails kept are bounded in bytes: past the bound those farthest
// from the view are let go, decoded again once scrolled back to (counted
// once), and each file is opened once for its cost and its decode.
TEST(Browser, ThumbnailsKeptAreBoundedAndDecodedAgainOnScroll)
{
    namespace fs = std::filesystem;
    const fs::path dir = scratch::MemoryFolder() / "bounded";
    fs::remove_all(dir);
    fs::create_directories(dir);
    QImage tiny(30, 30, QImage::Format_RGB32);
    tiny.fill(qRgb(20, 200, 20));
    constexpr int kFiles = 300;
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(tiny.save(QString::fromStdString((dir / ("t" + std::to_string(i) + ".bmp")).string())));
    const int watch = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.c_str(), IN_OPEN), 0);

    CDlgBrowserPane pane;
    pane.resize(700, 400);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    CThumbViewWnd* grid = pane.Grid();
    const std::int64_t one = QImage(30, 30, QImage::Format_RGB32).sizeInBytes();
    grid->m_nCacheBytes = 60 * one;
    ASSERT_TRUE(List(pane, QString::fromStdString(dir.string())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->IsLoading(); }, 60000));
    EXPECT_EQ(grid->m_nLoaded, kFiles);
    const auto kept = [&] {
        return std::count_if(grid->m_thumbs.begin(), grid->m_thumbs.end(), [](const QImage& i) { return !i.isNull(); });
    };
    EXPECT_LT(kept(), kFiles);
    EXPECT_EQ(grid->ThumbBytes(), kept() * one);
    const int cols = grid->Columns();
    ASSERT_GE(cols, 1);
    const auto inView = [&] {
        int first = 0, last = 0;
        grid->m_layout.CellsIn(grid->viewport()->rect().translated(0, grid->verticalScrollBar()->value()), cols,
                               grid->GetCount(), first, last);
        for (int i = first; i < last; ++i)
            if (grid->m_thumbs[i].isNull())
                return false;
        return last > first;
    };
    EXPECT_TRUE(inView());

    // each file opened once
    std::map<std::string, int> opens;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if (e->len > 0)
                ++opens[e->name];
            p += sizeof(inotify_event) + e->len;
        }
    ::close(watch);
    EXPECT_EQ(int(opens.size()), kFiles);
    for (const auto& [name, count] : opens)
        EXPECT_EQ(count, 1) << name;

    // the last cells, let go while the first were in view, come again
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    EXPECT_TRUE(QTest::qWaitFor(inView, 30000));
    EXPECT_EQ(grid->m_nLoaded, kFiles);
    EXPECT_FALSE(grid->m_thumbs[kFiles - 1].isNull());
    fs::remove_all(dir);
}
