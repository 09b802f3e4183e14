// The floating selection and the whole-image mask of CPaintImage.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "image/blend.h"
#include "image/paint_image.h"
#include "image/undo.h"

// A hard mask turns each weight into 0 or 255, so clearing and compositing mix no in-between
// colours. An 8-bit image that is not indexed keeps soft edges.
BOOL CPaintImage::UsesHardMask() const
{
    return g_nImageColors() <= 256 && (m_bIndexed || m_nBitsPerPixel != 8);
}

// Frees the pixels and mask of the piece only. Position, rectangle, flags and the whole-image mask
// stay, so callers reset what they need.
void CPaintImage::DropFloatingSelection()
{
    m_pFloatMask.Free();
    m_bmpFloat.Free();
}

// Builds both buffers in locals and moves them out at the end. After false, for an empty box or
// lack of memory, pixels and mask are as the caller passed them.
bool CPaintImage::CopyBox(const CRect& box, Bitmap& pixels, Mask& mask) const
{
    const int width = box.Width(), height = box.Height();
    if (width <= 0 || height <= 0)
        return false;
    Bitmap floating;
    if (floating.Create(width, height, 24) != BITMAP_SUCCESS)
        return false;
    Mask bytes;
    try {
        bytes.Allocate(width, height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Both buffers were just made to the box's size and depth, so the shape check in CopyBoxInto
    // passes.
    CopyBoxInto(box, floating, bytes);
    pixels = std::move(floating);
    mask = std::move(bytes);
    return true;
}

// Fills buffers the caller has already shaped to the box and allocates nothing itself. It returns
// false, with nothing written, when their size or depth does not match.
bool CPaintImage::CopyBoxInto(const CRect& box, Bitmap& pixels, Mask& mask) const noexcept
{
    const int x = box.left, y = box.top, width = box.Width(), height = box.Height();
    if (width <= 0 || height <= 0 || pixels.GetWidth() != width || pixels.GetHeight() != height
        || pixels.GetBitsPerPixel() != 24 || !mask.Fits(width, height))
        return false;
    // Only the part inside the image is copied; the rest becomes black with mask 0.
    const int c1 = std::clamp(-x, 0, width);
    // Columns c1 to c2 - 1 of the box lie inside the image. For an image 100 wide, a box of width
    // 10 at x = -3 gives 3 and 10, and one at x = 95 gives 0 and 5. The lower bound c1 keeps the
    // copied length from going negative when the box lies wholly to the right.
    const int c2 = std::clamp(m_nWidth - x, c1, width);
    for (int r = 0; r < height; ++r) {
        const int sy = y + r;
        BYTE* row = pixels.RowPtr(r);
        BYTE* bytes = mask + std::size_t(r) * width;
        const BYTE* src = sy < m_nHeight ? m_bmpDisplay.RowPtr(sy) : nullptr;
        if (!src || c2 == c1) {
            std::memset(row, 0, std::size_t(width) * 3);
            std::memset(bytes, 0, std::size_t(width));
            continue;
        }
        std::memset(row, 0, std::size_t(c1) * 3);
        std::memcpy(row + std::size_t(c1) * 3, src + std::size_t(x + c1) * 3, std::size_t(c2 - c1) * 3);
        std::memset(row + std::size_t(c2) * 3, 0, std::size_t(width - c2) * 3);
        std::memset(bytes, 0, std::size_t(width));
        // Without a whole-image mask the row keeps its zeros, so nothing in it is selected.
        if (m_pMask)
            std::memcpy(bytes + c1, m_pMask + std::size_t(sy) * m_nWidth + x + c1, std::size_t(c2 - c1));
    }
    return true;
}

// Replaces only the pixels and mask of the piece. Its position, rectangle and flags stay as they
// were, unlike with LiftBox. An empty size drops the piece and counts as success.
BOOL CPaintImage::ExtractSelection(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0) {
        DropFloatingSelection();
        return TRUE;
    }
    Bitmap pixels;
    Mask mask;
    if (!CopyBox(CRect(x, y, x + width, y + height), pixels, mask))
        return FALSE; // out of memory: the floating selection stays as it was
    m_pFloatMask = std::move(mask);
    m_bmpFloat = std::move(pixels);
    return TRUE;
}

// FALSE has two outcomes: an empty box drops any piece there was, while a lack of memory leaves it
// in place.
BOOL CPaintImage::LiftBox(const CRect& box)
{
    if (box.IsRectEmpty()) {
        DropFloatingSelection();
        return FALSE;
    }
    Bitmap pixels;
    Mask mask;
    if (!CopyBox(box, pixels, mask))
        return FALSE;
    // Not detached: the pixels still stand in the image too, and the first MoveFloatingTo clears
    // them there.
    PlaceFloating(std::move(pixels), std::move(mask), box.left, box.top, FALSE);
    return TRUE;
}

// Takes over both buffers without allocating, so it can stand after the last step that may fail.
void CPaintImage::PlaceFloating(Bitmap&& pixels, Mask&& mask, int x, int y, BOOL detached, BOOL selectionOn) noexcept
{
    m_bmpFloat = std::move(pixels);
    m_pFloatMask = std::move(mask);
    m_nFloatX = x;
    m_nFloatY = y;
    // The size comes from the mask, which must therefore have the dimensions of the pixels.
    m_nFloatWidth = m_pFloatMask.Width();
    m_nFloatHeight = m_pFloatMask.Height();
    // The position may be negative, but this rectangle is clipped to the image. A piece 10 wide at
    // x = -3 covers columns 0 to 6, so left is 0 and right is 7.
    m_rcFloat.IntersectRect(CRect(x, y, x + m_nFloatWidth, y + m_nFloatHeight), CRect(0, 0, m_nWidth, m_nHeight));
    m_bSelectionActive = TRUE;
    m_bFloatDetached = detached;
    m_bSelection = selectionOn;
}

// Keeps a place without any pixels. The rectangle is stored as given, not clipped, and the
// whole-image mask is not touched.
void CPaintImage::ForgetFloating(const CRect& place, BOOL selectionOn) noexcept
{
    DropFloatingSelection();
    m_nFloatX = place.left;
    m_nFloatY = place.top;
    m_nFloatWidth = place.Width();
    m_nFloatHeight = place.Height();
    m_rcFloat = place;
    m_bSelectionActive = FALSE;
    m_bFloatDetached = FALSE;
    m_bSelection = selectionOn;
}

// Copies the state and leaves the image as it is. The whole-image mask is not included. Fields
// added here belong in SwapFloatingState too, or a swap would restore only part of the state.
CPaintImage::FloatingState CPaintImage::CopyFloatingState() const
{
    FloatingState s;
    s.pixels = m_bmpFloat;
    if (m_pFloatMask)
        s.mask.Assign(m_pFloatMask.get(), m_pFloatMask.Size(), m_pFloatMask.Width(), m_pFloatMask.Height());
    s.x = m_nFloatX;
    s.y = m_nFloatY;
    s.width = m_nFloatWidth;
    s.height = m_nFloatHeight;
    s.rect = m_rcFloat;
    s.selection = m_bSelection;
    s.active = m_bSelectionActive;
    s.detached = m_bFloatDetached;
    return s;
}

// Exchanges instead of copying, so the same object then holds the former state and a second call
// puts it back.
void CPaintImage::SwapFloatingState(FloatingState& s) noexcept
{
    std::swap(m_bmpFloat, s.pixels);
    std::swap(m_pFloatMask, s.mask);
    std::swap(m_nFloatX, s.x);
    std::swap(m_nFloatY, s.y);
    std::swap(m_nFloatWidth, s.width);
    std::swap(m_nFloatHeight, s.height);
    std::swap(m_rcFloat, s.rect);
    std::swap(m_bSelection, s.selection);
    std::swap(m_bSelectionActive, s.active);
    std::swap(m_bFloatDetached, s.detached);
}

// Makes the whole-image mask follow the piece: everything outside its visible part becomes
// unselected.
void CPaintImage::MaskFromFloating() noexcept
{
    if (!m_pMask.Fits(m_nWidth, m_nHeight) || !m_pFloatMask)
        return;
    m_pMask.Clear();
    const int fw = m_pFloatMask.Width();
    // These are the columns and rows of the piece cut off at the left and top edges. At x = -3, ox
    // is 3, so mask column 3 lands in image column 0.
    const int ox = std::max(0, -m_nFloatX), oy = std::max(0, -m_nFloatY);
    for (int r = 0; r < m_rcFloat.Height(); ++r)
        std::memcpy(m_pMask + std::size_t(m_rcFloat.top + r) * m_nWidth + m_rcFloat.left,
                    m_pFloatMask + std::size_t(oy + r) * fw + ox, std::size_t(m_rcFloat.Width()));
    FindMaskBox(m_rcFloat); // nothing outside it was written
}

// Ends the selection without merging it: the display and base keep their pixels, and the piece is
// not copied into the base as PutDownFloating does.
void CPaintImage::EndSelection() noexcept
{
    DropFloatingSelection();
    m_bSelectionActive = FALSE;
    m_bFloatDetached = FALSE;
    m_bSelection = FALSE;
    m_pMask.Clear();
    NoteMaskEmpty();
}

void CPaintImage::PutDownFloating()
{
    // The display still shows the piece, so copying it to the base makes the piece part of the
    // image. The empty rectangle adds nothing to the area already known to differ. The whole-image
    // mask and m_bSelection stay set.
    CopyDisplayToBase(CRect());
    DropFloatingSelection();
    m_bSelectionActive = FALSE;
    m_bFloatDetached = FALSE;
}

void CPaintImage::MoveFloatingTo(int x, int y, COLORREF crBackground, BOOL keepSource, int opacityPercent)
{
    if (!HasFloatingSelection())
        return;
    if (!m_bFloatDetached) {
        // The first move clears where the selection came from (or keeps it);
        // from then on the base shows what lies under the piece.
        ClearSelectionToBackground(crBackground, keepSource);
        // Later moves must skip the clearing, since the whole-image mask would otherwise erase the
        // base at the old place again.
        m_bFloatDetached = TRUE;
    }
    m_nFloatX = x;
    m_nFloatY = y;
    m_nFloatWidth = m_pFloatMask.Width();
    m_nFloatHeight = m_pFloatMask.Height();
    m_rcFloat.IntersectRect(CRect(x, y, x + m_nFloatWidth, y + m_nFloatHeight), CRect(0, 0, m_nWidth, m_nHeight));
    // CompositeSelection clips by m_rcFloat, so the rectangle has to be set before this call. When
    // it throws, the new position is already stored.
    if (!CompositeSelection(x, y, m_nFloatWidth, m_nFloatHeight, opacityPercent))
        throw std::bad_alloc(); // the piece has pixels and a base: only memory was short
}

// Rebuilds the base from the display, moving each pixel toward the background by its mask weight.
// The display itself is not changed, so the caller shows the result by compositing or copying the
// base.
void CPaintImage::ClearSelectionToBackground(COLORREF crBackground, BOOL keepCopy)
{
    if (keepCopy || !m_pMask || !m_bmpDisplay.IsAllocated())
        return;
    // Blue, green, red: the byte order of the bitmap rows.
    const int bg[3] = {GetBValue(crBackground), GetGValue(crBackground), GetRValue(crBackground)};
    const bool hard = UsesHardMask();
    // The loop writes m_nWidth x m_nHeight pixels into the base, so a base of another size is
    // replaced first.
    if (m_bmpBase.GetWidth() != m_nWidth || m_bmpBase.GetHeight() != m_nHeight)
        m_bmpBase = m_bmpDisplay;
    for (int y = 0; y < m_nHeight; ++y) {
        const BYTE* shown = m_bmpDisplay.RowPtr(y);
        const BYTE* m = m_pMask + std::size_t(y) * m_nWidth;
        BYTE* p = m_bmpBase.RowPtr(y);
        for (int x = 0; x < m_nWidth; ++x, p += 3, shown += 3) {
            int w = m[x];
            // A weight of 127 becomes 0 and 128 becomes 255.
            if (hard)
                w = w > 127 ? 255 : 0;
            p[0] = w ? WeightedStep(shown[0], bg[0], w) : shown[0];
            p[1] = w ? WeightedStep(shown[1], bg[1], w) : shown[1];
            p[2] = w ? WeightedStep(shown[2], bg[2], w) : shown[2];
        }
    }
    // Every base row now comes from the display: they differ under the mask only.
    int x1, y1, x2, y2;
    if (GetMaskBounds(x1, y1, x2, y2))
        m_rcDisplayDiffers = CRect(x1, y1, x2, y2);
    else
        m_rcDisplayDiffers = CRect();
    m_bDiffersKnown = TRUE;
}

namespace {

// The smallest rectangle holding both; an empty one adds nothing.
CRect Bounding(const CRect& a, const CRect& b)
{
    // An empty rectangle at (0, 0) would otherwise stretch the result to the image's corner.
    if (a.IsRectEmpty())
        return b;
    if (b.IsRectEmpty())
        return a;
    // (0, 0, 10, 10) and (20, 5, 30, 8) give (0, 0, 30, 10).
    return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

void CopyBlock(Bitmap& dst, const Bitmap& src, const CRect& rc)
{
    // Display and base have one size and depth: a clipped copy that
    // allocates nothing and cannot fail. Pixels shared are equal already.
    if (!rc.IsRectEmpty() && !dst.SharesPixelsWith(src))
        (void)dst.Combine(src, rc.Width(), rc.Height(), rc.left, rc.top, rc.left, rc.top);
}

} // namespace

// The area where display and base may differ. When it is not known the answer is the whole image,
// which costs a larger copy but misses no pixel.
CRect CPaintImage::DisplayDiffers() const
{
    const CRect whole(0, 0, m_nWidth, m_nHeight);
    if (!m_bDiffersKnown)
        return whole;
    CRect r;
    r.IntersectRect(m_rcDisplayDiffers, whole);
    return r;
}

void CPaintImage::NoteDisplayDiffers(const CRect& rc)
{
    // While the area is unknown DisplayDiffers already returns the whole image, so there is
    // nothing to widen.
    if (m_bDiffersKnown)
        m_rcDisplayDiffers = Bounding(m_rcDisplayDiffers, rc);
}

// The block copies between base and display use one rectangle for both, so the two must agree in
// size and depth with each other and in size with the image.
bool CPaintImage::BaseMatchesDisplayShape() const
{
    return m_bmpDisplay.IsAllocated() && m_bmpBase.GetWidth() == m_bmpDisplay.GetWidth()
           && m_bmpBase.GetHeight() == m_bmpDisplay.GetHeight()
           && m_bmpBase.GetBitsPerPixel() == m_bmpDisplay.GetBitsPerPixel()
           && m_bmpDisplay.GetWidth() == m_nWidth && m_bmpDisplay.GetHeight() == m_nHeight;
}

// Makes the base equal to the display. rc names a further area to copy, for changes that the noted
// difference may not cover.
void CPaintImage::CopyDisplayToBase(const CRect& rc)
{
    if (!BaseMatchesDisplayShape()) {
        // With differing shapes no block copy is possible, so the base takes the display's pixels
        // as a whole.
        m_bmpBase.Share(m_bmpDisplay);
    } else if (!m_bmpBase.SharesPixelsWith(m_bmpDisplay)) {
        // in place, the whole image when where they differ is not known
        CopyBlock(m_bmpBase, m_bmpDisplay, DisplayDiffers());
        CopyBlock(m_bmpBase, m_bmpDisplay, rc);
    }
    m_rcDisplayDiffers = CRect();
    m_bDiffersKnown = TRUE;
}

// Redraws the display as the base with the piece on top. fx and fy must be the position m_rcFloat
// was computed for, because the target comes from that rectangle and the source offset from these.
BOOL CPaintImage::CompositeSelection(int fx, int fy, int fw, int fh, int opacityPercent)
{
    if (!HasFloatingSelection() || !m_bmpFloat.IsAllocated() || !m_bmpBase.IsAllocated())
        return FALSE;
    // Percent becomes 0 to 255 with the fraction cut off: 100 gives 255, and 50 gives 127.5, so
    // 127.
    const int opacity = static_cast<int>(std::clamp(opacityPercent, 0, 100) * 255.0 / 100.0);
    const int ox = fx < 0 ? -fx : 0;
    const int oy = fy < 0 ? -fy : 0;
    // The piece is drawn into pixels the display holds alone; without room
    // for them the display stays as it is and the piece is not shown.
    try {
        m_bmpDisplay.Unshare();
    } catch (const std::bad_alloc&) {
        return FALSE;
    }

    const CRect whole(0, 0, m_nWidth, m_nHeight);
    CRect rc;
    rc.IntersectRect(m_rcFloat, whole);
    // The displayed image is the base again: outside what the last composite
    // drew it is already, so only that and the new rectangle are copied.
    CRect changed = whole;
    if (m_bDiffersKnown && BaseMatchesDisplayShape()) {
        const CRect old = DisplayDiffers();
        // Restoring the old area removes the piece from where it was drawn last. The new rectangle
        // is restored as well, so the blend below starts from base pixels and not from an earlier
        // blend.
        CopyBlock(m_bmpDisplay, m_bmpBase, old);
        CopyBlock(m_bmpDisplay, m_bmpBase, rc);
        changed = Bounding(old, rc);
    } else {
        m_bmpDisplay = m_bmpBase;
    }

    // The floating mask has the floating bitmap's size; fw and fh only bound
    // the loop, so a stale size never reads past either.
    const int floatW = m_bmpFloat.GetWidth();
    const int floatH = m_bmpFloat.GetHeight();
    // The part cut off at the left is no longer available in the source. With a piece 10 wide at
    // fx = -3, ox is 3 and at most 7 columns remain.
    const int cols = std::min(rc.Width(), std::min(fw, floatW) - ox);
    const int rows = std::min(rc.Height(), std::min(fh, floatH) - oy);
    const bool hard = UsesHardMask();
    for (int i = 0; i < rows && cols > 0; ++i) {
        BYTE* dst = m_bmpDisplay.RowPtr(rc.top + i) + std::size_t(rc.left) * 3;
        const BYTE* src = m_bmpFloat.RowPtr(oy + i) + std::size_t(ox) * 3;
        const BYTE* m = m_pFloatMask + std::size_t(oy + i) * floatW + ox;
        for (int j = 0; j < cols; ++j, dst += 3, src += 3) {
            // Opacity is applied before the rounding below, so with a hard mask it decides whether
            // a pixel shows at all instead of blending it.
            int a = INT_MULT(m[j], opacity);
            if (hard)
                a = a > 127 ? 255 : 0;
            if (a == 0)
                continue;
            if (a == 255) { // the full step lands exactly on the floating pixel
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                continue;
            }
            dst[0] = WeightedStep(dst[0], src[0], a);
            dst[1] = WeightedStep(dst[1], src[1], a);
            dst[2] = WeightedStep(dst[2], src[2], a);
        }
    }
    // The area covers the old and new places, so views also redraw where the piece has left.
    NotifyAreaChanged(changed);
    // Outside this rectangle the display equals the base. The next composite and CopyDisplayToBase
    // rely on that to copy only this part.
    m_rcDisplayDiffers = rc;
    m_bDiffersKnown = TRUE;
    return TRUE;
}

// Swaps whole three-byte pixels from both ends towards the middle, so the colour order inside a
// pixel stays. With an odd width the middle column is not touched. The display changes only with
// the next composite.
void CPaintImage::FlipSelectionHorz()
{
    const int w = m_bmpFloat.GetWidth();
    for (int r = 0; r < m_bmpFloat.GetHeight(); ++r) {
        BYTE* row = m_bmpFloat.RowPtr(r);
        for (int c = 0; c < w / 2; ++c)
            std::swap_ranges(row + std::size_t(c) * 3, row + std::size_t(c) * 3 + 3, row + std::size_t(w - 1 - c) * 3);
    }
    // Only the pixels turn: the mask and the outline stay where they are.
}

// Swaps whole rows from top and bottom. With an odd height the middle row stays, and the mask is
// not turned.
void CPaintImage::FlipSelectionVert()
{
    const int h = m_bmpFloat.GetHeight();
    const std::size_t bytes = std::size_t(m_bmpFloat.GetBytesPerLine());
    for (int r = 0; r < h / 2; ++r)
        std::swap_ranges(m_bmpFloat.RowPtr(r), m_bmpFloat.RowPtr(r) + bytes, m_bmpFloat.RowPtr(h - 1 - r));
}

// Finds the smallest box around the nonzero mask bytes and stores it as valid for the whole image.
// Bytes outside within are not looked at, so the caller must know that they are zero.
void CPaintImage::FindMaskBox(const CRect& within) noexcept
{
    CRect area;
    area.IntersectRect(within, CRect(0, 0, m_nWidth, m_nHeight));
    int bx1 = m_nWidth, by1 = m_nHeight, mx = -1, my = -1;
    if (m_pMask && !area.IsRectEmpty()) {
        for (int y = area.top; y < area.bottom; ++y) {
            const BYTE* row = m_pMask + std::size_t(y) * m_nWidth;
            int first = -1, last = -1;
            for (int x = area.left; x < area.right; ++x)
                if (row[x]) {
                    first = x;
                    break;
                }
            if (first < 0)
                continue;
            // Column first is known to be set, so this scan from the right always finds a last
            // column.
            for (int x = area.right - 1; x >= first; --x)
                if (row[x]) {
                    last = x;
                    break;
                }
            bx1 = std::min(bx1, first);
            mx = std::max(mx, last);
            by1 = std::min(by1, y);
            my = y;
        }
    }
    // No row had a set byte, so mx still has its starting value.
    if (mx < 0) {
        NoteMaskEmpty();
        return;
    }
    m_bMaskEmpty = FALSE;
    m_nMaskX1 = bx1;
    m_nMaskY1 = by1;
    // The right and bottom edges are exclusive: selected columns 4 to 9 are stored as 4 and 10.
    m_nMaskX2 = std::clamp(mx + 1, 0, m_nWidth);
    m_nMaskY2 = std::clamp(my + 1, 0, m_nHeight);
    m_bMaskBoxValid = TRUE;
}

// Scans only when no valid box is stored, so code that writes mask bytes must renew or invalidate
// the box. Any nonzero byte counts here, while IsSelected asks for more than 127.
BOOL CPaintImage::GetMaskBounds(int& x1, int& y1, int& x2, int& y2)
{
    if (!m_bMaskBoxValid)
        FindMaskBox(CRect(0, 0, m_nWidth, m_nHeight));
    x1 = m_nMaskX1;
    y1 = m_nMaskY1;
    x2 = m_nMaskX2;
    y2 = m_nMaskY2;
    return m_bMaskEmpty ? FALSE : TRUE;
}

BOOL CPaintImage::IsSelected(int x, int y)
{
    // A stored box rejects outside points without reading the mask. If none is valid, no scan is
    // started and the byte itself decides.
    if (m_bMaskBoxValid) {
        if (m_bMaskEmpty || x < m_nMaskX1 || x >= m_nMaskX2 || y < m_nMaskY1 || y >= m_nMaskY2)
            return FALSE;
    }
    if (!m_pMask || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return FALSE;
    return m_pMask[std::size_t(y) * m_nWidth + x] > 127 ? TRUE : FALSE;
}

// Moves the selection's outline and leaves the pixels in place. FALSE means that memory ran out;
// with nothing selected the step is still recorded and a floating piece is still put down.
BOOL CPaintImage::OffsetMask(int dx, int dy)
{
    // The moved bytes are taken first, so once the step is recorded nothing
    // can fail: a failed recording leaves everything as it was.
    CRect target;
    std::vector<BYTE> moved;
    try {
        target = TakeMovedMask(dx, dy, moved);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    const bool done = RunRecorded(
        *this,
        [&] {
            if (!SaveUndoSelection(this, UNDO_SELECT_MOVE))
                throw std::bad_alloc();
        },
        [&] {
            // The pixels stay where they are: a floating piece is put down.
            PutDownFloating();
            PutMovedMask(target, moved);
        });
    return done ? TRUE : FALSE;
}

// Copies the part of the selection that stays inside the image after the move, and returns where
// it goes. The mask itself is only read.
CRect CPaintImage::TakeMovedMask(int dx, int dy, std::vector<BYTE>& moved)
{
    int x1, y1, x2, y2;
    // The negative corner tells PutMovedMask to leave the mask alone. An empty target at valid
    // coordinates means that the selection has left the image and the mask must be cleared.
    if (!m_pMask || !GetMaskBounds(x1, y1, x2, y2))
        return CRect(-1, -1, -1, -1); // nothing selected: nothing moves
    // In an image 100 wide, a box from 10 to 30 moved by -15 would span -5 to 15 and is clipped to
    // 0 to 15. The copy then starts at source column 0 + 15 = 15 and takes 15 columns.
    const int tx1 = std::clamp(x1 + dx, 0, m_nWidth);
    const int ty1 = std::clamp(y1 + dy, 0, m_nHeight);
    const int tx2 = std::clamp(x2 + dx, 0, m_nWidth);
    const int ty2 = std::clamp(y2 + dy, 0, m_nHeight);
    const int w = tx2 - tx1;
    const int h = ty2 - ty1;
    if (w > 0 && h > 0) {
        moved.resize(std::size_t(w) * h);
        for (int r = 0; r < h; ++r)
            std::memcpy(moved.data() + std::size_t(r) * w, m_pMask + std::size_t(ty1 - dy + r) * m_nWidth + (tx1 - dx), std::size_t(w));
    }
    return CRect(tx1, ty1, tx2, ty2);
}

// target and moved must come from one TakeMovedMask call, since the rows in moved are packed at
// the target's width.
void CPaintImage::PutMovedMask(const CRect& target, const std::vector<BYTE>& moved)
{
    if (target.left < 0 || !m_pMask)
        return;
    const int w = target.Width(), h = target.Height();
    // Clearing is possible because the bytes were copied out before; the old and new places may
    // overlap.
    m_pMask.Clear();
    if (w > 0 && h > 0) {
        for (int r = 0; r < h; ++r)
            std::memcpy(m_pMask + std::size_t(target.top + r) * m_nWidth + target.left, moved.data() + std::size_t(r) * w, std::size_t(w));
        // The target is the old box, shifted and clipped, so it is stored without another scan.
        m_bMaskEmpty = FALSE;
        m_nMaskX1 = target.left;
        m_nMaskY1 = target.top;
        m_nMaskX2 = target.right;
        m_nMaskY2 = target.bottom;
        m_bMaskBoxValid = TRUE;
    } else {
        // The selection was moved wholly outside the image, so none of it is left.
        NoteMaskEmpty();
    }
    NotifyAreaChanged(CRect(0, 0, m_nWidth, m_nHeight));
}
