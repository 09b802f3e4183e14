// The nine named colours of the colour combo, in their fixed order (the
// guide preferences page holds the same colours by index), and the layout
// of one combo entry.
#pragma once

#include <array>
#include <string>

#include "platform/wintypes.h"

struct NamedColor {
    COLORREF crColor;
    std::string strName; // UTF-8
};

const std::array<NamedColor, 9>& g_namedColors();

// The tenth entry; its colour is whatever its owner stores (white at first).
inline constexpr const char* kCustomColorName = "사용자 정의...";
inline constexpr COLORREF kCustomColorStart = RGB(255, 255, 255);

// One entry of width w at (left, top)-(right, bottom): the framed swatch
// (right edge exclusive) and where the name starts.
struct ColorComboItemLayout {
    int swatchLeft, swatchTop, swatchRight, swatchBottom;
    int textX, textY;
};
ColorComboItemLayout ColorComboLayout(int left, int top, int right, int bottom);
