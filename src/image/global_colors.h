// The process-wide paint (foreground) and background colours. The main frame
// keeps them in the profile; tools, filters and dialogs read them.
#pragma once

#include "platform/wintypes.h"

extern COLORREF g_crForeground;
extern COLORREF g_crBackground;
