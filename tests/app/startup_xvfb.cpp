// Starts the real program on the X server the test runs under.
#include <QFile>
#include <QImage>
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
