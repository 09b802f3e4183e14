// The application's scanner and colour-management commands.
#pragma once

#include "platform/wintypes.h"

// Whether id is one of these commands (always enabled).
bool IsAppScanCommand(UINT id);
// Runs the command id; false when it is not one of these.
bool OnAppScanCommand(UINT id);
