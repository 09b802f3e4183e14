// A folder whose reads never answer (a network mount gone dead), in the real
// program under a window manager: wherever the program reads a picture of it
// (the browser's listing, the Open dialog's preview, File > Open, a file
// dropped on the picture, the composite dialog's second picture) the read
// waits on a worker, the window goes on answering keys, and the program quits
// within moments. A quit asked while such an open shows its progress window
// ends the open and goes on, asking about changed pictures as usual.
#include <QDir>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <functional>

#include "../real_paint.h"

// (After Qt's headers: Xlib's macros would rename their names.)
#include <X11/Xlib.h>

using namespace realpaint;

namespace {

const QString kProgress = QStringLiteral("^열기$");
const QString kComposite = QStringLiteral("^이미지 합성$");
// The main thread's name in the system's thread list.
const QString kMainThread = QStringLiteral("Paint");

// A placeable metafile's header (width, height and units per inch set) and a
// few records: a picture the browser lists and the program opens.
QByteArray PlaceableMetafile()
{
    QByteArray bytes(22, '\0');
    auto put16 = [&](int at, int v) {
        bytes[at] = char(v & 0xff);
        bytes[at + 1] = char((v >> 8) & 0xff);
    };
    bytes[0] = char(0xd7), bytes[1] = char(0xcd), bytes[2] = char(0xc6), bytes[3] = char(0x9a);
    put16(10, 1440); // right
    put16(12, 1440); // bottom
    put16(14, 1440); // units per inch
    return bytes + QByteArray(64, '\0');
}

// Sends the window manager's close request (its close button) to a window.
bool AskToClose(const QString& window)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(window.toULong());
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, e.xclient.window, False, NoEventMask, &e) != 0;
    XFlush(d);
    XCloseDisplay(d);
    return sent;
}

// A window of the test's own that drags a file out as a file manager does,
// once the pointer leaves it with the button down.
class FileDragSource : public QWidget {
public:
    explicit FileDragSource(const QString& path) : m_path(path) { setWindowTitle(QStringLiteral("drag source")); }

protected:
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!(e->buttons() & Qt::LeftButton) || m_dragging)
            return;
        m_dragging = true;
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(m_path)});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
        m_dragging = false;
    }

private:
    QString m_path;
    bool m_dragging = false;
};

// The real program, its reads of the folder "slow" never answering.
class SlowReads : public WindowManagerTest {
public:
    void SetUp() override
    {
        WindowManagerTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(Slow()));
        ASSERT_TRUE(QDir().mkpath(Home()));
        for (const char* name : {"slow.wmf", "slow.bmp"}) {
            QFile f(Slow() + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(PlaceableMetafile());
        }
    }

    QString Slow() const { return dir.filePath(QStringLiteral("slow")); }
    QString Home() const { return dir.filePath(QStringLiteral("home")); }
    QString Log() const { return dir.filePath(QStringLiteral("stuck.log")); }

    // Starts the program, its home (where the browser starts) home.
    bool Start(const QString& home)
    {
        return paint.Start({}, {QStringLiteral("HOME=") + home,
                                QStringLiteral("LD_PRELOAD=") + QStringLiteral(PAINT_SLOW_READS_LIB),
                                QStringLiteral("PAINT_SLOW_FOLDER=") + Slow(), QStringLiteral("PAINT_SLOW_LOG=") + Log()});
    }

    // The threads that are stuck in a read of the folder.
    QStringList Stuck() const
    {
        QFile log(Log());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Ms from a key until the window shows its answer (-1: no answer in a
    // minute), for the figures only: the read never ends, so any answer at
    // all shows the window is not waiting for it.
    static qint64 Answer(const QString& key, const std::function<bool()>& answered)
    {
        QElapsedTimer clock;
        clock.start();
        Key(key);
        return WaitUntil(answered, 60000) ? clock.elapsed() : -1;
    }

    QTemporaryDir dir;
    Program paint{&dir};
};

// Where a thread's time went, from the kernel's scheduler record: on a core,
// waiting in a core's queue, and (with the wall clock) the rest, asleep.
struct ThreadTimes {
    bool read = false;
    qint64 wallNs = 0, runNs = 0, queuedNs = 0;
    double AsleepSince(const ThreadTimes& before) const
    {
        return double((wallNs - before.wallNs) - (runNs - before.runNs) - (queuedNs - before.queuedNs)) / 1e9;
    }
};

ThreadTimes MainThreadTimes(qint64 pid, const QElapsedTimer& clock)
{
    ThreadTimes t;
    QFile f(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return t;
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    t.wallNs = clock.nsecsElapsed();
    if (fields.size() < 2)
        return t;
    t.runNs = fields[0].toLongLong(&t.read);
    t.queuedNs = fields[1].toLongLong();
    return t;
}

// The splash takes the keys while it shows.
void ClickTheSplashAway()
{
    ClickAt(640, 512);
    WaitWindowGone(kSplashTitle);
}

} // namespace

TEST_F(SlowReads, EveryReadOfTheFolderLeavesTheWindowAnsweringAndTheProgramQuits)
{
    // How a path reaches a read of the folder, and the key whose answer shows
    // the window is not waiting for it.
    const struct Path {
        const char* what;
        bool homeIsSlow;
        std::function<void(SlowReads&)> reach;
        bool progress; // the read shows the open's progress window (Escape gives it up)
    } paths[] = {
        {"the browser's listing", true, [](SlowReads&) { ASSERT_TRUE(Activate(kFrameTitle)); }, false},
        {"the Open dialog's preview", false,
         [](SlowReads& t) {
             ASSERT_TRUE(Activate(kFrameTitle));
             Key(QStringLiteral("ctrl+o"));
             ASSERT_TRUE(WaitForWindow(kOpenTitle));
             // Into the folder, then into its list, at its last file.
             Activate(kOpenTitle);
             Key(QStringLiteral("ctrl+a"));
             Type(t.Slow());
             Key(QStringLiteral("Return"));
             Key(QStringLiteral("shift+Tab"));
             Key(QStringLiteral("End"));
         },
         false},
        {"File > Open", false, [](SlowReads& t) { ASSERT_TRUE(OpenThroughTheDialog(t.Slow() + "/slow.wmf")); }, true},
        {"a drop on the picture", false,
         [](SlowReads& t) {
             ASSERT_TRUE(Activate(kFrameTitle));
             ASSERT_TRUE(NewPictureFromKeys());
             const QStringList frames = Windows(kMainTitle);
             ASSERT_FALSE(frames.isEmpty());
             // The new picture's middle: its window lies at the top left of
             // the frame's work area, below the menu, tool and option bars.
             const QPoint to = ScreenGeometry(frames.front().toULong()).topLeft() + QPoint(150, 190);
             FileDragSource source(t.Slow() + QStringLiteral("/slow.bmp"));
             source.resize(80, 80);
             ASSERT_TRUE(ShowTopLevel(source, QPoint(1100, 700)));
             const QPoint from = OnScreen(&source, QPoint(40, 40));
             // A drag the busy machine dropped before the target had answered
             // is made again.
             for (int attempt = 0; attempt < 3 && t.Stuck().isEmpty(); ++attempt) {
                 MoveTo(from);
                 ButtonDown();
                 QProcess drag;
                 QStringList steps;
                 for (int i = 1; i <= 4; ++i)
                     steps << "mousemove" << QString::number(from.x() - 10 * i) << QString::number(from.y()) << "sleep"
                           << "0.1";
                 for (int i = 0; i < 4; ++i)
                     steps << "mousemove" << QString::number(to.x() + 3 * i) << QString::number(to.y() + 3 * i)
                           << "sleep" << "0.4";
                 steps << "mouseup" << "1";
                 drag.start(QStringLiteral("xdotool"), steps);
                 ASSERT_TRUE(WaitUntil([&] { return drag.state() == QProcess::NotRunning; }));
                 WaitUntil([&] { return !t.Stuck().isEmpty(); }, 5000);
             }
             source.hide();
         },
         true},
        {"the composite dialog's second picture", false,
         [](SlowReads& t) {
             ASSERT_TRUE(Activate(kFrameTitle));
             ASSERT_TRUE(NewPictureFromKeys());
             // 색상 > 이미지 합성, the menu's item above the last.
             const int windows = WindowCount(t.paint.Pid());
             Key(QStringLiteral("alt+c"));
             ASSERT_TRUE(WaitUntil([&] { return WindowCount(t.paint.Pid()) > windows; })) << "the menu opens";
             Key(QStringLiteral("Up")); // from none to the last
             Key(QStringLiteral("Up"));
             Key(QStringLiteral("Return"));
             ASSERT_TRUE(WaitForWindow(kComposite));
             Activate(kComposite);
             Key(QStringLiteral("alt+s"));
             ASSERT_TRUE(TypeIntoFileDialog(QStringLiteral("^열기$|^Open$"), t.Slow() + "/slow.bmp"));
         },
         true},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.what);
        ASSERT_TRUE(Start(path.homeIsSlow ? Slow() : Home())) << "the main window appears";
        ClickTheSplashAway();
        path.reach(*this);
        ASSERT_TRUE(WaitUntil([&] { return !Stuck().isEmpty(); })) << "a read of the folder waits";
        EXPECT_FALSE(Stuck().contains(kMainThread)) << Stuck().join(QLatin1Char(' ')).toStdString();

        qint64 ms = -1;
        if (path.progress) {
            ASSERT_TRUE(Activate(kProgress)) << "the open's progress window";
            ms = Answer(QStringLiteral("Escape"), [] { return Windows(kProgress).isEmpty(); });
            // The composite dialog the picture was chosen for stays: it goes with Escape.
            if (!Windows(kComposite).isEmpty()) {
                Activate(kComposite);
                Key(QStringLiteral("Escape"));
                EXPECT_TRUE(WaitWindowGone(kComposite));
            }
        } else if (!Windows(kOpenTitle).isEmpty()) {
            ms = Answer(QStringLiteral("Escape"), [] { return Windows(kOpenTitle).isEmpty(); });
        } else {
            const int windows = WindowCount(paint.Pid());
            ms = Answer(QStringLiteral("alt+f"), [&] { return WindowCount(paint.Pid()) > windows; });
            Key(QStringLiteral("Escape"));
        }
        // (A window waiting for the read never answers: the read never ends.)
        EXPECT_GE(ms, 0) << "the window answers";
        EXPECT_GT(ThreadsNamed(paint.Pid(), Stuck().value(0).toUtf8()), 0) << "while its read still waits";
        std::printf("[ figures ] %s: the window answered in %lld ms\n", path.what, static_cast<long long>(ms));

        QStringList frames;
        ASSERT_TRUE(WaitUntil([&] { return !(frames = Windows(kFrameTitle)).isEmpty(); }));
        QElapsedTimer quitting;
        quitting.start();
        const ThreadTimes atClose = MainThreadTimes(paint.Pid(), quitting);
        ASSERT_TRUE(atClose.read);
        ASSERT_TRUE(AskToClose(frames.front()));
        // A program that waited for the read would never end.
        ThreadTimes last = atClose;
        ASSERT_TRUE(WaitUntil([&] {
            if (const ThreadTimes now = MainThreadTimes(paint.Pid(), quitting); now.read)
                last = now;
            return !paint.Running();
        })) << "the program quits";
        // It leaves the read behind after a second's wait: the window's
        // thread spends the quit on a core, in a core's queue (which busy
        // cores lengthen) and asleep, and asleep it is held to a few seconds.
        const double asleep = last.AsleepSince(atClose);
        std::printf("[ figures ] %s: quit in %lld ms, %.0f ms of it with the window's thread asleep\n", path.what,
                    static_cast<long long>(quitting.elapsed()), asleep * 1e3);
        EXPECT_LT(asleep, 5.0) << "seconds the window's thread slept between the close and the end";
        EXPECT_EQ(paint.ExitCode(), 0);
        paint.Kill();
        QFile::remove(Log());
    }
}

TEST_F(SlowReads, AQuitAskedWhileAnOpenWaitsEndsTheOpenAndGoesOn)
{
    // The quit key, and the window's close button with a changed picture
    // (the usual question comes first).
    for (const bool closeButton : {false, true}) {
        SCOPED_TRACE(closeButton ? "the close button" : "Ctrl+Q");
        ASSERT_TRUE(Start(Home()));
        ClickTheSplashAway();
        ASSERT_TRUE(Activate(kFrameTitle));
        if (closeButton) {
            ASSERT_TRUE(NewPictureFromKeys());
            Key(QStringLiteral("ctrl+i")); // the picture changes
        }
        ASSERT_TRUE(OpenThroughTheDialog(Slow() + QStringLiteral("/slow.bmp")));
        ASSERT_TRUE(WaitForWindow(kProgress)) << "the open's progress window";
        ASSERT_TRUE(Activate(kProgress));
        if (closeButton) {
            const QStringList frames = Windows(kMainTitle);
            ASSERT_FALSE(frames.isEmpty());
            ASSERT_TRUE(AskToClose(frames.front()));
            ASSERT_TRUE(WaitForWindow(kQuestionTitle)) << "the changed picture is asked about";
            EXPECT_TRUE(Windows(kProgress).isEmpty()) << "the open was given up";
            Activate(kQuestionTitle);
            Key(QStringLiteral("alt+n"));
        } else {
            Key(QStringLiteral("ctrl+q"));
        }
        ASSERT_TRUE(paint.WaitFinished(60000)) << "the quit goes on";
        EXPECT_EQ(paint.ExitCode(), 0);
        paint.Kill();
        QFile::remove(Log());
    }
}
