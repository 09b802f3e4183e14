// The real program's Open dialog starts where it was last left, after a
// restart too: the folder is kept in the program's own settings file, and
// Qt's shared settings are neither read nor written.
#include <QDirIterator>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include "../real_paint.h"

using namespace realpaint;

namespace {

class FileChoosers : public WindowManagerTest {};

} // namespace

TEST_F(FileChoosers, OpenStartsWhereItWasLeftAfterARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pictures = dir.filePath(QStringLiteral("pictures"));
    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(pictures) && QDir().mkpath(home));
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(pictures + QStringLiteral("/pic.bmp"), "BMP"));
    Program paint(&dir);
    const auto clickTheSplashAway = [] { // (it takes the keys while it shows)
        ClickAt(640, 512);
        WaitWindowGone(kSplashTitle);
    };
    const QString opened = kMainTitle + QStringLiteral("pic\\.bmp");

    ASSERT_TRUE(paint.Start({}, {QStringLiteral("HOME=") + home}));
    clickTheSplashAway();
    ASSERT_TRUE(OpenThroughTheDialog(pictures + QStringLiteral("/pic.bmp")));
    ASSERT_TRUE(WaitForWindow(opened));
    ASSERT_TRUE(Activate(kFrameTitle));
    Key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(paint.Ends(60000));

    const QSettings ini(SettingsFile(dir), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("File Dialogs/Open")).toString(), pictures);
    QStringList qts;
    for (QDirIterator it(paint.ConfigHome(), QDirIterator::Subdirectories); it.hasNext();)
        if (it.next().contains(QStringLiteral("QtProject")))
            qts << it.filePath();
    EXPECT_EQ(qts.join(QLatin1Char(' ')).toStdString(), "") << "Qt's shared settings untouched";

    // Started again: a bare name is found in the folder left.
    ASSERT_TRUE(paint.Start({}, {QStringLiteral("HOME=") + home}));
    clickTheSplashAway();
    ASSERT_TRUE(OpenThroughTheDialog(QStringLiteral("pic.bmp")));
    EXPECT_TRUE(WaitForWindow(opened));
}
