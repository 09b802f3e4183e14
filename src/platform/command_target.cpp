#include "platform/command_target.h"

namespace {
CommandDispatcher* g_dispatcher = nullptr;
} // namespace

void SetCommandDispatcher(CommandDispatcher* dispatcher) { g_dispatcher = dispatcher; }
CommandDispatcher* CurrentCommandDispatcher() { return g_dispatcher; }

bool SendCommand(UINT id) { return g_dispatcher ? g_dispatcher->Send(id) : false; }

void PostCommand(UINT id)
{
    if (g_dispatcher)
        g_dispatcher->Post(id);
}
