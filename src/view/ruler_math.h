// The arithmetic of the rulers: tick spacing and labels by zoom and tick
// lengths.
#pragma once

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

// Thickness of a ruler: 16 pixels of ticks and the edge line.
inline constexpr int kRulerThickness = 17;

} // namespace ruler_math
