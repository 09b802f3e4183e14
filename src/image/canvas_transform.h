// Turning and mirroring the whole canvas: the pixel mappings of the Image
// menu's rotate and flip commands, and the command body that records the
// undo step and ends any selection.
#pragma once

#include "platform/bitmap.h"
#include "platform/wintypes.h"

class CPaintImage;

enum class CanvasOp {
    RotateLeft,  // 90 degrees counter-clockwise
    RotateRight, // 90 degrees clockwise
    Rotate180,
    FlipHorz,    // mirror left to right
    FlipVert,    // mirror top to bottom
};

// Whether op exchanges width and height.
constexpr bool SwapsSize(CanvasOp op) { return op == CanvasOp::RotateLeft || op == CanvasOp::RotateRight; }

// dst becomes src (24 bits) turned or mirrored by op. dst's buffer is reused
// when it already has the result's shape. BITMAP_SUCCESS or an error code;
// dst is untouched on error.
int TransformBitmap(const Bitmap& src, Bitmap& dst, CanvasOp op);
// Quarter turns use the processor's byte shuffles where it has them; tests
// switch that off to check the plain path gives the same bytes.
void UseVectorTurns(bool on);

// The canvas command: records the whole image (history code 43), drops a
// floating selection (its pixels stay where they are shown), turns the
// displayed image, makes the base a copy of it, clears the mask and the
// selection flags. FALSE, and nothing changes, without pixels or when memory
// runs out.
BOOL TransformCanvas(CPaintImage& image, CanvasOp op);
