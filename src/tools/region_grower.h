// The soft 4-connected region of similar colour around a seed pixel, as the
// magic wand selects it and the paint bucket fills it.
#pragma once

#include "platform/wintypes.h"

// How much of a pixel joins the region, from d = the largest absolute
// channel difference to the seed colour. Soft: 255 up to d = threshold,
// falling to 0 at 1.5 x threshold (trunc((1.5 - d / threshold) x 512) in
// between). Hard (or a threshold below 1): 255 when d <= threshold, else 0.
BYTE SoftSimilarity(int d, int threshold, bool antialias);

// Grows the region around (x, y) over packed 3-byte pixels (rows back to
// back, any channel order) into mask (width x height, zero-filled by the
// caller). Every pixel of the 4-connected set of non-zero similarity that
// holds the seed gets its similarity; other bytes stay 0. A threshold of 0
// counts as 1; a seed outside the image leaves the mask empty. The seed
// colour is the seed pixel's own unless one is given. Pending spans live in
// an explicit list, so a winding region never exhausts the call stack.
void GrowSoftRegion(const BYTE* pixels, int width, int height, int x, int y, int threshold, BYTE* mask,
                    bool antialias = true, const BYTE* seedColor = nullptr);
