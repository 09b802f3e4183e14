// An idle selection repaints only the outline's own strips ten times a
// second, not the area it encloses, and every pixel of the outline that
// shows is among them. Selections made as a user makes them (Ctrl+A, a lasso
// dragged with xdotool) in a document window on the X server; the process's
// CPU over thirty ticks is printed beside its CPU with nothing selected.
#include <QPaintEvent>
#include <QRegion>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mouse_in_frame.h"
#include "app/child_frame.h"
#include "image/paint_image.h"
#include "platform/thread_memory.h"
#include "view/paint_view.h"
#include "../real_paint.h"

namespace {

// CPU seconds of this whole process, user and system, every thread.
double ProcessCpu()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Counts the view's timer ticks and keeps the region of the viewport's
// latest paint.
class Watch : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Timer && ++ticks == until && loop)
            loop->quit();
        else if (e->type() == QEvent::Paint && o == viewport)
            painted = static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    // Turns the event loop until ticks more have come (or the ceiling
    // passed): no polling, which would cost this process CPU of its own.
    bool Wait(int more, int ms)
    {
        QEventLoop wait;
        QTimer ceiling;
        QObject::connect(&ceiling, &QTimer::timeout, &wait, &QEventLoop::quit);
        ceiling.start(ms);
        until = ticks + more;
        loop = &wait;
        wait.exec();
        loop = nullptr;
        return ticks >= until;
    }
    QObject* viewport = nullptr;
    int ticks = 0;
    int until = -1;
    QEventLoop* loop = nullptr;
    QRegion painted;
};

// A closed lasso round (x0, y0)-(x1, y1) in the view's client pixels whose
// every side has teeth of the given depth, as image points.
std::vector<CPoint> RaggedLasso(const CPaintView* view, int x0, int y0, int x1, int y1, int step, int depth)
{
    std::vector<CPoint> p;
    for (int x = x0, i = 0; x < x1; x += step, ++i)
        p.push_back({x, y0 + (i & 1) * depth});
    for (int y = y0, i = 0; y < y1; y += step, ++i)
        p.push_back({x1 - (i & 1) * depth, y});
    for (int x = x1, i = 0; x > x0; x -= step, ++i)
        p.push_back({x, y1 - (i & 1) * depth});
    for (int y = y1, i = 0; y > y0; y -= step, ++i)
        p.push_back({x0 + (i & 1) * depth, y});
    p.push_back({x0, y0});
    for (CPoint& c : p)
        c = view->ClientToImage(c);
    return p;
}

} // namespace

using MarqueeCost = MouseInFrameTest;

TEST_F(MarqueeCost, AnIdleSelectionRepaintsItsOutlinesStripsOnly)
{
    ShareOneAllocationArena(); // large blocks mapped afresh, as in the program
    CPaintView* view = OpenDocument(6000, 4000);
    ASSERT_NE(view, nullptr);
    frame->MDIGetActive()->resize(900, 700);
    Watch watch;
    watch.viewport = view->viewport();
    view->installEventFilter(&watch);
    view->viewport()->installEventFilter(&watch);
    const struct {
        const char* what;
        std::function<bool()> select;
    } rows[] = {
        {"Select All on a 24-megapixel picture",
         [&] {
             frame->activateWindow();
             return XDo({"key", "--clearmodifiers", "ctrl+a"});
         }},
        {"a ragged lasso",
         [&] {
             // A press inside the whole-picture selection would move it.
             if (!XDo({"key", "--clearmodifiers", "ctrl+d"}) || !view->OnCommand(ID_TOOL_LASSO_SELECT))
                 return false;
             QTest::qWaitFor([&] { return view->GetMarqueeOutline().empty(); }, 60000);
             const QRect r = view->viewport()->rect().adjusted(40, 40, -40, -40);
             return Drag(view, RaggedLasso(view, r.left(), r.top(), r.right(), r.bottom(), 12, 9));
         }},
    };
    {
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = ProcessCpu();
        QEventLoop wait;
        QTimer::singleShot(3000, &wait, &QEventLoop::quit);
        wait.exec();
        std::printf("idle: %.2f %% of a core\n", 100 * (ProcessCpu() - cpu0) / (wall.elapsed() / 1000.0));
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(row.select());
        // The outline traced and the ants running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->GetMarqueeOutline().empty(); }, 60000));
        ASSERT_TRUE(watch.Wait(5, 60000));
        // Thirty ticks, three seconds when the machine keeps up.
        constexpr int kTicks = 30;
        const double cpu0 = ProcessCpu();
        ASSERT_TRUE(watch.Wait(kTicks, 120000));
        const double cpu = ProcessCpu() - cpu0;
        const double share = cpu / (kTicks * 0.1);
        // (A figure to read beside the idle one, not a limit: a loaded machine
        // stretches it as it likes.)
        std::printf("%s: %.3f s of CPU over %d ticks, %.2f %% of a core\n", row.what, cpu, kTicks, 100 * share);

        // What a tick repaints covers every pixel of the outline that shows.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.painted.isEmpty(); }, 60000));
        watch.painted = QRegion();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.painted.isEmpty(); }, 60000));
        const QRect shown = view->viewport()->rect();
        const QRegion painted = watch.painted;
        std::int64_t area = 0;
        for (const QRect& r : painted)
            area += std::int64_t(r.width()) * r.height();
        EXPECT_LT(area * 4, std::int64_t(shown.width()) * shown.height()) << "strips, not the enclosed area";
        int missed = 0;
        for (const OutlineSegment& s : view->GetMarqueeOutline()) {
            const QRect line = QRect(QPoint(std::min(s.x1, s.x2), std::min(s.y1, s.y2)),
                                     QPoint(std::max(s.x1, s.x2), std::max(s.y1, s.y2)))
                                   .intersected(shown);
            if (!line.isEmpty() && !painted.contains(line))
                ++missed;
        }
        EXPECT_EQ(missed, 0);
    }
}
