// Text insertion as a selection: the typed text's lines, the box the drawn
// text covers in the image, and the drawn samples turned into mask weights.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

class CPaintImage;

// The text split at line feeds, empty pieces dropped. A blank line of the
// text box is a lone carriage return and so stays a piece; each piece keeps
// its carriage return.
std::vector<std::string> SplitTextPieces(const std::string& text);

// Drawn text: sampleWidth x sampleHeight samples (1 = covered by a glyph),
// drawn at f times the size (f = 3 with anti-aliasing, else 1).
struct TextSamples {
    std::vector<BYTE> covered;
    int width = 0;
    int height = 0;
    int factor = 1;
};

// The image pixels a text drawn at (x, y) covers: ((width / f) x (height / f))
// clipped to the image on every side. Empty when nothing of it is inside.
CRect TextBoxInImage(int x, int y, const TextSamples& samples, int imageWidth, int imageHeight);

// Mask weight of an image pixel from k covered samples of f x f.
inline BYTE CoverageWeight(int k, int f) { return BYTE(k * 255.0 / (f * f)); }

// Makes the drawn text at image point (x, y) the selection: records the mask
// (code 45), replaces the whole-image mask by the coverage weights inside the
// box and lifts the box as a floating selection (not moved). FALSE, and
// nothing recorded or changed, when the box holds no image pixel (no text, a
// point outside the image) or memory runs out.
BOOL InsertTextSelection(CPaintImage& image, int x, int y, const TextSamples& samples);
