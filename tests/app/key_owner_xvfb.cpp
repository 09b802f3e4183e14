// Who owns a key, as one table generated from the program itself: each key
// of its accelerator table, typed through the X server, in every place the
// keyboard can be: each focusable widget of the main window and of its
// panels (the option bar's for every tool), each list those widgets drop, each menu of the menu bar, the menu
// bar's keyboard mode (reached three ways) and each widget of the help
// viewer. Where the place owns the key its command never runs; in the
// picture and the main window's panels the keys the place does not use run
// theirs. A command reached is recorded and stopped, so that a key let
// through shows as itself and leaves nothing behind for the next one; the
// picture (pixels, selection, History) is checked after each place besides.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QImage>
#include <QMdiSubWindow>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QDockWidget>
#include <QToolBar>
#include <QPointer>
#include <QShortcutEvent>
#include <QStackedWidget>
#include <QTabBar>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../controls/wait_for.h"
#include "../real_paint.h"
#include "app/child_frame.h"
#include "controls/tool_box_bar.h"
#include "controls/transparent_dialog_bar.h"
#include "image/paint_image.h"
#include "platform/command_router_qt.h"
#include "platform/shell_commands_qt.h"
#include "res/menus/command_ids.h"
#include "picture_state.h"
#include "shell_fixture.h"
#include "view/paint_view.h"

using namespace realpaint;

namespace {

// One key of the accelerator table: its command and how xdotool types it.
struct AccelKey {
    QKeyCombination key;
    QString text; // as the table writes it
    QString xdo;
    UINT id;
};

QString XdoName(QKeyCombination k)
{
    QString name;
    const int key = k.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        name = QChar(QLatin1Char('a' + (key - Qt::Key_A)));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        name = QChar(QLatin1Char('0' + (key - Qt::Key_0)));
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        name = QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    else if (key == Qt::Key_Delete)
        name = QStringLiteral("Delete");
    else if (key == Qt::Key_Insert)
        name = QStringLiteral("Insert");
    else if (key == Qt::Key_Backspace)
        name = QStringLiteral("BackSpace");
    else if (key == Qt::Key_Space)
        name = QStringLiteral("space");
    else
        return {};
    const Qt::KeyboardModifiers mods = k.keyboardModifiers();
    if (mods & Qt::ShiftModifier)
        name.prepend(QStringLiteral("shift+"));
    if (mods & Qt::AltModifier)
        name.prepend(QStringLiteral("alt+"));
    if (mods & Qt::ControlModifier)
        name.prepend(QStringLiteral("ctrl+"));
    return name;
}

// Every key of the program's accelerator table, those without Alt first:
// Alt closes an open menu, and the place is entered again after them.
std::vector<AccelKey> AcceleratorKeys(CMainFrame* frame)
{
    std::vector<AccelKey> keys, withAlt;
    for (const auto& [text, id] : frame->Commands()->AcceleratorTable()) {
        const QKeySequence seq(text, QKeySequence::PortableText);
        const AccelKey k{seq[0], text, XdoName(seq[0]), id};
        EXPECT_FALSE(k.xdo.isEmpty()) << "no xdotool name for " << text.toStdString();
        (k.key.keyboardModifiers() & Qt::AltModifier ? withAlt : keys).push_back(k);
    }
    keys.insert(keys.end(), withAlt.begin(), withAlt.end());
    return keys;
}

// Sees the keys come up (each press has been handled by then) and stops the
// accelerators' commands, noting whose key ran one. Installed after the
// program's own filters on the actions, it sees the shortcuts they let
// through.
class KeySpy {
public:
    explicit KeySpy(CMainFrame* frame) : m_releases(*this), m_commands(*this)
    {
        qApp->installEventFilter(&m_releases);
        for (QAction* a : frame->actions())
            if (CShellCommands::IdOf(a))
                a->installEventFilter(&m_commands);
    }
    ~KeySpy() { qApp->removeEventFilter(&m_releases); }

    // Starts counting the releases of these keys; left is set at the first
    // one after which the place no longer holds.
    void Begin(const std::vector<int>& keys, std::function<bool()> holds)
    {
        m_keys = keys;
        m_holds = std::move(holds);
        releases = 0;
        leftAfter = -1;
        ran.clear();
    }

    int releases = 0;
    int leftAfter = -1; // the index of the key whose press left the place
    QList<QKeySequence> ran;

private:
    struct Releases : QObject {
        explicit Releases(KeySpy& s) : spy(s) {}
        bool eventFilter(QObject* watched, QEvent* e) override
        {
            if (e->type() != QEvent::KeyRelease || !watched->isWidgetType())
                return false;
            const auto* k = static_cast<QKeyEvent*>(e);
            // A release a widget ignores goes on to its parents: counted once.
            if (k->isAutoRepeat() || (k->timestamp() == last && k->key() == lastKey)
                || std::find(spy.m_keys.begin(), spy.m_keys.end(), k->key()) == spy.m_keys.end())
                return false;
            last = k->timestamp();
            lastKey = k->key();
            if (spy.leftAfter < 0 && spy.m_holds && !spy.m_holds())
                spy.leftAfter = spy.releases;
            ++spy.releases;
            return false;
        }
        KeySpy& spy;
        quint64 last = 0;
        int lastKey = 0;
    };
    struct Commands : QObject {
        explicit Commands(KeySpy& s) : spy(s) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() != QEvent::Shortcut)
                return false;
            spy.ran.append(static_cast<QShortcutEvent*>(e)->key());
            return true;
        }
        KeySpy& spy;
    };
    std::vector<int> m_keys;
    std::function<bool()> m_holds;
    Releases m_releases;
    Commands m_commands;
};

enum class Expect { Owned, Runs, Either };

// A place the keyboard can be: how to get there (again, after a key took
// it away), whether it is there, and what each key should do there.
struct Place {
    std::string name;
    std::function<void()> enter;
    std::function<bool()> holds;
    std::function<Expect(const AccelKey&)> expect;
};

std::string Describe(const QWidget* w)
{
    std::string s = w->metaObject()->className();
    if (!w->objectName().isEmpty())
        s += " " + w->objectName().toStdString();
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->windowTitle().isEmpty()) {
            s += " in \"" + p->windowTitle().toStdString() + "\"";
            break;
        }
    return s;
}

// The keys a list, tree or grid moves, selects and deletes with, and those
// text to read moves, selects and copies with: written here apart from the
// gate's own tables, so that a key the gate lets through to a command where
// the widget uses it shows as a fault. (Which widgets edit or show text is
// the gate's EditsText and ReadsText.)
bool ListUses(QKeyCombination k)
{
    const Qt::KeyboardModifiers mods = k.keyboardModifiers();
    switch (k.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return !(mods & ~(Qt::ShiftModifier | Qt::ControlModifier));
    case Qt::Key_Delete: return mods == Qt::NoModifier;
    case Qt::Key_A:
    case Qt::Key_X: return mods == Qt::ControlModifier;
    default: return false;
    }
}

bool ReadingUses(QKeyCombination k)
{
    const Qt::KeyboardModifiers mods = k.keyboardModifiers();
    switch (k.key()) {
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_Insert: return mods == Qt::ControlModifier;
    default: return ListUses(k) && k.key() != Qt::Key_Delete && k.key() != Qt::Key_X;
    }
}

// The widget that takes the focus when w is given it.
QWidget* FocusTaker(QWidget* w)
{
    while (w->focusProxy())
        w = w->focusProxy();
    return w;
}

// The widgets of the window that take the keyboard, once each.
std::vector<QWidget*> Focusable(QWidget* window)
{
    std::vector<QWidget*> out;
    std::set<QWidget*> seen;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        if (!w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus || w->window() != window
            || qobject_cast<QMenuBar*>(w))
            continue;
        QWidget* taker = FocusTaker(w);
        if (taker->isVisible() && taker->isEnabled() && seen.insert(taker).second)
            out.push_back(taker);
    }
    return out;
}

class KeyOwner : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(SharedWindowManager().Running());
        // Every panel as at start (the browser floating among them), a
        // picture with a step to undo and one to redo, and a part lifted.
        image = ShowPanelsOverAPictureWithUndoAndRedo();
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->LiftBox(CRect(20, 20, 120, 90)));
        before = StateOf(*image);
        keys = AcceleratorKeys(frame);
        ASSERT_FALSE(keys.empty());
        spy = std::make_unique<KeySpy>(frame);
    }

    void TearDown() override
    {
        spy.reset();
        LeaveAll();
        if (CPaintDoc* doc = frame ? frame->GetActiveDocument() : nullptr)
            doc->SetModifiedFlag(FALSE);
        ShellTest::TearDown();
    }

    // Closes pop-ups and the menu bar's keyboard mode, each Escape once the
    // one before has been handled.
    void LeaveAll()
    {
        for (int i = 0; i < 5 && (QApplication::activePopupWidget() || (frame && frame->menuBar()->hasFocus())); ++i) {
            QWidget* popup = QApplication::activePopupWidget();
            Xdo({"key", "Escape"});
            QTest::qWaitFor(
                [&] { return popup ? QApplication::activePopupWidget() != popup : !frame->menuBar()->hasFocus(); },
                10000);
        }
    }

    // Whether the key's command acts on the picture: the document window's
    // view, document or frame handles it.
    bool DocumentCommand(UINT id) const
    {
        CChildFrame* child = frame->MDIGetActive();
        if (!child)
            return false;
        const auto* view = dynamic_cast<const CommandTarget*>(child->GetActiveView());
        return (view && view->HasCommandHandler(id)) || child->GetDocument()->HasCommandHandler(id)
               || child->HasCommandHandler(id);
    }

    // What a key should do with the focus on w, a widget of the main window
    // or of one of its panels.
    Expect InFrame(const QWidget* w, const AccelKey& k) const
    {
        const bool browser = frame->m_wndBrowserBox.isAncestorOf(w);
        if (browser && DocumentCommand(k.id))
            return Expect::Owned; // the browser shows files, not the picture
        // A closed list box chooses among items as a list does.
        const auto* combo = qobject_cast<const QComboBox*>(w);
        if (qobject_cast<const QAbstractItemView*>(w) || (combo && !combo->isEditable()))
            return ListUses(k.key) ? Expect::Owned : Expect::Runs;
        if (ReadsText(w))
            return ReadingUses(k.key) ? Expect::Owned : Expect::Runs;
        if (EditsText(w))
            // The other keys are the field's to keep or let through.
            return TextKey(k.key) ? Expect::Owned : Expect::Either;
        return Expect::Runs;
    }

    // What a key should do with the focus on w, as w itself answers with no
    // filter between (the gate's neither): a key it takes for itself (its
    // shortcut override accepted) is its own; in a field that takes typing
    // (a letter's override accepted) the picture's commands do not run; in
    // a control whose item Up or Down changes (a list, a closed list box, a
    // grid) the list keys are its own. Anything else: as InFrame says.
    Expect ByWidget(QWidget* w, const AccelKey& k) const
    {
        const auto takes = [w](QKeyCombination key) {
            QKeyEvent ask(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers(),
                          key.key() == Qt::Key_A ? QStringLiteral("a") : QString());
            ask.ignore();
            static_cast<QObject*>(w)->event(&ask);
            return ask.isAccepted();
        };
        if (takes(k.key))
            return Expect::Owned;
        if (takes(QKeyCombination(Qt::Key_A)))
            return DocumentCommand(k.id) ? Expect::Owned : InFrame(w, k);
        if (ItemChangesWithArrows(w))
            return ListUses(k.key) ? Expect::Owned : InFrame(w, k);
        return InFrame(w, k);
    }

    // Whether Up or Down typed into w (past every filter) changes what it
    // shows; the other key of the two puts it back.
    static bool ItemChangesWithArrows(QWidget* w)
    {
        if (qobject_cast<QAbstractSlider*>(w) || qobject_cast<QAbstractSpinBox*>(w) || ReadsText(w))
            return false; // a value or a page of text, not an item
        // A closed list box of one item chooses among its items all the same.
        if (const auto* combo = qobject_cast<const QComboBox*>(w); combo && !combo->isEditable())
            return true;
        const auto press = [w](Qt::Key key) {
            QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
            static_cast<QObject*>(w)->event(&e);
            QCoreApplication::processEvents();
        };
        const QImage before = w->grab().toImage();
        for (const auto& [there, back] : {std::pair{Qt::Key_Down, Qt::Key_Up}, std::pair{Qt::Key_Up, Qt::Key_Down}}) {
            press(there);
            if (w->grab().toImage() != before) {
                press(back);
                return true;
            }
        }
        return false;
    }

    // Types every key in the place; the faults found are added to failures.
    // The keys go in one stroke; those with Alt, which closes a menu, one at
    // a time with the place entered again before each.
    void TypeIn(const Place& p)
    {
        SCOPED_TRACE(p.name);
        const auto alt = [](const AccelKey& k) { return (k.key.keyboardModifiers() & Qt::AltModifier) != 0; };
        for (std::size_t i = 0; i < keys.size();) {
            if (!p.holds()) {
                LeaveAll();
                p.enter();
                if (!QTest::qWaitFor(p.holds, 20000)) {
                    ADD_FAILURE() << p.name << ": the place cannot be reached";
                    return;
                }
            }
            std::size_t end = i + 1;
            while (!alt(keys[i]) && end < keys.size() && !alt(keys[end]))
                ++end;
            QStringList args{QStringLiteral("key")};
            std::vector<int> codes;
            for (std::size_t j = i; j < end; ++j) {
                args << keys[j].xdo;
                codes.push_back(keys[j].key.key());
            }
            const int n = int(end - i);
            spy->Begin(codes, p.holds);
            Xdo(args);
            if (!QTest::qWaitFor([&] { return spy->releases >= n; }, 30000)) {
                ADD_FAILURE() << p.name << ": " << spy->releases << " of " << n << " keys from "
                              << keys[i].text.toStdString() << " came";
                return;
            }
            // The keys after one that left the place are typed again there.
            const int typed = spy->leftAfter < 0 ? n : spy->leftAfter + 1;
            for (int j = 0; j < typed; ++j) {
                const AccelKey& k = keys[i + j];
                const bool ran = spy->ran.contains(QKeySequence(k.key));
                const Expect e = p.expect(k);
                if ((e == Expect::Owned && ran) || (e == Expect::Runs && !ran))
                    failures.push_back(p.name + ": " + k.text.toStdString()
                                       + (ran ? " ran its command" : " did nothing"));
            }
            i += typed;
        }
        LeaveAll();
        if (!(StateOf(*image) == before))
            failures.push_back(p.name + ": the picture, its selection or History changed");
        before = StateOf(*image);
    }

    // The place of a widget given the focus in its (active) window.
    Place FocusOn(QWidget* w, std::function<Expect(const AccelKey&)> expect)
    {
        QPointer<QWidget> guard(w);
        return {Describe(w),
                [guard] {
                    if (!guard)
                        return;
                    QWidget* window = guard->window();
                    if (!window->isActiveWindow()) {
                        window->activateWindow();
                        QTest::qWaitForWindowActive(window, 10000);
                    }
                    guard->setFocus(Qt::OtherFocusReason);
                },
                [guard] {
                    return guard && guard->window()->isActiveWindow() && QApplication::focusWidget() == guard
                           && !QApplication::activePopupWidget();
                },
                std::move(expect)};
    }

    // The list a combo box drops, opened by a click on its arrow (an
    // editable one takes the focus elsewhere).
    static Place ListOf(QComboBox* combo)
    {
        QPointer<QComboBox> guard(combo);
        return {Describe(combo) + " list",
                [guard] {
                    if (guard)
                        ClickAt(OnScreen(guard, QPoint(guard->width() - 6, guard->height() / 2)));
                },
                [guard] { return guard && QApplication::activePopupWidget() == guard->view()->window(); },
                [](const AccelKey&) { return Expect::Owned; }};
    }

    // The main window and the windows of its floating panels and bars.
    std::vector<QWidget*> FrameWindows() const
    {
        std::vector<QWidget*> out{frame};
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != frame && top->isVisible() && top->parentWidget() && top->parentWidget()->window() == frame
                && (qobject_cast<QDockWidget*>(top) || qobject_cast<QToolBar*>(top)))
                out.push_back(top);
        return out;
    }

    // Types the keys with the focus on each widget of the main window or
    // its panels; the number of widgets that took the focus.
    int WalkFrameWidgets(const std::vector<QWidget*>& widgets, bool askWidget = false)
    {
        int walked = 0;
        for (QWidget* w : widgets) {
            std::function<Expect(const AccelKey&)> expect = [this, w](const AccelKey& k) { return InFrame(w, k); };
            if (askWidget) {
                // Asked once, before any key is typed there.
                auto answers = std::make_shared<std::map<UINT, Expect>>();
                for (const AccelKey& k : keys)
                    (*answers)[k.id] = ByWidget(w, k);
                expect = [answers](const AccelKey& k) { return answers->at(k.id); };
            }
            Place p = FocusOn(w, expect);
            // One that hands the focus on (a document window to its view) is
            // walked as the one that takes it.
            p.enter();
            // A panel's window activated on a busy machine takes a moment
            // (and may need asking again) before the focus is its.
            if (!QTest::qWaitFor(p.holds, 2000)) {
                p.enter();
                if (!QTest::qWaitFor(p.holds, 2000))
                    continue;
            }
            ++walked;
            TypeIn(p);
        }
        return walked;
    }

    // The command of every tool of the tool box and of its fly-outs.
    void AllTools(std::vector<UINT>& tools) const
    {
        CToolBoxBar& box = frame->m_wndToolBox;
        for (int i = 0; i < box.ButtonCount(); ++i)
            tools.push_back(box.ButtonCommand(i));
        for (const CToolBoxBar::Flyout& f : box.m_flyouts) {
            CToolFlyoutBar group(&box);
            ASSERT_TRUE(group.LoadGroup(f.resource));
            for (int i = 0; i < group.ButtonCount(); ++i)
                tools.push_back(group.ButtonCommand(i));
        }
    }

    // Each tool in turn: show(widgets) with the widgets of candidates (asked
    // after the tool is chosen) that no earlier tool showed and take() admits.
    void ForEachToolsNewWidgets(const std::function<std::vector<QWidget*>()>& candidates,
                                const std::function<bool(QWidget*)>& take, std::set<QWidget*>& seen,
                                const std::function<void(const std::vector<QWidget*>&)>& show)
    {
        std::vector<UINT> tools;
        ASSERT_NO_FATAL_FAILURE(AllTools(tools));
        for (UINT tool : tools) {
            SCOPED_TRACE(tool);
            ASSERT_TRUE(frame->Commands()->Execute(tool));
            QCoreApplication::processEvents();
            std::vector<QWidget*> shown;
            for (QWidget* w : candidates())
                if (take(w) && seen.insert(w).second)
                    shown.push_back(w);
            show(shown);
        }
    }

    void ExpectNoFaults()
    {
        std::string all;
        for (const std::string& f : failures)
            all += "\n  " + f;
        EXPECT_TRUE(failures.empty()) << failures.size() << " keys went to the wrong owner:" << all;
    }

    CPaintImage* image = nullptr;
    PictureState before;
    std::vector<AccelKey> keys;
    std::unique_ptr<KeySpy> spy;
    std::vector<std::string> failures;
};

} // namespace

// Every focusable widget of the main window and of its panels.
TEST_F(KeyOwner, WidgetsOfTheMainWindowAndItsPanels)
{
    std::vector<QWidget*> widgets;
    for (QWidget* window : FrameWindows())
        for (QWidget* w : Focusable(window))
            widgets.push_back(w);
    ASSERT_TRUE(frame->m_wndBrowserBox.isFloating()) << "the browser floats as at start";
    EXPECT_GT(WalkFrameWidgets(widgets), 10);
    ExpectNoFaults();
}

// Every list the main window's and its panels' widgets drop, and every menu
// of the menu bar, opened by a click: they own every key.
TEST_F(KeyOwner, ListsAndMenusOwnEveryKey)
{
    std::vector<Place> places;
    const auto all = [](const AccelKey&) { return Expect::Owned; };
    for (QWidget* window : FrameWindows())
        for (QComboBox* combo : window->findChildren<QComboBox*>())
            if (combo->isVisible() && combo->isEnabled() && combo->window() == window)
                places.push_back(ListOf(combo));
    QMenuBar* bar = frame->menuBar();
    for (QAction* title : bar->actions()) {
        QPointer<QMenu> menu = title->menu();
        places.push_back({"menu " + title->text().toStdString(),
                          [bar, title] { ClickAt(OnScreen(bar, bar->actionGeometry(title).center())); },
                          [menu] { return menu && QApplication::activePopupWidget() == menu; }, all});
    }
    ASSERT_GT(places.size(), 3u);
    for (const Place& p : places)
        TypeIn(p);
    ExpectNoFaults();
}

// The menu bar in its keyboard mode, no menu open, however it got there.
TEST_F(KeyOwner, TheMenuBarsKeyboardModeOwnsEveryKey)
{
    QMenuBar* bar = frame->menuBar();
    QAction* first = bar->actions().value(0);
    ASSERT_NE(first, nullptr);
    const auto fromPicture = [this](const QString& key) {
        return [this, key] {
            if (!frame->isActiveWindow()) {
                frame->activateWindow();
                QTest::qWaitForWindowActive(frame, 10000);
            }
            frame->GetActiveView()->setFocus(Qt::OtherFocusReason);
            Xdo({"key", key});
        };
    };
    const auto holds = [bar] { return bar->hasFocus() && !QApplication::activePopupWidget(); };
    const auto all = [](const AccelKey&) { return Expect::Owned; };
    const Place places[] = {
        {"menu bar after F10", fromPicture(QStringLiteral("F10")), holds, all},
        {"menu bar after Alt alone", fromPicture(QStringLiteral("alt")), holds, all},
        {"menu bar after Escape on a clicked menu",
         [bar, first] {
             ClickAt(OnScreen(bar, bar->actionGeometry(first).center()));
             if (QTest::qWaitFor([&] { return QApplication::activePopupWidget() == first->menu(); }, 10000))
                 Xdo({"key", "Escape"});
         },
         holds, all},
    };
    for (const Place& p : places)
        TypeIn(p);
    ExpectNoFaults();
}

// The help viewer, a window of its own over the picture: every widget of it
// owns every key.
TEST_F(KeyOwner, TheHelpViewerOwnsEveryKey)
{
    frame->OnCommand(ID_HELP);
    QWidget* help = nullptr;
    ASSERT_SOON((help = [this]() -> QWidget* {
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (top->isVisible() && top->windowTitle() == QStringLiteral("벨루믹스 도움말"))
                            return top;
                    return nullptr;
                }()) != nullptr,
                30000);
    ASSERT_TRUE(QTest::qWaitForWindowActive(help, 30000));
    const std::vector<QWidget*> widgets = Focusable(help);
    ASSERT_FALSE(widgets.empty());
    for (QWidget* w : widgets)
        TypeIn(FocusOn(w, [](const AccelKey&) { return Expect::Owned; }));
    help->close();
    ExpectNoFaults();
}

// The option bar's fields and lists for every tool of the tool box and its
// fly-outs: each widget a tool shows is walked once.
TEST_F(KeyOwner, TheOptionsOfEveryTool)
{
    std::set<QWidget*> seen;
    for (QWidget* w : Focusable(frame))
        if (!frame->m_wndOptionBar.isAncestorOf(w))
            seen.insert(w); // the rest of the window is walked on its own
    int walked = 0;
    ASSERT_NO_FATAL_FAILURE(ForEachToolsNewWidgets(
        [&] { return Focusable(frame); }, [](QWidget*) { return true; }, seen,
        [&](const std::vector<QWidget*>& shown) {
            walked += WalkFrameWidgets(shown);
            for (QWidget* w : shown)
                if (auto* combo = qobject_cast<QComboBox*>(w))
                    TypeIn(ListOf(combo));
        }));
    EXPECT_GT(walked, 10);
    ExpectNoFaults();
}

// The panels' and the option bar's widgets as each tool shows them (the
// brush box's pages, the fields of every option bar), each walked once, with
// what each key should do taken from the widget itself: the undo keys of a
// number field undo its typing and no command of the picture runs while the
// user types there; a list, a closed list box and the brush grid keep their
// keys (Delete, Ctrl+A, Ctrl+X) from the picture.
TEST_F(KeyOwner, ThePanelsOfEveryToolAskedOfTheWidget)
{
    std::set<QWidget*> seen;
    std::set<std::string> kinds;
    int walked = 0;
    const auto everyWindows = [&] {
        std::vector<QWidget*> all;
        for (QWidget* window : FrameWindows())
            for (QWidget* w : Focusable(window))
                all.push_back(w);
        return all;
    };
    const auto notThePictureOrBrowser = [&](QWidget* w) {
        return !frame->m_wndBrowserBox.isAncestorOf(w) && !qobject_cast<CPaintView*>(w)
            && !qobject_cast<QMdiSubWindow*>(w);
    };
    ASSERT_NO_FATAL_FAILURE(
        ForEachToolsNewWidgets(everyWindows, notThePictureOrBrowser, seen, [&](const std::vector<QWidget*>& shown) {
            for (QWidget* w : shown)
                kinds.insert(w->metaObject()->className());
            walked += WalkFrameWidgets(shown, true);
        }));
    // Then every page a panel keeps behind the one shown: its tab strips'
    // tabs (the colour box's) and the pages it stacks (the brush box's).
    int pages = 0;
    const auto walkNew = [&] {
        std::vector<QWidget*> shown;
        for (QWidget* w : everyWindows())
            if (notThePictureOrBrowser(w) && seen.insert(w).second) {
                shown.push_back(w);
                kinds.insert(w->metaObject()->className());
            }
        pages += int(shown.size());
        walked += WalkFrameWidgets(shown, true);
    };
    for (QWidget* window : FrameWindows()) {
        for (QPointer<QTabBar> tabs : window->findChildren<QTabBar*>()) {
            const int shown = tabs && tabs->isVisible() ? tabs->currentIndex() : -1;
            for (int i = 0; shown >= 0 && tabs && i < tabs->count(); ++i)
                if (i != shown && tabs->isTabEnabled(i)) {
                    tabs->setCurrentIndex(i);
                    QCoreApplication::processEvents();
                    walkNew();
                }
            if (tabs && shown >= 0)
                tabs->setCurrentIndex(shown);
        }
        for (QPointer<QStackedWidget> stack : window->findChildren<QStackedWidget*>()) {
            const int shown = stack && stack->isVisible() ? stack->currentIndex() : -1;
            for (int i = 0; shown >= 0 && stack && i < stack->count(); ++i)
                if (i != shown) {
                    stack->setCurrentIndex(i);
                    QCoreApplication::processEvents();
                    walkNew();
                }
            if (stack && shown >= 0)
                stack->setCurrentIndex(shown);
        }
    }
    std::cout << walked << " widgets walked, " << pages << " of them on pages behind:";
    for (const std::string& k : kinds)
        std::cout << " " << k;
    std::cout << "\n";
    EXPECT_GT(pages, 0) << "no page behind another was walked";
    // The fields and grids of the complaint are among them.
    for (const char* kind : {"CNumEdit", "CBrushWnd", "QComboBox"})
        EXPECT_TRUE(kinds.count(kind)) << kind << " never shown";
    EXPECT_GT(walked, 10);
    ExpectNoFaults();
}
