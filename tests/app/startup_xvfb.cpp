// Starts the real program on the X server the test runs under, and without one.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "../real_paint.h"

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

} // namespace

// Without a window system to connect to, the program says in one line that
// it needs a graphical session and ends with 1, before Qt aborts. A display
// named but without a server there (a value left from a remote login) is none.
TEST(Startup, WithoutADisplayItSaysSoInOneLineAndEnds)
{
    struct Case {
        const char* name;
        QStringList set; // besides the display variables, which are removed
    };
    const QString absent = QStringLiteral("DISPLAY=") + AbsentDisplay();
    const Case cases[] = {
        {"no platform named", {}},
        {"X11 named", {"QT_QPA_PLATFORM=xcb"}},
        {"Wayland named", {"QT_QPA_PLATFORM=wayland"}},
        {"absent display, no platform named", {absent}},
        {"absent display, X11 named", {absent, "QT_QPA_PLATFORM=xcb"}},
        {"absent display over TCP", {"DISPLAY=127.0.0.1" + absent.section(QLatin1Char('='), 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        for (const QString& kv : c.set)
            env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
        QProcess paint;
        paint.setProcessEnvironment(env);
        paint.start(QStringLiteral(PAINT_BINARY), {});
        ASSERT_TRUE(paint.waitForFinished(60000));
        EXPECT_EQ(paint.exitStatus(), QProcess::NormalExit) << "not an abort";
        EXPECT_EQ(paint.exitCode(), 1);
        const QString err = QString::fromUtf8(paint.readAllStandardError());
        EXPECT_TRUE(err.endsWith(QLatin1Char('\n')) && err.count(QLatin1Char('\n')) == 1) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("그래픽 세션"))) << err.toStdString();
        EXPECT_TRUE(paint.readAllStandardOutput().isEmpty());
    }
}
