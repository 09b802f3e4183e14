// The pixel work behind the view's image dialogs: image size, canvas size,
// fill, the image composite and the colour-mode conversions. Qt-free, so the
// dialogs stay thin and the arithmetic is tested headless.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"
#include "platform/wintypes.h"

class CPaintImage;

namespace imagecmd {

// Largest side the size dialogs accept, in pixels.
constexpr int kMaxSide = 5000;

// Results of the operations.
enum : int {
    CMD_DONE = 1,
    CMD_BAD_SIZE = 0,   // a side outside 1..kMaxSide: nothing changed
    CMD_NO_MEMORY = -1, // the new pixels could not be made: nothing changed
};

// ---- sizes and units

// Kilobytes a w x h image takes at its depth: w*h/1024 for 8 bits, w*h*3/1024
// for 24 and 32, and the packed size for 1 and 4 bits.
int MemoryFigure(int width, int height, int bits);
// A resolution that cannot be divided by (0 or less) counts as 72 dpi.
int UsableDpi(int dpi);
// Centimetres from pixels: truncated to whole hundredths, and exact.
float CmFromPixelsTruncating(int pixels, int dpi);
float CmFromPixelsFloat(int pixels, int dpi);
// Pixels from centimetres, in single precision (2.54 cm at 72 dpi is 72).
int PixelsFromCm(float cm, int dpi);

// Canvas units: 0 pixels, 1 inches, 2 centimetres, 3 points, at 72 dpi.
int CanvasToPixels(float value, int unit);

// Anchor picture group: 0 nothing shrinks, 1 the width, 2 the height, 3 both.
int CanvasGroup(int curW, int curH, int newW, int newH);
// Where the old pixels go on the new canvas for an anchor cell 0..8.
struct CanvasPlacement {
    int dstX = 0, dstY = 0, srcX = 0, srcY = 0, width = 0, height = 0;
};
CanvasPlacement PlaceOnCanvas(int curW, int curH, int newW, int newH, int cell);

// ---- operations on the image (each records its one history step first)

// Resizes the displayed image (flags SIZE_NORMAL, SIZE_RESAMPLE, SIZE_BICUBIC)
// as history step 41, then finishes like every size change.
int ResizeImage(CPaintImage& image, int width, int height, std::uint32_t flags);
// A new canvas of width x height in background with the old pixels placed by
// the anchor cell, as history step 42.
int RebuildCanvas(CPaintImage& image, int width, int height, int cell, COLORREF background);
// What both size commands end with: no floating selection, base = display,
// an empty mask of the new size, selection flags cleared.
void FinishSizeChange(CPaintImage& image);

// Fill contents: 0 foreground, 1 background, 2 black, 3 grey 128, 4 white.
COLORREF FillColor(int contents, COLORREF foreground, COLORREF background);
// Fills the image (or its floating selection) with color in blend mode
// 0..15 at opacity percent (clamped to 0..100), as history step 46. False,
// and nothing changed, when memory runs out.
bool FillImage(CPaintImage& image, COLORREF color, int mode, int opacityPercent);

// ---- the image composite

// Preview of an image in a 260 x 260 box whose left edge is boxLeft (top 30).
struct PreviewPlace {
    double scale = 1.0;
    int left = 0, top = 0, width = 0, height = 0;
};
PreviewPlace PlacePreview(int w, int h, int boxLeft);

// Vertical placement of the two images: result height and their tops.
struct CompositeRows {
    int height = 0, top1 = 0, top2 = 0;
};
CompositeRows PlaceCompositeRows(int h1, int h2, int joinRow);

// Two images side by side (rows of w*3 bytes, red-green-blue), the second
// overlapping the first by overlap columns (cut to w1) and its row joinRow
// level with the first's middle row; the overlap fades from the first to the
// second at opacity percent. Pixels neither image covers are red.
struct CompositeResult {
    int width = 0, height = 0;
    std::vector<BYTE> pixels; // width * height * 3, red-green-blue
};
// False when memory runs out.
bool ComposeImages(const BYTE* rgb1, int w1, int h1, const BYTE* rgb2, int w2, int h2, int overlap, int joinRow,
                   int opacityPercent, CompositeResult& out);
// The pixels of a 24-bit bitmap as rows of red-green-blue.
std::vector<BYTE> RgbPixels(const Bitmap& bmp);

// ---- colour modes

// Colour modes of the image: 0 black and white, 1 16 colours, 2 256 colours,
// 3 greyscale, 4 RGB.
enum : int { MODE_BITMAP = 0, MODE_16 = 1, MODE_256 = 2, MODE_GRAY = 3, MODE_RGB = 4 };
// Converts the image to mode as history step historyCode (flags: palette and
// dither for 16 and 256 colours), keeps its 24-bit working form and its
// floating selection (lifted again at the selection's box), and sets the
// colour table and the globals of the active image. False, nothing changed,
// when memory runs out.
bool ConvertColorMode(CPaintImage& image, int mode, std::uint32_t flags, int historyCode);

} // namespace imagecmd
