// The real program on the X server, driven with xdotool as a user would:
// an edited photo is not closed without a question, and after Save As the
// next Save goes to the new file, never over the original.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../file_contents.h"
#include "../real_paint.h"

using namespace realpaint;

namespace {

// Keys to the window the window manager has made active, as a user's go.
void Keys(const QString& keys, const QString& window = kMainTitle)
{
    Activate(window);
    Key(keys);
}

class SaveFlow : public WindowManagerTest {};

} // namespace

TEST_F(SaveFlow, EditedPhotoAsksOnCloseAndSaveAsRetargetsTheNextSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString photo = dir.filePath("photo.jpg");
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    ASSERT_TRUE(picture.save(photo, "JPG"));
    const QByteArray original = ReadAll(photo);
    const QString copy = dir.filePath("copy.jpg");

    ::umask(022); // the program inherits it: new files become 0644
    Program paint(&dir);
    ASSERT_TRUE(paint.Start());
    ASSERT_TRUE(WaitWindowGone(kSplashTitle, 30000)) << "the splash went";

    // Open the photo, invert it, close its window: the question comes.
    ASSERT_TRUE(OpenThroughTheDialog(photo));
    ASSERT_TRUE(WaitForWindow(QStringLiteral("photo\\.jpg"))) << "the photo opened";
    Keys(QStringLiteral("ctrl+i"));
    Keys(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(WaitForWindow(kQuestionTitle, 5000)) << "the save question is shown";
    Screenshot(dir.filePath("question.png"));
    if (!qEnvironmentVariableIsEmpty("PAINT_KEEP_SHOTS"))
        QFile::copy(dir.filePath("question.png"), qEnvironmentVariable("PAINT_KEEP_SHOTS") + "/question.png");
    Keys(QStringLiteral("Escape"), kQuestionTitle); // cancel: the window stays
    EXPECT_TRUE(WaitUntil([] { return Windows(kQuestionTitle).isEmpty(); }));
    EXPECT_FALSE(Windows(QStringLiteral("photo\\.jpg")).isEmpty()) << "cancel keeps the window";

    // Save As to a new name: the document now is that file.
    const int windows = WindowCount(paint.Pid());
    Keys(QStringLiteral("alt+f"));
    ASSERT_TRUE(WaitUntil([&] { return WindowCount(paint.Pid()) > windows; })) << "the File menu opened";
    Key(QStringLiteral("a"));
    ASSERT_TRUE(TypeIntoFileDialog(QStringLiteral("^다른 이름으로 저장$"), copy));
    ASSERT_TRUE(WaitForWindow(QStringLiteral("copy\\.jpg"), 5000)) << "the title follows Save As";
    const QByteArray saved = ReadAll(copy);
    EXPECT_FALSE(saved.isEmpty());

    // Invert back and Save: the copy changes, the original does not.
    Keys(QStringLiteral("ctrl+i"));
    Keys(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(copy) != saved; })) << "Save wrote the copy";
    EXPECT_EQ(ReadAll(photo), original);
    EXPECT_EQ(QFileInfo(copy).permissions() & QFile::ReadOther, QFile::ReadOther) << "readable by others";

    // Everything is saved: quitting asks nothing.
    Keys(QStringLiteral("ctrl+q"));
    EXPECT_TRUE(paint.Ends(15000));
    EXPECT_EQ(paint.ExitCode(), 0);
}
