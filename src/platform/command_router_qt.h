// Commands as QActions with numeric ids, and the router that sends them along
// active view -> document -> child frame -> main frame -> application.
//
// Typical use by the shell:
//   CommandRegistry reg;
//   reg.Add(ID_FILE_NEW, "새 파일(&N)", QKeySequence("Ctrl+N"), "새 이미지를 만듭니다");
//   CommandRouter router(&reg, &shellRouteProvider);
//   menu->addAction(reg.Action(ID_FILE_NEW));
//   router.WatchMenu(menu);          // enable/check before the menu opens
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <vector>

#include "platform/command_target.h"

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

// The objects a command visits, in order; any of them may be null.
struct CommandRoute {
    CommandTarget* view = nullptr;
    CommandTarget* document = nullptr;
    CommandTarget* childFrame = nullptr;
    CommandTarget* mainFrame = nullptr;
    CommandTarget* application = nullptr;

    // The non-null targets in routing order, without repeats.
    std::vector<CommandTarget*> Targets() const;
};

// Implemented by the shell: who is active right now.
class CommandRouteProvider {
public:
    virtual ~CommandRouteProvider() = default;
    virtual CommandRoute CurrentRoute() = 0;
};

// One QAction per command id. The actions are owned by the registry.
class CommandRegistry : public QObject {
    Q_OBJECT
public:
    explicit CommandRegistry(QObject* parent = nullptr);

    // Creates the action for id, or updates the one already there. The id is
    // kept in QAction::data() as well.
    QAction* Add(UINT id, const QString& text, const QKeySequence& shortcut = QKeySequence(),
                 const QString& statusTip = QString());

    // The action of id, or null when none was added.
    QAction* Action(UINT id) const;
    std::vector<UINT> Ids() const;

    // The command id an action carries, or 0 for a foreign action.
    static UINT IdOf(const QAction* action);

signals:
    // An action of the registry fired (menu, toolbar button or shortcut).
    void Triggered(UINT id);

private:
    std::map<UINT, QAction*> m_actions;
};

class CommandRouter : public QObject, public CommandDispatcher {
    Q_OBJECT
public:
    CommandRouter(CommandRegistry* registry, CommandRouteProvider* provider, QObject* parent = nullptr);
    ~CommandRouter() override;

    // Makes SendCommand / PostCommand (command_target.h) go through this
    // router; undone when the router is destroyed.
    void InstallAsDispatcher();
    bool Send(UINT id) override { return Route(id); }
    void Post(UINT id) override;

    // Sends id along the route; true when some target handled it.
    bool Route(UINT id);

    // Runs the update handlers for id without touching any action: the state
    // a menu item or button of id would get. m_bEnabled is false when nobody
    // on the route has a handler.
    CCmdUI Evaluate(UINT id);

    // Applies Evaluate to one action, to the actions of a menu, or to every
    // action of the registry.
    void UpdateAction(UINT id);
    void UpdateActions(QMenu* menu);
    void UpdateActions();

    // Updates the menu's actions whenever it is about to open.
    void WatchMenu(QMenu* menu);

signals:
    // A command went along the route; handled is false when nobody took it.
    void Routed(UINT id, bool handled);

private:
    void OnTriggered(UINT id);
    void Apply(QAction* action, const CCmdUI& ui);

    CommandRegistry* m_registry;
    CommandRouteProvider* m_provider;
};

// Decides who owns a key that is also one of the watched actions' shortcuts
// (Qt lets application-wide shortcuts through everywhere). Every key belongs
// to an open pop-up (a menu, a list, a pop-up slider), to a modal dialog, to
// the menu bar in its keyboard mode and to a window of its own that is not
// the frame's (the help viewer, a modeless dialog); a chord whose modifier
// went down in one of these stays theirs after it has closed. In the frame
// and its panels a focused list, tree or grid owns the keys it moves and
// selects with, a text field its editing keys, and a place that shows
// something other than the document (the image browser) the document's
// commands. Elsewhere the shortcut acts. A held key goes to the focused
// widget as a plain key press.
class ShortcutGate : public QObject {
public:
    // frame: the window the actions belong to; its floating panels and bars
    // count as its own.
    explicit ShortcutGate(QWidget* frame);
    ~ShortcutGate() override;
    void Watch(QAction* action);
    // Whether the action's command acts on the document (the picture, its
    // selection, History, its window); asked for keys typed in an elsewhere place.
    void SetDocumentCommand(std::function<bool(const QAction*)> isDocumentCommand)
    {
        m_isDocumentCommand = std::move(isDocumentCommand);
    }
    // A part of the frame whose keys are never the document's.
    void AddElsewhere(QWidget* place) { m_elsewhere.emplace_back(place); }
    // Whether the watched shortcut for the key is held back now.
    bool HeldBack(const QKeyCombination& key) const;
    // Tests only: with the gate off, every gate lets every key and shortcut
    // by untouched, so that a test sees what a widget makes of a key alone.
    static void SetOffForTests(bool off);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The watched, enabled actions the key is a shortcut of.
    std::vector<const QAction*> Matching(const QKeyCombination& key) const;
    bool OwnWindow(const QWidget* window) const;
    // A pop-up, a modal dialog, the menu bar or another window has every key.
    bool KeysTakenWhole() const;
    bool InElsewhere(const QWidget* widget) const;
    void TrackChord(const QKeyEvent& key);
    void TakeChord();

    QPointer<QWidget> m_frame;
    std::vector<QPointer<QAction>> m_actions;
    std::vector<QPointer<QWidget>> m_elsewhere;
    std::function<bool(const QAction*)> m_isDocumentCommand;
    bool m_chordTaken = false; // a modifier went down where every key was taken
    QPointer<QWidget> m_chordWindow; // the window active then
};

// Whether the widget itself takes the key (accepts its shortcut override).
bool WidgetTakes(QWidget* widget, const QKeyCombination& key);

// Whether the widget chooses among items with the keys: a list, tree or
// grid, or a closed list box.
bool ChoosesItems(const QWidget* widget);

// Whether the widget is a field or view the user types text into.
bool EditsText(const QWidget* widget);

// Whether the widget shows text the user can select but not change (a help
// page, a panel's hints).
bool ReadsText(const QWidget* widget);

// Whether a list, tree or grid moves, selects or deletes with the key: the
// caret and page keys (Shift extending), Delete, select-all and cut.
bool ListKey(const QKeyCombination& key);

// Whether a text field or view edits, selects or moves with the key: the
// caret and page keys (Shift selecting, Ctrl going by words), deletions, the
// clipboard keys in both their forms and select-all.
bool TextKey(const QKeyCombination& key);

// Whether text the user reads moves, selects or copies with the key: the
// caret and page keys (Shift selecting), the copy keys and select-all.
bool ReadKey(const QKeyCombination& key);
