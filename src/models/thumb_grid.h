// Geometry of the panels' thumbnail grids (the brush gallery and the texture
// pickers) and the texture files they list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class Bitmap;

// The brush gallery: 34 x 34 cells, at least one column.
namespace brush_gallery {
constexpr int kCell = 34;
int Columns(int width, int scrollBarWidth);
// The tip under a point (scroll coordinates), or -1.
int HitTest(CPoint p, int columns, int count);
// The cell frame of tip i: (x - 1, y - 1, x + 34, y + 34).
CRect CellFrame(int index, int columns);
} // namespace brush_gallery

// A grid of equal cells with margins (the texture pickers).
struct ThumbGridGeometry {
    CSize image{34, 34};
    int marginX = 5;
    int marginY = 5;
    int leftOffset = 5;
    int columns = 1;

    CSize Pitch() const { return CSize(image.cx + marginX, image.cy + marginY); }
    // Columns for a client width (at least one).
    static int ColumnsFor(int clientWidth, CSize pitch);
    CPoint ImageOrigin(int index) const;
    // The item under a point (scroll coordinates), or -1.
    int HitTest(CPoint p, int count) const;
    // The red selection frame of item i (left, top, right, bottom).
    CRect SelectionFrame(int index) const;
};

// Where a w x h picture is drawn in a W x H cell: its own size centred when
// smaller both ways, else scaled to fit and inset by (1, 2).
CRect ThumbFitRect(int w, int h, int cellW = 34, int cellH = 34);

// The full paths of the files of folder whose extension is one of exts
// (lower case, without the dot; any letter case in the file), in name order.
std::vector<std::string> ListImageFiles(const std::string& folder, const std::vector<std::string>& exts);

// The brush texture of an image: one byte a pixel, its red channel.
std::shared_ptr<const std::vector<BYTE>> TextureFromBitmap(const Bitmap& bmp);
