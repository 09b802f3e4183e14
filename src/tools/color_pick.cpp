#include "tools/color_pick.h"

#include "image/global_colors.h"

namespace {
ColorPickTarget* g_target = nullptr;
} // namespace

void ColorPickTarget::ShowColor(COLORREF color)
{
    if (GetColorTarget() == 1)
        g_crBackground = color;
    else
        g_crForeground = color;
}

ColorPickTarget& CurrentColorPickTarget()
{
    static ColorPickTarget plain;
    return g_target ? *g_target : plain;
}

void SetColorPickTarget(ColorPickTarget* target) { g_target = target; }
