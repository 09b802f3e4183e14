// Where a picked colour goes: the colour panels' current target (foreground
// or background). The main frame installs its colour panels behind this;
// until it does, the picked colour goes straight into the paint colours.
#pragma once

#include "platform/wintypes.h"

class ColorPickTarget {
public:
    virtual ~ColorPickTarget() = default;
    // 1 background, else foreground.
    virtual int GetColorTarget() const { return 0; }
    // Makes color the colour of the current target.
    virtual void ShowColor(COLORREF color);
    // Redraws the two colour boxes with the given one on top.
    virtual void DrawColorBoxes(bool backgroundOnTop) { (void)backgroundOnTop; }
    // Repaints the mixer's value edits at once (while dragging).
    virtual void RepaintValueEdits() {}
};

ColorPickTarget& CurrentColorPickTarget();
// The installed target (not owned); nullptr goes back to the plain one.
void SetColorPickTarget(ColorPickTarget* target);
