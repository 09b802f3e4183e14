// The shell's side of the command layer: menus and the accelerator table
// built from the data in res/menus, every item a QAction carrying its command
// id (one action per menu item, since the same command is worded differently
// in different menus). Commands go along the route (view, document, child
// frame, main frame, application) through the platform's CommandRouter, which
// also decides whether an item is enabled or checked; a command nobody on the
// route handles is greyed.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <vector>

#include "platform/command_router_qt.h"
#include "platform/command_target.h"
#include "res/menus/menus.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

class CShellCommands : public QObject {
    Q_OBJECT
public:
    using RouteFn = std::function<std::vector<CommandTarget*>()>;

    CShellCommands(QWidget* frame, RouteFn route);

    // The state a menu item or button of id gets now.
    struct State {
        bool enabled = false;
        bool checkSet = false;
        int check = 0;
        QString text;
        bool textSet = false;
    };
    State Evaluate(UINT id) const;
    // Sends id along the route after checking it is enabled; true when handled.
    bool Execute(UINT id);

    // Builds the top-level pop-ups of a menu resource (parented to parent).
    std::vector<QMenu*> BuildMenus(const menus::Entry* begin, const menus::Entry* end, QWidget* parent);
    template <std::size_t N>
    std::vector<QMenu*> BuildMenus(const menus::Entry (&entries)[N], QWidget* parent)
    {
        return BuildMenus(entries, entries + N, parent);
    }
    // A menu item: text as given, status tip the command's prompt.
    QAction* MakeItem(UINT id, const QString& text, QObject* parent);
    // A toolbar button's action: tool tip and text from the command's string.
    QAction* MakeButton(UINT id, const QIcon& icon, QObject* parent);

    // One hidden action per accelerator, with an application-wide context so
    // the keys also work while a floating panel has the focus.
    void InstallAccelerators(QWidget* frame);
    // The id an accelerator key sends, or 0.
    UINT AcceleratorCommand(const QKeySequence& key) const;
    const std::map<QString, UINT>& AcceleratorTable() const { return m_accels; }

    void UpdateMenu(QMenu* menu);
    void UpdateAction(QAction* action);
    // Actions kept current on a timer (toolbar buttons).
    void TrackAction(QAction* action) { m_tracked.push_back(action); }
    void UpdateTracked();

    // Recent files, expanded in place of the placeholder item when its menu opens.
    std::function<QStringList()> recentFiles;
    std::function<void(int)> openRecent;
    // Runs with every idle update (the view's own idle work).
    std::function<void()> onIdle;

    static UINT IdOf(const QAction* action);
    // Parts of a command's string: the prompt before the newline, the tip after.
    static QString Prompt(UINT id);
    static QString Tip(UINT id);

private:
    void ExpandRecent(QMenu* menu);

    // Hands the router the targets of the route function, in order.
    class RouteAdapter : public CommandRouteProvider {
    public:
        explicit RouteAdapter(RouteFn fn) : route(std::move(fn)) {}
        CommandRoute CurrentRoute() override;
        RouteFn route;
    };

    QWidget* m_pFrame;
    RouteAdapter m_adapter;
    CommandRegistry m_registry; // the router's; our items live in the menus
    CommandRouter m_router;
    std::map<QString, UINT> m_accels; // portable key text -> id
    std::vector<QAction*> m_tracked;
    QTimer m_idle;
};
