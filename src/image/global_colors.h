// The paint (foreground) and background colours live in the application
// state; the main frame keeps them in the profile. These match them to a palette.
#pragma once

#include "image/app_state.h"
#include "platform/wintypes.h"

// The palette entry nearest color (squared RGB distance, first of equals);
// color itself for an empty palette.
COLORREF NearestPaletteColor(const RGBQUAD* palette, int count, COLORREF color);
// Brings the two matched colours up to date with the colours and a palette.
void RefreshMatchedColors(const RGBQUAD* palette, int count);
