#include "image/undo.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "image/paint_image.h"
#include "platform/parallel_rows.h"

namespace {

struct RectStep : UndoStep {
    RectPayload payload;
    int Restore(CPaintImage& image, int) override { return RestoreRectStep(image, payload); }
    void Release(int) override { UninitBytes().swap(payload.pixels); }
};

struct ImageStep : UndoStep {
    ImagePayload payload;
    int Restore(CPaintImage& image, int) override { return RestoreImageStep(image, payload); }
    void Release(int) override { payload.pixels.Free(); }
};

struct MaskStep : UndoStep {
    MaskPayload payload;
    int Restore(CPaintImage& image, int) override { return RestoreMaskStep(image, payload); }
    void Release(int) override { std::vector<BYTE>().swap(payload.bytes); }
};

struct BitmapStep : UndoStep {
    BitmapSnapshot payload;
    int Restore(CPaintImage& image, int) override { return RestoreBitmapStep(image, payload); }
    void Release(int) override { payload = BitmapSnapshot(); }
};

std::size_t MaskSize(const CPaintImage& image)
{
    return std::size_t(std::max(0, image.m_nWidth)) * std::size_t(std::max(0, image.m_nHeight));
}

// The part of the base that differs from the display; empty when they are equal.
CRect BaseDiffers(const CPaintImage& image)
{
    if (!image.BaseMatchesDisplayShape())
        return CRect();
    if (!image.m_bDiffersKnown && image.m_bmpBase == image.m_bmpDisplay)
        return CRect();
    return image.DisplayDiffers();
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

// With take, the displayed and floating bitmaps are moved out, not copied:
// the caller replaces them next.
void TakeSnapshot(CPaintImage& image, BitmapSnapshot& snap, bool take = false)
{
    snap.floatX = image.m_nFloatX;
    snap.floatY = image.m_nFloatY;
    snap.floatWidth = image.m_nFloatWidth;
    snap.floatHeight = image.m_nFloatHeight;
    snap.hasFloatMask = image.m_pFloatMask != nullptr;
    snap.floatDetached = image.m_bFloatDetached != FALSE;
    if (snap.hasFloatMask) {
        const std::size_t n = std::size_t(std::max(0, image.m_nFloatWidth)) * std::size_t(std::max(0, image.m_nFloatHeight));
        snap.floatMask.assign(image.m_pFloatMask.get(), image.m_pFloatMask.get() + n);
    } else {
        snap.floatMask.clear();
    }
    if (image.m_pMask)
        snap.mask.assign(image.m_pMask.get(), image.m_pMask.get() + MaskSize(image));
    else
        snap.mask.clear();
    // A pasted or moved selection is not in the base: what lies under it is
    // kept, or the next move would clear the image there.
    snap.rcBase = BaseDiffers(image);
    if (!snap.rcBase.IsRectEmpty())
        CopyRectOut(image.m_bmpBase, snap.rcBase, snap.base);
    else
        UninitBytes().swap(snap.base);
    if (take)
        snap.display = std::move(image.m_bmpDisplay);
    else
        snap.display = image.m_bmpDisplay;
    if (!image.m_bmpFloat.IsAllocated())
        snap.floating.Free();
    else if (take)
        snap.floating = std::move(image.m_bmpFloat);
    else
        snap.floating = image.m_bmpFloat;
}

std::size_t SnapshotBytes(const BitmapSnapshot& snap)
{
    return snap.display.DataSize() + snap.floating.DataSize() + snap.mask.size() + snap.floatMask.size()
           + snap.base.size();
}

} // namespace

// ------------------------------------------------------------ restore operations

int RestoreRectStep(CPaintImage& image, RectPayload& p)
{
    // The image has the size it had when the step was recorded; clip anyway.
    const int left = std::clamp(p.left, 0, image.m_nWidth);
    const int right = std::clamp(p.right, 0, image.m_nWidth);
    const int top = std::clamp(p.top, 0, image.m_nHeight);
    const int bottom = std::clamp(p.bottom, 0, image.m_nHeight);
    const std::size_t stride = std::size_t(std::max(0, p.right - p.left)) * 3;
    const std::size_t bytes = std::size_t(std::max(0, right - left)) * 3;
    for (int y = top; y < bottom; ++y) {
        BYTE* row = image.m_bmpDisplay.RowPtr(y);
        const std::size_t off = std::size_t(y - p.top) * stride + std::size_t(left - p.left) * 3;
        if (!row || off + bytes > p.pixels.size())
            break;
        std::swap_ranges(row + std::size_t(left) * 3, row + std::size_t(left) * 3 + bytes, p.pixels.data() + off);
    }
    // The base follows the display where they can differ, not over the whole
    // image. Under a pasted or moved selection it keeps what lies under the
    // piece: no step recorded this way changes the base while one floats.
    if (image.HasFloatingSelection() && image.m_bFloatDetached)
        image.NoteDisplayDiffers(CRect(left, top, right, bottom));
    else
        image.CopyDisplayToBase(CRect(left, top, right, bottom));
    if (image.HasFloatingSelection())
        image.ExtractSelection(image.m_nFloatX, image.m_nFloatY, image.m_nFloatWidth, image.m_nFloatHeight);
    image.NotifyAreaChanged(CRect(left, top, right, bottom));
    return 1;
}

int RestoreImageStep(CPaintImage& image, ImagePayload& p)
{
    std::swap(image.m_bmpDisplay, p.pixels);
    const int oldWidth = image.m_nWidth;
    const int oldHeight = image.m_nHeight;
    image.m_bmpBase = image.m_bmpDisplay;
    image.m_rcDisplayDiffers = CRect();
    image.m_bDiffersKnown = TRUE;
    image.DropFloatingSelection();
    image.m_nWidth = image.m_bmpDisplay.GetWidth();
    image.m_nHeight = image.m_bmpDisplay.GetHeight();
    p.width = oldWidth;
    p.height = oldHeight;
    image.ResetMask();
    image.m_bSelection = FALSE;
    image.m_bSelectionActive = FALSE;
    image.m_bFloatDetached = FALSE;
    image.InvalidateMaskBounds();
    image.NotifyImageResized();
    image.NotifyAreaChanged(CRect(0, 0, image.m_nWidth, image.m_nHeight));
    return 1;
}

int RestoreMaskStep(CPaintImage& image, MaskPayload& p)
{
    const int W = image.m_nWidth;
    const int H = image.m_nHeight;
    if (!image.m_pMask)
        image.ResetMask();

    // 1. Set the current selection aside.
    MaskPayload current;
    int x1, y1, x2, y2;
    current.hasBytes = image.GetMaskBounds(x1, y1, x2, y2) != FALSE;
    current.left = x1;
    current.top = y1;
    current.width = x2 - x1;
    current.height = y2 - y1;
    if (current.hasBytes && image.m_pMask) {
        current.bytes.resize(std::size_t(current.width) * current.height);
        for (int r = 0; r < current.height; ++r)
            std::memcpy(current.bytes.data() + std::size_t(r) * current.width,
                        image.m_pMask + std::size_t(y1 + r) * W + x1, std::size_t(current.width));
        std::memset(image.m_pMask, 0, MaskSize(image));
    }

    // 2. Write the stored bytes back.
    const bool restored = p.hasBytes;
    if (restored && image.m_pMask) {
        for (int r = 0; r < p.height; ++r) {
            const int y = p.top + r;
            if (y < 0 || y >= H)
                continue;
            const int cx1 = std::max(0, p.left);
            const int cx2 = std::min(W, p.left + p.width);
            if (cx2 > cx1)
                std::memcpy(image.m_pMask + std::size_t(y) * W + cx1,
                            p.bytes.data() + std::size_t(r) * p.width + (cx1 - p.left), std::size_t(cx2 - cx1));
        }
    }

    // 3.-4. The cached box is the stored one.
    if (restored) {
        image.m_bMaskEmpty = FALSE;
        image.m_nMaskX1 = std::clamp(p.left, 0, W);
        image.m_nMaskY1 = std::clamp(p.top, 0, H);
        image.m_nMaskX2 = std::clamp(p.left + p.width, 0, W);
        image.m_nMaskY2 = std::clamp(p.top + p.height, 0, H);
    } else {
        image.m_bMaskEmpty = TRUE;
        image.m_nMaskX1 = 0;
        image.m_nMaskY1 = 0;
        image.m_nMaskX2 = W;
        image.m_nMaskY2 = H;
    }
    image.m_nFloatX = image.m_nMaskX1;
    image.m_nFloatY = image.m_nMaskY1;
    image.m_nFloatWidth = image.m_nMaskX2 - image.m_nMaskX1;
    image.m_nFloatHeight = image.m_nMaskY2 - image.m_nMaskY1;
    image.m_rcFloat = CRect(image.m_nMaskX1, image.m_nMaskY1, image.m_nMaskX2, image.m_nMaskY2);

    // 5. Lift the restored selection again, or drop the floating one.
    if (restored)
        image.ExtractSelection(image.m_nFloatX, image.m_nFloatY, image.m_nFloatWidth, image.m_nFloatHeight);
    else
        image.DropFloatingSelection();

    // 6.-7.
    image.m_bFloatDetached = FALSE;
    image.m_bSelectionActive = restored ? TRUE : FALSE;
    image.m_bSelection = restored ? TRUE : FALSE;
    p = std::move(current);
    image.m_bMaskBoxValid = TRUE;
    image.NotifyAreaChanged(CRect(0, 0, W, H));
    return 1;
}

int RestoreBitmapStep(CPaintImage& image, BitmapSnapshot& p)
{
    BitmapSnapshot current;
    TakeSnapshot(image, current, true);

    if (image.m_pMask && p.mask.size() == MaskSize(image))
        std::memcpy(image.m_pMask, p.mask.data(), p.mask.size());
    image.m_bmpBase = p.display;
    image.m_bmpDisplay = std::move(p.display);
    // Where the two differed, the base gets back what lay under the selection.
    if (!p.rcBase.IsRectEmpty() && image.BaseMatchesDisplayShape()) {
        CopyRectIn(p.base, p.rcBase, image.m_bmpBase);
        image.m_rcDisplayDiffers = p.rcBase;
    } else {
        image.m_rcDisplayDiffers = CRect();
    }
    image.m_bDiffersKnown = TRUE;

    const bool floating = p.hasFloatMask;
    if (floating) {
        Mask floatMask;
        floatMask.Assign(p.floatMask.data(), p.floatMask.size(), p.floatWidth, p.floatHeight);
        // A pasted piece stays pasted, a lifted one lifted.
        image.PlaceFloating(std::move(p.floating), std::move(floatMask), p.floatX, p.floatY,
                            p.floatDetached ? TRUE : FALSE);
        // The box covers the floating rectangle (inside the image), so a
        // rectangle step taken now saves every pixel the floating selection
        // can change.
        const CRect rcFloat(p.floatX, p.floatY, p.floatX + p.floatWidth, p.floatY + p.floatHeight);
        image.m_nMaskX1 = std::clamp(rcFloat.left, 0, image.m_nWidth);
        image.m_nMaskY1 = std::clamp(rcFloat.top, 0, image.m_nHeight);
        image.m_nMaskX2 = std::clamp(rcFloat.right, 0, image.m_nWidth);
        image.m_nMaskY2 = std::clamp(rcFloat.bottom, 0, image.m_nHeight);
        image.m_bMaskEmpty = FALSE;
        image.m_bMaskBoxValid = TRUE;
    } else {
        image.DropFloatingSelection();
        image.m_nFloatX = p.floatX;
        image.m_nFloatY = p.floatY;
        image.m_nFloatWidth = p.floatWidth;
        image.m_nFloatHeight = p.floatHeight;
        image.m_rcFloat = CRect(p.floatX, p.floatY, p.floatX + p.floatWidth, p.floatY + p.floatHeight);
        image.m_bSelectionActive = FALSE;
        image.m_bFloatDetached = FALSE;
        image.m_bSelection = FALSE;
        // The floating position may be stale: take the box from the mask.
        image.InvalidateMaskBounds();
    }
    p = std::move(current);
    image.NotifyAreaChanged(CRect(0, 0, image.m_nWidth, image.m_nHeight));
    return 1;
}

// ------------------------------------------------------------ recording

std::unique_ptr<UndoStep> MakeRectUndoStep(const Bitmap& bitmap, int left, int top, int right, int bottom)
{
    auto step = std::make_unique<RectStep>();
    RectPayload& p = step->payload;
    p.left = left;
    p.top = top;
    p.right = std::max(left, right);
    p.bottom = std::max(top, bottom);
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
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return PushUndoStep(image, code, std::move(step)) ? TRUE : FALSE;
}

BOOL SaveUndoImage(CPaintImage* image, int code)
{
    if (!image)
        return FALSE;
    std::unique_ptr<ImageStep> step;
    try {
        step = std::make_unique<ImageStep>();
        step->payload.pixels = image->m_bmpDisplay;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    step->payload.width = image->m_nWidth;
    step->payload.height = image->m_nHeight;
    step->nBytes = step->payload.pixels.DataSize();
    return PushUndoStep(image, code, std::move(step)) ? TRUE : FALSE;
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
        TakeSnapshot(*image, step->payload);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    step->nBytes = SnapshotBytes(step->payload);
    return PushUndoStep(image, code, std::move(step)) ? TRUE : FALSE;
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
    if (!image->m_redoList.empty())
        FreeUndoList(image, 1, image->m_redoList);
    TrimUndoList(image);
    image->m_undoList.splice(image->m_undoList.begin(), node);
    UpdateHistoryList(image);
    return image->m_undoList.front().get();
}

BOOL DiscardLastStep(CPaintImage* image)
{
    if (!image || image->m_undoList.empty() || !UndoLastStep(image))
        return FALSE;
    image->m_redoList.front()->Release(1);
    image->m_redoList.pop_front();
    const int rows = static_cast<int>(image->m_undoList.size() + image->m_redoList.size());
    image->ForEachObserver([rows](ImageObserver& o) { o.OnHistoryRowsTruncated(rows); });
    return TRUE;
}

const UndoStep* NewestUndoStep(const CPaintImage& image)
{
    return image.m_undoList.empty() ? nullptr : image.m_undoList.front().get();
}

BOOL TransferUndoStep(CPaintImage* image, UndoList& from, UndoList& to, int direction)
{
    if (!image || from.empty())
        return FALSE;
    from.front()->Restore(*image, direction);
    to.splice(to.begin(), from, from.begin());
    return TRUE;
}

BOOL UndoLastStep(CPaintImage* image)
{
    if (!image || !TransferUndoStep(image, image->m_undoList, image->m_redoList, 0))
        return FALSE;
    image->m_nHistoryIndex = static_cast<int>(image->m_undoList.size()) - 1;
    image->ForEachObserver([&](ImageObserver& o) { o.OnHistoryIndexChanged(image->m_nHistoryIndex); });
    return TRUE;
}

BOOL RedoLastStep(CPaintImage* image)
{
    if (!image || !TransferUndoStep(image, image->m_redoList, image->m_undoList, 1))
        return FALSE;
    image->m_nHistoryIndex = static_cast<int>(image->m_undoList.size()) - 1;
    image->ForEachObserver([&](ImageObserver& o) { o.OnHistoryIndexChanged(image->m_nHistoryIndex); });
    return TRUE;
}

void JumpToHistoryRow(CPaintImage* image, int row)
{
    if (!image)
        return;
    // Row 0 is the first step, which is never undone.
    while (image->m_nHistoryIndex > std::max(row, 0) && image->m_undoList.size() > 1)
        if (!UndoLastStep(image))
            break;
    while (image->m_nHistoryIndex < row && !image->m_redoList.empty())
        if (!RedoLastStep(image))
            break;
}

void TrimUndoList(CPaintImage* image)
{
    if (!image)
        return;
    const int depth = image->GetHistoryDepth();
    if (depth <= 0)
        return;
    while (image->m_undoList.size() > std::size_t(depth)) {
        image->m_undoList.back()->Release(1);
        image->m_undoList.pop_back();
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
