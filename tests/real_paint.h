// The real program on the X server under a window manager, driven with
// xdotool as a user would. Every wait is on a condition with a generous
// ceiling: a loaded machine starts and answers slowly.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include "shot_path.h"
#include "test_paths.h"

namespace realpaint {

using ::ShotPath; // the tests that name it here

inline const QString kMainTitle = QStringLiteral("^벨루믹스 페인트 - ");
inline const QString kQuestionTitle = QStringLiteral("^벨루믹스 페인트$");
// The main window with or without a document (and so also a question box).
inline const QString kFrameTitle = QStringLiteral("^벨루믹스 페인트( - .*)?$");
inline const QString kNewImageTitle = QStringLiteral("^새로운 이미지$");
inline const QString kOpenTitle = QStringLiteral("^Open Bitmap File$");
// The splash carries the program's name; a key while it shows is the splash's.
inline const QString kSplashTitle = QStringLiteral("^Paint$");

// Runs a command line tool; its standard output, trimmed.
inline QString Run(const QString& program, const QStringList& args, int ms = 15000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(2000);
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

inline QString Xdo(const QStringList& args) { return Run(QStringLiteral("xdotool"), args); }

// Polls the condition every 50 ms until it holds or the ceiling passes.
inline bool WaitUntil(const std::function<bool()>& cond, int ms = 60000)
{
    return QTest::qWaitFor(cond, ms);
}

// Visible windows whose title matches the pattern (a regular expression).
inline QStringList Windows(const QString& pattern)
{
    return Xdo({"search", "--onlyvisible", "--name", pattern}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline bool WaitForWindow(const QString& pattern, int ms = 60000)
{
    return WaitUntil([&] { return !Windows(pattern).isEmpty(); }, ms);
}

inline bool WaitWindowGone(const QString& pattern, int ms = 60000)
{
    return WaitUntil([&] { return Windows(pattern).isEmpty(); }, ms);
}

// Visible top-level windows of a process (the splash, menus, dialogs).
inline int WindowCount(qint64 pid)
{
    return int(Xdo({"search", "--onlyvisible", "--pid", QString::number(pid)})
                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   .size());
}

inline QString WindowName(const QString& id) { return Xdo({"getwindowname", id}); }

// The title of the window that has the keyboard focus (a child's top level).
inline QString ActiveWindowName() { return Xdo({"getactivewindow", "getwindowname"}); }

// Top-level client windows, bottom first, as the window manager stacks them.
inline QStringList Stacking()
{
    const QString line = Run(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"});
    QStringList ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(line); it.hasNext();)
        ids << QString::number(it.next().captured(0).toULongLong(nullptr, 16));
    return ids;
}

inline bool WindowManagerRunning()
{
    // A window manager that has ended leaves the root's property behind:
    // the window it names must still be there.
    const QString root = Run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}, 3000);
    static const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
    const QRegularExpressionMatch m = id.match(root);
    return m.hasMatch()
        && Run(QStringLiteral("xprop"), {"-id", m.captured(1), "_NET_SUPPORTING_WM_CHECK"}, 3000).contains("window id");
}

// Keys as xdotool names them ("ctrl+n", "alt+f", "Escape"), to the focused window.
inline void Key(const QString& keys) { Xdo({"key", "--clearmodifiers", keys}); }
inline void Type(const QString& text) { Xdo({"type", "--clearmodifiers", "--delay", "20", text}); }

// Activates the first visible window matching the pattern; false when there is none.
// (Waits for the window: a search made as another window goes away can miss it.)
inline bool Activate(const QString& pattern, int ms = 60000)
{
    QStringList ids;
    if (!WaitUntil([&] { return !(ids = Windows(pattern)).isEmpty(); }, ms))
        return false;
    Xdo({"windowactivate", "--sync", ids.front()});
    return true;
}

// Types a file name into the file dialog of that title and confirms it, until
// the dialog goes: the dialog lists its folder first and may take the field
// back while it does.
inline bool TypeIntoFileDialog(const QString& title, const QString& path)
{
    if (!WaitForWindow(title))
        return false;
    // That dialog, not a window of the same title that its choice brings
    // (an open's progress window, which Return would cancel).
    const QString dialog = Windows(title).value(0);
    for (int attempt = 0; attempt < 5; ++attempt) {
        Xdo({"windowactivate", "--sync", dialog});
        Key(QStringLiteral("ctrl+a"));
        Type(path);
        Key(QStringLiteral("Return"));
        if (WaitUntil([&] { return !Windows(title).contains(dialog); }, 5000))
            return true;
    }
    return false;
}

// Chooses path in the Open dialog of the program's main window.
inline bool OpenThroughTheDialog(const QString& path)
{
    if (!Activate(QStringLiteral("^벨루믹스 페인트")))
        return false;
    Key(QStringLiteral("ctrl+o"));
    return TypeIntoFileDialog(kOpenTitle, path);
}

// Ctrl+N and Return in the program's frame: a new picture, its frame active.
inline testing::AssertionResult NewPictureFromKeys()
{
    Key(QStringLiteral("ctrl+n"));
    if (!WaitForWindow(kNewImageTitle))
        return testing::AssertionFailure() << "Ctrl+N opens no new-image dialog";
    Key(QStringLiteral("Return"));
    if (!WaitWindowGone(kNewImageTitle))
        return testing::AssertionFailure() << "Return leaves the new-image dialog open";
    if (!WaitForWindow(kMainTitle) || !Activate(kMainTitle))
        return testing::AssertionFailure() << "no document is open";
    return testing::AssertionSuccess();
}

// The threads of the program by that name (the open's worker "paint-open",
// a preview's "paint-preview", a thumbnail's "paint-thumb") alive now.
inline int ThreadsNamed(qint64 pid, const QByteArray& name)
{
    int n = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        n += comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name;
    }
    return n;
}

inline bool DecodeThreadRunning(qint64 pid, const QByteArray& name = "paint-open")
{
    return ThreadsNamed(pid, name) > 0;
}

// The program answers: Ctrl+N brings its New Image dialog, Escape closes it.
inline void ExpectTheProgramAnswers()
{
    ASSERT_TRUE(Activate(QStringLiteral("^벨루믹스 페인트")));
    Key(QStringLiteral("ctrl+n"));
    EXPECT_TRUE(WaitForWindow(kNewImageTitle)) << "the program answers";
    Activate(kNewImageTitle);
    Key(QStringLiteral("Escape"));
    EXPECT_TRUE(WaitWindowGone(kNewImageTitle));
}

// Moves the pointer to a screen position; back once it is there. (xdotool's
// --sync waits for a move, so a pointer there already is left alone.)
inline void MoveTo(QPoint p)
{
    const QStringList at = Xdo({"getmouselocation", "--shell"}).split(QLatin1Char('\n'));
    if (at.contains(QStringLiteral("X=%1").arg(p.x())) && at.contains(QStringLiteral("Y=%1").arg(p.y())))
        return;
    Xdo({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
}

// Clicks at a screen position.
inline void ClickAt(int x, int y, int button = 1)
{
    MoveTo({x, y});
    Xdo({"click", QString::number(button)});
}
inline void ClickAt(QPoint p, int button = 1) { ClickAt(p.x(), p.y(), button); }

// Presses or releases a mouse button where the pointer is (a drag between them).
inline void ButtonDown(int button = 1) { Xdo({"mousedown", QString::number(button)}); }
inline void ButtonUp(int button = 1) { Xdo({"mouseup", QString::number(button)}); }

// Where the X server has a window's client area, in screen coordinates
// (an invalid rectangle when it cannot tell). Read with xwininfo: xdotool's
// getwindowgeometry adds a window's place inside the window manager's frame
// a second time, so a framed window (a dialog) seems one border and a title
// bar lower and to the right than it is, and Qt, which is right, never agrees.
inline QRect ScreenGeometry(WId id)
{
    const QString out = Run(QStringLiteral("xwininfo"), {"-id", QString::number(id)});
    static const QRegularExpression g(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)\\s+"
                                                     "Absolute upper-left Y:\\s+(-?\\d+)\\s+.*"
                                                     "Width:\\s+(\\d+)\\s+Height:\\s+(\\d+)"),
                                      QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = g.match(out);
    return m.hasMatch() ? QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                m.captured(4).toInt())
                        : QRect();
}

// The client area's top left on the screen (-1,-1 when it cannot tell).
inline QPoint ScreenPosition(WId id)
{
    const QRect r = ScreenGeometry(id);
    return r.isValid() ? r.topLeft() : QPoint(-1, -1);
}

// Where the pointer finds point p of widget w: its window's place as the X
// server has it once the window is shown, plus p's place in the window. Qt's
// own idea of a window's place, which mapToGlobal uses, can stay at the
// first place the window manager gave (see ShowTopLevel), and a window is
// placed only once it is mapped. (-1,-1) when it is not shown in time.
inline QPoint OnScreen(const QWidget* w, QPoint p, int ms = 20000)
{
    const QWidget* top = w->window();
    QPoint origin(-1, -1);
    QTest::qWaitFor(
        [&] {
            if (!Run(QStringLiteral("xwininfo"), {"-id", QString::number(top->winId())}).contains("IsViewable"))
                return false;
            origin = ScreenPosition(top->winId());
            return origin != QPoint(-1, -1);
        },
        ms);
    return origin == QPoint(-1, -1) ? origin : origin + w->mapTo(top, p);
}

// Shows a top-level widget with its frame at a screen point and waits until
// it is mapped and Qt agrees with the X server on where it lies, so that
// mapToGlobal finds what the pointer will hit. Qt reads a window's position
// when it handles a configure event; handled while the window manager is
// still framing the window, that gives the frame's first place, and a
// window manager sends no correction to a window that ends where it asked
// to be. Asking again for the place it has brings one.
inline bool ShowTopLevel(QWidget& w, QPoint at, int ms = 20000)
{
    w.move(at);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w, ms))
        return false;
    return WaitUntil(
        [&] {
            const QPoint real = ScreenPosition(w.winId());
            const QPoint seen = w.geometry().topLeft();
            if (real == seen)
                return true;
            w.move(w.pos() + (real - seen));
            return false;
        },
        ms);
}

// Resizes a shown top-level widget and waits until the X server and Qt both
// have it at that size. A size the server reported before the request can
// reach Qt after it and undo it (a bar just made floating is left at its
// docked size), and nothing corrects that later: ask again while Qt's size
// differs.
inline bool ResizeTopLevel(QWidget& w, QSize size, int ms = 20000)
{
    w.resize(size);
    return WaitUntil(
        [&] {
            if (w.size() != size) {
                w.resize(size);
                return false;
            }
            return ScreenGeometry(w.winId()).size() == size;
        },
        ms);
}

// A screenshot of the whole screen, through ImageMagick's import.
inline bool Screenshot(const QString& path)
{
    Run(QStringLiteral("import"), {"-window", "root", path}, 30000);
    return QFile::exists(path);
}

// Where a program started for dir keeps its settings: XDG_CONFIG_HOME, and
// the settings file under it.
inline QString ConfigHome(const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("config")); }
inline QString SettingsFileUnder(const QString& configHome)
{
    return configHome + QStringLiteral("/벨루믹스/벨루믹스 페인트.ini");
}
inline QString SettingsFile(const QTemporaryDir& dir) { return SettingsFileUnder(ConfigHome(dir)); }

// Starts openbox unless a window manager runs already, and stops it again.
class WindowManager {
public:
    WindowManager()
    {
        if (WindowManagerRunning())
            return;
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty())
            return;
        m_wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_wm.start(openbox, {QStringLiteral("--sm-disable")});
        m_wm.waitForStarted(5000);
        if (WaitUntil(WindowManagerRunning, 10000))
            WaitUntilItFrames();
    }
    ~WindowManager()
    {
        if (m_wm.state() == QProcess::NotRunning)
            return;
        m_wm.terminate();
        if (!m_wm.waitForFinished(5000))
            m_wm.kill();
    }
    bool Running() const { return WindowManagerRunning(); }

private:
    // Openbox names itself on the root window before it handles map
    // requests, and a window mapped while it settles is never shown. It is
    // ready once a probe window comes up; a probe it missed is mapped again.
    static void WaitUntilItFrames()
    {
        QWindow probe;
        probe.setFlags(Qt::Tool | Qt::FramelessWindowHint);
        probe.setGeometry(0, 0, 8, 8);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            probe.show();
            if (QTest::qWaitForWindowExposed(&probe, 2000))
                return;
            probe.hide();
        }
    }

    QProcess m_wm;
};

// One window manager for the whole test program, started at the first call
// (before the first window) and ended when the program ends. A manager
// stopped and another started between tests can miss the next window's map
// request, which then never shows.
inline WindowManager& SharedWindowManager()
{
    static WindowManager wm;
    return wm;
}

// Tests of windows under the shared window manager: it starts with the suite,
// and a test fails at once without one.
class WindowManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SharedWindowManager(); }
    void SetUp() override
    {
        ASSERT_TRUE(SharedWindowManager().Running()) << "openbox (scripts/setup) runs the window manager";
    }
};

// The program with settings of its own in a temporary folder. Start() waits
// for the main window; the destructor ends the program if it still runs.
class Program {
public:
    explicit Program(const QTemporaryDir* configDir = nullptr) : m_configDir(configDir) {}
    ~Program() { Kill(); }

    QString ConfigHome() const { return realpaint::ConfigHome(m_configDir ? *m_configDir : m_ownDir); }

    // Starts the program; false when it could not be started.
    bool Launch(const QStringList& args = {}, const QStringList& env = {})
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigHome());
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const QString& kv : env) {
            const int eq = kv.indexOf(QLatin1Char('='));
            e.insert(kv.left(eq), kv.mid(eq + 1));
        }
        m_proc.setProcessEnvironment(e);
        m_proc.setProcessChannelMode(QProcess::ForwardedChannels);
        m_proc.start(QString::fromUtf8(testpaths::kPaintBinary), args);
        return m_proc.waitForStarted(10000);
    }

    // Starts the program and waits for the main window, which has no
    // document at a plain start.
    bool Start(const QStringList& args = {}, const QStringList& env = {})
    {
        return Launch(args, env) && WaitForWindow(kFrameTitle, 60000);
    }

    bool Running() const { return m_proc.state() != QProcess::NotRunning; }
    // (A program that ended while the test's event loop turned is finished
    // already: QProcess's own wait says false for it.)
    bool WaitFinished(int ms = 30000) { return !Running() || m_proc.waitForFinished(ms); }
    // WaitFinished, and when the program still runs, what it shows and where
    // its threads stand: a question left open, a lost key and a hang look
    // alike from the outside.
    testing::AssertionResult Ends(int ms = 30000)
    {
        if (WaitFinished(ms))
            return testing::AssertionSuccess();
        QStringList shown;
        for (const QString& id : Windows(QStringLiteral(".")))
            shown << QStringLiteral("\"%1\" (pid %2)").arg(WindowName(id), Xdo({"getwindowpid", id}));
        const QString pid = QString::number(Pid());
        const QString stacks = Run(QStringLiteral("gdb"), {"-p", pid, "-batch", "-ex", "thread apply all bt 25"}, 60000);
        return testing::AssertionFailure()
            << "the program (pid " << pid.toStdString() << ") still runs after " << ms << " ms; this process is "
            << QCoreApplication::applicationPid() << ".\nVisible windows: " << shown.join(QStringLiteral(", ")).toStdString()
            << "\nActive: \"" << ActiveWindowName().toStdString() << "\" (pid "
            << Xdo({"getactivewindow", "getwindowpid"}).toStdString() << ")\nIts threads:\n" << stacks.toStdString();
    }
    int ExitCode() const { return m_proc.exitCode(); }
    QProcess::ExitStatus ExitStatus() const { return m_proc.exitStatus(); }
    qint64 Pid() const { return m_proc.processId(); }

    void Kill()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }

private:
    const QTemporaryDir* m_configDir;
    QTemporaryDir m_ownDir;
    QProcess m_proc;
};

} // namespace realpaint
