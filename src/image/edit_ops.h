// The pixel work of the Edit menu's clear, cut, copy and paste, and of a
// picture dropped on a view: what the internal clipboard takes, the pasted
// picture as a new floating selection, brought to the image's colour mode.
#pragma once

#include <vector>

#include "platform/bitmap.h"
#include "platform/wintypes.h"

class CPaintImage;

// What copy and cut put on the clipboard: the floating selection with its
// mask while one exists, else the whole displayed image with a full mask.
struct ClipSource {
    const Bitmap* bitmap = nullptr;
    const BYTE* mask = nullptr; // null: every pixel fully selected
};
ClipSource GetClipSource(const CPaintImage& image);

// Cut after the copy: without a floating selection the image becomes the
// background colour; with one the selected pixels move toward it (unless
// keepCopy) and the selection ends. One undo step (code 47) holds the image
// and the selection as they were, so the cut pixels come back with Undo.
// FALSE, nothing changed, without pixels or when memory runs out.
[[nodiscard]] BOOL CutToBackground(CPaintImage& image, COLORREF crBackground, BOOL keepCopy);

// Clear: the same change, recorded as one step (code 47); a floating
// selection is lifted again at the mask's box, so the selection stays. The
// step holds the selection state while a selection floats (a pasted or moved
// piece comes back with Undo as it was), else the image's pixels. FALSE,
// nothing changed, without pixels or when memory runs out.
[[nodiscard]] BOOL ClearToBackground(CPaintImage& image, COLORREF crBackground, BOOL keepCopy);

// Paste and drop: records the selection state (code 6) first, then drops any
// floating selection (the base shows again), makes picture a floating
// selection at (0, 0) with mask (null: all 255, else picture's width x
// height bytes), selects the part over the image in the whole-image mask,
// converts the floating pixels to the image's colour mode and composites.
// detached is the floating selection's moved flag afterwards. FALSE, nothing
// changed, for an empty picture or when memory runs out.
[[nodiscard]] BOOL PasteAsFloating(CPaintImage& image, const Bitmap& picture, const BYTE* mask, BOOL detached);

// The floating pixels in an image of colour mode (0 black and white, 1 16
// colours, 2 256 colours, 3 grey, 4 RGB), back in 24 bits; modes 1 and 2 snap
// to palette (count entries; nothing when it is null or empty). Throws
// std::bad_alloc when memory runs out.
void ConvertToColorMode(Bitmap& bmp, int mode, DWORD colorResFlags, const RGBQUAD* palette, int count);

// Every pixel becomes the nearest palette entry (squared distance; the first
// of equally near entries wins).
void SnapToPalette(Bitmap& bmp, const RGBQUAD* palette, int count);
