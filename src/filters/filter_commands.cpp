/*
 * Runs the filter commands that need no dialog, and fits a filter's result together with a
 * floating selection. RunSimpleFilterCommand looks the id up in the table, records undo, calls the
 * image method and then merges. Without a float mask the merge makes the base share the displayed
 * pixels; with one it blends the floating bitmap over the base into the displayed bitmap. The
 * merge and BuildFilterSource clip the selection through the same helper, so both touch the same
 * rectangle.
 */
#include "filters/filter_commands.h"

#include <cstring>
#include <algorithm>
#include <utility>
#include <vector>

#include "filters/filter_support.h"
#include "image/paint_image.h"

namespace filters {

namespace {

// The part of the floating selection that lies on the image: at (left, top)
// on the image, (ox, oy) inside the floating bitmap and its mask. Every access
// stays inside the displayed, base and floating bitmaps and the mask,
// whatever the rectangle says.
struct FloatOnImage {
    int left = 0, top = 0, ox = 0, oy = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

FloatOnImage ClipFloatToImage(const CPaintImage& image)
{
    const CRect& rc = image.m_rcFloat;
    FloatOnImage f;
    // A selection at m_nFloatX -5 has its first 5 columns off the image, so reading starts at
    // column 5 of the floating bitmap and mask.
    f.ox = image.m_nFloatX < 0 ? -image.m_nFloatX : 0;
    f.oy = image.m_nFloatY < 0 ? -image.m_nFloatY : 0;
    f.left = std::max(0, static_cast<int>(rc.left));
    f.top = std::max(0, static_cast<int>(rc.top));
    f.width = std::min<int>(rc.right, std::min(image.m_bmpDisplay.GetWidth(), image.m_bmpBase.GetWidth())) - f.left;
    f.height =
        std::min<int>(rc.bottom, std::min(image.m_bmpDisplay.GetHeight(), image.m_bmpBase.GetHeight())) - f.top;
    // The width can come out negative when the rectangle lies off the image; Empty() catches that,
    // so callers test it before any row access.
    f.width = std::min({f.width, image.m_bmpFloat.GetWidth() - f.ox, image.m_nFloatWidth - f.ox});
    f.height = std::min({f.height, image.m_bmpFloat.GetHeight() - f.oy, image.m_nFloatHeight - f.oy});
    return f;
}

} // namespace

void MergeFloatingResult(CPaintImage& image)
{
    if (image.m_pFloatMask == nullptr) {
        // The operation wrote the whole displayed image.
        image.m_bmpBase.Share(image.m_bmpDisplay);
        // The base now shares the displayed pixels, so an empty difference rectangle marked as
        // known is exact.
        image.m_rcDisplayDiffers = CRect();
        image.m_bDiffersKnown = TRUE;
        return;
    }
    const FloatOnImage f = ClipFloatToImage(image);
    if (f.Empty())
        return;
    const int fw = image.m_nFloatWidth;
    image.m_bmpDisplay.Unshare(); // before the bands write it
    ParallelRows(f.height, static_cast<std::int64_t>(f.width) * 3, [&](int r0, int r1) {
        // Each band has its own row buffer, so bands share no scratch memory.
        std::vector<BYTE> row(static_cast<std::size_t>(f.width) * 3);
        for (int r = r0; r < r1; ++r) {
            // Read through const access: a base sharing pixels stays as it is.
            const BYTE* base = std::as_const(image.m_bmpBase).RowPtr(f.top + r) + 3 * f.left;
            const BYTE* flt = std::as_const(image.m_bmpFloat).RowPtr(f.oy + r) + 3 * f.ox;
            const BYTE* mask = image.m_pFloatMask + static_cast<std::size_t>(f.oy + r) * fw + f.ox;
            for (int c = 0; c < f.width; ++c) {
                // Divides mask * 255 by 255 with rounding and no division: mask 255 gives t =
                // 65153 and a = 255, mask 0 gives a = 0.
                const int t = mask[c] * 255 + 128;
                const int a = ((t >> 8) + t) >> 8;
                for (int k = 3 * c; k < 3 * c + 3; ++k)
                    row[k] = static_cast<BYTE>(BlendChannel(base[k], flt[k], a));
            }
            std::memcpy(image.m_bmpDisplay.RowPtr(f.top + r) + 3 * f.left, row.data(), std::size_t(f.width) * 3);
        }
    });
    image.NoteDisplayDiffers(CRect(f.left, f.top, f.left + f.width, f.top + f.height));
}

bool BuildFilterSource(const CPaintImage& image, Bitmap& source)
{
    // A failed copy also returns false, not only an image without pixels.
    if (!image.m_bmpDisplay.IsAllocated() || source.Copy(image.m_bmpDisplay) != BITMAP_SUCCESS)
        return false;
    if (image.m_pFloatMask == nullptr)
        return true;
    const FloatOnImage f = ClipFloatToImage(image);
    if (f.Empty())
        return true;
    for (int r = 0; r < f.height; ++r)
        std::memcpy(source.RowPtr(f.top + r) + 3 * f.left, image.m_bmpFloat.RowPtr(f.oy + r) + 3 * f.ox,
                    std::size_t(f.width) * 3);
    return true;
}

bool RunSimpleFilterCommand(CPaintImage& image, UINT nID, const RecordUndoFn& recordUndo, bool* outOfMemory)
{
    if (outOfMemory)
        *outOfMemory = false;
    const FilterDescriptor* cmd = FindFilterCommand(nID);
    if (cmd == nullptr || (cmd->kind != FilterCommandKind::Simple && cmd->kind != FilterCommandKind::Inert))
        return false;
    // A false result here still returns true below, because the id was a known one; only
    // *outOfMemory tells the caller that the command did not complete.
    const bool done = RunRecorded(
        image,
        [&] {
            if (recordUndo && cmd->kind == FilterCommandKind::Simple)
                recordUndo(image, cmd->nHistoryCode);
        },
        [&] {
            if (cmd->kind == FilterCommandKind::Simple)
                (image.*(cmd->pfnSimple))();
            MergeFloatingResult(image);
        });
    if (!done && outOfMemory)
        *outOfMemory = true;
    return true;
}

} // namespace filters
