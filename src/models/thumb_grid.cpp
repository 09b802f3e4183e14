/*
 * Maps thumbnail indexes to cell rectangles and points back to indexes for two kinds of grid, and
 * lists and converts the image files shown as textures. Both grids number items row by row from 0,
 * so drawing and hit testing agree only when they are given the same column count. Points and
 * rectangles are in scroll coordinates, so the caller adds or subtracts the scroll position.
 */
#include "models/thumb_grid.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/bitmap.h"

namespace brush_gallery {

int Columns(int width, int scrollBarWidth) { return std::max(1, (width - scrollBarWidth) / kCell); }

int HitTest(CPoint p, int columns, int count)
{
    // Negative points must go first: integer division rounds towards zero, so x = -5 would land in
    // column 0.
    if (p.x < 0 || p.y < 0 || columns < 1)
        return -1;
    const int column = p.x / kCell, row = p.y / kCell;
    if (column >= columns)
        return -1;
    // In a partly filled last row the index can reach count or more, which gives -1.
    const long long index = (long long)row * columns + column;
    return index < count ? int(index) : -1;
}

CRect CellFrame(int index, int columns)
{
    // Neighbouring frames share one line of pixels: cell 0 spans -1 to 34 with the right side
    // exclusive, and cell 1 starts at 33.
    columns = std::max(1, columns);
    const int x = (index % columns) * kCell, y = (index / columns) * kCell;
    return CRect(x - 1, y - 1, x + kCell, y + kCell);
}

} // namespace brush_gallery

int ThumbGridGeometry::ColumnsFor(int clientWidth, CSize pitch)
{
    return pitch.cx > 0 ? std::max(1, clientWidth / int(pitch.cx)) : 1;
}

CPoint ThumbGridGeometry::ImageOrigin(int index) const
{
    const int cols = std::max(1, columns);
    const CSize pitch = Pitch();
    // With the default 5-pixel margins the pitch is 39 and half a margin is 2, so item 0 starts at
    // (7, 2).
    return CPoint((index % cols) * pitch.cx + marginX / 2 + leftOffset, (index / cols) * pitch.cy + marginY / 2);
}

int ThumbGridGeometry::HitTest(CPoint p, int count) const
{
    const CSize pitch = Pitch();
    if (p.x < 0 || p.y < 0 || pitch.cx <= 0 || pitch.cy <= 0)
        return -1;
    const int column = p.x / pitch.cx, row = p.y / pitch.cy;
    const CRect hit(column * pitch.cx + marginX / 2 + leftOffset, row * pitch.cy + marginY / 2,
                    (column + 1) * pitch.cx - marginX / 2 + leftOffset, (row + 1) * pitch.cy - marginY / 2);
    if (p.x < hit.left || p.x >= hit.right || p.y < hit.top || p.y >= hit.bottom)
        return -1;
    if (column >= std::max(1, columns))
        return -1;
    const long long index = (long long)row * std::max(1, columns) + column;
    return index < count ? int(index) : -1;
}

CRect ThumbGridGeometry::SelectionFrame(int index) const
{
    const int cols = std::max(1, columns);
    const CSize pitch = Pitch();
    const CPoint o = ImageOrigin(index);
    const int column = index % cols, row = index / cols;
    return CRect(o.x + 1, o.y + 1, (column + 1) * pitch.cx - marginX / 2 + leftOffset - 1,
                 (row + 1) * pitch.cy - marginY / 2 - 1);
}

CRect ThumbFitRect(int w, int h, int W, int H)
{
    int left = 0, top = 0, width = W, height = H;
    if (W - w > 0 && H - h > 0)
        return CRect((W - w) / 2, (H - h) / 2, (W - w) / 2 + w, (H - h) / 2 + h);
    if (w > 0 && h > 0) {
        // Only one side shrinks, keeping the proportions: 100 x 50 in 34 x 34 gives height 50 * 34
        // / 100 = 17 and top 8, so the inset result is (1, 10, 33, 23).
        const long long area = (long long)W * H, img = (long long)w * h;
        if (w <= h && area <= img) {
            const int n = int((long long)w * H / h);
            left = (W - n) / 2;
            width = n;
        } else if (w > h && area <= img) {
            const int n = int((long long)h * W / w);
            top = (H - n) / 2;
            height = n;
        }
    }
    return CRect(left + 1, top + 2, left + width - 1, top + height - 2);
}

std::vector<std::string> ListImageFiles(const std::string& folder, const std::vector<std::string>& exts)
{
    std::vector<std::string> out;
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        return out;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        std::string ext = entry.path().extension().string();
        if (!ext.empty())
            ext.erase(0, 1);
        // The unsigned char parameter matters, since tolower is undefined for negative char
        // values.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (std::find(exts.begin(), exts.end(), ext) != exts.end())
            out.push_back(entry.path().string());
    }
    // Directory iteration has no fixed order, so the sort makes the list repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::shared_ptr<const std::vector<BYTE>> TextureFromBitmap(const Bitmap& bmp)
{
    const int w = bmp.GetWidth(), h = bmp.GetHeight();
    // The loop below steps three bytes a pixel, so other depths are refused with a null pointer.
    if (!bmp.IsAllocated() || w <= 0 || h <= 0 || bmp.GetBitsPerPixel() != 24)
        return nullptr;
    // The texture is packed at w bytes a row, while the source is fetched row by row through
    // RowPtr.
    auto tex = std::make_shared<std::vector<BYTE>>(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const BYTE* row = bmp.RowPtr(y);
        BYTE* out = tex->data() + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x)
            out[x] = row[3 * x + 2]; // rows are blue, green, red
    }
    return tex;
}
