// The keyboard as a user meets it, on an X server under a window manager:
// the real program after its splash, menu letters, F10 and Alt alone, the
// scanner search, nothing acting behind a modal dialog with its list open,
// Return on a dialog's buttons, Tab in the option bar, keys after a tool
// change, editing keys and the window's shortcut keys in the panels'
// fields, F10 and Alt alone from a floating panel, quitting while a
// capture waits for its key, and keys for an open menu, list or pop-up
// slider or for the help viewer staying there.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <functional>
#include <vector>

#include "../controls/wait_for.h"
#include "app/app_capture.h"
#include "app/child_frame.h"
#include "app/hh_ctrl.h"
#include "controls/gradient_option_panel.h"
#include "controls/num_edit.h"
#include "controls/option_panel.h"
#include "controls/paint_option_panels.h"
#include "controls/tool_box_bar.h"
#include "controls/sizing_control_bar.h"
#include "controls/tool_option_panels.h"
#include "controls/view_option_panels.h"
#include "image/paint_image.h"
#include "panels/color_mixer_qt.h"
#include "platform/shell_commands_qt.h"
#include "../real_paint.h"
#include "res/menus/command_ids.h"
#include "next_dialog.h"
#include "picture_state.h"
#include "shell_fixture.h"
#include "view/paint_view.h"
#include "../test_paths.h"

using namespace realpaint;

namespace {

// The splash lies in the middle of the screen for its first ten seconds.
void ClickSplashAway() { ClickAt(640, 512); }

// Whether the window tells the window manager it has one size only: a
// resizable one gets a resize handle, a strip of frame lines along its
// bottom edge.
bool OfOneSize(const QString& id)
{
    const QString hints = Run(QStringLiteral("xprop"), {"-id", id, "WM_NORMAL_HINTS"});
    static const QRegularExpression least(QStringLiteral("minimum size: (\\d+) by (\\d+)"));
    static const QRegularExpression most(QStringLiteral("maximum size: (\\d+) by (\\d+)"));
    const QRegularExpressionMatch a = least.match(hints), b = most.match(hints);
    return a.hasMatch() && b.hasMatch() && a.captured(1) == b.captured(1) && a.captured(2) == b.captured(2);
}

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
    ASSERT_TRUE(paint.Ends(30000)) << "Alt+F then X quits";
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

// F10, and Alt pressed and released alone, put the menu bar in its keyboard
// mode: Return opens the highlighted first menu, 파일, whose X is 끝내기.
TEST(FirstMinute, F10AndAltAloneReachTheMenuBar)
{
    ASSERT_TRUE(SharedWindowManager().Running());
    for (const char* key : {"F10", "alt"}) {
        SCOPED_TRACE(key);
        Program paint;
        ASSERT_TRUE(paint.Start());
        ClickSplashAway();
        ASSERT_TRUE(NewPictureFromKeys());
        Key(QString::fromLatin1(key));
        Key(QStringLiteral("Return"));
        Key(QStringLiteral("x"));
        ASSERT_TRUE(paint.Ends(30000)) << key << ", Return, X quits";
        EXPECT_EQ(paint.ExitCode(), 0);
    }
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
                                 QStringLiteral("LD_LIBRARY_PATH=") + QString::fromUtf8(testpaths::kSaneBackendDir)}));
    ClickSplashAway();

    // 파일 > 스캐너/디지털 카메라 선택, the fifth item without a document.
    Key(QStringLiteral("alt+f"));
    for (int i = 0; i < 4; ++i)
        Key(QStringLiteral("Down"));
    Key(QStringLiteral("Return"));
    const QString box = QStringLiteral("^스캐너$");
    ASSERT_TRUE(WaitForWindow(box)) << "the search shows its box while it runs";
    EXPECT_TRUE(OfOneSize(Windows(box).value(0))) << "the box can be resized";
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
    ASSERT_TRUE(paint.Ends(30000));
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
    ASSERT_TRUE(paint.Ends(30000)) << "Ctrl+Q closes the program during the wait";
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
        ClickAt(OnScreen(combo, combo->rect().center()));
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
    EXPECT_FALSE(image->SelectionOn());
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

namespace {

// Runs a command whose modal dialog `inside` drives with real keys; false
// when no dialog came. A dialog still open afterwards is cancelled.
bool WithModalDialog(CMainFrame* frame, UINT id, const std::function<void(QDialog*)>& inside)
{
    bool ran = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible() || ran)
            return;
        timer.stop();
        ran = true;
        QPointer<QDialog> guard(dlg);
        QTimer::singleShot(60000, [guard] {
            if (guard)
                guard->reject();
        });
        dlg->activateWindow();
        if (QTest::qWaitForWindowActive(dlg))
            inside(dlg);
        if (guard && guard->isVisible())
            guard->reject();
    });
    timer.start(20);
    frame->Commands()->Execute(id);
    return ran;
}

// Tabs through the dialog until the button has the focus; false when a
// round of the dialog's fields never reaches it.
bool TabTo(QDialog* dlg, QWidget* button)
{
    for (int i = 0; i < 40 && dlg->isVisible(); ++i) {
        if (button->hasFocus())
            return true;
        QWidget* before = QApplication::focusWidget();
        Key(QStringLiteral("Tab"));
        QTest::qWaitFor([&] { return QApplication::focusWidget() != before; }, 5000);
    }
    return button->hasFocus();
}

QPushButton* ButtonWithText(QDialog* dlg, const QString& text)
{
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->isVisible() && b->text().remove(QLatin1Char('&')) == text)
            return b;
    return nullptr;
}

} // namespace

// Return on a focused 취소 cancels: the filter is not applied, History
// gains nothing. Return on another focused button presses that button
// (the preview's zoom), not the default one.
TEST_F(KeysInFrame, ReturnPressesTheFocusedButton)
{
    theApp.OnFileNew();
    ASSERT_EQ(theApp.m_pDocManager->Documents().size(), 1u);
    CPaintImage* image = Image();
    // A picture that every adjustment changes.
    ASSERT_TRUE(frame->Commands()->Execute(ID_SELECT_ALL));
    const std::vector<int> history = image->GetHistoryCodes();

    struct Case {
        UINT command;
        const char* name;
        bool zoom; // a preview dialog with its zoom buttons
    };
    const Case cases[] = {
        {ID_COLOR_HUE_SATURATION, "색조/채도", true},
        {ID_COLOR_BRIGHTNESS_CONTRAST, "밝기/대비", true},
        {ID_COLOR_LEVELS, "레벨", true},
        {ID_IMAGE_RESIZE, "이미지 크기", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool cancelled = false;
        bool zoomed = false;
        ASSERT_TRUE(WithModalDialog(frame, c.command, [&](QDialog* dlg) {
            QLabel* zoomLabel = nullptr;
            if (c.zoom) {
                QPushButton* zoomOut = ButtonWithText(dlg, QStringLiteral("-"));
                ASSERT_NE(zoomOut, nullptr);
                for (QLabel* l : dlg->findChildren<QLabel*>())
                    if (l->text().endsWith(QLatin1Char('%')))
                        zoomLabel = l;
                ASSERT_NE(zoomLabel, nullptr);
                const QString before = zoomLabel->text();
                ASSERT_TRUE(TabTo(dlg, zoomOut));
                Key(QStringLiteral("Return"));
                zoomed = QTest::qWaitFor([&] { return zoomLabel->text() != before; }, 5000) && dlg->isVisible();
            }
            QPushButton* cancel = ButtonWithText(dlg, QStringLiteral("취소"));
            ASSERT_NE(cancel, nullptr);
            ASSERT_TRUE(TabTo(dlg, cancel));
            QPointer<QDialog> guard(dlg);
            Key(QStringLiteral("Return"));
            cancelled = QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 10000) && guard
                        && guard->result() == QDialog::Rejected;
        }));
        EXPECT_TRUE(cancelled) << "Return on 취소 closes the dialog as cancelled";
        if (c.zoom) {
            EXPECT_TRUE(zoomed) << "Return on the zoom button zooms and keeps the dialog open";
        }
        EXPECT_EQ(Image()->GetHistoryCodes(), history) << "nothing was applied";
    }
}

namespace {

// The panels' fields under the pointer: a click into one, the caret at its end.
testing::AssertionResult ClickInto(QWidget* field)
{
    // Shown to Qt is not yet mapped.
    QWidget* window = field->window();
    if (!QTest::qWaitFor([&] { return field->isVisible(); }, 10000) || !QTest::qWaitForWindowExposed(window, 10000))
        return testing::AssertionFailure() << "the field is not shown";
    // Where the server has the panel: a floating one can be where Qt does not know.
    ClickAt(OnScreen(field, field->rect().center()));
    if (!QTest::qWaitFor([&] { return field->hasFocus(); }, 10000))
        return testing::AssertionFailure() << "the field does not take the focus";
    return testing::AssertionSuccess();
}

// Closes the active picture without asking to save it.
void CloseActiveDocument(CMainFrame* frame)
{
    if (CPaintDoc* doc = frame->GetActiveDocument())
        doc->SetModifiedFlag(FALSE);
    if (CChildFrame* child = frame->MDIGetActive())
        child->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Replaces a focused field's text by typing.
void TypeOver(const QString& text)
{
    Key(QStringLiteral("End"));
    Key(QStringLiteral("shift+Home"));
    Type(text);
}

} // namespace

// The eraser's opacity field has the focus when another tool is chosen from
// the tool box, by a plain button or a fly-out: the keys typed next reach
// the picture, never the field of the panel that went away.
TEST_F(KeysInFrame, KeysAfterAToolChangeReachThePictureNotTheHiddenField)
{
    enum class Choose { PlainButton, Flyout };
    for (Choose how : {Choose::PlainButton, Choose::Flyout}) {
        SCOPED_TRACE(how == Choose::PlainButton ? "plain button" : "fly-out");
        theApp.OnFileNew();
        CPaintImage* image = Image();
        ASSERT_TRUE(frame->Commands()->Execute(ID_TOOL_ERASER));
        CTransparentDialogBar& bar = frame->m_wndOptionBar;
        ASSERT_EQ(bar.VisiblePanel(), bar.m_pEraserOpt);
        QWidget* opacity = bar.m_pEraserOpt->Item(1463);
        ASSERT_NE(opacity, nullptr);
        ASSERT_TRUE(ClickInto(opacity));
        TypeOver(QStringLiteral("77"));
        ASSERT_SOON(bar.m_pEraserOpt->GetValue("Opacity") == 77, 10000);

        CToolBoxBar& box = frame->m_wndToolBox;
        QWidget* strip = box.Strip();
        if (how == Choose::PlainButton) {
            ClickAt(strip->mapToGlobal(box.ButtonRect(2).center())); // the crop tool
            ASSERT_SOON(bar.VisiblePanel() == bar.m_pCropOpt, 10000);
        } else {
            // Hold the gradient button, move onto the paint bucket and let go.
            MoveTo(strip->mapToGlobal(box.ButtonRect(9).center()));
            ButtonDown();
            ASSERT_SOON(box.OpenFlyout() && box.OpenFlyout()->isVisible(), 10000);
            CToolFlyoutBar* flyout = box.OpenFlyout();
            MoveTo(flyout->mapToGlobal(flyout->ButtonRect(1).center()));
            ASSERT_SOON(flyout->IsButtonPressed(1), 10000);
            ButtonUp();
            ASSERT_SOON(bar.VisiblePanel() == bar.m_pBucketOpt, 10000);
        }
        ASSERT_SOON(QApplication::focusWidget() == frame->GetActiveView(), 10000)
            << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        Key(QStringLiteral("ctrl+a"));
        Type(QStringLiteral("44"));
        ASSERT_SOON(image->SelectionOn(), 10000) << "Ctrl+A selects the picture";
        EXPECT_EQ(bar.m_pEraserOpt->GetValue("Opacity"), 77);
        CloseActiveDocument(frame);
    }
}

namespace {

// A key a focused text field edits its text with: the keys that put the
// caret or selection in place first, what the clipboard holds before (null:
// left as it is), and what the field shows once the key has reached it.
struct FieldKey {
    const char* key;
    std::vector<const char*> before;
    const char* clipboard;
    std::function<bool(const QLineEdit*)> done;
};

QString ClipboardText() { return QApplication::clipboard()->text(); }

// Each starts from the field's text "12".
std::vector<FieldKey> FieldKeys()
{
    const auto text = [](const char* t) { return [t](const QLineEdit* f) { return f->text() == QLatin1String(t); }; };
    const auto caret = [](int at) {
        return [at](const QLineEdit* f) { return f->cursorPosition() == at && !f->hasSelectedText(); };
    };
    const auto cut = [](const QLineEdit* f) { return f->text() == QLatin1String("1") && ClipboardText() == QLatin1String("2"); };
    const auto copied = [](const QLineEdit* f) { return f->text() == QLatin1String("12") && ClipboardText() == QLatin1String("12"); };
    return {
        {"Delete", {"Home"}, nullptr, text("2")},
        {"BackSpace", {"End"}, nullptr, text("1")},
        {"ctrl+a", {"End"}, nullptr, [](const QLineEdit* f) { return f->selectedText() == QLatin1String("12"); }},
        {"ctrl+c", {"End", "shift+Home"}, "x", copied},
        {"ctrl+Insert", {"End", "shift+Home"}, "x", copied},
        {"ctrl+x", {"End", "shift+Left"}, "x", cut},
        {"shift+Delete", {"End", "shift+Left"}, "x", cut},
        {"ctrl+v", {"End", "shift+Left"}, "5", text("15")},
        {"shift+Insert", {"End", "shift+Left"}, "5", text("15")},
        {"Home", {"End"}, nullptr, caret(0)},
        {"End", {"Home"}, nullptr, caret(2)},
        {"Left", {"End"}, nullptr, caret(1)},
        {"Right", {"Home"}, nullptr, caret(1)},
        {"Up", {"End"}, nullptr, caret(2)},
        {"Down", {"Home"}, nullptr, caret(0)},
    };
}

} // namespace

// The keys a text field edits with, typed into a field of an option panel
// or of the colour box (floating or docked) with the whole picture
// selected, edit the field: nothing is erased, selected, copied or pasted
// into a new picture. The undo keys undo the typing there, in every panel
// alike, and the picture's other keys (Ctrl+I) do not reach it while the
// user types in the field.
TEST_F(KeysInFrame, EditingAndUndoKeysInAPanelFieldEditTheField)
{
    CTransparentDialogBar& bar = frame->m_wndOptionBar;
    CSizingControlBarG* colorBox = frame->PanelOf(5001);
    ASSERT_NE(colorBox, nullptr);
    enum class Box { AsItIs, Floating, Docked };
    struct Case {
        const char* name;
        UINT tool; // 0: none chosen
        Box box;
        std::function<QWidget*()> field;
        bool valueShowsInThePicture = false; // the move's opacity recomposites the selection
    };
    const auto red = [&] { return static_cast<QWidget*>(frame->m_wndColorBox.m_pMixer->m_editRed); };
    const Case cases[] = {
        {"eraser", ID_TOOL_ERASER, Box::AsItIs, [&] { return bar.m_pEraserOpt->Item(1463); }},
        {"airbrush", ID_TOOL_AIRBRUSH, Box::AsItIs, [&] { return bar.m_pAirBrushOpt->Item(1461); }},
        {"gradient", ID_TOOL_GRADIENT, Box::AsItIs, [&] { return bar.m_pGradientOpt->Item(1463); }},
        {"colour box floating", 0, Box::Floating, red},
        {"colour box docked", 0, Box::Docked, red},
        {"selection", ID_TOOL_RECT_SELECT, Box::AsItIs, [&] { return bar.m_pFloaterOpt->Item(1101); }},
        {"move", ID_TOOL_MOVE, Box::AsItIs, [&] { return bar.m_pMoveOpt->Item(1102); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theApp.OnFileNew();
        ASSERT_EQ(theApp.m_pDocManager->Documents().size(), 1u);
        CPaintImage* image = Image();
        const std::vector<BYTE> blank = Pixels(image->m_bmpDisplay);
        ASSERT_TRUE(frame->Commands()->Execute(ID_SELECT_ALL));
        ASSERT_TRUE(frame->Commands()->Execute(ID_COLOR_INVERT));
        const std::vector<BYTE> inverted = Pixels(image->m_bmpDisplay);
        const std::vector<int> steps = image->GetHistoryCodes();
        ASSERT_NE(inverted, blank);
        if (c.tool) {
            ASSERT_TRUE(frame->Commands()->Execute(c.tool));
        }
        if (c.box != Box::AsItIs) {
            const bool floating = c.box == Box::Floating;
            colorBox->show();
            colorBox->setFloating(floating);
            ASSERT_SOON(colorBox->isFloating() == floating && colorBox->isVisible(), 10000);
            // Docked, once the dock has laid it out inside the frame.
            const QWidget* mixer = frame->m_wndColorBox.m_pMixer;
            ASSERT_SOON(floating
                            || (mixer->width() > 100
                                && frame->rect().contains(QRect(mixer->mapTo(frame, QPoint(0, 0)), mixer->size()))),
                        10000);
        }
        auto* field = qobject_cast<QLineEdit*>(c.field());
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(ClickInto(field));

        for (const FieldKey& k : FieldKeys()) {
            SCOPED_TRACE(k.key);
            TypeOver(QStringLiteral("12"));
            ASSERT_SOON(field->text() == QStringLiteral("12"), 10000);
            if (k.clipboard)
                QApplication::clipboard()->setText(QString::fromLatin1(k.clipboard));
            for (const char* before : k.before)
                Key(QString::fromLatin1(before));
            Key(QString::fromLatin1(k.key));
            ASSERT_SOON(k.done(field), 10000) << "the field shows \"" << field->text().toStdString() << "\", caret at "
                                              << field->cursorPosition();
            ASSERT_TRUE(field->hasFocus());
            ASSERT_EQ(theApp.m_pDocManager->Documents().size(), 1u) << "no picture was pasted";
            ASSERT_EQ(image->GetHistoryCodes(), steps);
            ASSERT_TRUE(c.valueShowsInThePicture || Pixels(image->m_bmpDisplay) == inverted) << "the picture changed";
        }

        // The undo keys, Alt+Backspace and Ctrl+I (the picture's) leave the
        // picture and its History alone.
        TypeOver(QStringLiteral("12"));
        ASSERT_SOON(field->text() == QStringLiteral("12"), 10000);
        for (const char* key : {"ctrl+z", "ctrl+shift+z", "alt+BackSpace", "ctrl+i"})
            Key(QString::fromLatin1(key));
        // A key the field shows after them: they have been handled by then.
        Key(QStringLiteral("Home"));
        ASSERT_SOON(field->cursorPosition() == 0, 10000);
        ASSERT_TRUE(field->hasFocus());
        EXPECT_EQ(image->GetHistoryCodes(), steps) << "the undo keys stayed in the field";
        EXPECT_TRUE(c.valueShowsInThePicture || Pixels(image->m_bmpDisplay) == inverted);
        CloseActiveDocument(frame);
    }
}

// F10, and Alt pressed and released alone, in a floating panel's field: the
// main window becomes active and its menu bar takes the keyboard with the
// first title highlighted and no menu open; Return then opens that menu.
TEST_F(KeysInFrame, F10AndAltAloneInAFloatingPanelReachTheMenuBar)
{
    theApp.OnFileNew();
    CSizingControlBarG* colorBox = frame->PanelOf(5001);
    ASSERT_NE(colorBox, nullptr);
    colorBox->show();
    colorBox->setFloating(true);
    ASSERT_SOON(colorBox->isFloating() && colorBox->isVisible(), 10000);
    // Clear of the menu bar, whose title is looked at.
    const QPoint clear(420, 380);
    colorBox->move(clear);
    ASSERT_SOON(ScreenPosition(colorBox->winId()) == clear && colorBox->pos() == clear, 10000);
    QMenuBar* menus = frame->menuBar();
    QAction* first = menus->actions().value(0);
    ASSERT_NE(first, nullptr);
    for (const char* key : {"F10", "alt"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(ClickInto(frame->m_wndColorBox.m_pMixer->m_editRed));
        ASSERT_SOON(QApplication::activeWindow() == colorBox, 10000);
        Key(QString::fromLatin1(key));
        ASSERT_SOON(frame->isActiveWindow() && menus->hasFocus(), 10000) << "the menu bar has not the keyboard";
        EXPECT_EQ(menus->activeAction(), first);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened at once";
        // The title is drawn in the highlight colour, as the X server shows it.
        const QColor highlight = menus->palette().color(QPalette::Highlight);
        const QRect title = menus->actionGeometry(first).translated(menus->mapTo(frame, QPoint(0, 0)));
        bool lit = false;
        GrabUntil(frame, [&](const QImage& shot) {
            const QImage part = shot.copy(title);
            for (int y = 0; y < part.height() && !lit; ++y)
                for (int x = 0; x < part.width() && !lit; ++x)
                    lit = QColor(part.pixel(x, y)) == highlight;
            return lit;
        });
        EXPECT_TRUE(lit) << "the current title is not highlighted";
        Key(QStringLiteral("Return"));
        ASSERT_SOON(QApplication::activePopupWidget() == first->menu(), 10000) << "Return opens the first menu";
        Key(QStringLiteral("Escape"));
        ASSERT_SOON(QApplication::activePopupWidget() == nullptr, 10000);
        Key(QStringLiteral("Escape"));
        ASSERT_SOON(!menus->hasFocus(), 10000) << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
}

// Delete, Ctrl+A, Ctrl+X and Ctrl+V go to an open menu, list or pop-up
// slider, or to the help viewer, never to the picture behind: the picture
// (with a part selected, a step to redo, an image on the clipboard) and its
// History stay as they are, and no picture is pasted. The help viewer
// selects and copies its own text.
TEST_F(KeysInFrame, KeysForAPopupOrTheHelpViewerNeverReachThePicture)
{
    CTransparentDialogBar& bar = frame->m_wndOptionBar;
    const auto popupOpen = [] { return QApplication::activePopupWidget() != nullptr; };
    const auto menuOpen = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; };
    CHHCtrl* help = nullptr;
    struct Case {
        const char* name;
        std::function<void()> start;   // may wait in an event loop of its own
        std::function<bool()> reached; // asked until the keys' place is open (may click on the way)
        std::function<void()> close;
    };
    // Each Escape once the one before it has been handled: one too many
    // would reach the picture and drop its selection.
    const auto escapeAll = [&] {
        for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i) {
            QWidget* popup = QApplication::activePopupWidget();
            Key(QStringLiteral("Escape"));
            QTest::qWaitFor([&] { return QApplication::activePopupWidget() != popup; }, 10000);
        }
        if (QWidget* dlg = QApplication::activeModalWidget()) {
            Key(QStringLiteral("Escape"));
            QTest::qWaitFor([&] { return !dlg->isVisible(); }, 10000);
        }
        if (frame->menuBar()->hasFocus()) {
            Key(QStringLiteral("Escape"));
            QTest::qWaitFor([&] { return !frame->menuBar()->hasFocus(); }, 10000);
        }
    };
    bool dialogClicked = false;
    const Case cases[] = {
        {"a menu of the menu bar",
         [&] {
             QMenuBar* menus = frame->menuBar();
             for (QAction* a : menus->actions())
                 if (a->text().startsWith(QStringLiteral("선택")))
                     ClickAt(OnScreen(menus, menus->actionGeometry(a).center()));
         },
         menuOpen, escapeAll},
        {"a context menu",
         [&] {
             QWidget* bar = &frame->m_wndMainToolBar;
             ClickAt(OnScreen(bar, QPoint(bar->width() - 4, bar->height() / 2)), 3);
         },
         menuOpen, escapeAll},
        {"the zoom tool's list",
         [&] {
             ASSERT_TRUE(frame->Commands()->Execute(ID_TOOL_ZOOM));
             ASSERT_SOON(bar.VisiblePanel() == bar.m_pZoomOpt, 10000);
             QComboBox* list = bar.m_pZoomOpt->ZoomList();
             ASSERT_SOON(list->isVisible(), 10000);
             ClickAt(OnScreen(list, list->rect().center()));
         },
         popupOpen, escapeAll},
        {"a dialog's list",
         [&] {
             dialogClicked = false;
             frame->Commands()->Execute(ID_EDIT_FILL);
         },
         [&] {
             QWidget* dlg = QApplication::activeModalWidget();
             if (!dlg || !dlg->isVisible())
                 return false;
             if (!dialogClicked) {
                 auto* combo = dlg->findChild<QComboBox*>();
                 dlg->activateWindow();
                 if (!combo || !QTest::qWaitForWindowActive(dlg))
                     return false;
                 dialogClicked = true;
                 ClickAt(OnScreen(combo, combo->rect().center()));
             }
             return QApplication::activePopupWidget() != nullptr;
         },
         escapeAll},
        {"the eraser's pop-up slider",
         [&] {
             ASSERT_TRUE(frame->Commands()->Execute(ID_TOOL_ERASER));
             QWidget* drop = bar.m_pEraserOpt->Item(1469);
             ASSERT_NE(drop, nullptr);
             ASSERT_SOON(drop->isVisible(), 10000);
             // Open while the button is held.
             MoveTo(OnScreen(drop, drop->rect().center()));
             ButtonDown();
         },
         popupOpen,
         [&] {
             Xdo({"key", "Escape"});
             QTest::qWaitFor([&] { return !popupOpen(); }, 10000);
             ButtonUp();
         }},
        {"the help viewer",
         [&] {
             help = nullptr;
             frame->OnCommand(ID_HELP);
         },
         [&] {
             for (CHHCtrl* c : frame->findChildren<CHHCtrl*>())
                 if (c->window()->windowTitle() == QStringLiteral("벨루믹스 도움말"))
                     help = c;
             if (!help || !help->window()->isActiveWindow() || help->Browser()->toPlainText().trimmed().isEmpty())
                 return false;
             QWidget* text = help->Browser()->viewport();
             ClickAt(OnScreen(text, text->rect().center()));
             return QTest::qWaitFor([&] { return help->Browser()->hasFocus(); }, 5000);
         },
         [&] {
             // The viewer's text is its own to select and copy.
             QApplication::clipboard()->clear();
             Key(QStringLiteral("ctrl+a"));
             Key(QStringLiteral("ctrl+c"));
             EXPECT_TRUE(QTest::qWaitFor([] { return ClipboardText().contains(QStringLiteral("벨루믹스")); }, 10000))
                 << "the help text was not copied";
             help->window()->close();
             frame->activateWindow();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theApp.OnFileNew();
        ASSERT_EQ(theApp.m_pDocManager->Documents().size(), 1u);
        CPaintImage* image = Image();
        ASSERT_TRUE(frame->Commands()->Execute(ID_COLOR_INVERT));
        ASSERT_TRUE(frame->Commands()->Execute(ID_COLOR_INVERT));
        ASSERT_TRUE(frame->Commands()->Execute(ID_EDIT_UNDO));
        ASSERT_TRUE(image->LiftBox(CRect(20, 20, 120, 90)));
        QApplication::clipboard()->setImage(QImage(16, 16, QImage::Format_RGB32));
        const PictureState before = StateOf(*image);
        ASSERT_TRUE(before.selection);

        bool typed = false, busy = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (typed || busy)
                return;
            busy = true; // reached() may wait, turning the event loop
            const bool ready = c.reached();
            busy = false;
            if (!ready)
                return;
            driver.stop();
            typed = true;
            // Without clearing modifiers: that lets go of a held button.
            for (const char* key : {"Delete", "ctrl+a", "ctrl+x", "ctrl+v"})
                Xdo({"key", QString::fromLatin1(key)});
            // Closing comes after the keys, so they have been handled by then.
            c.close();
        });
        driver.start(20);
        c.start();
        ASSERT_SOON(typed, 30000) << "the keys' place never opened";
        ASSERT_SOON(!QApplication::activePopupWidget() && !QApplication::activeModalWidget()
                        && QApplication::activeWindow() == frame,
                    20000);
        EXPECT_EQ(theApp.m_pDocManager->Documents().size(), 1u) << "a picture was pasted";
        EXPECT_TRUE(StateOf(*image) == before) << "the picture, its selection or History changed";
        for (int i = 0; i < 3 && !theApp.m_pDocManager->Documents().empty(); ++i)
            CloseActiveDocument(frame);
    }
}

// Alt pressed in a modal dialog, the activation then taken by another
// program (which the Alt's release goes to): back in the picture the first
// Ctrl+Z undoes, not the second.
TEST_F(KeysInFrame, AChordWhoseWindowLostTheActivationIsForgotten)
{
    QProcess other;
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+900+600"),
                                             QStringLiteral("-title"), QStringLiteral("another program"),
                                             QStringLiteral("another program")});
    ASSERT_TRUE(other.waitForStarted(10000));
    ASSERT_TRUE(WaitForWindow(QStringLiteral("^another program$"), 20000));
    const QString otherWindow = Windows(QStringLiteral("^another program$")).value(0);

    theApp.OnFileNew();
    ASSERT_EQ(theApp.m_pDocManager->Documents().size(), 1u);
    ASSERT_TRUE(frame->Commands()->Execute(ID_COLOR_INVERT));
    CPaintImage* image = Image();
    const int row = image->m_nHistoryIndex;

    bool ran = false, away = false;
    OnNextDialog<QWidget>([&](QWidget& shown) {
        QWidget* dlg = &shown;
        ran = true;
        QPointer<QWidget> guard(dlg);
        QTimer::singleShot(60000, [guard] {
            if (guard)
                guard->close();
        });
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        Xdo({"keydown", "alt"});
        // Asked again while the window manager is still busy with the dialog.
        for (int i = 0; i < 10 && !away; ++i) {
            Xdo({"windowactivate", otherWindow});
            Xdo({"windowfocus", otherWindow});
            away = QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 3000);
        }
        if (!away)
            ADD_FAILURE() << "active: " << ActiveWindowName().toStdString() << ", other " << otherWindow.toStdString()
                          << ", Qt's " << (QApplication::activeWindow() ? "set" : "none");
        Xdo({"keyup", "alt"});
        Xdo({"windowactivate", QString::number(dlg->winId())});
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        // Closed by the mouse: no key of ours ends the chord on the way.
        QPushButton* cancel = nullptr;
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->isVisible() && b->text().contains(QStringLiteral("취소")))
                cancel = b;
        ASSERT_NE(cancel, nullptr);
        ClickAt(OnScreen(cancel, cancel->rect().center()));
    });
    frame->Commands()->Execute(ID_EDIT_FILL);
    other.kill();
    other.waitForFinished(10000);
    ASSERT_TRUE(ran);
    ASSERT_TRUE(away) << "the other program never took the activation";
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    frame->GetActiveView()->setFocus(Qt::OtherFocusReason);
    Key(QStringLiteral("ctrl+z"));
    ASSERT_SOON(image->m_nHistoryIndex == row - 1, 10000) << "the first Ctrl+Z did not undo";
}
