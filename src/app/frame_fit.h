// Where a document window goes when it follows its zoomed image, and when
// "fit on screen" places it: sizes in the MDI area's coordinates.
#pragma once

#include "platform/wintypes.h"

// The outer size of a child frame at framePos that shows `zoomed` pixels,
// limited to the free area; decoration is the frame's outer size less its
// view's viewport (title, borders, rulers).
CSize FitFrameSize(CSize zoomed, CSize decoration, CPoint framePos, CSize freeArea);

// The rectangle "fit on screen" gives the child frame: 5 pixels in from the
// free area's top-left, filling it less a small margin.
CRect FitOnScreenRect(CSize freeArea);
