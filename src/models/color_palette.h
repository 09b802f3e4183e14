// The swatch library ("Swatch Libraries/Default.pal": 257 little-endian
// COLORREFs, nothing else), the built-in swatch table and the geometry of the
// swatch grid (14-pixel cells).
#pragma once

#include <array>
#include <string>

#include "platform/wintypes.h"

constexpr int kSwatchCount = 257;
using SwatchArray = std::array<COLORREF, kSwatchCount>;

// The built-in table: red, green, blue per swatch; only the low byte of each
// value counts (256 gives 0).
extern const int kBuiltInSwatches[kSwatchCount][3];
SwatchArray BuiltInSwatches();

enum class SwatchLoad {
    Ok,          // the file opened (it may hold fewer than 257 entries)
    NotFound,    // no such file
    NoHandles,   // no file handle free
    Unreadable,  // any other reason it did not open
};

struct SwatchLoadResult {
    SwatchLoad status = SwatchLoad::Unreadable;
    int entries = 0; // entries read from the file
};

// Reads a library over swatches: the built-in table first, then every whole
// entry the file holds (at most 257; anything after them is ignored), masked
// to 24 bits. A missing, short or unreadable file leaves a full table.
SwatchLoadResult ReadSwatchLibrary(const std::string& path, SwatchArray& swatches);
// The library bytes of a table, and writing them through a temporary file.
std::string SwatchLibraryBytes(const SwatchArray& swatches);
bool WriteSwatchLibrary(const std::string& path, const SwatchArray& swatches);

namespace swatch_grid {
constexpr int kCell = 14;
// Swatches per row for a grid window width and scroll bar width, at least 1.
int Columns(int windowWidth, int scrollBarWidth);
int Rows(int columns);
// The swatch index under a point in scroll coordinates. The column is not
// limited, so right of the last column is the next row; may lie outside 0..256.
int HitTest(CPoint p, int columns);
// The cell of a swatch: its 13 x 13 colour with the shared black lines is
// (x - 1, y - 1)-(x + 14, y + 14); the frames are (x, y)-(x + 13, y + 13).
CPoint Origin(int index, int columns);
} // namespace swatch_grid
