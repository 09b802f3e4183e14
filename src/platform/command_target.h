// Commands travel as numeric ids. Each object on the route (view, document,
// child frame, main frame, application) is a CommandTarget; the router
// (command_router_qt.h) asks them in that order.
#pragma once

#include <string>

#include "platform/wintypes.h"

// State of one command's user-interface items, filled by an update handler.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE) { m_bEnabled = on != FALSE; m_bHandled = true; }
    virtual void SetCheck(int check = 1) { m_nCheck = check; m_bCheckSet = true; m_bHandled = true; }
    virtual void SetText(const std::string& text) { m_strText = text; m_bTextSet = true; m_bHandled = true; }

    UINT m_nID;
    bool m_bEnabled = true;
    int m_nCheck = 0;
    bool m_bCheckSet = false;
    std::string m_strText;
    bool m_bTextSet = false;
    // Set by any of the calls above: some target answered for this command.
    bool m_bHandled = false;
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Returns true when this target handled the command.
    virtual bool OnCommand(UINT /*id*/) { return false; }
    // Returns true when this target has a handler for the command: the command
    // is then enabled unless the update handler disabled it.
    virtual bool OnUpdateCommandUI(CCmdUI& /*cmdUI*/) { return false; }
    // True when the target has a command handler for id (used to grey out
    // commands that nobody on the route handles).
    virtual bool HasCommandHandler(UINT /*id*/) const { return false; }
};

// Issuing a command from code (the classic SendMessage / PostMessage of
// WM_COMMAND to the main window): the router installs itself as the
// dispatcher; without one nothing happens.
class CommandDispatcher {
public:
    virtual ~CommandDispatcher() = default;
    virtual bool Send(UINT id) = 0; // now; true when handled
    virtual void Post(UINT id) = 0; // after the current event
};

void SetCommandDispatcher(CommandDispatcher* dispatcher);
CommandDispatcher* CurrentCommandDispatcher();
// Sends id along the active route; false when unhandled or no dispatcher.
bool SendCommand(UINT id);
// Queues id to be routed once the current event is done.
void PostCommand(UINT id);
