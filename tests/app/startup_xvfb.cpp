// Starts the real program on the X server the test runs under, and without one.
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "../real_paint.h"
#include "../test_paths.h"
#include "weston.h"

namespace {

using realpaint::Program;
using realpaint::SettingsFile;

// Runs the program until it ends by itself; false when it did not end in time.
bool RunToEnd(Program& paint, const QStringList& args, const QStringList& env)
{
    return paint.Launch(args, env) && paint.WaitFinished(60000);
}

} // namespace

TEST(Startup, MainWindowAppearsAndAFileOnTheCommandLineIsNotOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath("given.png");
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    const QString shot = dir.filePath("shot.png");
    Program paint(&dir);
    ASSERT_TRUE(RunToEnd(paint, {picture}, {"PAINT_SCREENSHOT=" + shot, "PAINT_SCREENSHOT_DELAY=2000"}));
    EXPECT_EQ(paint.ExitCode(), 0);

    // The screen shows the frame from its top-left corner: the root window
    // under Xvfb is black, the menu bar is not.
    const QImage screen(shot);
    ASSERT_FALSE(screen.isNull());
    EXPECT_GT(qGray(screen.pixel(5, 5)), 100);
    EXPECT_GT(qGray(screen.pixel(screen.width() / 2, 8)), 100);

    // Closing saved the layout; the picture never became a document.
    QSettings ini(SettingsFile(dir), QSettings::IniFormat);
    EXPECT_TRUE(ini.contains("BarState/Layout"));
    EXPECT_TRUE(ini.contains("FrameWndState/FrameWndPlacement"));
    EXPECT_NE(ini.value("Recent File List/File1").toString(), picture);
}

TEST(Startup, EmbeddingSwitchEndsCleanlyWithoutAWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Program paint(&dir);
    ASSERT_TRUE(RunToEnd(paint, {"-Embedding"}, {}));
    EXPECT_EQ(paint.ExitCode(), 0);
    EXPECT_FALSE(QFile::exists(SettingsFile(dir)) &&
                 QSettings(SettingsFile(dir), QSettings::IniFormat).contains("BarState/Layout"));
}

namespace {

// A display number no X server listens at: neither its socket nor its lock is there.
QString AbsentDisplay()
{
    for (int n = 4700;; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
}

// A socket file no compositor listens at any more (one that ended without
// removing it): bound, never listened on, closed.
bool MakeDeadSocket(const QString& path)
{
    sockaddr_un address{};
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()) + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// The program with exactly these display variables (the others removed).
struct Ended {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString err, out;
};

Ended RunWithDisplayVariables(const QStringList& set, const QString& configHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    for (const QString& kv : set)
        env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    QProcess paint;
    paint.setProcessEnvironment(env);
    paint.start(QString::fromUtf8(testpaths::kPaintBinary), {});
    Ended e;
    e.finished = paint.waitForFinished(60000);
    if (!e.finished) {
        paint.kill();
        paint.waitForFinished(5000);
    }
    e.status = paint.exitStatus();
    e.code = paint.exitCode();
    e.err = QString::fromUtf8(paint.readAllStandardError());
    e.out = QString::fromUtf8(paint.readAllStandardOutput());
    return e;
}

} // namespace

// Without a window system to connect to, the program says in one line that
// it needs a graphical session and ends with 1, before Qt aborts. A display
// named but without a server there (a value left from a remote login, a
// compositor that has ended) is none, and the line names it.
TEST(Startup, WithoutADisplayItSaysSoInOneLineAndEnds)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_TRUE(MakeDeadSocket(runtime.filePath(QStringLiteral("wayland-ended"))));
    QFile plain(runtime.filePath(QStringLiteral("not-a-socket")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString xdg = QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path();

    struct Case {
        const char* name;
        QStringList set;  // besides the display variables, which are removed
        QString names;    // what the line names; empty: it says none is set
        QString notNamed{}; // what it must not blame
    };
    const QString absent = AbsentDisplay();
    // The X server this test runs on, which answers.
    const QString working = "DISPLAY=" + qEnvironmentVariable("DISPLAY");
    const Case cases[] = {
        {"no platform named", {}, {}},
        {"X11 named", {"QT_QPA_PLATFORM=xcb"}, {}},
        {"Wayland named", {"QT_QPA_PLATFORM=wayland"}, {}},
        {"absent display, no platform named", {"DISPLAY=" + absent}, "DISPLAY=" + absent},
        {"absent display, X11 named", {"DISPLAY=" + absent, "QT_QPA_PLATFORM=xcb"}, "DISPLAY=" + absent},
        {"absent display over TCP", {"DISPLAY=127.0.0.1" + absent}, "DISPLAY=127.0.0.1" + absent},
        {"ended compositor, no platform named", {"WAYLAND_DISPLAY=wayland-ended", xdg}, "WAYLAND_DISPLAY=wayland-ended"},
        {"ended compositor, Wayland named",
         {"WAYLAND_DISPLAY=wayland-ended", xdg, "QT_QPA_PLATFORM=wayland"},
         "WAYLAND_DISPLAY=wayland-ended"},
        {"no socket of that name", {"WAYLAND_DISPLAY=wayland-none", xdg}, "WAYLAND_DISPLAY=wayland-none"},
        {"an absolute path to a plain file",
         {"WAYLAND_DISPLAY=" + plain.fileName(), xdg},
         "WAYLAND_DISPLAY=" + plain.fileName()},
        {"a name without a runtime folder", {"WAYLAND_DISPLAY=wayland-ended"}, "WAYLAND_DISPLAY=wayland-ended"},
        {"both stale",
         {"DISPLAY=" + absent, "WAYLAND_DISPLAY=wayland-ended", xdg},
         "DISPLAY=" + absent + ", WAYLAND_DISPLAY=wayland-ended"},
        // Wayland named beside a working X server: the line blames Wayland.
        {"Wayland named, ended compositor, working X",
         {working, "WAYLAND_DISPLAY=wayland-ended", xdg, "QT_QPA_PLATFORM=wayland"},
         "WAYLAND_DISPLAY=wayland-ended",
         working},
        {"Wayland named, no compositor named, working X",
         {working, xdg, "QT_QPA_PLATFORM=wayland"},
         "Wayland 소켓 " + runtime.filePath(QStringLiteral("wayland-0")),
         working},
        {"Wayland named, no runtime folder, working X", {working, "QT_QPA_PLATFORM=wayland"}, "Wayland 소켓 wayland-0", working},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const Ended e = RunWithDisplayVariables(c.set, dir.path());
        ASSERT_TRUE(e.finished);
        EXPECT_EQ(e.status, QProcess::NormalExit) << "not an abort";
        EXPECT_EQ(e.code, 1);
        EXPECT_TRUE(e.err.endsWith(QLatin1Char('\n')) && e.err.count(QLatin1Char('\n')) == 1) << e.err.toStdString();
        EXPECT_TRUE(e.err.contains(QStringLiteral("그래픽 세션"))) << e.err.toStdString();
        if (c.names.isEmpty())
            EXPECT_TRUE(e.err.contains(QStringLiteral("비어 있음"))) << e.err.toStdString();
        else
            EXPECT_TRUE(e.err.contains(c.names) && !e.err.contains(QStringLiteral("비어 있음"))) << e.err.toStdString();
        if (!c.notNamed.isEmpty()) {
            EXPECT_FALSE(e.err.contains(c.notNamed)) << e.err.toStdString();
        }
        EXPECT_TRUE(e.out.isEmpty());
    }
}

// With only a Wayland compositor (a headless weston) and no X display, the
// program starts under it, shows its window and ends by itself.
TEST(Startup, UnderAWaylandCompositorWithoutX)
{
    Weston weston(QStringLiteral("wayland-paint"), QStringLiteral("headless-backend.so"));
    ASSERT_TRUE(weston.Running()) << "scripts/setup installs weston\n" << weston.Output().toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The screenshot switch quits the program once its window is up.
    const Ended e = RunWithDisplayVariables(weston.ClientEnvironment() << "PAINT_SCREENSHOT=" + dir.filePath("shot.png"),
                                            realpaint::ConfigHome(dir));
    ASSERT_TRUE(e.finished);
    EXPECT_EQ(e.status, QProcess::NormalExit) << e.err.toStdString();
    EXPECT_EQ(e.code, 0) << e.err.toStdString();
    // The frame was made and closed: closing saved its layout.
    QSettings ini(SettingsFile(dir), QSettings::IniFormat);
    EXPECT_TRUE(ini.contains("BarState/Layout"));
}

namespace {

// Seconds of processor time the program's main thread (the window's) has
// spent so far, from the kernel's record of the thread.
double MainThreadCpu(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stoull(field);
        if (i == 15)
            system = std::stoull(field);
    }
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

// A start folder 1,500 folders deep (each opened from the one above: the
// whole path is near the system's limit); the deepest is returned.
QString MakeDeep(const QString& base)
{
    int at = ::open(base.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 1500 && at >= 0; ++i) {
        ::mkdirat(at, "d", 0700);
        const int next = ::openat(at, "d", O_RDONLY | O_DIRECTORY);
        ::close(at);
        at = next;
    }
    if (at < 0)
        return QString();
    ::close(at);
    QString path = base;
    for (int i = 0; i < 1500; ++i)
        path += QStringLiteral("/d");
    return path;
}

// A start folder holding 100,000 sub-folders.
QString MakeWide(const QString& base)
{
    const int at = ::open(base.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 100000 && at >= 0; ++i)
        if (::mkdirat(at, ("f" + std::to_string(i)).c_str(), 0700) != 0)
            return QString();
    ::close(at);
    return base;
}

class StartFolder : public realpaint::WindowManagerTest {};

} // namespace

// The folder tree reads its folders off the window's thread: whatever the
// start folder (the home folder) holds, the main window shows after no more
// of that thread's time than a plain start takes, the tree filling in
// behind it while the program answers keys and quits.
TEST_F(StartFolder, MainWindowShowsAtOnceWhateverTheStartFolderHolds)
{
    using namespace realpaint;
    struct Case {
        const char* name;
        std::function<QString(const QString&)> make;
    };
    const Case cases[] = {{"1,500 levels deep", MakeDeep}, {"100,000 sub-folders", MakeWide}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // (in memory where the system has it: a hundred thousand folders
        // take minutes to remove from a busy disk)
        const QString memory = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        QTemporaryDir dir(memory + QStringLiteral("/paint-start-XXXXXX"));
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("home"))));
        const QString home = c.make(dir.filePath(QStringLiteral("home")));
        ASSERT_FALSE(home.isEmpty());
        Program paint(&dir);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(paint.Launch({}, {QStringLiteral("HOME=") + home}));
        // The thread's time is taken before each look: the one that finds
        // the window counts no more than what came before it showed.
        double cpu = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                cpu = MainThreadCpu(paint.Pid());
                return !Windows(kFrameTitle).isEmpty();
            },
            60000))
            << "the main window appears";
        std::cout << c.name << ": the main window after " << clock.elapsed() << " ms, " << cpu
                  << " s of the window thread's time\n";
        EXPECT_LT(cpu, 2.0) << "seconds of the window thread's time before the main window showed";
        // the splash takes the keys while it shows
        ClickAt(640, 512);
        WaitWindowGone(kSplashTitle);
        ExpectTheProgramAnswers();
        ASSERT_TRUE(Activate(kFrameTitle));
        const int windows = WindowCount(paint.Pid());
        Key(QStringLiteral("alt+f"));
        EXPECT_TRUE(WaitUntil([&] { return WindowCount(paint.Pid()) > windows; })) << "the File menu is up";
        Key(QStringLiteral("x"));
        EXPECT_TRUE(paint.Ends(30000)) << "Alt+F then X quits";
        paint.Kill();
    }
}
