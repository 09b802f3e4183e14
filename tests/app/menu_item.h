// Finds a command's item in the real menus of the main frame, with its
// enabled state brought up to date as its menu would on showing.
#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <set>
#include <vector>

#include "app/main_frame.h"
#include "platform/shell_commands_qt.h"
#include "res/menus/command_ids.h"
#include "res/menus/menus.h"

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

// Commands whose dialog is the system's or that leave a walk of the menus:
// quit, close, print, capture (the screen is not there offscreen), scanning
// (SANE probes devices), help windows.
inline bool LeavesTheWalk(UINT id)
{
    static const std::set<UINT> skipped = {
        ID_APP_EXIT,         ID_FILE_CLOSE,          ID_WINDOW_CLOSE_ALL,   ID_FILE_PRINT,        ID_FILE_PRINT_SETUP,
        ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW, ID_FILE_SCAN_ACQUIRE,  ID_FILE_SCAN_SELECT,  ID_CAPTURE_FULL_SCREEN,
        ID_CAPTURE_CLIENT,   ID_CAPTURE_WINDOW,      ID_CAPTURE_OBJECT,     ID_CAPTURE_REGION,    ID_CAPTURE_MENU,
        ID_CAPTURE_CURSOR,   ID_HELP,                ID_WINDOW_NEW,         ID_FILE_OPEN,
        ID_FILE_SAVE,        ID_FILE_SAVE_AS,
    };
    return skipped.count(id) > 0 || (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE1 + 15);
}

// Every item of the menus a document window shows, once each, but those
// that leave the walk.
inline std::vector<UINT> DocumentMenuCommands()
{
    std::vector<UINT> ids;
    for (const menus::Entry& e : menus::kMenu129)
        if (e.kind == menus::Kind::Item && !LeavesTheWalk(e.id) && std::find(ids.begin(), ids.end(), e.id) == ids.end())
            ids.push_back(e.id);
    return ids;
}
