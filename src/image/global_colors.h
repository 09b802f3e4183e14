// The process-wide paint (foreground) and background colours. The main frame
// keeps them in the profile; tools, filters and dialogs read them.
#pragma once

#include "platform/wintypes.h"

extern COLORREF g_crForeground;
extern COLORREF g_crBackground;

// The active image's palette entries nearest the two colours, for painting
// into an image of 256 colours or fewer.
extern COLORREF g_crForegroundMatched;
extern COLORREF g_crBackgroundMatched;

// Which colour the colour panels edit: 0 foreground, 1 background.
extern int g_nColorTarget;

// The palette entry nearest color (squared RGB distance, first of equals);
// color itself for an empty palette.
COLORREF NearestPaletteColor(const RGBQUAD* palette, int count, COLORREF color);
// Brings the two matched colours up to date with the colours and a palette.
void RefreshMatchedColors(const RGBQUAD* palette, int count);
