// The tool box's tables: the fourteen buttons, the fly-out groups, the tool
// each command makes current, and where a fly-out opens. No widget code.
#pragma once

#include <vector>

#include "platform/wintypes.h"
#include "tools/paint_tool.h"

// Commands of toolbar 254 in button order.
extern const UINT kToolBoxCommands[14];

// The commands of a fly-out group's toolbar resource (258, 269, ... 266) in
// button order; empty for an unknown resource.
const std::vector<UINT>& FlyoutGroupCommands(UINT resource);

// The tool-box button and group resource pairs the main frame adds.
struct FlyoutButton {
    int button;
    UINT resource;
};
extern const FlyoutButton kToolBoxFlyouts[10];

// The tool a button's check mark is compared with (the tool command table's);
// -1 for a command that selects no tool.
ToolId ToolIdOfCommand(UINT command);

// The top-left (screen coordinates) of a fly-out opened from button `index`
// whose screen rectangle is `button`. Buttons 3 and 8 open to the left when
// the tool box floats and the screen is too narrow, or when it is docked at
// the right; all others open to the right, three pixels above the button.
CPoint FlyoutPosition(int index, const CRect& button, bool floating, bool dockedRight, int screenWidth);
