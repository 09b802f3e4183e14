// The arithmetic of the rulers: tick spacing and labels by zoom, tick
// lengths, and the guide colour as the profile stores it.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace ruler_math {

// Tick spacing in view pixels for W, the width of ten image pixels at the
// zoom: fine ticks mark every image pixel, coarse ones every ten. No ticks
// (s = 0) when W is not positive.
struct Spacing {
    float s = 0.0f;
    bool fine = false;
};
Spacing TickSpacing(int W);

// The label of tick k (k ticks away from the zero): true with its number,
// false when the tick has none.
bool TickLabel(const Spacing& sp, int k, int* value);

// The outer end of tick k: the tick runs from 16 to this coordinate (not
// drawn); longer ticks every fifth and tenth.
int TickEnd(float zoom, int k);

// "%03d %03d %03d": the numbers at offsets 0, 4 and 8, each cut to 8 bits.
COLORREF ParseGuideColor(const std::string& text);

// Thickness of a ruler: 16 pixels of ticks and the edge line.
inline constexpr int kRulerThickness = 17;

} // namespace ruler_math
