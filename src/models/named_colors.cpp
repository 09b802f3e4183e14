/*
 * Supplies a fixed colour table, built on the first call, and works out where a combo entry puts
 * its swatch and name.
 */
#include "models/named_colors.h"

const std::array<NamedColor, 9>& g_namedColors()
{
    static const std::array<NamedColor, 9> colors = {{
        {RGB(74, 133, 255), "옅은 파랑"},
        {RGB(255, 74, 74), "옅은 빨강"},
        {RGB(74, 255, 74), "녹색"},
        {RGB(74, 74, 255), "약간 진한 파랑"},
        {RGB(255, 255, 74), "노랑"},
        {RGB(255, 74, 255), "마젠타"},
        {RGB(74, 255, 255), "사이안"},
        {RGB(230, 230, 230), "옅은 회색"},
        {RGB(0, 0, 0), "검정"},
    }};
    return colors;
}

// For (0, 0)-(100, 20) the swatch spans x 2 to 20 and y 2 to 18, and the name starts at (27, 2).
ColorComboItemLayout ColorComboLayout(int left, int top, int right, int bottom)
{
    const int w = right - left;
    // The swatch's right edge is measured from 0, not from the item's left.
    return {left + 2, top + 2, w / 4 - 5, bottom - 2, left + w / 4 + 2, top + 2};
}
