// Starts the real program on the X server the test runs under.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct PaintRun {
    int exitCode = -1;
    bool finished = false;
};

PaintRun StartPaint(const QTemporaryDir& dir, const QStringList& args, const QStringList& env)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    e.insert("QT_QPA_PLATFORM", "xcb");
    for (const QString& kv : env)
        e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(PAINT_BINARY), args);
    PaintRun r;
    r.finished = p.waitForStarted(10000) && p.waitForFinished(60000);
    if (!r.finished)
        p.kill();
    r.exitCode = p.exitCode();
    return r;
}

QString IniOf(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("config/벨루믹스/벨루믹스 페인트.ini"));
}

} // namespace

TEST(Startup, MainWindowAppearsAndAFileOnTheCommandLineIsNotOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath("given.png");
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    const QString shot = dir.filePath("shot.png");
    const PaintRun r = StartPaint(dir, {picture}, {"PAINT_SCREENSHOT=" + shot, "PAINT_SCREENSHOT_DELAY=2000"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);

    // The screen shows the frame from its top-left corner: the root window
    // under Xvfb is black, the menu bar is not.
    const QImage screen(shot);
    ASSERT_FALSE(screen.isNull());
    EXPECT_GT(qGray(screen.pixel(5, 5)), 100);
    EXPECT_GT(qGray(screen.pixel(screen.width() / 2, 8)), 100);

    // Closing saved the layout; the picture never became a document.
    QSettings ini(IniOf(dir), QSettings::IniFormat);
    EXPECT_TRUE(ini.contains("BarState/Layout"));
    EXPECT_TRUE(ini.contains("FrameWndState/FrameWndPlacement"));
    EXPECT_NE(ini.value("Recent File List/File1").toString(), picture);
}

TEST(Startup, EmbeddingSwitchEndsCleanlyWithoutAWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const PaintRun r = StartPaint(dir, {"-Embedding"}, {});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("config/벨루믹스/벨루믹스 페인트.ini")) &&
                 QSettings(IniOf(dir), QSettings::IniFormat).contains("BarState/Layout"));
}
