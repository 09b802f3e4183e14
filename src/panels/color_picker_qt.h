// The program's one way to ask the user for a colour.
#pragma once

#include <functional>

#include "platform/wintypes.h"

class QWidget;

// Runs the colour picker modally, starting from color. On OK the chosen colour
// is written into color and the result is true; on Cancel color is left as it
// was and the result is false. The gradient editor and the ruler colour start
// from white: pass RGB(255, 255, 255).
bool PickColor(QWidget* parent, COLORREF& color);

// Test seam: while set, PickColor calls this instead of showing the dialog.
using ColorPickerHook = std::function<bool(QWidget* parent, COLORREF& color)>;
void SetColorPickerHook(ColorPickerHook hook);
