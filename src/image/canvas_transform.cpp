#include "image/canvas_transform.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/parallel_rows.h"

namespace {

constexpr int kHistoryRotateFlip = 43;
// Square tiles keep both the rows read and the rows written of a quarter
// turn in the cache.
constexpr int kTile = 32;

inline void CopyPixel(std::uint8_t* d, const std::uint8_t* s)
{
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}

// Output row r, column c of a quarter turn reads input (row, col) =
// rowOf(r, c), colOf(r, c); done in tiles over a band of output rows.
template <class Map>
void QuarterTurn(const Bitmap& src, Bitmap& dst, int r0, int r1, Map&& map)
{
    const int outW = dst.GetWidth();
    for (int tr = r0; tr < r1; tr += kTile) {
        const int trEnd = std::min(r1, tr + kTile);
        for (int tc = 0; tc < outW; tc += kTile) {
            const int tcEnd = std::min(outW, tc + kTile);
            for (int r = tr; r < trEnd; ++r) {
                std::uint8_t* out = dst.RowPtr(r) + std::size_t(tc) * 3;
                for (int c = tc; c < tcEnd; ++c, out += 3) {
                    int sr, sc;
                    map(r, c, sr, sc);
                    CopyPixel(out, src.RowPtr(sr) + std::size_t(sc) * 3);
                }
            }
        }
    }
}

void ReverseRow(const std::uint8_t* in, std::uint8_t* out, int w)
{
    const std::uint8_t* s = in + std::size_t(w - 1) * 3;
    for (int c = 0; c < w; ++c, out += 3, s -= 3)
        CopyPixel(out, s);
}

} // namespace

int TransformBitmap(const Bitmap& src, Bitmap& dst, CanvasOp op)
{
    if (!src.IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    if (src.GetBitsPerPixel() != 24 || &src == &dst)
        return BITMAP_ERROR_INV_PARAMETER;
    const int W = src.GetWidth(), H = src.GetHeight();
    const int outW = SwapsSize(op) ? H : W;
    const int outH = SwapsSize(op) ? W : H;
    if (dst.GetWidth() != outW || dst.GetHeight() != outH || dst.GetBitsPerPixel() != 24) {
        Bitmap fresh;
        const int rc = fresh.Create(outW, outH, 24);
        if (rc != BITMAP_SUCCESS)
            return rc;
        dst = std::move(fresh);
    }
    dst.SetXResolution(SwapsSize(op) ? src.GetYResolution() : src.GetXResolution());
    dst.SetYResolution(SwapsSize(op) ? src.GetXResolution() : src.GetYResolution());
    dst.SetFileName(src.GetFileName());

    const std::int64_t work = std::int64_t(outW) * 3;
    switch (op) {
    case CanvasOp::RotateLeft:
        // Output (r, c) is input (row c, column W - 1 - r).
        ParallelRows((outH + kTile - 1) / kTile, work * kTile, [&](int b0, int b1) {
            QuarterTurn(src, dst, b0 * kTile, std::min(outH, b1 * kTile), [W](int r, int c, int& sr, int& sc) {
                sr = c;
                sc = W - 1 - r;
            });
        });
        break;
    case CanvasOp::RotateRight:
        // Output (r, c) is input (row H - 1 - c, column r).
        ParallelRows((outH + kTile - 1) / kTile, work * kTile, [&](int b0, int b1) {
            QuarterTurn(src, dst, b0 * kTile, std::min(outH, b1 * kTile), [H](int r, int c, int& sr, int& sc) {
                sr = H - 1 - c;
                sc = r;
            });
        });
        break;
    case CanvasOp::Rotate180:
        ParallelRows(H, work, [&](int r0, int r1) {
            for (int r = r0; r < r1; ++r)
                ReverseRow(src.RowPtr(H - 1 - r), dst.RowPtr(r), W);
        });
        break;
    case CanvasOp::FlipHorz:
        ParallelRows(H, work, [&](int r0, int r1) {
            for (int r = r0; r < r1; ++r)
                ReverseRow(src.RowPtr(r), dst.RowPtr(r), W);
        });
        break;
    case CanvasOp::FlipVert:
        ParallelRows(H, work, [&](int r0, int r1) {
            for (int r = r0; r < r1; ++r)
                std::memcpy(dst.RowPtr(r), src.RowPtr(H - 1 - r), std::size_t(W) * 3);
        });
        break;
    }
    return BITMAP_SUCCESS;
}

BOOL TransformCanvas(CPaintImage& image, CanvasOp op)
{
    if (!image.m_bmpDisplay.IsAllocated() || image.m_bmpDisplay.GetBitsPerPixel() != 24)
        return FALSE;
    Bitmap turned;
    const bool done = RunRecorded(
        image,
        [&] {
            if (!SaveUndoImage(&image, kHistoryRotateFlip))
                throw std::bad_alloc();
        },
        [&] {
            if (TransformBitmap(image.m_bmpDisplay, turned, op) != BITMAP_SUCCESS)
                throw std::bad_alloc();
            // The base is replaced whole: reuse its buffer for the copy.
            image.m_bmpBase = turned;
            // The displayed bitmap already shows the floating selection composited.
            image.DropFloatingSelection();
            image.m_bmpDisplay = std::move(turned);
            image.m_nWidth = image.m_bmpDisplay.GetWidth();
            image.m_nHeight = image.m_bmpDisplay.GetHeight();
            image.m_rcDisplayDiffers = CRect();
            image.m_bDiffersKnown = TRUE;
            image.ResetMask();
        });
    if (!done)
        return FALSE;
    image.m_bSelectionActive = FALSE;
    image.m_bFloatDetached = FALSE;
    image.m_bSelection = FALSE;
    image.InvalidateMaskBounds();
    if (SwapsSize(op))
        image.NotifyImageResized();
    image.NotifyAreaChanged(CRect(0, 0, image.m_nWidth, image.m_nHeight));
    return TRUE;
}
