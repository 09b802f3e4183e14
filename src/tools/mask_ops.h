// Operations the selection tools share on selection masks (width x height
// bytes, row-major, 0 not selected .. 255 fully selected).
#pragma once

#include "platform/wintypes.h"

class CPaintImage;

// One piece of an outline as the marquee keeps it, in view client pixels.
struct OutlineSegment {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

// Softens the mask in place with a separable Gaussian of the given radius;
// radius 0 (or less) leaves it unchanged. Border values extend beyond the
// edges, so a mask of 255 everywhere stays 255. The cost is one pass over
// the columns and one over the rows, each position touching only the runs
// of equal values within the kernel's reach.
void FeatherMask(BYTE* mask, int width, int height, double radius);

// The plain-sum form of the same blur, for tests and as the definition.
void FeatherMaskReference(BYTE* mask, int width, int height, double radius);

// Selection modes of ChannelCombineMask.
enum MaskCombineOp : int {
    MASK_COMBINE_NEW = 1,
    MASK_COMBINE_ADD = 2,
    MASK_COMBINE_SUBTRACT = 3,
    MASK_COMBINE_INTERSECT = 4,
};

// Combines source into target (both width x height): 1 new and 2 add
// (saturating sum), 3 subtract (clamped at 0), 4 intersect (minimum). Any
// other op shows an error message and leaves target unchanged. Afterwards
// the image's cached mask box (when an image is given) is invalid.
void ChannelCombineMask(BYTE* target, const BYTE* source, int width, int height, int op,
                        CPaintImage* image = nullptr);
