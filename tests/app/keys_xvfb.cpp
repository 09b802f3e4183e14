// The keyboard as a user meets it, on an X server under a window manager:
// the real program after its splash, menu letters, the scanner search,
// nothing acting behind a modal dialog with its list open, Tab in the option
// bar, and quitting while a capture waits for its key.
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

#include "../controls/wait_for.h"
#include "app/app_capture.h"
#include "controls/option_panel.h"
#include "image/paint_image.h"
#include "platform/shell_commands_qt.h"
#include "../real_paint.h"
#include "res/menus/command_ids.h"
#include "shell_fixture.h"

using namespace realpaint;

namespace {

// The splash lies in the middle of the screen for its first ten seconds.
void ClickSplashAway() { ClickAt(640, 512); }

} // namespace

TEST(FirstMinute, AfterTheSplashIsClickedAwayShortcutsAndMenuKeysWork)
{
    ASSERT_TRUE(SharedWindowManager().Running());
    Program paint;
    ASSERT_TRUE(paint.Start());
    ClickSplashAway();

    Key(QStringLiteral("ctrl+n"));
    ASSERT_TRUE(WaitForWindow(kNewImageTitle)) << "Ctrl+N opens the new-image dialog";
    Key(QStringLiteral("Escape"));
    ASSERT_TRUE(WaitWindowGone(kNewImageTitle));

    // Alt+F opens the File menu, whose X is 끝내기. Had the letters gone into
    // the option bar's feather field instead, the program would still run.
    Key(QStringLiteral("alt+f"));
    Key(QStringLiteral("x"));
    ASSERT_TRUE(paint.WaitFinished(30000)) << "Alt+F then X quits";
    EXPECT_EQ(paint.ExitStatus(), QProcess::NormalExit);
    EXPECT_EQ(paint.ExitCode(), 0);
}

// 파일 and 필터 both carry the letter F. Alt+F is 파일's every time: the
// second press used to open 필터, where C opens 색상 효과 instead of 닫기.
TEST(FirstMinute, AltFOpensTheFileMenuEveryTime)
{
    ASSERT_TRUE(SharedWindowManager().Running());
    Program paint;
    ASSERT_TRUE(paint.Start());
    ClickSplashAway();
    ASSERT_TRUE(NewPictureFromKeys());

    Key(QStringLiteral("alt+f"));
    Key(QStringLiteral("Escape"));
    Key(QStringLiteral("Escape"));
    Key(QStringLiteral("alt+f"));
    Key(QStringLiteral("c"));
    EXPECT_TRUE(WaitWindowGone(kMainTitle)) << "the second Alt+F, C closes the document";
}

// The device search can take seconds (or hang, as this backend's does): the
// window stays live with a box whose Esc stops the search, and nothing else
// follows the cancel.
TEST(FirstMinute, TheScannerSearchKeepsTheWindowLiveAndStopsOnEscape)
{
    ASSERT_TRUE(SharedWindowManager().Running());
    QTemporaryDir sane;
    ASSERT_TRUE(sane.isValid());
    {
        QFile conf(sane.filePath(QStringLiteral("dll.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("paintwait\n");
    }
    Program paint;
    ASSERT_TRUE(paint.Start({}, {QStringLiteral("SANE_CONFIG_DIR=") + sane.path(),
                                 QStringLiteral("LD_LIBRARY_PATH=" PAINT_SANE_BACKEND_DIR)}));
    ClickSplashAway();

    // 파일 > 스캐너/디지털 카메라 선택, the fifth item without a document.
    Key(QStringLiteral("alt+f"));
    for (int i = 0; i < 4; ++i)
        Key(QStringLiteral("Down"));
    Key(QStringLiteral("Return"));
    const QString box = QStringLiteral("^스캐너$");
    ASSERT_TRUE(WaitForWindow(box)) << "the search shows its box while it runs";
    Key(QStringLiteral("Escape"));
    ASSERT_TRUE(WaitWindowGone(box)) << "Esc stops the search";
    EXPECT_TRUE(Windows(QStringLiteral("^스캐너/디지털 카메라 선택$")).isEmpty());
    EXPECT_TRUE(Windows(QStringLiteral("^벨루믹스 페인트$")).size() <= 1) << "no message follows a cancel";

    Key(QStringLiteral("ctrl+n"));
    ASSERT_TRUE(WaitForWindow(kNewImageTitle)) << "the window answers keys";
    Key(QStringLiteral("Escape"));
    ASSERT_TRUE(WaitWindowGone(kNewImageTitle));
    Key(QStringLiteral("alt+f"));
    Key(QStringLiteral("x"));
    ASSERT_TRUE(paint.WaitFinished(30000));
    EXPECT_EQ(paint.ExitStatus(), QProcess::NormalExit);
    EXPECT_EQ(paint.ExitCode(), 0);
}

// Quitting from the keyboard while the cursor capture waits for its hot key
// ends the capture first; the program then closes cleanly (built with the
// sanitizers, a frame destroyed under the waiting command shows here).
TEST(FirstMinute, QuittingWhileACaptureWaitsEndsTheCaptureAndCloses)
{
    ASSERT_TRUE(SharedWindowManager().Running());
    Program paint;
    ASSERT_TRUE(paint.Start());
    ClickSplashAway();

    ASSERT_TRUE(NewPictureFromKeys());

    // 갈무리 > 마우스 커서, then Ctrl+Q while it waits for F11.
    Key(QStringLiteral("alt+p"));
    Key(QStringLiteral("m"));
    Key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(paint.WaitFinished(30000)) << "Ctrl+Q closes the program during the wait";
    EXPECT_EQ(paint.ExitStatus(), QProcess::NormalExit);
    EXPECT_EQ(paint.ExitCode(), 0);
}

namespace {

class KeysInFrame : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(SharedWindowManager().Running());
        ShowActiveFrame();
    }

    CPaintImage* Image() { return theApp.m_pDocManager->Documents().back()->GetImage(); }
};

std::vector<BYTE> Pixels(const Bitmap& bmp) { return std::vector<BYTE>(bmp.Data(), bmp.Data() + bmp.DataSize()); }

} // namespace

TEST_F(KeysInFrame, NoAcceleratorActsBehindAModalDialogWithItsListOpen)
{
    theApp.OnFileNew();
    ASSERT_EQ(theApp.m_pDocManager->Documents().size(), 1u);
    // One step to undo, so that an undo behind the dialog would show.
    ASSERT_TRUE(frame->Commands()->Execute(ID_COLOR_INVERT));
    CPaintImage* image = Image();
    const std::vector<int> history = image->GetHistoryCodes();
    ASSERT_FALSE(history.empty());
    const std::vector<BYTE> before = Pixels(image->m_bmpDisplay);

    bool ran = false;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        QWidget* dlg = QApplication::activeModalWidget();
        if (!dlg || !dlg->isVisible() || ran)
            return;
        timer->stop();
        timer->deleteLater();
        ran = true;
        // A ceiling: a failed step below leaves the dialog open otherwise.
        QPointer<QWidget> guard(dlg);
        QTimer::singleShot(60000, [guard] {
            if (guard)
                guard->close();
        });
        auto* combo = dlg->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        // Where the X server has the dialog: Qt may still hold the frame's
        // first place while the window manager settles it.
        QPoint origin;
        ASSERT_SOON((origin = ScreenPosition(dlg->winId())) != QPoint(-1, -1), 10000);
        ClickAt(origin + combo->mapTo(dlg, combo->rect().center()));
        ASSERT_SOON(QApplication::activePopupWidget() != nullptr, 10000);
        // Erase, undo and select all: keys for the list, not for the image.
        Key(QStringLiteral("Delete"));
        Key(QStringLiteral("ctrl+z"));
        Key(QStringLiteral("ctrl+a"));
        Key(QStringLiteral("Escape"));
        ASSERT_SOON(QApplication::activePopupWidget() == nullptr, 10000);
        Key(QStringLiteral("Escape"));
    });
    timer->start(20);
    frame->Commands()->Execute(ID_EDIT_FILL);
    ASSERT_TRUE(ran);
    EXPECT_EQ(image->GetHistoryCodes(), history);
    EXPECT_TRUE(Pixels(image->m_bmpDisplay) == before) << "the image behind the dialog changed";
    EXPECT_FALSE(image->m_bSelection);
}

TEST_F(KeysInFrame, AWaitingCaptureSaysSoAndClosingTheWindowEndsIt)
{
    theApp.m_settings.m_nHotKey = 122; // F11
    theApp.m_settings.m_nModifier = 0;
    const QString waiting = CaptureWaitText(QKeySequence(Qt::Key_F11), QKeySequence(Qt::Key_Escape));
    QString shown;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!CapturePending() || frame->statusBar()->currentMessage() != waiting)
            return;
        driver.stop();
        shown = frame->statusBar()->currentMessage();
        Key(QStringLiteral("ctrl+q"));
    });
    driver.start(20);
    sink.entries.clear();
    EXPECT_TRUE(frame->Commands()->Execute(ID_CAPTURE_CURSOR));
    EXPECT_EQ(shown, waiting);
    EXPECT_FALSE(CapturePending());
    EXPECT_TRUE(sink.entries.empty()) << "no cancel message for a capture the program ended";
    EXPECT_TRUE(theApp.m_pDocManager->Documents().empty());
    ASSERT_SOON(!frame->isVisible(), 20000);
}

// Tab walks the fields of the option bar and wraps around; the window's own
// focus chain would go on into a document window and make it the active one,
// so that the next shortcut acts on the other picture.
TEST_F(KeysInFrame, TabInTheOptionBarNeverLeavesIt)
{
    theApp.OnFileNew();
    theApp.OnFileNew();
    ASSERT_EQ(theApp.m_pDocManager->Documents().size(), 2u);
    CPaintDoc* active = frame->GetActiveDocument();
    ASSERT_NE(active, nullptr);

    // The rectangle selection's panel, shown at start: click into its feather field.
    COptionPanel* panel = frame->m_wndOptionBar.VisiblePanel();
    ASSERT_NE(panel, nullptr);
    QWidget* feather = panel->Item(1101);
    ASSERT_NE(feather, nullptr);
    ASSERT_SOON(feather->isVisible(), 10000);
    ClickAt(feather->mapToGlobal(feather->rect().center()));
    ASSERT_SOON(feather->hasFocus(), 10000);

    // Round the bar and back; every step lands on another field of the bar.
    const QString keys[] = {QStringLiteral("Tab"), QStringLiteral("shift+Tab")};
    for (const QString& key : keys) {
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE((key + QStringLiteral(" %1")).arg(i + 1).toStdString());
            QWidget* before = QApplication::focusWidget();
            Key(key);
            ASSERT_SOON(QApplication::focusWidget() != before, 10000);
            ASSERT_TRUE(panel->isAncestorOf(QApplication::focusWidget()))
                << "the focus left the option bar for "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
            ASSERT_EQ(frame->GetActiveDocument(), active);
        }
    }
}
