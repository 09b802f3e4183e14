// FIFOs among a user's files, under a window manager: a browsed folder
// holding links to one (named as pictures the browser lists and checks)
// leaves the real program answering, and opening one says why it cannot be
// opened. Opening a FIFO for reading blocks until a writer comes.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "app/dlg_open_image.h"
#include "next_dialog.h"
#include "shell_fixture.h"
#include "../real_paint.h"

using namespace realpaint;

namespace {

// The splash lies in the middle of the screen for its first ten seconds and
// takes the keys while it shows.
void ClickTheSplashAway()
{
    ClickAt(640, 512);
    WaitWindowGone(kSplashTitle);
}

// Makes folder hold a small picture, a FIFO and links to it named as
// pictures of the kinds the browser lists.
void FillWithFifoLinks(const QString& folder)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage small(32, 24, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    ASSERT_TRUE(small.save(folder + QStringLiteral("/small.bmp")));
    ASSERT_EQ(::mkfifo((folder + QStringLiteral("/pipe")).toLocal8Bit().constData(), 0600), 0);
    for (const char* name : {"link.wmf", "link.jpg", "link.bmp", "link.tif"})
        ASSERT_EQ(::symlink("pipe", (folder + QStringLiteral("/") + QString::fromLatin1(name)).toLocal8Bit().constData()), 0);
}

// The real program, its home folder (where the browser starts) such a folder.
class FifoLinks : public WindowManagerTest {
protected:
    void SetUp() override
    {
        WindowManagerTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(FillWithFifoLinks(Home()));
    }

    QString Home() const { return dir.filePath(QStringLiteral("home")); }
    bool Start() { return paint.Start({}, {QStringLiteral("HOME=") + Home()}); }

    QTemporaryDir dir;
    Program paint{&dir};
};

} // namespace

TEST_F(FifoLinks, ABrowsedFolderOfLinksToAFifoLeavesTheProgramAnsweringAndItQuits)
{
    ASSERT_TRUE(Start()) << "the main window appears";
    ClickTheSplashAway();
    ASSERT_TRUE(Activate(kFrameTitle));
    const int windows = WindowCount(paint.Pid());
    // A program stuck opening a FIFO never answers; busy cores can make one
    // that answers take well over a second, so the ceiling is generous.
    Key(QStringLiteral("alt+f"));
    EXPECT_TRUE(WaitUntil([&] { return WindowCount(paint.Pid()) > windows; })) << "the File menu is up";
    Key(QStringLiteral("x"));
    ASSERT_TRUE(paint.Ends(30000)) << "Alt+F then X quits";
    EXPECT_EQ(paint.ExitStatus(), QProcess::NormalExit);
    EXPECT_EQ(paint.ExitCode(), 0);
}

// File > Open in the frame of this program, chosen with keys in its real
// dialog: the message the frame gives is the one recorded.
class OpeningFifoLinks : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(SharedWindowManager().Running());
        ASSERT_NO_FATAL_FAILURE(FillWithFifoLinks(Path(QStringLiteral("home"))));
    }
};

TEST_F(OpeningFifoLinks, OpeningAFifoSaysWhyItCannotBeOpened)
{
    ASSERT_NO_FATAL_FAILURE(ShowActiveFrame());
    theApp.EnsureDocManager();
    for (const char* name : {"pipe", "link.bmp"}) {
        const QString fifo = Path(QStringLiteral("home/") + QString::fromLatin1(name));
        sink.entries.clear();
        OnNextDialog<CDlgImageFile>([fifo](CDlgImageFile& dlg) {
            Xdo({"windowactivate", "--sync", QString::number(dlg.winId())});
            Key(QStringLiteral("ctrl+a"));
            Type(fifo);
            Key(QStringLiteral("Return"));
        });
        Xdo({"windowactivate", "--sync", QString::number(frame->winId())});
        Key(QStringLiteral("ctrl+o"));
        ASSERT_TRUE(WaitUntil([&] { return !sink.entries.empty(); })) << name << ": a message";
        const QString text = QString::fromStdString(sink.entries.front().text);
        EXPECT_TRUE(text.contains(QString::fromUtf8("일반 파일이 아닙니다"))) << text.toStdString();
        EXPECT_TRUE(text.contains(fifo)) << text.toStdString();
        EXPECT_TRUE(theApp.m_pDocManager->Documents().empty()) << name << ": no document opened";
    }
}
