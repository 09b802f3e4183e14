#include "image/global_colors.h"

COLORREF g_crForeground = RGB(255, 255, 255);
COLORREF g_crBackground = RGB(0, 0, 0);
