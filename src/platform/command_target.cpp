/*
 * Forwards commands to one shared dispatcher pointer; while it is null, sending returns false and
 * posting drops the id.
 */
#include "platform/command_target.h"

namespace {
CommandDispatcher* s_dispatcher = nullptr;
} // namespace

void SetCommandDispatcher(CommandDispatcher* dispatcher) { s_dispatcher = dispatcher; }
CommandDispatcher* CurrentCommandDispatcher() { return s_dispatcher; }

bool SendCommand(UINT id) { return s_dispatcher ? s_dispatcher->Send(id) : false; }

void PostCommand(UINT id)
{
    if (s_dispatcher)
        s_dispatcher->Post(id);
}
