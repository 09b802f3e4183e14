/*
 * Sends a picked colour to the installed target or, without one, to a plain fallback whose target
 * is 0, the foreground.
 */
#include "tools/color_pick.h"

#include "image/global_colors.h"

namespace {
ColorPickTarget* s_target = nullptr;
} // namespace

void ColorPickTarget::ShowColor(COLORREF color)
{
    if (GetColorTarget() == 1)
        g_crBackground() = color;
    else
        g_crForeground() = color;
}

ColorPickTarget& CurrentColorPickTarget()
{
    static ColorPickTarget plain;
    return s_target ? *s_target : plain;
}

void SetColorPickTarget(ColorPickTarget* target) { s_target = target; }
