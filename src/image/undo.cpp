#include "image/undo.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include "image/paint_image.h"
#include "platform/parallel_rows.h"

namespace {

int TakeBackRectStep(CPaintImage& image, RectPayload& payload);
int TakeBackMaskStep(CPaintImage& image, MaskPayload& payload, Bitmap& pixels, Mask& mask);
int TakeBackBitmapStep(CPaintImage& image, BitmapSnapshot& payload);
// Puts a whole-state payload into the image, moving its parts in; asks for no
// memory. emptyMask: a mask of the payload's size for when the payload keeps
// none and the image's does not fit; newBase: the base for when the image's
// does not fit the payload's shape (else the display is copied into it).
void PutSnapshot(CPaintImage& image, BitmapSnapshot& p, Mask& emptyMask, Bitmap& newBase) noexcept;
CRect MaskPayloadBox(const CPaintImage& image, const MaskPayload& payload);

bool RectUnchanged(const CPaintImage& image, const RectPayload& p);

struct RectStep : UndoStep {
    RectPayload payload;
    int Restore(CPaintImage& image, int) override { return RestoreRectStep(image, payload); }
    bool Unchanged(const CPaintImage& image) const override { return RectUnchanged(image, payload); }
    int TakeBack(CPaintImage& image) override { return TakeBackRectStep(image, payload); }
    void Release(int) override
    {
        UninitBytes().swap(payload.pixels);
        payload.whole.Free();
    }
};

struct MaskStep : UndoStep {
    MaskPayload payload;
    // The floating piece the take-back lifts again: the operation may have
    // put the one there was down.
    Bitmap spare;
    Mask spareMask;
    int Restore(CPaintImage& image, int) override { return RestoreMaskStep(image, payload); }
    void Reserve(const CPaintImage& image) override
    {
        const CRect box = MaskPayloadBox(image, payload);
        if (box.IsRectEmpty())
            return;
        if (spare.Create(box.Width(), box.Height(), 24) != BITMAP_SUCCESS)
            throw std::bad_alloc();
        spareMask.Allocate(box.Width(), box.Height());
    }
    int TakeBack(CPaintImage& image) override { return TakeBackMaskStep(image, payload, spare, spareMask); }
    void Unreserve() noexcept override
    {
        spare.Free();
        spareMask.Free();
    }
    void Release(int) override
    {
        std::vector<BYTE>().swap(payload.bytes);
        Unreserve();
    }
};

struct BitmapStep : UndoStep {
    BitmapSnapshot payload;
    int Restore(CPaintImage& image, int) override { return RestoreBitmapStep(image, payload); }
    int TakeBack(CPaintImage& image) override { return TakeBackBitmapStep(image, payload); }
    void Release(int) override { payload = BitmapSnapshot(); }
};

// The box of the pixels where the base differs from the display; empty when
// they are equal. Looked for inside the rectangle where they may differ,
// which every reported change widens whether the pixels part or not.
CRect BaseDiffers(const CPaintImage& image)
{
    if (!image.BaseMatchesDisplayShape())
        return CRect();
    const CRect rc = image.DisplayDiffers();
    const std::size_t bytes = std::size_t(std::max(0, rc.Width())) * 3;
    CRect box(rc.right, rc.bottom, rc.left, rc.top); // inside out: nothing yet
    for (int y = rc.top; y < rc.bottom && bytes > 0; ++y) {
        const BYTE* a = image.m_bmpBase.RowPtr(y) + std::size_t(rc.left) * 3;
        const BYTE* b = image.m_bmpDisplay.RowPtr(y) + std::size_t(rc.left) * 3;
        if (std::memcmp(a, b, bytes) == 0)
            continue;
        std::size_t first = 0, last = bytes;
        while (a[first] == b[first])
            ++first;
        while (a[last - 1] == b[last - 1])
            --last;
        box.left = std::min(box.left, rc.left + int(first / 3));
        box.right = std::max(box.right, rc.left + int((last - 1) / 3) + 1);
        box.top = std::min(box.top, y);
        box.bottom = y + 1;
    }
    return box.left < box.right && box.top < box.bottom ? box : CRect();
}

// Copies the rectangle rc between a 24-bit bitmap and rows of rc's width.
void CopyRectOut(const Bitmap& from, const CRect& rc, UninitBytes& to)
{
    const std::size_t stride = std::size_t(rc.Width()) * 3;
    to.resize(stride * std::size_t(rc.Height()));
    for (int r = 0; r < rc.Height(); ++r)
        std::memcpy(to.data() + r * stride, from.RowPtr(rc.top + r) + std::size_t(rc.left) * 3, stride);
}
void CopyRectIn(const UninitBytes& from, const CRect& rc, Bitmap& to)
{
    const std::size_t stride = std::size_t(rc.Width()) * 3;
    for (int r = 0; r < rc.Height(); ++r)
        std::memcpy(to.RowPtr(rc.top + r) + std::size_t(rc.left) * 3, from.data() + r * stride, stride);
}

bool MaskIsEmpty(CPaintImage& image)
{
    int x1, y1, x2, y2;
    return !image.m_pMask || !image.GetMaskBounds(x1, y1, x2, y2);
}

// Everything of the selection state but the two bitmaps, which the caller
// copies (recording) or moves (restoring). Throws std::bad_alloc.
void SnapshotSelection(CPaintImage& image, BitmapSnapshot& snap, bool copyMasks)
{
    snap.floatX = image.m_nFloatX;
    snap.floatY = image.m_nFloatY;
    snap.floatWidth = image.m_nFloatWidth;
    snap.floatHeight = image.m_nFloatHeight;
    snap.selection = image.SelectionOn() != FALSE;
    snap.active = image.SelectionActive() != FALSE;
    snap.detached = image.FloatDetached() != FALSE;
    if (copyMasks) {
        if (image.m_pFloatMask)
            snap.floatMask.Assign(image.m_pFloatMask.get(), image.m_pFloatMask.Size(), image.m_pFloatMask.Width(),
                                  image.m_pFloatMask.Height());
        // An empty mask is not kept: the restore gives back an empty one.
        if (!MaskIsEmpty(image))
            snap.mask.Assign(image.m_pMask.get(), image.m_pMask.Size(), image.m_pMask.Width(),
                             image.m_pMask.Height());
    }
    // A pasted or moved selection is not in the base: what lies under it is
    // kept, or the next move would clear the image there.
    snap.rcBase = BaseDiffers(image);
    if (!snap.rcBase.IsRectEmpty())
        CopyRectOut(image.m_bmpBase, snap.rcBase, snap.base);
}

std::size_t SnapshotBytes(const BitmapSnapshot& snap)
{
    return snap.display.DataSize() + snap.floating.DataSize() + snap.mask.Size() + snap.floatMask.Size()
           + snap.base.size();
}

// Swaps the rectangle's pixels between the display and the payload; doing it
// twice changes nothing.
// pixels: the display's, writable without a copy.
void SwapRectPixels(CPaintImage& image, BYTE* pixels, RectPayload& p, const CRect& rc)
{
    const std::size_t stride = std::size_t(std::max(0, p.right - p.left)) * 3;
    const std::size_t bytes = std::size_t(std::max(0, rc.Width())) * 3;
    const std::size_t line = std::size_t(image.m_bmpDisplay.GetBytesPerLine());
    for (int y = rc.top; y < rc.bottom; ++y) {
        BYTE* row = y >= 0 && y < image.m_bmpDisplay.GetHeight() ? pixels + std::size_t(y) * line : nullptr;
        const std::size_t off = std::size_t(y - p.top) * stride + std::size_t(rc.left - p.left) * 3;
        if (!row || off + bytes > p.pixels.size())
            break;
        std::swap_ranges(row + std::size_t(rc.left) * 3, row + std::size_t(rc.left) * 3 + bytes, p.pixels.data() + off);
    }
}

} // namespace

// ------------------------------------------------------------ restore operations

namespace {

// The payload's rectangle: the image has the size it had when the step was
// recorded; clipped anyway.
CRect RectOf(const CPaintImage& image, const RectPayload& p)
{
    return CRect(std::clamp(p.left, 0, image.m_nWidth), std::clamp(p.top, 0, image.m_nHeight),
                 std::clamp(p.right, 0, image.m_nWidth), std::clamp(p.bottom, 0, image.m_nHeight));
}

// The display's pixels to swap a rectangle into with no copy: its own, or
// those it shares with a base that follows it (both show the swap); null
// when a copy would be needed.
BYTE* DisplayInPlace(CPaintImage& image, bool detached) noexcept
{
    if (image.m_bmpDisplay.PixelHolders() == 1)
        return image.m_bmpDisplay.DataAlongWith(image.m_bmpDisplay);
    return detached ? nullptr : image.m_bmpDisplay.DataAlongWith(image.m_bmpBase);
}

// The base, once more the display's equal, holds the display's pixels.
void BaseSharesDisplay(CPaintImage& image) noexcept
{
    (void)image.m_bmpBase.SharePixels(image.m_bmpDisplay);
    image.m_rcDisplayDiffers = CRect();
    image.m_bDiffersKnown = TRUE;
}

bool RectUnchanged(const CPaintImage& image, const RectPayload& p)
{
    if (p.whole.IsAllocated())
        return p.whole.SharesPixelsWith(image.m_bmpDisplay) || p.whole == image.m_bmpDisplay;
    const CRect rc = RectOf(image, p);
    if (rc.IsRectEmpty())
        return true;
    const std::size_t stride = std::size_t(std::max(0, p.right - p.left)) * 3;
    const std::size_t bytes = std::size_t(rc.Width()) * 3;
    for (int y = rc.top; y < rc.bottom; ++y) {
        const std::size_t off = std::size_t(y - p.top) * stride + std::size_t(rc.left - p.left) * 3;
        if (off + bytes > p.pixels.size()
            || std::memcmp(image.m_bmpDisplay.RowPtr(y) + std::size_t(rc.left) * 3, p.pixels.data() + off, bytes) != 0)
            return false;
    }
    return true;
}

int TakeBackRectStep(CPaintImage& image, RectPayload& p)
{
    const bool whole = p.whole.IsAllocated();
    const CRect rc = whole ? CRect(0, 0, image.m_nWidth, image.m_nHeight) : RectOf(image, p);
    const bool floating = image.HasFloatingSelection() != FALSE;
    const bool detached = floating && image.FloatDetached();
    const CRect box(image.m_nFloatX, image.m_nFloatY, image.m_nFloatX + image.m_nFloatWidth,
                    image.m_nFloatY + image.m_nFloatHeight);
    // The floating piece is lifted again into its own buffers, the base
    // follows in place; where they no longer fit, the swap's own way.
    const bool floatFits = !floating || box.IsRectEmpty()
                           || (image.m_bmpFloat.GetWidth() == box.Width() && image.m_bmpFloat.GetHeight() == box.Height()
                               && image.m_bmpFloat.GetBitsPerPixel() == 24
                               && image.m_pFloatMask.Fits(box.Width(), box.Height()));
    // A whole-picture step trades pixel memories; a rectangle goes into
    // pixels written in place, which must need no copy (a base sharing them
    // that must keep its own would).
    BYTE* pixels = whole ? nullptr : DisplayInPlace(image, detached);
    const bool baseInPlace = detached || image.m_bmpBase.PixelHolders() <= 1
                             || image.m_bmpBase.SharesPixelsWith(image.m_bmpDisplay);
    if (!floatFits || (!detached && !image.BaseMatchesDisplayShape()) || (!whole && (!pixels || !baseInPlace)))
        return RestoreRectStep(image, p);
    if (whole) {
        if (!image.m_bmpDisplay.SwapPixels(p.whole))
            return RestoreRectStep(image, p);
    } else {
        SwapRectPixels(image, pixels, p, rc);
    }
    if (detached)
        image.NoteDisplayDiffers(rc);
    else if (whole)
        BaseSharesDisplay(image);
    else
        image.CopyDisplayToBase(rc);
    if (floating) {
        if (box.IsRectEmpty())
            image.DropFloatingSelection();
        else
            (void)image.CopyBoxInto(box, image.m_bmpFloat, image.m_pFloatMask);
    }
    image.NotifyAreaChanged(rc);
    return 1;
}

// The whole-picture step: the pixel memories trade places, and the base
// follows the display whole (as a rectangle step over everything makes it),
// except under a detached piece.
int RestoreWholeStep(CPaintImage& image, RectPayload& p)
{
    const CRect whole(0, 0, image.m_nWidth, image.m_nHeight);
    if (!image.m_bmpDisplay.SwapPixels(p.whole))
        return 0;
    const bool floating = image.HasFloatingSelection() != FALSE;
    const bool detached = floating && image.FloatDetached();
    try {
        if (floating
            && !image.ExtractSelection(image.m_nFloatX, image.m_nFloatY, image.m_nFloatWidth, image.m_nFloatHeight))
            throw std::bad_alloc();
        if (!detached && !image.BaseMatchesDisplayShape())
            image.m_bmpBase.Share(image.m_bmpDisplay);
    } catch (const std::bad_alloc&) {
        image.m_bmpDisplay.SwapPixels(p.whole);
        return 0;
    }
    if (detached)
        image.NoteDisplayDiffers(whole);
    else
        BaseSharesDisplay(image);
    image.NotifyAreaChanged(whole);
    return 1;
}

} // namespace

int RestoreRectStep(CPaintImage& image, RectPayload& p)
{
    if (p.whole.IsAllocated())
        return RestoreWholeStep(image, p);
    const CRect rc = RectOf(image, p);
    const bool floating = image.HasFloatingSelection() != FALSE;
    // Under a pasted or moved selection the base keeps what lies under the
    // piece: no step recorded this way changes the base while one floats.
    const bool detached = floating && image.FloatDetached();
    // The swap writes the display in place: pixels of its own, unless a
    // base that follows it may see the swap too.
    BYTE* pixels = DisplayInPlace(image, detached);
    try {
        if (!pixels)
            pixels = image.m_bmpDisplay.Data();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    SwapRectPixels(image, pixels, p, rc);
    // What needs memory comes next; when it runs out, the pixels go back.
    Bitmap base; // the whole display, only when the base cannot follow in place
    try {
        if (!detached && (!image.m_bDiffersKnown || !image.BaseMatchesDisplayShape()))
            base.Share(image.m_bmpDisplay);
        else if (!detached && !image.m_bmpBase.SharesPixelsWith(image.m_bmpDisplay))
            image.m_bmpBase.Unshare(); // followed in place below
        if (floating
            && !image.ExtractSelection(image.m_nFloatX, image.m_nFloatY, image.m_nFloatWidth, image.m_nFloatHeight))
            throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        SwapRectPixels(image, pixels, p, rc);
        return 0;
    }
    if (detached) {
        image.NoteDisplayDiffers(rc);
    } else if (base.IsAllocated()) {
        image.m_bmpBase = std::move(base);
        image.m_rcDisplayDiffers = CRect();
        image.m_bDiffersKnown = TRUE;
    } else {
        image.CopyDisplayToBase(rc); // in place: allocates nothing
    }
    image.NotifyAreaChanged(rc);
    return 1;
}

namespace {

// Writes a payload's bytes into the image's cleared mask (of the image's
// size) and sets the cached box.
void PutMaskPayload(CPaintImage& image, const MaskPayload& from)
{
    const int W = image.m_nWidth;
    const int H = image.m_nHeight;
    image.m_pMask.Clear();
    if (from.hasBytes) {
        const int cx1 = std::max(0, from.left);
        const int cx2 = std::min(W, from.left + from.width);
        for (int r = 0; r < from.height; ++r) {
            const int y = from.top + r;
            if (y >= 0 && y < H && cx2 > cx1)
                std::memcpy(image.m_pMask + std::size_t(y) * W + cx1,
                            from.bytes.data() + std::size_t(r) * from.width + (cx1 - from.left),
                            std::size_t(cx2 - cx1));
        }
        const CRect box = MaskPayloadBox(image, from);
        image.m_bMaskEmpty = FALSE;
        image.m_nMaskX1 = box.left;
        image.m_nMaskY1 = box.top;
        image.m_nMaskX2 = box.right;
        image.m_nMaskY2 = box.bottom;
    } else {
        image.NoteMaskEmpty();
    }
    image.m_bMaskBoxValid = TRUE;
}

CRect MaskPayloadBox(const CPaintImage& image, const MaskPayload& p)
{
    if (!p.hasBytes)
        return CRect();
    const int W = image.m_nWidth, H = image.m_nHeight;
    return CRect(std::clamp(p.left, 0, W), std::clamp(p.top, 0, H), std::clamp(p.left + p.width, 0, W),
                 std::clamp(p.top + p.height, 0, H));
}

int TakeBackMaskStep(CPaintImage& image, MaskPayload& p, Bitmap& spare, Mask& spareMask)
{
    const CRect box = MaskPayloadBox(image, p);
    const int bw = box.Width(), bh = box.Height();
    const auto fits = [&](const Bitmap& pixels, const Mask& mask) {
        return pixels.GetWidth() == bw && pixels.GetHeight() == bh && pixels.GetBitsPerPixel() == 24
               && mask.Fits(bw, bh);
    };
    // The piece is lifted again into buffers at hand: the floating piece's
    // own or the ones set aside when the step was recorded.
    Bitmap* pixels = nullptr;
    Mask* mask = nullptr;
    if (!box.IsRectEmpty()) {
        if (fits(image.m_bmpFloat, image.m_pFloatMask)) {
            pixels = &image.m_bmpFloat;
            mask = &image.m_pFloatMask;
        } else if (fits(spare, spareMask)) {
            pixels = &spare;
            mask = &spareMask;
        } else {
            return RestoreMaskStep(image, p);
        }
    }
    if (!image.m_pMask.Fits(image.m_nWidth, image.m_nHeight))
        return RestoreMaskStep(image, p);
    PutMaskPayload(image, p);
    if (pixels) {
        Bitmap lifted = std::move(*pixels);
        Mask liftedMask = std::move(*mask);
        (void)image.CopyBoxInto(box, lifted, liftedMask);
        image.PlaceFloating(std::move(lifted), std::move(liftedMask), box.left, box.top, FALSE);
    } else {
        image.EndSelection();
        image.ForgetFloating(CRect(0, 0, image.m_nWidth, image.m_nHeight), FALSE);
    }
    image.NotifyAreaChanged(CRect(0, 0, image.m_nWidth, image.m_nHeight));
    return 1;
}

} // namespace

int RestoreMaskStep(CPaintImage& image, MaskPayload& p)
{
    const int W = image.m_nWidth;
    const int H = image.m_nHeight;
    // 1. Set the current selection aside (and make sure there is a mask).
    MaskPayload current;
    int x1, y1, x2, y2;
    try {
        if (!image.m_pMask.Fits(W, H))
            image.ResetMask();
        current.hasBytes = image.GetMaskBounds(x1, y1, x2, y2) != FALSE;
        current.left = x1;
        current.top = y1;
        current.width = x2 - x1;
        current.height = y2 - y1;
        if (current.hasBytes)
            current.bytes.resize(std::size_t(current.width) * current.height);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const auto put = [&](const MaskPayload& from) { PutMaskPayload(image, from); };
    for (int r = 0; r < current.height && current.hasBytes; ++r)
        std::memcpy(current.bytes.data() + std::size_t(r) * current.width,
                    image.m_pMask + std::size_t(y1 + r) * W + x1, std::size_t(current.width));

    // 2. Write the stored bytes back and lift their box again, or end the
    // selection. A lift that runs out of memory puts the mask back.
    put(p);
    const CRect box(image.m_nMaskX1, image.m_nMaskY1, image.m_nMaskX2, image.m_nMaskY2);
    if (p.hasBytes && !box.IsRectEmpty()) {
        Bitmap pixels;
        Mask mask;
        if (!image.CopyBox(box, pixels, mask)) {
            put(current);
            return 0;
        }
        image.PlaceFloating(std::move(pixels), std::move(mask), box.left, box.top, FALSE);
    } else {
        image.EndSelection();
        image.ForgetFloating(CRect(0, 0, W, H), FALSE);
    }
    p = std::move(current);
    image.NotifyAreaChanged(CRect(0, 0, W, H));
    return 1;
}

int RestoreBitmapStep(CPaintImage& image, BitmapSnapshot& p)
{
    const int W = p.display.GetWidth(), H = p.display.GetHeight();
    // 1. What needs memory: the current state's masks and base, a mask for
    // the restored size, and a base of that size unless the present one fits.
    BitmapSnapshot current;
    Mask emptyMask;
    Bitmap newBase;
    try {
        SnapshotSelection(image, current, false);
        if (!MaskIsEmpty(image))
            current.mask = std::move(image.m_pMask); // given back below when a step fails
        if (!p.mask.Fits(W, H) && !image.m_pMask.Fits(W, H))
            emptyMask.Allocate(W, H);
        const bool baseFits = image.m_bmpBase.GetWidth() == W && image.m_bmpBase.GetHeight() == H
                              && image.m_bmpBase.GetBitsPerPixel() == p.display.GetBitsPerPixel();
        if (!baseFits && p.rcBase.IsRectEmpty())
            newBase.Share(p.display);
        else if (!baseFits)
            newBase = p.display;
        else if (!p.rcBase.IsRectEmpty())
            image.m_bmpBase.Unshare(); // written in place below
    } catch (const std::bad_alloc&) {
        if (current.mask)
            image.m_pMask = std::move(current.mask);
        return 0;
    }

    // 2. Nothing allocates from here on: swap the state in.
    current.display = std::move(image.m_bmpDisplay);
    current.floating = std::move(image.m_bmpFloat);
    current.floatMask = std::move(image.m_pFloatMask);
    PutSnapshot(image, p, emptyMask, newBase);
    p = std::move(current);
    return 1;
}

namespace {

void PutSnapshot(CPaintImage& image, BitmapSnapshot& p, Mask& emptyMask, Bitmap& newBase) noexcept
{
    const int W = p.display.GetWidth(), H = p.display.GetHeight();
    const int oldWidth = image.m_nWidth, oldHeight = image.m_nHeight;
    image.m_bmpDisplay = std::move(p.display);
    image.m_nWidth = W;
    image.m_nHeight = H;
    if (p.mask.Fits(W, H)) {
        image.m_pMask = std::move(p.mask);
    } else {
        if (emptyMask.Fits(W, H))
            image.m_pMask = std::move(emptyMask);
        image.m_pMask.Clear();
    }
    if (newBase.IsAllocated())
        image.m_bmpBase = std::move(newBase);
    else if (p.rcBase.IsRectEmpty() && image.m_bmpBase.SharePixels(image.m_bmpDisplay))
        ; // the base is the display until either changes
    else
        (void)image.m_bmpBase.Combine(image.m_bmpDisplay, W, H, 0, 0, 0, 0);
    // Where the two differed, the base gets back what lay under the selection.
    if (!p.rcBase.IsRectEmpty() && image.BaseMatchesDisplayShape()) {
        CopyRectIn(p.base, p.rcBase, image.m_bmpBase);
        image.m_rcDisplayDiffers = p.rcBase;
    } else {
        image.m_rcDisplayDiffers = CRect();
    }
    image.m_bDiffersKnown = TRUE;

    if (p.floatMask) {
        // A pasted piece stays pasted, a lifted one lifted.
        image.PlaceFloating(std::move(p.floating), std::move(p.floatMask), p.floatX, p.floatY,
                            p.detached ? TRUE : FALSE, p.selection ? TRUE : FALSE);
        // The box covers the floating rectangle (inside the image), so a
        // rectangle step taken now saves every pixel the floating selection
        // can change.
        image.m_nMaskX1 = image.m_rcFloat.left;
        image.m_nMaskY1 = image.m_rcFloat.top;
        image.m_nMaskX2 = image.m_rcFloat.right;
        image.m_nMaskY2 = image.m_rcFloat.bottom;
        image.m_bMaskEmpty = image.m_rcFloat.IsRectEmpty() ? TRUE : FALSE;
        image.m_bMaskBoxValid = TRUE;
    } else {
        image.ForgetFloating(CRect(p.floatX, p.floatY, p.floatX + p.floatWidth, p.floatY + p.floatHeight),
                             p.selection ? TRUE : FALSE);
        // The floating position may be stale: take the box from the mask.
        image.InvalidateMaskBounds();
    }
    if (W != oldWidth || H != oldHeight)
        image.NotifyImageResized();
    image.NotifyAreaChanged(CRect(0, 0, image.m_nWidth, image.m_nHeight));
}

int TakeBackBitmapStep(CPaintImage& image, BitmapSnapshot& p)
{
    const int W = p.display.GetWidth(), H = p.display.GetHeight();
    // The mask and the base are written in place; where they no longer fit
    // the recorded size, the swap's own way.
    const bool maskFits = p.mask.Fits(W, H) || image.m_pMask.Fits(W, H) || !image.m_pMask;
    const bool baseFits = image.m_bmpBase.GetWidth() == W && image.m_bmpBase.GetHeight() == H
                          && image.m_bmpBase.GetBitsPerPixel() == p.display.GetBitsPerPixel();
    // A base written in place must need no copy: it shares its pixels with
    // nothing but the display, which goes.
    const long holders = image.m_bmpBase.PixelHolders();
    const bool baseInPlace = p.rcBase.IsRectEmpty() || holders <= 1
                             || (holders == 2 && image.m_bmpBase.SharesPixelsWith(image.m_bmpDisplay));
    if (!maskFits || !baseFits || !baseInPlace)
        return RestoreBitmapStep(image, p);
    Mask noMask;
    Bitmap noBase;
    PutSnapshot(image, p, noMask, noBase);
    return 1;
}

} // namespace

// ------------------------------------------------------------ recording

std::unique_ptr<UndoStep> MakeRectUndoStep(const Bitmap& bitmap, int left, int top, int right, int bottom)
{
    auto step = std::make_unique<RectStep>();
    RectPayload& p = step->payload;
    p.left = left;
    p.top = top;
    p.right = std::max(left, right);
    p.bottom = std::max(top, bottom);
    if (left == 0 && top == 0 && p.right == bitmap.GetWidth() && p.bottom == bitmap.GetHeight()
        && bitmap.GetBitsPerPixel() == 24 && bitmap.IsAllocated()) {
        p.whole.Share(bitmap);
        step->nBytes = p.whole.DataSize();
        return step;
    }
    const std::size_t stride = std::size_t(p.right - p.left) * 3;
    p.pixels.resize(stride * std::size_t(p.bottom - p.top));
    // Bytes the bitmap does not have (a rectangle past its edge) are black.
    const int width = bitmap.GetBitsPerPixel() == 24 ? bitmap.GetWidth() : 0;
    const std::size_t have =
        std::size_t(std::clamp(std::min(p.right, width) - std::max(p.left, 0), 0, p.right - p.left)) * 3;
    // Rows in parallel: a stroke records the whole image, and each thread
    // faults in the pages it writes.
    ParallelRows(p.bottom - p.top, std::int64_t(stride), [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            BYTE* dst = p.pixels.data() + std::size_t(r) * stride;
            const BYTE* row = bitmap.RowPtr(p.top + r);
            if (row && p.left >= 0 && have > 0) {
                std::memcpy(dst, row + std::size_t(p.left) * 3, have);
                std::memset(dst + have, 0, stride - have);
            } else {
                std::memset(dst, 0, stride);
            }
        }
    });
    step->nBytes = p.pixels.size();
    return step;
}

// Each recorder builds its whole step before it touches the lists: when memory
// runs out the image and its history stay exactly as they were.
BOOL SaveUndoRect(CPaintImage* image, int left, int top, int right, int bottom, int code)
{
    if (!image)
        return FALSE;
    if (image->HasFloatingSelection())
        image->GetMaskBounds(left, top, right, bottom);
    left = std::clamp(left, 0, image->m_nWidth);
    right = std::clamp(right, 0, image->m_nWidth);
    top = std::clamp(top, 0, image->m_nHeight);
    bottom = std::clamp(bottom, 0, image->m_nHeight);
    std::unique_ptr<UndoStep> step;
    try {
        step = MakeRectUndoStep(image->m_bmpDisplay, left, top, right, bottom);
        // The change that follows writes pixels the display holds alone,
        // made here where running short is a refusal (the step and the base
        // may keep the old ones between them).
        image->m_bmpDisplay.Unshare();
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return PushUndoStep(image, code, std::move(step)) ? TRUE : FALSE;
}

BOOL SaveUndoImage(CPaintImage* image, int code)
{
    // The whole state: the undo of a step made while a piece floats gives
    // the piece back too, and the picture's size comes with the display.
    return SaveUndoBitmap(image, code);
}

BOOL SaveUndoMask(CPaintImage* image, int code)
{
    if (!image)
        return FALSE;
    std::unique_ptr<MaskStep> step;
    try {
        step = std::make_unique<MaskStep>();
        MaskPayload& p = step->payload;
        int x1, y1, x2, y2;
        p.hasBytes = image->GetMaskBounds(x1, y1, x2, y2) != FALSE && image->m_pMask;
        p.left = x1;
        p.top = y1;
        p.width = x2 - x1;
        p.height = y2 - y1;
        if (p.hasBytes) {
            p.bytes.resize(std::size_t(p.width) * p.height);
            for (int r = 0; r < p.height; ++r)
                std::memcpy(p.bytes.data() + std::size_t(r) * p.width,
                            image->m_pMask + std::size_t(y1 + r) * image->m_nWidth + x1, std::size_t(p.width));
        }
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    step->nBytes = step->payload.bytes.size();
    if (!PushUndoStep(image, code, std::move(step)))
        return FALSE;
    image->InvalidateMaskBounds();
    return TRUE;
}

BOOL SaveUndoBitmap(CPaintImage* image, int code)
{
    if (!image)
        return FALSE;
    std::unique_ptr<BitmapStep> step;
    try {
        step = std::make_unique<BitmapStep>();
        BitmapSnapshot& snap = step->payload;
        SnapshotSelection(*image, snap, true);
        snap.display.Share(image->m_bmpDisplay);
        image->m_bmpDisplay.Unshare(); // as for a rectangle step
        // A piece afloat is moved or cleared next: the base is written too.
        if (image->HasFloatingSelection())
            image->m_bmpBase.Unshare();
        if (image->m_bmpFloat.IsAllocated())
            snap.floating = image->m_bmpFloat;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    step->nBytes = SnapshotBytes(step->payload);
    return PushUndoStep(image, code, std::move(step)) ? TRUE : FALSE;
}

BOOL SaveUndoSelection(CPaintImage* image, int code)
{
    if (image && image->HasFloatingSelection() && image->FloatDetached())
        return SaveUndoBitmap(image, code);
    return SaveUndoMask(image, code);
}

// ------------------------------------------------------------ lists

UndoStep* PushUndoStep(CPaintImage* image, int code)
{
    std::unique_ptr<UndoStep> step;
    try {
        step = std::make_unique<UndoStep>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return PushUndoStep(image, code, std::move(step));
}

namespace {

// Moves the oldest steps beyond the history depth (0 keeps every step) to
// the front of into, in their order.
void TakeStepsBeyondDepth(CPaintImage& image, UndoList& into) noexcept
{
    const int depth = image.GetHistoryDepth();
    if (depth <= 0 || image.m_undoList.size() <= std::size_t(depth))
        return;
    into.splice(into.begin(), image.m_undoList, std::next(image.m_undoList.begin(), depth), image.m_undoList.end());
}

} // namespace

UndoStep* PushUndoStep(CPaintImage* image, int code, std::unique_ptr<UndoStep> step)
{
    if (!image || !step)
        return nullptr;
    step->nCode = code;
    // The list node is the last allocation: made before the redo steps go.
    UndoList node;
    try {
        node.push_front(std::move(step));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    EndedRows& ended = image->m_endedRows;
    if (ended.scopes == 0) {
        if (!image->m_redoList.empty())
            FreeUndoList(image, 1, image->m_redoList);
        TrimUndoList(image);
        image->m_undoList.splice(image->m_undoList.begin(), node);
        UpdateHistoryList(image);
        return image->m_undoList.front().get();
    }
    // An earlier step of the scope stands once another follows it.
    StandPushedStep(*image);
    ended.redo.splice(ended.redo.begin(), image->m_redoList);
    TakeStepsBeyondDepth(*image, ended.oldest);
    ended.index = image->m_nHistoryIndex;
    image->m_undoList.splice(image->m_undoList.begin(), node);
    image->m_nHistoryIndex = static_cast<int>(image->m_undoList.size()) - 1;
    ended.by = image->m_undoList.front().get();
    return image->m_undoList.front().get();
}

void StandPushedStep(CPaintImage& image) noexcept
{
    EndedRows& ended = image.m_endedRows;
    if (!ended.by)
        return;
    ended.by = nullptr;
    const std::size_t dropped = ended.oldest.size();
    FreeUndoList(&image, 1, ended.redo);
    FreeUndoList(&image, 1, ended.oldest);
    for (std::size_t i = 0; i < dropped; ++i)
        image.TellObservers([](ImageObserver& o) { o.OnHistoryFirstRowDropped(); });
    const int rows = static_cast<int>(image.m_undoList.size());
    const int code = image.m_undoList.front()->nCode;
    image.TellObservers([&](ImageObserver& o) { o.OnHistoryRowsTruncated(rows - 1); });
    image.TellObservers([&](ImageObserver& o) { o.OnHistoryRowAppended(code); });
    image.TellObservers([&](ImageObserver& o) { o.OnHistoryIndexChanged(rows - 1); });
}

KeepEndedRows::KeepEndedRows(CPaintImage& image) noexcept : m_image(image) { ++m_image.m_endedRows.scopes; }

KeepEndedRows::~KeepEndedRows()
{
    if (--m_image.m_endedRows.scopes == 0)
        StandPushedStep(m_image);
}

namespace {

// Forgets the newest step (after its data went back, or with nothing to put
// back) and tells the observers: its History row goes. A step that has not
// stood gives back the rows it ended, and the observers never heard of it.
void DropNewestStep(CPaintImage& image) noexcept
{
    EndedRows& ended = image.m_endedRows;
    const bool waiting = ended.by && ended.by == image.m_undoList.front().get();
    image.m_undoList.front()->Release(1);
    image.m_undoList.pop_front();
    if (waiting) {
        ended.by = nullptr;
        image.m_redoList.splice(image.m_redoList.begin(), ended.redo);
        image.m_undoList.splice(image.m_undoList.end(), ended.oldest);
    }
    // A step that never stood leaves the row as it was (a fresh picture's
    // is 0 with no steps, not the -1 an undo of every step gives).
    image.m_nHistoryIndex = waiting ? ended.index : static_cast<int>(image.m_undoList.size()) - 1;
    image.TellHeldChanges();
    if (waiting)
        return;
    const int index = image.m_nHistoryIndex;
    const int rows = static_cast<int>(image.m_undoList.size() + image.m_redoList.size());
    image.TellObservers([&](ImageObserver& o) { o.OnHistoryIndexChanged(index); });
    image.TellObservers([&](ImageObserver& o) { o.OnHistoryRowsTruncated(rows); });
}

} // namespace

bool TakeBackLastStep(CPaintImage& image) noexcept
{
    if (image.m_undoList.empty())
        return false;
    // Observers hear of it once the step is gone, as with an undo.
    image.HoldChanges();
    int restored = 0;
    try {
        restored = image.m_undoList.front()->TakeBack(image);
    } catch (const std::bad_alloc&) {
        restored = 0; // a take-back changes nothing before it can fail
    }
    if (restored) {
        DropNewestStep(image);
        return true;
    }
    image.DropHeldChanges();
    const CRect whole(0, 0, image.m_nWidth, image.m_nHeight);
    image.NoteDisplayDiffers(whole);
    image.TellObservers([&](ImageObserver& o) { o.OnAreaChanged(whole); });
    return false;
}

void ForgetLastStep(CPaintImage& image) noexcept
{
    if (image.m_undoList.empty())
        return;
    image.HoldChanges();
    DropNewestStep(image);
}

UndoStep* NewestUndoStep(const CPaintImage& image)
{
    return image.m_undoList.empty() ? nullptr : image.m_undoList.front().get();
}

void PendingStep::End() noexcept
{
    if (!m_image)
        return;
    // A step pushed under since keeps its room until it is freed.
    if (m_reserved && NewestUndoStep(*m_image) == m_reserved)
        m_reserved->Unreserve();
    m_reserved = nullptr;
    m_before = nullptr;
    m_image = nullptr;
    m_keep.reset();
}

void PendingStep::EndIfChanged() noexcept
{
    if (m_image) {
        const UndoStep* now = NewestUndoStep(*m_image);
        if (now && now != m_before && m_image->m_endedRows.by == now && now->Unchanged(*m_image)) {
            GiveUp(true);
            return;
        }
    }
    End();
}

void PendingStep::GiveUp(bool putBack) noexcept
{
    // Only a step that still waits is ours to take back: one that stood (an
    // undo since, or a later step) keeps its place.
    if (const UndoStep* now = NewestUndoStep(*m_image);
        now && now != m_before && m_image->m_endedRows.by == now) {
        m_reserved = nullptr;
        if (putBack)
            TakeBackLastStep(*m_image);
        else
            ForgetLastStep(*m_image);
    }
    End();
}

BOOL TransferUndoStep(CPaintImage* image, UndoList& from, UndoList& to, int direction)
{
    if (!image || from.empty())
        return FALSE;
    StandPushedStep(*image);
    // Observers hear of the restore only once the step has moved: one that
    // runs out of memory must not make a restore that happened look refused.
    image->HoldChanges();
    int restored = 0;
    try {
        restored = from.front()->Restore(*image, direction);
    } catch (const std::bad_alloc&) {
        restored = 0; // every restore changes nothing before it can fail
    }
    if (!restored) {
        image->DropHeldChanges();
        return FALSE; // the step stays where it was, to be tried again
    }
    to.splice(to.begin(), from, from.begin());
    image->m_nHistoryIndex = static_cast<int>(image->m_undoList.size()) - 1;
    image->TellHeldChanges();
    image->TellObservers([&](ImageObserver& o) { o.OnHistoryIndexChanged(image->m_nHistoryIndex); });
    return TRUE;
}

BOOL UndoLastStep(CPaintImage* image)
{
    return image ? TransferUndoStep(image, image->m_undoList, image->m_redoList, 0) : FALSE;
}

BOOL RedoLastStep(CPaintImage* image)
{
    return image ? TransferUndoStep(image, image->m_redoList, image->m_undoList, 1) : FALSE;
}

BOOL JumpToHistoryRow(CPaintImage* image, int row)
{
    if (!image)
        return FALSE;
    const int start = image->m_nHistoryIndex;
    bool refused = false;
    // Row 0 is the first step, which is never undone.
    while (!refused && image->m_nHistoryIndex > std::max(row, 0) && image->m_undoList.size() > 1)
        refused = !UndoLastStep(image);
    while (!refused && image->m_nHistoryIndex < row && !image->m_redoList.empty())
        refused = !RedoLastStep(image);
    if (!refused)
        return TRUE;
    // Back to where the jump started, as far as memory allows.
    while (image->m_nHistoryIndex > start && UndoLastStep(image)) {
    }
    while (image->m_nHistoryIndex < start && RedoLastStep(image)) {
    }
    return FALSE;
}

void TrimUndoList(CPaintImage* image)
{
    if (!image)
        return;
    UndoList dropped;
    TakeStepsBeyondDepth(*image, dropped);
    while (!dropped.empty()) { // the oldest first
        dropped.back()->Release(1);
        dropped.pop_back();
        image->ForEachObserver([](ImageObserver& o) { o.OnHistoryFirstRowDropped(); });
    }
}

void UpdateHistoryList(CPaintImage* image)
{
    if (!image || image->m_undoList.empty())
        return;
    const int rows = static_cast<int>(image->m_undoList.size());
    image->m_nHistoryIndex = rows - 1;
    const int code = image->m_undoList.front()->nCode;
    image->ForEachObserver([&](ImageObserver& o) {
        o.OnHistoryRowsTruncated(rows - 1);
        o.OnHistoryRowAppended(code);
        o.OnHistoryIndexChanged(rows - 1);
    });
}

void FreeUndoList(CPaintImage* image, int reason, UndoList& list)
{
    (void)image;
    for (auto& step : list)
        step->Release(reason);
    list.clear();
}

std::size_t UndoListBytes(const UndoList& list)
{
    std::size_t n = 0;
    for (const auto& step : list)
        n += step->nBytes;
    return n;
}
