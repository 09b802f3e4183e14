// Every control the mouse works on, in every dialog the program opens, is
// reached by Tab and changed by its keys, through the X server under a
// window manager. The dialogs are those that come up as the main window's
// menu commands run, as its panels' and option bar's buttons are pressed,
// as each tool clicks the picture and as its toolbars are double-clicked,
// and those their own buttons open; the controls are found in each
// dialog's widget tree. The walk runs again by itself with the test stand-in
// preloaded, which writes down every call on a path in the user's folder
// (where its file dialogs start, and the program's data) with the thread
// that made it: whatever the walk reaches, the window's thread makes none.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>

#include "../class_name.h"
#include "../app/menu_item.h"
#include "../app/shell_fixture.h"
#include "../real_paint.h"
#include "../test_bitmaps.h"
#include "../watched_run.h"
#include "controls/key_area.h"
#include "controls/mouse_grab.h"
#include "controls/tool_box_bar.h"
#include "image/history_code.h"
#include "image/image_commands.h"
#include "image/paint_image.h"
#include "platform/data_paths.h"
#include "platform/file_dialog_qt.h"
#include "platform/user_path_qt.h"
#include "platform/user_file_reads_qt.h"
#include "view/dlg_color_mode.h"
#include "view/paint_view.h"
#include "../test_paths.h"

namespace {

bool Ours(const QObject* o) { return !ClassName(o).startsWith(QLatin1Char('Q')); }

// Commands that leave the walk, by what they are: a capture starts, a
// scanner or printer is sought, the program, a window or a picture closes,
// a help window opens.
bool OutOfTheWalk(const char* name)
{
    static const QRegularExpression rule(
        QStringLiteral("^ID_(CAPTURE_(?!SETTINGS)|FILE_SCAN_|.*PRINT|APP_EXIT|.*CLOSE|HELP|FILE_MRU_)"));
    return rule.match(QLatin1String(name)).hasMatch();
}

// A control of ours drawn by ourselves: Qt's nearest class is a plain
// widget, frame or label (not one of Qt's own controls), and it holds no
// controls of its own.
bool PaintedByUs(const QWidget* w)
{
    if (!Ours(w) || w->isWindow())
        return false;
    const QMetaObject* m = w->metaObject();
    while (m && !QByteArray(m->className()).startsWith('Q'))
        m = m->superClass();
    const QByteArray base = m ? QByteArray(m->className()) : QByteArray();
    if (base != "QWidget" && base != "QFrame" && base != "QLabel")
        return false;
    for (const QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->isVisibleTo(w))
            return false;
    return true;
}

// Whether a press on the middle of w is taken, by it or, passed on, by
// the dialog under it. (Found this way, not tested: a press and its release
// sent to the widget.)
bool TakesThePress(QWidget* w)
{
    const QPointF at = QRectF(w->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    return press.isAccepted();
}

// A part the dialog's own keys frame lies over.
bool KeyedByArea(const QWidget* w)
{
    for (const CKeyArea* k : w->parentWidget()->findChildren<CKeyArea*>(Qt::FindDirectChildrenOnly))
        if (k->geometry().contains(w->geometry()))
            return true;
    return false;
}

// The controls of a dialog that take the mouse.
QList<QWidget*> MouseControls(QDialog* dlg)
{
    QList<QWidget*> found;
    for (QWidget* w : dlg->findChildren<QWidget*>()) {
        if (w->window() != dlg || !w->isVisibleTo(dlg) || !w->isEnabled())
            continue;
        if (qobject_cast<CKeyArea*>(w) || CMouseGrab::Of(w))
            found << w;
        else if (PaintedByUs(w) && TakesThePress(w) && !KeyedByArea(w))
            found << w;
    }
    return found;
}

// What a control shows: for a key frame, the part of its dialog it lies over.
QImage Shown(QWidget* w)
{
    if (qobject_cast<CKeyArea*>(w))
        return w->parentWidget()->grab(w->geometry()).toImage();
    return w->grab().toImage();
}

QString Describe(const QWidget* w)
{
    return QStringLiteral("%1 %2,%3 %4x%5").arg(ClassName(w)).arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height());
}

// Buttons that close their dialog: 확인, 취소, 닫기, the default one and
// those a button box gives to accept or reject.
bool Closes(QAbstractButton* b)
{
    auto* push = qobject_cast<QPushButton*>(b);
    const QString text = b->text().remove(QLatin1Char('&'));
    if (auto* box = qobject_cast<QDialogButtonBox*>(b->parentWidget())) {
        const QDialogButtonBox::ButtonRole role = box->buttonRole(b);
        if (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::RejectRole
            || role == QDialogButtonBox::YesRole || role == QDialogButtonBox::NoRole)
            return true;
    }
    return (push && push->isDefault()) || b->objectName() == QLatin1String("1") || b->objectName() == QLatin1String("2")
           || text.startsWith(QStringLiteral("확인")) || text.startsWith(QStringLiteral("취소"))
           || text.startsWith(QStringLiteral("닫기"));
}

// The buttons every file dialog has (its step to the parent folder): in a
// file dialog of ours they move about the disk, not anything of ours, and
// are left alone.
bool FileDialogsOwnButton(const QDialog* dlg, const QAbstractButton* b)
{
    if (!qobject_cast<const UserFileDialog*>(dlg))
        return false;
    static const QSet<QString> names = [] {
        UserFileDialog plain;
        QSet<QString> found;
        for (const QAbstractButton* own : plain.findChildren<QAbstractButton*>())
            if (!own->objectName().isEmpty())
                found << own->objectName();
        return found;
    }();
    return names.contains(b->objectName());
}

// What a dialog asks of the file system off the window's thread is answered
// before the walk goes on: a button's box may wait for it.
void LetFileWorkersFinish()
{
    realpaint::WaitUntil([] { return WaitForUserFileReads(std::chrono::milliseconds(0)); }, 20000);
    QCoreApplication::processEvents();
}

// In a file dialog, a file of the folder it shows is chosen with a click,
// as a user does before its buttons about the file.
void ChooseAFile(UserFileDialog* dlg)
{
    QPointer<UserFileDialog> guard(dlg);
    // (once its folder is listed: one with no file to choose has none)
    realpaint::WaitUntil([&] { return !guard || !guard->IsBusy(); }, 20000);
    auto* view = guard ? guard->findChild<QAbstractItemView*>(QStringLiteral("listView")) : nullptr;
    if (!view)
        return;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex file = view->model()->index(row, 0);
        if (file.data(UserFileDialog::FolderRole).toBool())
            continue;
        view->scrollTo(file);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(file).center());
        LetFileWorkersFinish();
        return;
    }
}

// Whether a drag across the middle of w, through the X server, leaves what
// it shows changed once let go (or does what `acts` sees). A part may show
// something else only while held (a preview its plain dab): that goes back.
bool ADragChanges(QWidget* w, const std::function<bool()>& acts)
{
    QPointer<QWidget> guard(w);
    // With the focus, as the press gives it: its frame is drawn before as after.
    w->setFocus(Qt::OtherFocusReason);
    const QImage before = Shown(w);
    const QPoint from = w->mapToGlobal(w->rect().center());
    realpaint::MoveTo(from);
    realpaint::ButtonDown();
    realpaint::MoveTo(from + QPoint(w->width() / 4, w->height() / 4));
    realpaint::ButtonUp();
    const auto back = [&] { return guard && !acts() && Shown(guard) == before; };
    return !realpaint::WaitUntil(back, 3000);
}

// Walks each modal dialog of ours as it comes up: Tab to each control that
// takes the mouse, its keys, then (in a dialog the walk opened itself) its
// own buttons, which may open one more; then cancels it. Qt's own dialogs
// (files, messages) are closed at once.
class DialogKeysWalk : public QObject {
public:
    QStringList faults;
    std::set<QString> dialogs; // by class
    std::set<QString> still; // parts neither their keys nor a drag change, by dialog and class
    int controls = 0;
    int opened = 0;

    DialogKeysWalk()
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogKeysWalk::Tick);
        m_timer.start(10);
    }

private:
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || m_handled.contains(modal))
            return;
        m_handled << modal;
        ++opened;
        auto* dlg = qobject_cast<QDialog*>(modal);
        const QString name = ClassName(modal);
        if (!dlg || !Ours(dlg) || m_depth >= 2 || dialogs.count(name)) {
            QTimer::singleShot(0, modal, [modal] { modal->close(); });
            return;
        }
        dialogs.insert(name);
        // From the event loop, not this timer's slot: the timer goes on
        // meeting the dialogs the walk opens.
        QTimer::singleShot(0, dlg, [this, dlg, name] {
            QPointer<QDialog> guard(dlg);
            ++m_depth;
            Walk(guard, name);
            --m_depth;
            if (guard)
                guard->reject();
        });
    }

    void Walk(QPointer<QDialog>& dlg, const QString& name)
    {
        if (!realpaint::WaitUntil(
                [&] {
                    if (!dlg)
                        return true;
                    if (dlg->isActiveWindow())
                        return true;
                    // As a pager asks: a window manager may not give the
                    // focus to a tool window on the program's word.
                    realpaint::Xdo({"windowactivate", QString::number(dlg->winId())});
                    return dlg->isActiveWindow();
                },
                20000)
            || !dlg) {
            faults << name + QStringLiteral(": never became active");
            return;
        }
        for (QWidget* part : MouseControls(dlg)) {
            ++controls;
            const QString where = name + QStringLiteral(": ") + Describe(part);
            QPointer<QWidget> control(part);
            // Tab goes round the dialog once at most.
            const int stops = int(dlg->findChildren<QWidget*>().size()) + 1;
            for (int i = 0; i < stops && dlg && control && !control->hasFocus(); ++i) {
                QWidget* before = QApplication::focusWidget();
                realpaint::Key(QStringLiteral("Tab"));
                realpaint::WaitUntil([&] { return QApplication::focusWidget() != before; }, 5000);
            }
            if (!dlg || !control)
                return;
            if (!control->hasFocus()) {
                faults << where + QStringLiteral(": Tab never reaches it");
                continue;
            }
            // Its keys, one after another, until what it shows changes or a
            // dialog comes up from it.
            const QImage before = Shown(control);
            const int openedBefore = opened;
            bool changed = false;
            // Steps enough to move a fine slider a pixel, both ways (it may
            // stand at an end).
            for (const char* keys : {"Right Right Right Right", "Left Left Left Left Left Left Left Left",
                                     "Down Down Down Down", "Up Up Up Up Up Up Up Up", "Next Next", "Prior Prior Prior Prior",
                                     "space", "ctrl+Tab"}) {
                realpaint::Xdo(QStringList{"key", "--clearmodifiers"} + QString::fromLatin1(keys).split(QLatin1Char(' ')));
                changed = realpaint::WaitUntil(
                    [&] { return !dlg || !control || opened != openedBefore || Shown(control) != before; }, 3000);
                if (changed || !dlg || !control)
                    break;
            }
            if (!dlg)
                return;
            if (changed || !control || Shown(control) != before)
                continue;
            // Keys that change nothing are owed nothing only where the mouse
            // changes nothing either (a preview no larger than its box has
            // nothing to pan): a drag across it, read back.
            if (ADragChanges(control, [&] { return !dlg || opened != openedBefore; }))
                faults << where + QStringLiteral(": its keys change nothing, a drag does");
            else if (dlg && control)
                still.insert(name + QStringLiteral(": ") + ClassName(control));
        }
        if (m_depth > 1)
            return;
        if (auto* files = qobject_cast<UserFileDialog*>(dlg.data()))
            ChooseAFile(files);
        for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>()) {
            if (!dlg)
                return;
            if (b->window() != dlg || !b->isVisible() || !b->isEnabled() || Closes(b) || FileDialogsOwnButton(dlg, b))
                continue;
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            LetFileWorkersFinish();
        }
    }

    QTimer m_timer;
    QList<QPointer<QWidget>> m_handled;
    int m_depth = 0;
};

class MouseControlsKeys : public ShellTest {
protected:
    static void SetUpTestSuite() { realpaint::SharedWindowManager(); }

    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(realpaint::SharedWindowManager().Running()) << "openbox (scripts/setup) runs the window manager";
        theApp.runNewImageDialog = nullptr; // the real dialog
        m_savedRoot = DataRootDir();
        // The run that is watched finds its folder made: its own thread's
        // calls there would be counted as the program's.
        if (const char* folder = std::getenv(watched::kWatchedFolder)) {
            m_folder = UserPathFromBytes(folder);
            qunsetenv("LD_PRELOAD"); // watches this program, not the tools the walk runs (xdotool)
        } else {
            m_folder = Path(QStringLiteral("user"));
            ASSERT_NO_FATAL_FAILURE(FillUserFolder(m_folder));
        }
        QDir::setCurrent(m_folder);
        SetDataRootDir(UserPathBytes(m_folder + QStringLiteral("/data")));
    }

    void TearDown() override
    {
        ShellTest::TearDown();
        SetDataRootDir(m_savedRoot);
    }

    // The brush sets, gradients and pictures the build draws, in a copy the
    // panels' buttons may change, and a picture to choose in a file dialog.
    static void FillUserFolder(const QString& folder)
    {
        const std::string root = UserPathBytes(folder);
        std::filesystem::create_directories(root + "/data");
        for (const char* name : {"Brushes", "BrushPicture", "BrushTexture", "Gradients", "Swatch Libraries", "Textures"})
            std::filesystem::copy(std::string(testpaths::kBuildDir) + "/" + name, root + "/data/" + name,
                                  std::filesystem::copy_options::recursive);
        QImage picture(16, 12, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(folder + QStringLiteral("/walk.png")));
    }

    void WalkEveryDialog();

    // A picture, active, when there is none: larger than the filters'
    // previews, which then pan.
    void EnsurePicture()
    {
        if (!frame->MDIGetActive()) {
            CPaintDoc* doc = NewBlankDocument(400, 300);
            ASSERT_NE(doc, nullptr);
            // Pixels a pan shows moving, in the picture and what it is made from.
            test_bitmaps::FillNoise(doc->GetImage()->m_bmpDisplay, 1);
            if (doc->GetImage()->m_bmpBase.IsAllocated())
                test_bitmaps::FillNoise(doc->GetImage()->m_bmpBase, 1);
        }
        frame->activateWindow();
        QCoreApplication::processEvents();
    }

    std::string m_savedRoot;
    QString m_folder;
};

} // namespace

void MouseControlsKeys::WalkEveryDialog()
{
    ASSERT_NO_FATAL_FAILURE(ShowActiveFrame());
    DialogKeysWalk walk;
    // Every command of the menus, with and without a document window.
    std::vector<UINT> ids;
    std::vector<menus::Entry> entries(std::begin(menus::kMenu129), std::end(menus::kMenu129));
    entries.insert(entries.end(), std::begin(menus::kMenu128), std::end(menus::kMenu128));
    for (const menus::Entry& e : entries)
            if (e.kind == menus::Kind::Item && std::find(ids.begin(), ids.end(), e.id) == ids.end())
                ids.push_back(e.id);
    int run = 0;
    std::vector<const commands::Named*> disabled;
    for (const commands::Named& c : commands::kAll) {
        if (std::find(ids.begin(), ids.end(), c.id) == ids.end() || OutOfTheWalk(c.name))
            continue;
        EnsurePicture();
        SCOPED_TRACE(c.name);
        if (RunMenuItem(*frame, c.id))
            ++run;
        else
            disabled.push_back(&c);
        QCoreApplication::processEvents();
    }
    // Those disabled at their turn, again after the picture is made ready.
    const auto retry = [&](const std::function<void()>& ready) {
        for (auto c = disabled.begin(); c != disabled.end();) {
            EnsurePicture();
            ready();
            SCOPED_TRACE((*c)->name);
            const bool ran = RunMenuItem(*frame, (*c)->id);
            run += ran;
            c = ran ? disabled.erase(c) : c + 1;
            QCoreApplication::processEvents();
        }
    };
    // In each colour mode: some need a mode the walk never leaves it in (it
    // cancels the dialogs that would).
    for (int mode = imagecmd::MODE_BITMAP; mode <= imagecmd::MODE_RGB; ++mode) {
        EnsurePicture();
        CPaintImage* image = frame->GetActiveDocument()->GetImage();
        const CDlgIndexColor asked(8); // what its 확인 gives untouched
        ASSERT_TRUE(imagecmd::ConvertColorMode(*image, mode, asked.m_dwPalette | asked.m_dwDither, UNDO_COLOR_MODE));
        retry([] {});
    }
    // With all of it selected (a command may have dropped the selection),
    // by the program's own command; and none after, as the walk began.
    retry([&] { RunMenuItem(*frame, ID_SELECT_ALL); });
    EnsurePicture();
    RunMenuItem(*frame, ID_SELECT_NONE);
    // Every button of the panels and the option bar.
    QList<QWidget*> bars{&frame->m_wndOptionBar};
    for (QDockWidget* dock : frame->findChildren<QDockWidget*>())
        if (dock->widget() && static_cast<QWidget*>(dock) != bars.front())
            bars << dock;
    int pressed = 0;
    const auto afterPress = [&] {
        ++pressed;
        QCoreApplication::processEvents();
        // A pop-up it opened goes, as the user's next click elsewhere closes it.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    };
    // Its buttons, and its parts painted by us, which may open a dialog at
    // a double click. First the parts a panel paints itself under a frame
    // the mouse goes through (a button may hide them, as a compact mode
    // does): a click on one is the panel's.
    const auto pressAll = [&](QWidget* root) {
        for (QPointer<QWidget> w : root->findChildren<QWidget*>()) {
            if (!w || !w->isVisible() || !w->testAttribute(Qt::WA_TransparentForMouseEvents) || w->isWindow())
                continue;
            QTest::mouseClick(w->parentWidget(), Qt::LeftButton, {}, w->geometry().center());
            afterPress();
        }
        for (QPointer<QWidget> w : root->findChildren<QWidget*>()) {
            if (!w || !w->isVisible() || !w->isEnabled())
                continue;
            if (qobject_cast<QAbstractButton*>(w)) {
                QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
            } else if (PaintedByUs(w)) {
                QTest::mouseDClick(w, Qt::LeftButton, {}, w->rect().center());
            } else {
                continue;
            }
            afterPress();
        }
    };
    for (QWidget* bar : bars) {
        EnsurePicture();
        bar->show();
        QCoreApplication::processEvents();
        pressAll(bar);
        // And every page it keeps behind the one shown.
        for (QPointer<QStackedWidget> stack : bar->findChildren<QStackedWidget*>()) {
            const int shown = stack ? stack->currentIndex() : -1;
            for (int i = 0; stack && i < stack->count(); ++i) {
                if (i == shown)
                    continue;
                EnsurePicture();
                stack->setCurrentIndex(i);
                QCoreApplication::processEvents();
                pressAll(stack->widget(i));
            }
            if (stack)
                stack->setCurrentIndex(shown);
        }
    }
    // Every tool of the tool box, its fly-outs' too, chosen as a user does
    // and the picture clicked once in its middle: a tool may open a dialog
    // at a click.
    CToolBoxBar& box = frame->m_wndToolBox;
    const auto clickPicture = [&] {
        EnsurePicture();
        if (CPaintView* view = frame->GetActiveView()) {
            QWidget* area = view->viewport();
            QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
            afterPress();
        }
    };
    for (int i = 0; i < box.ButtonCount(); ++i) {
        EnsurePicture();
        QWidget* strip = box.Strip();
        const QPoint at = box.ButtonRect(i).center();
        QTest::mouseClick(strip, Qt::LeftButton, {}, at);
        clickPicture();
        // Held, a button with a group opens its fly-out; released on each
        // of its tools in turn.
        for (int j = 0;; ++j) {
            EnsurePicture();
            QTest::mousePress(strip, Qt::LeftButton, {}, at);
            if (!box.IsTimerRunning() && !box.OpenFlyout()) {
                QTest::mouseRelease(strip, Qt::LeftButton, {}, at);
                break;
            }
            ASSERT_TRUE(realpaint::WaitUntil([&] { return box.OpenFlyout() && box.OpenFlyout()->isVisible(); }, 20000))
                << "the fly-out of tool box button " << i;
            CToolFlyoutBar* flyout = box.OpenFlyout();
            const int count = flyout->ButtonCount();
            const QPoint over = strip->mapFromGlobal(flyout->mapToGlobal(flyout->ButtonRect(j).center()));
            QTest::mouseMove(strip, over);
            QTest::mouseRelease(strip, Qt::LeftButton, {}, over);
            clickPicture();
            if (j + 1 >= count)
                break;
        }
    }
    // Every toolbar of the main window, shown (the menu walk may have hidden
    // it), double-clicked beside its buttons.
    for (QToolBar* bar : frame->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        bar->show();
        QCoreApplication::processEvents();
        EnsurePicture();
        const bool across = bar->orientation() == Qt::Horizontal;
        const int length = across ? bar->width() : bar->height();
        for (int along = length - 2; along > 0; along -= 2) {
            const QPoint p = across ? QPoint(along, bar->height() / 2) : QPoint(bar->width() / 2, along);
            if (!bar->childAt(p)) {
                QTest::mouseDClick(bar, Qt::LeftButton, {}, p);
                afterPress();
                break;
            }
        }
    }
    std::cout << run << " commands, " << pressed << " parts pressed; " << walk.opened << " dialogs came up, "
              << walk.dialogs.size() << " walked, " << walk.controls << " controls that take the mouse\n";
    // Every dialog the walk reaches today, listed: one that goes, or a new
    // one, shows here first. A part neither keys nor a drag change as the
    // walk leaves it is walked all the same, and only those listed may be so:
    // the brush curve's preview, which has nothing to pan while the brush is
    // no larger than its box.
    const std::set<QString> dialogs = {
        QStringLiteral("CDlgAbout"), QStringLiteral("CDlgBlend"), QStringLiteral("CDlgBorder"),
        QStringLiteral("CDlgBrightnessContrast"), QStringLiteral("CDlgBrushCurve"),
        QStringLiteral("CDlgBrushTip"), QStringLiteral("CDlgCameraEnhance"), QStringLiteral("CDlgCanvasSize"),
        QStringLiteral("CDlgCapture"), QStringLiteral("CDlgColorBalance"),
        QStringLiteral("CDlgColorCorrection"), QStringLiteral("CDlgColorMatch"),
        QStringLiteral("CDlgColorPicker"), QStringLiteral("CDlgContract"), QStringLiteral("CDlgCurves"),
        QStringLiteral("CDlgCustomizeToolbar"), QStringLiteral("CDlgEmboss"), QStringLiteral("CDlgExpand"),
        QStringLiteral("CDlgFeather"), QStringLiteral("CDlgFibers"), QStringLiteral("CDlgFill"),
        QStringLiteral("CDlgFilterForm"), QStringLiteral("CDlgGradientEditor"),
        QStringLiteral("CDlgGradientName"), QStringLiteral("CDlgHueSaturation"),
        QStringLiteral("CDlgImageFile"), QStringLiteral("CDlgImageInfo"), QStringLiteral("CDlgImageSize"),
        QStringLiteral("CDlgIndexColor"), QStringLiteral("CDlgLevels"), QStringLiteral("CDlgNewImage"),
        QStringLiteral("CDlgNoise"), QStringLiteral("CDlgPalette"), QStringLiteral("CDlgPaperTile"),
        QStringLiteral("CDlgPreference"), QStringLiteral("CDlgShift"), QStringLiteral("CDlgTextInput"),
        QStringLiteral("CDlgUserFilter"), QStringLiteral("UserFileDialog"),
    };
    const std::set<QString> mayBeStill = {QStringLiteral("CDlgBrushCurve: CKeyArea")};
    const auto listed = [](const std::set<QString>& got, const std::set<QString>& want) {
        QString out;
        for (const QString& d : want)
            if (!got.count(d))
                out += QStringLiteral("\n  no longer: ") + d;
        for (const QString& d : got)
            if (!want.count(d))
                out += QStringLiteral("\n  new: ") + d;
        return out;
    };
    EXPECT_EQ(listed(walk.dialogs, dialogs).toStdString(), "");
    for (const QString& part : walk.still)
        EXPECT_TRUE(mayBeStill.count(part)) << qPrintable(part) << ": neither its keys nor a drag change it";
    EXPECT_EQ(walk.controls, 57) << "controls that take the mouse";
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.size() << " faults:\n"
                                       << qPrintable(walk.faults.join(QLatin1Char('\n')));
}

TEST_F(MouseControlsKeys, EveryDialogsMouseControlsTakeTabAndKeys)
{
#if defined(__SANITIZE_ADDRESS__)
    WalkEveryDialog(); // (the stand-in would come before the sanitizer's runtime)
#else
    if (std::getenv(watched::kWatchedFolder)) {
        WalkEveryDialog();
        return;
    }
    const QString log = Path(QStringLiteral("calls.log"));
    // The user's home too, where the browser starts, with the settings in
    // it; only the files read as the program starts are excused.
    EXPECT_EQ(watched::Run(QStringLiteral("MouseControlsKeys.EveryDialogsMouseControlsTakeTabAndKeys"), m_folder, log,
                           {QStringLiteral("HOME=") + m_folder,
                            QStringLiteral("XDG_CONFIG_HOME=") + m_folder + QStringLiteral("/.config"),
                            watched::StartUpFilesExcused()}),
              0)
        << "the walk itself passed";
    const QStringList calls = watched::Calls(log);
    // The walk reached the user's folder: a file dialog or the browser
    // listed the picture, and the program read its own data there.
    for (const QString& end : {QStringLiteral("/walk.png"), QStringLiteral("/data/Brushes")})
        EXPECT_TRUE(watched::ReachedOnAWorker(calls, m_folder + end)) << qPrintable(end);
    EXPECT_EQ(watched::OnTheWindowsThread(calls), "");
#endif
}
