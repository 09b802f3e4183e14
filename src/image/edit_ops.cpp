/*
 * Fills, clears, cuts and pastes on an image, and reduces pasted pixels to its colour mode. Each
 * edit first checks for a 24-bit display, then gives RunRecorded two steps: one saves the undo
 * state, the other changes the pixels. The steps report failure by throwing std::bad_alloc, and a
 * false result from RunRecorded is returned as FALSE. Clear and cut share helpers that leave base
 * and display equal and note that nothing differs. Paste builds its piece in local buffers, moves
 * it into the image and composites it after the recorded step.
 */
#include "image/edit_ops.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "image/paint_image.h"
#include "image/undo.h"

// The returned pointers reach into the image, so they hold only until its bitmaps or floating mask
// change.
ClipSource GetClipSource(const CPaintImage& image)
{
    // The mask has no size of its own in ClipSource. It is passed on only when it has one byte for
    // each pixel of the floating bitmap.
    if (image.HasFloatingSelection() && image.m_bmpFloat.IsAllocated() &&
        image.m_pFloatMask.Fits(image.m_bmpFloat.GetWidth(), image.m_bmpFloat.GetHeight()))
        return {&image.m_bmpFloat, image.m_pFloatMask.get()};
    return {&image.m_bmpDisplay, nullptr};
}

namespace {

bool HasPixels(const CPaintImage& image)
{
    return image.m_bmpDisplay.IsAllocated() && image.m_bmpDisplay.GetBitsPerPixel() == 24;
}

// The displayed image becomes the base filled with the background colour.
void FillWhole(CPaintImage& image, COLORREF crBackground)
{
    // Callers hold an allocated 24-bit display: the fill cannot fail.
    (void)image.m_bmpDisplay.Fill(crBackground);
    // Base and display now hold the same pixels, so the differing area is empty.
    // CompositeSelection unshares the display before it draws on it.
    image.m_bmpBase.Share(image.m_bmpDisplay);
    image.m_rcDisplayDiffers = CRect();
    image.m_bDiffersKnown = TRUE;
}

// The base without the selected pixels (unless a copy is kept), then the
// displayed image follows it.
void ClearSelected(CPaintImage& image, COLORREF crBackground, BOOL keepCopy)
{
    // A detached piece already lies above the base, so dropping it is enough. The base under it
    // must not be cleared as well.
    if (!image.FloatDetached())
        image.ClearSelectionToBackground(crBackground, keepCopy);
    // With keepCopy or a detached piece the base has not been rebuilt here. One of the wrong shape
    // would replace the display in the next line, so it is taken from the display first.
    if (!image.BaseMatchesDisplayShape())
        image.m_bmpBase = image.m_bmpDisplay;
    image.m_bmpDisplay = image.m_bmpBase;
    image.m_rcDisplayDiffers = CRect();
    image.m_bDiffersKnown = TRUE;
}

} // namespace

BOOL CutToBackground(CPaintImage& image, COLORREF crBackground, BOOL keepCopy)
{
    if (!HasPixels(image))
        return FALSE;
    const bool floating = image.HasFloatingSelection();
    const bool done = RunRecorded(
        image,
        [&] {
            if (!SaveUndoBitmap(&image, UNDO_CLEAR_AREA))
                throw std::bad_alloc();
        },
        [&] {
            if (!floating) {
                FillWhole(image, crBackground);
                return;
            }
            // The clearing reads the whole-image mask, so it must run before EndSelection empties
            // that mask.
            ClearSelected(image, crBackground, keepCopy);
            image.EndSelection();
        });
    if (!done)
        return FALSE;
    image.NotifyAreaChanged(CRect(0, 0, image.m_nWidth, image.m_nHeight));
    return TRUE;
}

BOOL ClearToBackground(CPaintImage& image, COLORREF crBackground, BOOL keepCopy)
{
    if (!HasPixels(image))
        return FALSE;
    const bool floating = image.HasFloatingSelection();
    // The box the selection is lifted at again, taken from the mask itself.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (floating) {
        // Dropping the stored box makes GetMaskBounds scan the mask bytes again.
        image.InvalidateMaskBounds();
        image.GetMaskBounds(x1, y1, x2, y2);
    }
    const bool done = RunRecorded(
        image,
        [&] {
            // With a selection the step keeps the whole selection state: a
            // pasted or moved piece comes back as it was, and a lift that
            // runs out of memory below is taken back completely.
            if (!(floating ? SaveUndoBitmap(&image, UNDO_CLEAR_AREA)
                           : SaveUndoRect(&image, 0, 0, image.m_nWidth, image.m_nHeight, UNDO_CLEAR_AREA)))
                throw std::bad_alloc();
        },
        [&] {
            if (!floating) {
                FillWhole(image, crBackground);
                return;
            }
            // This frees only the piece. The whole-image mask stays, and both the clearing and the
            // new lift below read it.
            image.DropFloatingSelection();
            // LiftBox copies from the display, so the clear comes first and the new piece holds
            // the cleared pixels.
            ClearSelected(image, crBackground, keepCopy);
            if (!image.LiftBox(CRect(x1, y1, x2, y2)))
                throw std::bad_alloc();
        });
    if (!done)
        return FALSE;
    image.NotifyAreaChanged(CRect(0, 0, image.m_nWidth, image.m_nHeight));
    return TRUE;
}

// Compares each pixel with all count entries, so the work grows with width x height x count.
// Bitmaps that are not 24-bit are left alone because the loop steps three bytes a pixel.
void SnapToPalette(Bitmap& bmp, const RGBQUAD* palette, int count)
{
    if (!palette || count <= 0 || bmp.GetBitsPerPixel() != 24)
        return;
    const int w = bmp.GetWidth();
    for (int y = 0; y < bmp.GetHeight(); ++y) {
        BYTE* p = bmp.RowPtr(y);
        for (int x = 0; x < w; ++x, p += 3) {
            const int b = p[0], g = p[1], r = p[2];
            // Even black against white gives 195075, so entry 0 is always accepted as the first
            // candidate.
            int best = 195076; // one more than 3 x 255 squared
            int pick = 0;
            for (int i = 0; i < count; ++i) {
                const int dr = r - palette[i].rgbRed, dg = g - palette[i].rgbGreen, db = b - palette[i].rgbBlue;
                const int d = dr * dr + dg * dg + db * db;
                // For pixel (100, 100, 100), black is 30000 away and white 72075, so black is
                // picked. The strict comparison keeps the earlier of two equal entries.
                if (d < best) {
                    best = d;
                    pick = i;
                }
            }
            p[0] = palette[pick].rgbBlue;
            p[1] = palette[pick].rgbGreen;
            p[2] = palette[pick].rgbRed;
        }
    }
}

void ConvertToColorMode(Bitmap& bmp, int mode, DWORD colorResFlags, const RGBQUAD* palette, int count)
{
    if (!bmp.IsAllocated())
        return;
    // The conversions fail only for want of memory.
    const auto check = [](int result) {
        if (result != BITMAP_SUCCESS)
            throw std::bad_alloc();
    };
    switch (mode) {
    case 0:
        check(bmp.ColorRes(1, CRF_FLOYDSTEINDITHERING | CRF_FIXEDPALETTE));
        break;
    case 1:
    case 2:
        check(bmp.ColorRes(mode == 1 ? 4 : 8, colorResFlags));
        // SnapToPalette takes only 24-bit pixels, so the reduced bitmap is widened before it.
        check(bmp.ColorRes(24, CRF_BYTEORDERBGR));
        SnapToPalette(bmp, palette, count);
        break;
    case 3:
        check(bmp.GrayScale(8));
        break;
    default:
        break;
    }
    // Modes 0 and 3 leave a shallower bitmap, which returns to 24 bits here as the floating
    // selection needs.
    check(bmp.ColorRes(24, CRF_BYTEORDERBGR));
    check(bmp.ChangeViewPerspective(0));
}

BOOL PasteAsFloating(CPaintImage& image, const Bitmap& picture, const BYTE* mask, BOOL detached)
{
    if (!HasPixels(image) || !picture.IsAllocated())
        return FALSE;
    const int cw = picture.GetWidth(), ch = picture.GetHeight();
    const int W0 = image.m_nWidth, H0 = image.m_nHeight;
    // The image's own table: the process-wide one may belong to another image.
    const RGBQUAD* palette = image.m_pPalette;
    // The smaller of the depth's colour count and the table's size keeps SnapToPalette from
    // reading past the table.
    const int colors = palette ? int(std::min<std::size_t>(CPaintImage::ColorCountForBits(image.m_nBitsPerPixel),
                                                           image.m_paletteTable.size()))
                               : 0;
    Bitmap floating;
    Mask floatMask;
    const bool done = RunRecorded(
        image,
        [&] {
            // Recorded before a moved selection is dropped, so Undo brings it back.
            if (!SaveUndoBitmap(&image, UNDO_PASTE))
                throw std::bad_alloc();
        },
        [&] {
            if (picture.GetBitsPerPixel() == 24) {
                floating = picture;
            } else {
                if (floating.Copy(picture) != BITMAP_SUCCESS || floating.ColorRes(24, CRF_BYTEORDERBGR) != BITMAP_SUCCESS)
                    throw std::bad_alloc();
            }
            if (mask)
                floatMask.Assign(mask, std::size_t(cw) * ch, cw, ch);
            else
                floatMask.Allocate(cw, ch, 255);
            ConvertToColorMode(floating, image.m_nColorMode, image.m_dwColorResFlags, palette, colors);
            // The mask was made for cw x ch, so converted pixels of another size or depth would
            // not match it. That case ends like a lack of memory.
            if (floating.GetWidth() != cw || floating.GetHeight() != ch || floating.GetBitsPerPixel() != 24)
                throw std::bad_alloc();
            // MaskFromFloating writes nothing into a mask of the wrong size, so it is reset
            // beforehand.
            if (!image.m_pMask.Fits(W0, H0))
                image.ResetMask();
            // The previous floating selection is thrown away; the base shows again.
            image.DropFloatingSelection();
            if (!image.BaseMatchesDisplayShape())
                image.m_bmpBase = image.m_bmpDisplay;
            image.m_bmpDisplay = image.m_bmpBase;
            image.m_rcDisplayDiffers = CRect();
            image.m_bDiffersKnown = TRUE;
            // PlaceFloating sets the position and clipped rectangle that MaskFromFloating reads,
            // so it must come first.
            image.PlaceFloating(std::move(floating), std::move(floatMask), 0, 0, detached);
            image.MaskFromFloating();
        });
    if (!done)
        return FALSE;
    (void)image.CompositeSelection(0, 0, cw, ch, 100);
    // If compositing fails, the piece is only left undrawn. It is already placed and recorded, so
    // the paste still counts.
    return TRUE;
}
