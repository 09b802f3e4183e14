// Finds a command's item in the real menus of the main frame, with its
// enabled state brought up to date as its menu would on showing.
#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/main_frame.h"
#include "platform/shell_commands_qt.h"

inline QAction* FindMenuItem(CShellCommands& commands, QMenu* menu, UINT id)
{
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu()) {
            if (QAction* found = FindMenuItem(commands, sub, id))
                return found;
        } else if (CShellCommands::IdOf(a) == id) {
            commands.UpdateMenu(menu);
            return a;
        }
    }
    return nullptr;
}

inline QAction* MenuItem(CMainFrame& frame, UINT id)
{
    for (QAction* top : frame.menuBar()->actions())
        if (top->menu())
            if (QAction* a = FindMenuItem(*frame.Commands(), top->menu(), id))
                return a;
    return nullptr;
}

// Chooses a command's item as the user would; false when it is missing or disabled.
inline bool RunMenuItem(CMainFrame& frame, UINT id)
{
    QAction* a = MenuItem(frame, id);
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}
