// Walks every dialog the menus open (with and without a selection), every
// page of the preferences sheet and the docking panels, and fails on a
// control whose text does not fit its rectangle, that overlaps a sibling or
// runs off its parent, on a dialog that can be resized, and on one whose
// controls Tab does not reach, or reaches 확인 and 취소 first. A second walk
// types extreme numbers into every numeric field of every dialog and
// presses OK; a third presses Return on every dialog's focused 취소.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QGroupBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <map>
#include <tuple>
#include <set>

#include "../class_name.h"
#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/paint_app.h"
#include "controls/gradient_option_panel.h"
#include "controls/key_area.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "panels/brush_bar_qt.h"
#include "panels/color_bar_qt.h"
#include "panels/color_mixer_qt.h"
#include "panels/dlg_brush_library_qt.h"
#include "platform/data_paths.h"
#include "platform/shell_commands_qt.h"
#include "res/menus/menus.h"
#include "menu_item.h"
#include "shell_fixture.h"
#include "../test_paths.h"

namespace {


// The text a control shows: '&' marks a mnemonic only where the control takes one.
QString Shown(QString text, bool mnemonic)
{
    if (!mnemonic)
        return text;
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

int TextWidth(const QFontMetrics& fm, const QString& text)
{
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

QString Describe(const QWidget* w)
{
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        text = g->title();
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        text = e->text();
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        text = c->currentText();
    return QStringLiteral("%1#%2 \"%3\" %4,%5 %6x%7")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text)
        .arg(w->x())
        .arg(w->y())
        .arg(w->width())
        .arg(w->height());
}

// Containers whose children are the controls; everything else is one control.
bool IsContainer(const QWidget* w)
{
    const QByteArray cls = w->metaObject()->className();
    return cls == "QWidget" || cls == "QFrame" || cls == "QGroupBox" || cls == "QStackedWidget" ||
           cls == "QDialogButtonBox";
}

// Where the text of one control does not fit; empty when it does.
QString TextFault(QWidget* w)
{
    const QFontMetrics fm = w->fontMetrics();
    if (auto* l = qobject_cast<QLabel*>(w)) {
        const QString text = Shown(l->text(), l->buddy() != nullptr);
        if (text.trimmed().isEmpty() || Qt::mightBeRichText(text) || l->textFormat() == Qt::RichText)
            return {};
        const QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        if (l->wordWrap()) {
            if (l->heightForWidth(l->width()) > l->height() + 1)
                return QStringLiteral("wrapped text needs %1 px of height").arg(l->heightForWidth(l->width()));
            return {};
        }
        const int lines = int(text.count(QLatin1Char('\n'))) + 1;
        if (TextWidth(fm, text) > r.width())
            return QStringLiteral("text needs %1 px of width, has %2").arg(TextWidth(fm, text)).arg(r.width());
        if (fm.height() + (lines - 1) * fm.lineSpacing() > r.height() + 2)
            return QStringLiteral("text needs %1 px of height, has %2")
                .arg(fm.height() + (lines - 1) * fm.lineSpacing())
                .arg(r.height());
        return {};
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        const QString text = Shown(b->text(), true);
        if (text.isEmpty())
            return {};
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox*>(b))
            element = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(b))
            element = QStyle::SE_RadioButtonContents;
        else if (!qobject_cast<QPushButton*>(b))
            return {};
        const QRect r = b->style()->subElementRect(element, &opt, b);
        const int need = TextWidth(fm, text) + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
        if (need > r.width())
            return QStringLiteral("text needs %1 px of width, has %2").arg(need).arg(r.width());
        if (fm.height() > b->height())
            return QStringLiteral("text needs %1 px of height, has %2").arg(fm.height()).arg(b->height());
        return {};
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        const QString text = Shown(g->title(), true);
        if (text.trimmed().isEmpty())
            return {};
        if (TextWidth(fm, text) > g->width() - 8)
            return QStringLiteral("title needs %1 px, box is %2").arg(TextWidth(fm, text)).arg(g->width());
        return {};
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
            return {};
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        const QMargins m = e->textMargins();
        const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(m);
        const int room = r.width() - 4; // the line edit's own two pixels each side
        if (fm.horizontalAdvance(e->text()) > room)
            return QStringLiteral("value needs %1 px, field shows %2").arg(fm.horizontalAdvance(e->text())).arg(room);
        return {};
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->currentText().isEmpty() || c->isEditable())
            return {};
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = false;
        const QRect r = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        if (fm.horizontalAdvance(c->currentText()) > r.width())
            return QStringLiteral("entry needs %1 px, shows %2").arg(fm.horizontalAdvance(c->currentText())).arg(r.width());
        return {};
    }
    return {};
}

// Controls that draw nothing of their own over a neighbour.
bool TakesPart(const QWidget* w)
{
    if (!w->isVisible() || w->isWindow())
        return false;
    if (qobject_cast<const QGroupBox*>(w) || qobject_cast<const QStackedWidget*>(w))
        return false;
    if (qobject_cast<const CKeyArea*>(w))
        return false; // the keys of a painted part: a focus frame over it, nothing else
    if (auto* l = qobject_cast<const QLabel*>(w))
        return !l->text().trimmed().isEmpty() || !l->pixmap().isNull();
    const QByteArray cls = w->metaObject()->className();
    return cls != "QWidget" && cls != "QFrame"; // plain boxes and etched lines
}

void CheckChildren(QWidget* parent, const QString& where, QStringList& faults)
{
    std::vector<QWidget*> parts;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isVisible() || w->isWindow())
            continue;
        if (const QString f = TextFault(w); !f.isEmpty())
            faults << QStringLiteral("%1: %2: %3").arg(where, Describe(w), f);
        const QRect inside = parent->rect().adjusted(-1, -1, 1, 1);
        if (TakesPart(w) && !inside.contains(w->geometry()))
            faults << QStringLiteral("%1: %2: runs off its parent (%3x%4)")
                          .arg(where, Describe(w))
                          .arg(parent->width())
                          .arg(parent->height());
        if (TakesPart(w))
            parts.push_back(w);
        if (IsContainer(w))
            CheckChildren(w, where, faults);
    }
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            const QRect both = parts[i]->geometry().intersected(parts[j]->geometry());
            if (both.width() >= 2 && both.height() >= 2)
                faults << QStringLiteral("%1: %2 overlaps %3").arg(where, Describe(parts[i]), Describe(parts[j]));
        }
}

// PAINT_WALK_SHOTS=folder keeps a picture of each window and page for a person to look at.
void Keep(QWidget* w, QString name)
{
    if (const QString shots = qEnvironmentVariable("PAINT_WALK_SHOTS"); !shots.isEmpty())
        w->grab().save(QDir(shots).filePath(name.replace(QLatin1Char('/'), QLatin1Char('_')) + QStringLiteral(".png")));
}

// Every page of the tab widgets in root, one after the other.
void CheckLayout(QWidget* root, const QString& name, QStringList& faults)
{
    QCoreApplication::processEvents();
    CheckChildren(root, name, faults);
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            CheckChildren(tabs->widget(i), QStringLiteral("%1 [%2]").arg(name, tabs->tabText(i)), faults);
        }
        tabs->setCurrentIndex(was);
    }
    // Pages of a stack (a panel's pages) are controls of their own classes:
    // each is walked as it shows.
    QList<QStackedWidget*> stacks = root->findChildren<QStackedWidget*>();
    if (auto* self = qobject_cast<QStackedWidget*>(root))
        stacks.prepend(self);
    for (QStackedWidget* stack : stacks) {
        if (qobject_cast<QTabWidget*>(stack->parentWidget()) || !stack->isVisible())
            continue;
        const int was = stack->currentIndex();
        for (int i = 0; i < stack->count(); ++i) {
            stack->setCurrentIndex(i);
            QCoreApplication::processEvents();
            const QString page = QStringLiteral("%1 [%2]").arg(name, QString::fromLatin1(stack->widget(i)->metaObject()->className()));
            CheckChildren(stack->widget(i), page, faults);
            Keep(stack->widget(i), page);
        }
        stack->setCurrentIndex(was);
    }
    faults.removeDuplicates();
}

bool IsNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

QPushButton* OkButton(QDialog* dlg)
{
    if (auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("1")))
        return ok;
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->isDefault() && b->isVisible())
            return b;
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (Shown(b->text(), true).startsWith(QStringLiteral("확인")))
            return b;
    return nullptr;
}

// The dialog's 취소 button, or null.
QPushButton* CancelButton(QDialog* dlg)
{
    if (auto* cancel = dlg->findChild<QPushButton*>(QStringLiteral("2")); cancel && cancel->isVisible())
        return cancel;
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->isVisible() && Shown(b->text(), true).startsWith(QStringLiteral("취소")))
            return b;
    return nullptr;
}

// Whether a control is one a user sets (types into, picks, presses, drags).
bool SetByUser(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return !e->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w)
           || qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTabBar*>(w);
}

// The controls Tab reaches in a shown dialog, in the order it reaches them,
// from the focused control round to it again.
QList<QWidget*> TabRound(QDialog* dlg)
{
    QList<QWidget*> round;
    if (!QTest::qWaitFor([&] {
            dlg->activateWindow();
            return QApplication::activeWindow() == dlg && QApplication::focusWidget();
        }, 5000))
        return round;
    for (int i = 0; i < 200 && dlg->isVisible(); ++i) {
        QWidget* now = QApplication::focusWidget();
        if (!now || round.contains(now))
            break;
        round << now;
        QTest::keyClick(now, Qt::Key_Tab);
    }
    return round;
}

// Whether a widget is a part of a control (a spin box's field, a list's
// scroll bars): the control takes the focus for it.
bool PartOfAControl(const QWidget* w, const QWidget* dlg)
{
    for (const QWidget* p = w->parentWidget(); p && p != dlg; p = p->parentWidget())
        if (SetByUser(p) || qobject_cast<const QKeySequenceEdit*>(p))
            return true;
    return false;
}

// Tab reaches every control a user sets (one radio button stands for its
// group), and in a sensible order: the dialog opens on a value rather than
// on a button, and 확인 and 취소 come after the values.
void CheckTabOrder(QDialog* dlg, const QString& name, QStringList& faults)
{
    const QList<QWidget*> round = TabRound(dlg);
    bool hasValues = false;
    for (QWidget* w : dlg->findChildren<QWidget*>()) {
        if (w->window() != dlg || !SetByUser(w) || !w->isVisibleTo(dlg) || !w->isEnabled()
            || w->focusPolicy() == Qt::NoFocus || PartOfAControl(w, dlg))
            continue;
        hasValues = hasValues || !qobject_cast<QPushButton*>(w);
        if (round.contains(w))
            continue;
        if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            const bool groupReached = std::any_of(round.begin(), round.end(), [&](QWidget* r) {
                return qobject_cast<QRadioButton*>(r) && r->parentWidget() == radio->parentWidget();
            });
            if (groupReached)
                continue;
        }
        faults << name + QStringLiteral(": Tab never reaches ") + Describe(w);
    }
    if (!hasValues || round.isEmpty())
        return;
    if (qobject_cast<QPushButton*>(round.front()))
        faults << name + QStringLiteral(": opens on the button ") + Describe(round.front());
    const QList<QWidget*> closers = {OkButton(dlg), CancelButton(dlg)};
    qsizetype lastValue = -1, firstCloser = round.size();
    for (qsizetype i = 0; i < round.size(); ++i) {
        if (closers.contains(round[i]))
            firstCloser = std::min(firstCloser, i);
        else if (!qobject_cast<QPushButton*>(round[i]))
            lastValue = i;
    }
    if (lastValue > firstCloser)
        faults << name + QStringLiteral(": Tab meets ") + Describe(round[lastValue]) + QStringLiteral(" after ")
                      + Describe(round[firstCloser]);
}

// Acts on each modal dialog while commands run: checks its layout once per
// class, or types value into its numeric fields and presses OK, or presses
// Return on its focused 취소; whatever is still open afterwards is cancelled.
class DialogCatcher : public QObject {
public:
    bool returnOnCancel = false;
    QStringList cancelled; // the dialogs Return on 취소 closed as cancelled
    QString value; // empty: layout walk
    QStringList faults;
    std::set<QString> seen;
    std::vector<QString> opened;
    // What to do inside a dialog of a class, once, before it is checked or
    // filled: open the dialogs that only it opens.
    std::map<QString, std::function<void(QDialog*)>> inside;

    DialogCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogCatcher::Tick);
        m_timer.start(10);
    }

    void CheckOnce(QWidget* w, const QString& name)
    {
        if (!seen.insert(name).second)
            return;
        CheckLayout(w, name, faults);
        Keep(w, name);
    }

private:
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || m_bBusy)
            return;
        if (modal != m_current) {
            m_current = modal;
            m_nTicks = 0;
            m_bBusy = true; // checking and typing run the event loop
            Handle(modal);
            m_bBusy = false;
            return;
        }
        // Still open: cancel it; in the end, hide it.
        if (++m_nTicks == 3) {
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
            else
                modal->close();
        } else if (m_nTicks > 100) {
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->done(QDialog::Rejected);
            modal->hide();
        }
    }

    void Handle(QWidget* modal)
    {
        auto* dlg = qobject_cast<QDialog*>(modal);
        const QString name = ClassName(modal);
        opened.push_back(name);
        // Qt's print dialogs would print; file dialogs are checked through their own test.
        if (!dlg || qobject_cast<QPrintDialog*>(dlg) || name.startsWith(QLatin1Char('Q'))) {
            QTimer::singleShot(0, modal, [modal] { modal->close(); });
            return;
        }
        if (const auto act = inside.find(name); act != inside.end()) {
            // Runs from the event loop: the dialog it opens is caught in turn.
            const auto run = act->second;
            inside.erase(act);
            QTimer::singleShot(0, dlg, [this, dlg, run] {
                run(dlg);
                m_current = nullptr; // then it is checked or filled as usual
            });
            return;
        }
        if (returnOnCancel) {
            QPushButton* cancel = CancelButton(dlg);
            if (!cancel) {
                QTimer::singleShot(0, dlg, [dlg] { dlg->reject(); });
                return;
            }
            const bool focused = QTest::qWaitFor(
                [&] {
                    dlg->activateWindow();
                    cancel->setFocus(Qt::TabFocusReason);
                    return cancel->hasFocus();
                },
                5000);
            if (!focused) {
                faults << name + QStringLiteral(": 취소 takes no focus");
                return;
            }
            QPointer<QDialog> guard(dlg);
            QTest::keyClick(cancel, Qt::Key_Return);
            if (guard && guard->isVisible())
                faults << name + QStringLiteral(": Return on 취소 left it open");
            else if (guard && guard->result() != QDialog::Rejected)
                faults << name + QStringLiteral(": Return on 취소 accepted it");
            else
                cancelled << name;
            return;
        }
        if (value.isEmpty()) {
            // A resizable dialog gets the window manager's resize handle, a
            // strip of frame lines along its bottom edge.
            if (!seen.count(name) && dlg->minimumSize() != dlg->maximumSize())
                faults << name + QStringLiteral(": resizable");
            if (!seen.count(name))
                CheckTabOrder(dlg, name, faults);
            CheckOnce(dlg, name);
            QTimer::singleShot(0, dlg, [dlg] { dlg->reject(); });
            return;
        }
        for (QLineEdit* e : dlg->findChildren<QLineEdit*>()) {
            if (!e->isVisible() || !e->isEnabled() || e->isReadOnly() || !IsNumber(e->text()))
                continue;
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, value);
            if (!dlg->isVisible())
                return; // a keystroke closed it
        }
        if (QPushButton* ok = OkButton(dlg); ok && ok->isEnabled())
            QTimer::singleShot(0, ok, [ok] { ok->click(); });
        else
            QTimer::singleShot(0, dlg, [dlg] { dlg->reject(); });
    }

    QTimer m_timer;
    bool m_bBusy = false;
    QPointer<QWidget> m_current;
    int m_nTicks = 0;
};

class DialogWalk : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        theApp.runNewImageDialog = nullptr; // the real dialog
        // The brush sets, textures and pictures the build draws, so that the
        // brush pages hold tips to edit.
        m_savedRoot = DataRootDir();
        SetDataRootDir(testpaths::kBuildDir);
        MakeFrame();
        frame->resize(1000, 760);
        frame->show();
    }

    // Runs every document command once in each state given: a plain image,
    // the whole image selected. Each runs on a small image: a command that
    // took an extreme size (new image, canvas size) leaves its large
    // document behind, and the next command gets a small one again.
    void RunAll(std::initializer_list<bool> states = {false, true})
    {
        for (bool selectAll : states) {
            for (UINT id : DocumentMenuCommands()) {
                CPaintDoc* active = frame->MDIGetActive() ? frame->GetActiveDocument() : nullptr;
                const CPaintImage* image = active ? active->GetImage() : nullptr;
                if (image && (image->m_bmpDisplay.GetWidth() > 64 || image->m_bmpDisplay.GetHeight() > 64)) {
                    // An extreme size was taken: check the picture, then close it,
                    // so that such pictures do not pile up into gigabytes.
                    EXPECT_EQ(image->CheckInvariants(), "");
                    active->SetModifiedFlag(FALSE);
                    frame->MDIGetActive()->close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    image = nullptr;
                }
                if (!image || !frame->MDIGetActive()) {
                    ASSERT_NE(NewBlankDocument(48, 32), nullptr);
                }
                if (selectAll)
                    frame->Commands()->Execute(ID_SELECT_ALL);
                SCOPED_TRACE(id);
                frame->Commands()->Execute(id);
                QCoreApplication::processEvents();
                CloseStrayWindows();
            }
        }
    }

    void TearDown() override
    {
        ShellTest::TearDown();
        SetDataRootDir(m_savedRoot);
    }

    // Opens, the way a user does, the dialogs that only the panels open:
    // the colour picker (double click on the mixer's foreground box), the
    // brush tip editor (new brush) and the curve editor (the curve thumbnail)
    // on the brush library page, and the gradient editor (the gradient
    // panel's preview in custom colour mode) with its name box (rename).
    void OpenPanelDialogs(DialogCatcher& catcher)
    {
        if (theApp.m_pDocManager->Documents().empty() || !frame->MDIGetActive()) {
            ASSERT_NE(NewBlankDocument(48, 32), nullptr);
        }
        catcher.inside[QStringLiteral("CDlgBrushCurve")] = [](QDialog* curve) {
            for (QPushButton* b : curve->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("+"))
                    for (int i = 0; i < 100; ++i) // to the top of the zoom range: the widest label
                        b->click();
        };
        catcher.inside[QStringLiteral("CDlgGradientEditor")] = [](QDialog* editor) {
            for (const char* id : {"332", "333"}) // a new gradient, then its new name
                if (auto* b = editor->findChild<QPushButton*>(QString::fromLatin1(id)))
                    b->click();
        };
        CDlgColorMixer* mixer = frame->m_wndColorBox.m_pMixer;
        ASSERT_NE(mixer, nullptr);
        frame->m_wndColorBox.show();
        QWidget* fore = mixer->childAt(10, 10);
        ASSERT_NE(fore, nullptr);
        QTest::mouseDClick(fore, Qt::LeftButton, {}, fore->mapFrom(mixer, QPoint(10, 10)));

        CBrushBar& brushes = frame->m_wndBrushBox;
        brushes.show();
        brushes.ShowLibraryPage(true);
        CDlgBrushLibrary* library = brushes.m_pLibrary;
        QCoreApplication::processEvents();
        ASSERT_FALSE(library->IsCompact());
        QWidget* newBrush = library->Control(CDlgBrushLibrary::IDC_NEW);
        ASSERT_NE(newBrush, nullptr);
        QTest::mouseClick(newBrush, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(library, Qt::LeftButton, {}, CDlgBrushLibrary::kCurveThumb.center());

        QTest::mouseClick(frame->m_wndToolBox.Strip(), Qt::LeftButton, {}, frame->m_wndToolBox.ButtonRect(9).center());
        CDlgGradientOpt* gradient = frame->m_wndOptionBar.m_pGradientOpt;
        ASSERT_TRUE(gradient->isVisible());
        gradient->SetColorMode(3);
        QTest::mouseClick(gradient, Qt::LeftButton, {}, QPoint(60, 10));
        QCoreApplication::processEvents();
    }

    // Modeless windows a command opened (help, information) are closed again.
    void CloseStrayWindows()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != frame && w->isVisible() && !m_before.count(w) && qobject_cast<QDialog*>(w))
                w->close();
    }

    std::set<QWidget*> m_before;
    std::string m_savedRoot;
};

} // namespace

TEST_F(DialogWalk, EveryDialogPageAndPanelFitsItsTextsAndTabWalksItsControls)
{
    DialogCatcher catcher;
    for (QWidget* w : QApplication::topLevelWidgets())
        m_before.insert(w);
    RunAll();
    OpenPanelDialogs(catcher);
    frame->m_wndMainToolBar.Customize();
    // Preferences without a document, and the docking panels as they show.
    frame->Commands()->Execute(ID_FILE_PREFERENCES_NODOC);
    QCoreApplication::processEvents();
    for (QDockWidget* dock : frame->findChildren<QDockWidget*>()) {
        if (!dock->widget())
            continue;
        dock->show();
        QCoreApplication::processEvents();
        catcher.CheckOnce(dock->widget(), QStringLiteral("panel %1").arg(dock->windowTitle()));
    }
    EXPECT_GE(catcher.seen.size(), 20u) << "dialogs met: " << catcher.opened.size();
    for (const char* name : {"CDlgColorPicker", "CDlgBrushTip", "CDlgBrushCurve", "CDlgGradientEditor",
                             "CDlgGradientName", "CDlgCustomizeToolbar"})
        EXPECT_TRUE(catcher.seen.count(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(catcher.faults.isEmpty()) << catcher.faults.size() << " faults:\n"
                                          << qPrintable(catcher.faults.join(QLatin1Char('\n')));
}

// Return on a focused 취소 cancels in every dialog: nothing is applied. (A
// button that ignores Return would leave it to the default one, OK.)
TEST_F(DialogWalk, ReturnOnAFocusedCancelCancelsEveryDialog)
{
    DialogCatcher catcher;
    catcher.returnOnCancel = true;
    RunAll({true});
    OpenPanelDialogs(catcher);
    EXPECT_GE(catcher.cancelled.size(), 20) << "dialogs met: " << catcher.opened.size();
    for (const char* name : {"CDlgHueSaturation", "CDlgBrightnessContrast", "CDlgLevels", "CDlgGradientEditor"})
        EXPECT_TRUE(catcher.cancelled.contains(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(catcher.faults.isEmpty()) << catcher.faults.size() << " faults:\n"
                                          << qPrintable(catcher.faults.join(QLatin1Char('\n')));
}

TEST_F(DialogWalk, ExtremeNumbersTypedIntoEveryFieldAreRefusedOrTaken)
{
    for (const char* value : {"2147483647", "2147483648", "-2147483648", "1e30"}) {
        SCOPED_TRACE(value);
        DialogCatcher catcher;
        catcher.value = QString::fromLatin1(value);
        RunAll({true}); // with a selection every dialog is on offer
        OpenPanelDialogs(catcher);
        EXPECT_GE(catcher.opened.size(), 20u);
        for (const char* name : {"CDlgColorPicker", "CDlgBrushTip", "CDlgBrushCurve", "CDlgGradientEditor",
                                 "CDlgGradientName"})
            EXPECT_NE(std::find(catcher.opened.begin(), catcher.opened.end(), QString::fromLatin1(name)),
                      catcher.opened.end())
                << name;
        // whatever happened, every document still holds a consistent image
        for (CPaintDoc* doc : theApp.m_pDocManager->Documents()) {
            if (doc->GetImage()) {
                EXPECT_EQ(doc->GetImage()->CheckInvariants(), "");
            }
        }
    }
}
