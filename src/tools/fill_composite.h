// What the gradient fill and the paint bucket share: the image as a fill
// sees it (the base with the floating pixels pasted in, opaque) and the
// compositing of a fill layer into the image, or into the floating selection
// with its mask deciding how much of it shows.
#pragma once

#include <functional>
#include <vector>

#include "platform/wintypes.h"

class CPaintImage;

// The work copy: RGB, 3 bytes a pixel, rows back to back, the image's size.
// Where a selection floats, its pixels replace the base's over its rectangle
// (clipped to the image) regardless of its mask. Throws std::bad_alloc.
std::vector<BYTE> BuildWorkImage(const CPaintImage& image);
// Writes work-image row y (RGB) into row (width x 3 bytes).
void WorkImageRow(const CPaintImage& image, int y, BYTE* row);

// Where a floating selection lies over the image: its rectangle clipped to
// the image, and the floating pixel of the rectangle's top-left corner.
struct FloatPlacement {
    CRect rect; // empty without a floating selection
    int ox = 0, oy = 0;
};
FloatPlacement GetFloatPlacement(const CPaintImage& image);

struct FillCompositeParams {
    int blendMode = 0;     // BlendMode, 0..15 (others count as Normal)
    int opacity = 255;     // 0..255
    // The gradient's transparent colour mode: the layer's red is the amount
    // of `color` to paint; with Dissolve that amount also passes the keep mask.
    bool transparentMode = false;
    COLORREF color = 0;
    // Coverage and the floating mask become 0 or 255 (images of 256 colours or fewer).
    bool hardAlpha = false;
};

// Fills one full-width row of the layer: red, green, blue, alpha per pixel.
using FillLayerRow = std::function<void(int y, BYTE* rgba)>;

// Blends the layer into the image: without a floating selection every row of
// the displayed bitmap is rewritten from the base; with one, only its
// clipped rectangle: the floating bitmap takes the new pixels and the
// displayed bitmap shows them over the base through the floating mask.
// Rows are independent and may run on several threads (layerRow too).
// Throws std::bad_alloc before changing anything.
void CompositeFillLayer(CPaintImage& image, const FillCompositeParams& params, const FillLayerRow& layerRow);
