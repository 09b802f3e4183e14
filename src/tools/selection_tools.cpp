/*
 * Turns presses, drags and releases on a view into changes of an image's selection mask, which
 * holds one byte per pixel from 0 (outside) to 255 (fully selected). A press notes the image, its
 * size and whether the point was already selected; moves change just the overlay; the release
 * builds a separate mask and hands it to ApplyNewShape, or shifts the existing mask through
 * ApplyOutlineMove when the press was inside in mode 1. The polygon gathers vertices over several
 * presses and is applied by a double click, while the wand grows its region on the press and
 * applies it on the release. Image changes run as two steps under RunRecorded, first the recording
 * and then the change, and a std::bad_alloc thrown from either is how they report failure.
 * LiftMaskBox is the common end of both paths: it lifts the box around the mask, or ends the
 * selection if the mask is empty.
 */
#include "tools/selection_tools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/message_sink.h"
#include "tools/mask_ops.h"
#include "tools/region_grower.h"
#include "tools/tool_options.h"
#include "tools/view_overlay.h"

namespace {

// Shown when CRectSelectTool finds that an ellipse placed at the mouse would miss the image
// altogether.
const char kNothingSelected[] = "경고: 픽셀이 선택되지 않았습니다.";

// Runs ahead of anything that saves, shifts or combines the mask, because those steps index it as
// width * height bytes of the current image.
void EnsureMask(CPaintImage& image)
{
    if (!image.m_pMask.Fits(image.m_nWidth, image.m_nHeight))
        image.ResetMask();
}

// Accepts null, so callers can pass on whatever the view returned without a check of their own.
bool HasImage(const CPaintImage* image)
{
    return image && image->m_nWidth > 0 && image->m_nHeight > 0 && image->m_bmpDisplay.IsAllocated();
}

} // namespace

// ------------------------------------------------------------------ shared finish

bool HasSelectionToEnd(CPaintImage& image)
{
    // The four bounds are required outputs of GetMaskBounds; here just its result counts, namely
    // whether any pixel is selected.
    int x1, y1, x2, y2;
    return image.HasFloatingSelection() || image.SelectionOn() || image.SelectionActive() || image.FloatDetached()
        || (image.m_pMask && image.GetMaskBounds(x1, y1, x2, y2));
}

// Returns TRUE both when the selection was ended and when there was none; FALSE means the recorded
// step failed. With record false the selection ends without an undo entry, which the polygon tool
// uses for its first edge.
BOOL DeselectImage(CPaintImage& image, bool record)
{
    // Nothing to end: no step, so the redo rows stay and the picture is not
    // marked changed.
    if (!HasSelectionToEnd(image))
        return TRUE;
    return RunRecorded(
               image,
               [&] {
                   // Throwing, rather than returning, is what tells RunRecorded that the step
                   // could not be saved, so the selection is not ended without its undo entry.
                   if (record && !SaveUndoSelection(&image, UNDO_SELECT_NONE))
                       throw std::bad_alloc();
               },
               [&] {
                   image.PutDownFloating();
                   image.EndSelection();
               })
               ? TRUE
               : FALSE;
}

// Lifts the mask's bounding box, widened by margin on each side and cut to the image. In a 100
// pixel wide image, columns 2 to 20 with margin 5 become 0 to 25. FALSE means an empty mask, not
// an error; running out of memory is thrown, so call this inside RunRecorded.
BOOL LiftMaskBox(CPaintImage& image, int margin)
{
    int x1, y1, x2, y2;
    if (!image.m_pMask || !image.GetMaskBounds(x1, y1, x2, y2)) {
        // Nothing selected: no floating selection to lift (an empty box would
        // come out inside out).
        image.EndSelection();
        return FALSE;
    }
    // A negative margin would shrink the box and could cut off selected pixels.
    margin = std::max(0, margin);
    x1 = std::clamp(x1 - margin, 0, image.m_nWidth);
    y1 = std::clamp(y1 - margin, 0, image.m_nHeight);
    x2 = std::clamp(x2 + margin, 0, image.m_nWidth);
    y2 = std::clamp(y2 + margin, 0, image.m_nHeight);
    if (!image.LiftBox(CRect(x1, y1, x2, y2)))
        throw std::bad_alloc(); // the caller's step takes the image back
    return TRUE;
}

// Sets the part of the rectangle that lies on the image to 255 and leaves the other bytes alone.
// With x = -3 and w = 5, columns 0 and 1 are filled; a zero or negative size fills nothing.
void FillRectMask(BYTE* mask, int width, int height, int x, int y, int w, int h)
{
    // Both ends are clamped separately, so a rectangle wholly to one side collapses to x1 == x2
    // and is caught by the test below.
    const int x1 = std::clamp(x, 0, width), x2 = std::clamp(x + w, 0, width);
    const int y1 = std::clamp(y, 0, height), y2 = std::clamp(y + h, 0, height);
    if (x2 <= x1 || y2 <= y1)
        return;
    for (int r = y1; r < y2; ++r)
        std::memset(mask + std::size_t(r) * width + x1, 255, std::size_t(x2 - x1));
}

// Adds value to a run of pixels in one row, clipped to the image. FillEllipseMask calls it with
// runs that may begin left of column 0 or end past the last one.
void AddMaskSpan(BYTE* mask, int width, int height, int x, int y, int length, int value)
{
    if (y < 0 || y >= height)
        return;
    const int x1 = std::clamp(x, 0, width), x2 = std::clamp(x + length, 0, width);
    BYTE* row = mask + std::size_t(y) * width;
    // The sum saturates: 200 + 96 is stored as 255 instead of wrapping round to 40.
    for (int i = x1; i < x2; ++i)
        row[i] = static_cast<BYTE>(std::min(255, row[i] + value));
}

// Draws an antialiased ellipse row by row. Each pixel gets a coverage value from the distance
// between its centre and the outline, and neighbours of equal value are joined into one
// AddMaskSpan call. For a 4 x 4 ellipse at 0, 0 the top row comes out as 96, 234, 234, 96. Values
// are added to the mask, so it has to start at zero for these numbers to hold.
void FillEllipseMask(BYTE* mask, int width, int height, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    // Squares of the half axes: w = 4 gives a2 = 4, a half width of 2.
    const double a2 = double(w) * w / 4.0, b2 = double(h) * h / 4.0;
    // The centre halves the size in whole pixels: a 1 x 1 ellipse is a
    // partly covered pixel, not a full one.
    const double cx = x + w / 2, cy = y + h / 2;
    for (int i = y; i < y + h; ++i) {
        if (i < 0 || i >= height)
            continue;
        // start and last describe the run still open: its first column and its value. A value of 0
        // means there is no run to write.
        int start = x, last = 0;
        const double dy2 = (i + 0.5 - cy) * (i + 0.5 - cy);
        int j = x;
        for (; j < x + w; ++j) {
            const double dx2 = (j + 0.5 - cx) * (j + 0.5 - cx);
            double dist;
            if (dy2 == 0) {
                dist = -1;
            } else {
                // The outline is measured along the ray from the centre through the pixel. With t
                // = dx2 / dy2 fixed, the ellipse equation gives e, the squared height where the
                // ray meets the outline, and t * e is the squared width there. In the 4 x 4 case
                // the corner pixel has t = 1 and e = 2, so boundary is 2 and dist is about 2.12 -
                // 2 = 0.12.
                const double t = dx2 / dy2;
                const double e = a2 / (t + a2 / b2);
                const double boundary = std::sqrt(t * e + e);
                dist = std::sqrt(dx2 + dy2) - boundary;
            }
            // dist is negative inside. A band one pixel wide around the outline maps linearly to
            // coverage: -0.5 gives 255, 0 gives 127 and 0.5 gives 0.
            int value = 0;
            if (dist < -0.5)
                value = 255;
            else if (dist < 0.5)
                value = static_cast<int>((1 - (dist + 0.5)) * 255);
            // The open run is written before start and last are overwritten below; columns start
            // to j - 1 carry the old value.
            if (value != last && last != 0)
                AddMaskSpan(mask, width, height, start, i, j - start, last);
            if (value != last) {
                start = j;
                last = value;
                // The row is symmetric about the centre: jump over the full middle.
                if (value == 255 && j < cx)
                    j = static_cast<int>(cx + (cx - j) - 1);
            }
        }
        // A run that reaches the right end of the box meets no further change of value, so it is
        // written here.
        if (last != 0)
            AddMaskSpan(mask, width, height, start, i, j - start, last);
    }
}

// Returns exactly width * height bytes, the size that ApplyNewShape insists on. Points are in
// image pixels, not client ones.
std::vector<BYTE> RasterizeSelectionPolygon(const std::vector<PolyPoint>& points, int width, int height)
{
    CPolygonRaster raster;
    raster.Init(width, height, 3);
    if (!points.empty())
        raster.AddPolyline(points);
    std::vector<BYTE> mask = raster.Render();
    // Fixes the length whatever Render returned, padding with unselected bytes. Negative sizes are
    // raised to 0 first, since they would turn into huge values as std::size_t.
    mask.resize(std::size_t(std::max(0, width)) * std::max(0, height), 0);
    return mask;
}

// ------------------------------------------------------------------ CSelectTool

int CSelectTool::Mode()
{
    if (const int held = HeldSelectionMode())
        return held;
    return std::clamp(CurrentToolOptions().GetValue({"Floater", "Mode"}), 1, 4);
}

void CSelectTool::SetMode(int mode) { CurrentToolOptions().SetSelectionMode(mode); }

int CSelectTool::FeatherRadius() { return std::max(0, CurrentToolOptions().GetValue({"Floater", "Feather"})); }

void CSelectTool::OnKeyDown(UINT nChar, UINT, UINT) { HoldSelectionModifier(nChar, true); }

void CSelectTool::OnKeyUp(UINT nChar, UINT, UINT) { HoldSelectionModifier(nChar, false); }

// Shows the move cursor where a press would drag the outline, which takes both mode 1 and a
// selected pixel under the mouse. The call brings no position, so the point of the last mouse move
// is used.
BOOL CSelectTool::OnSetCursor(ToolHost* pWnd, UINT)
{
    int cursor = ToolCursor();
    if (pWnd) {
        CPaintImage* image = pWnd->GetViewImage();
        if (image && Mode() == MASK_COMBINE_NEW) {
            const CPoint p = pWnd->ClientToImage(m_ptLastMove);
            if (image->IsSelected(p.x, p.y))
                cursor = IDC_SELECT_MOVE_OUTLINE;
        }
        pWnd->SetToolCursor(cursor);
    }
    return TRUE;
}

// Combines a freshly drawn mask with the image's own as one undoable step. temp is feathered in
// place, so its contents are not reusable afterwards; the selection already on the image is not
// blurred again. In mode 1 the old mask is cleared first, so the shape meets an empty one. An
// empty outcome still counts as success.
BOOL CSelectTool::ApplyNewShape(CPaintImage& image, int code, std::vector<BYTE>& temp, int op, double feather,
                                int margin)
{
    const int w = image.m_nWidth, h = image.m_nHeight;
    // temp may have been sized at the press. If the image has changed size since then, the shape
    // is refused here before any loop over w * h could run past its end.
    if (temp.size() != std::size_t(w) * h)
        return FALSE;
    return RunRecorded(
               image,
               [&] {
                   EnsureMask(image);
                   if (!SaveUndoSelection(&image, code))
                       throw std::bad_alloc();
               },
               [&] {
                   image.PutDownFloating();
                   if (op == MASK_COMBINE_NEW)
                       image.m_pMask.Clear();
                   ::FeatherMask(temp.data(), w, h, feather);
                   ::ChannelCombineMask(image.m_pMask, temp.data(), w, h, op, &image);
                   // The result is ignored on purpose: FALSE means that nothing stayed selected
                   // and the selection has already been ended.
                   LiftMaskBox(image, margin);
               })
               ? TRUE
               : FALSE;
}

// Shifts the mask by whole image pixels and lifts its box anew. The shift happens in the first
// step, so LiftMaskBox sees the mask in its new place; if no selected pixel remains, it ends the
// selection.
BOOL CSelectTool::ApplyOutlineMove(CPaintImage& image, int dx, int dy, int margin)
{
    return RunRecorded(
               image,
               [&] {
                   EnsureMask(image);
                   if (!image.OffsetMask(dx, dy))
                       throw std::bad_alloc();
               },
               [&] { LiftMaskBox(image, margin); })
               ? TRUE
               : FALSE;
}

// offset is the whole distance from the press, not from the last move: the mask stays put until
// the release, so each call starts from the same marquee outline and replaces the previous drag
// picture.
void CSelectTool::ShowOutlineDrag(ToolHost* view, CPoint offset)
{
    std::vector<OverlayItem> items;
    for (const OutlineSegment& s : view->GetMarqueeOutline()) {
        OverlayItem item = OverlayItem::MakeLine({s.x1 + offset.x, s.y1 + offset.y}, {s.x2 + offset.x, s.y2 + offset.y});
        item.patterned = true;
        items.push_back(std::move(item));
    }
    view->Overlay().Set(OverlayKey::kTool, std::move(items));
    m_bOutlineShown = true;
}

void CSelectTool::ClearFeedback(ToolHost* view)
{
    if (view)
        view->Overlay().Clear(OverlayKey::kTool);
    m_bOutlineShown = false;
}

void CSelectTool::Refresh(ToolHost* view)
{
    if (view)
        view->Invalidate();
}

CPaintImage* CSelectTool::PressImage(ToolHost* view)
{
    CPaintImage* image = view ? view->GetViewImage() : nullptr;
    return HasImage(image) ? image : nullptr;
}

// Common start of a press for the rectangle, lasso and polygon. The feather radius is read once
// here, so changing the option during a drag has no effect on that drag. A null result leaves
// m_nButtonDown at 0, which makes the following moves and the release do nothing.
CPaintImage* CSelectTool::BeginPress(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintTool::OnLButtonDown(view, nFlags, point);
    m_nFeather = FeatherRadius();
    CPaintImage* image = PressImage(view);
    if (!image)
        m_nButtonDown = 0;
    return image;
}

// Stores what the later events rely on. The image size is copied because shapes are rasterized to
// it, and m_pView lets Deactivate finish a drag without an event to supply the view.
void CSelectTool::HoldPress(ToolHost* view, CPaintImage* image, CPoint point)
{
    m_pView = view;
    m_nButtonDown = 1;
    m_pImage = image;
    m_nImageWidth = image->m_nWidth;
    m_nImageHeight = image->m_nHeight;
    m_ptLastMove = point;
}

// Scales a client distance to image pixels and drops the fraction towards zero: at zoom 2 a drag
// of -3 gives -1, and at zoom 4 a drag of 3 gives 0. A missing view or a zoom that is not positive
// counts as zoom 1.
CPoint CSelectTool::OffsetToImage(const ToolHost* view, CPoint offset)
{
    const double zoom = view && view->GetZoom() > 0 ? view->GetZoom() : 1.0;
    return {static_cast<int>(offset.x / zoom), static_cast<int>(offset.y / zoom)};
}

// Tests against m_pImage, so HoldPress has to run before it.
bool CSelectTool::PressedInside(ToolHost* view, CPoint client) const
{
    if (!m_pImage)
        return false;
    const CPoint p = view->ClientToImage(client);
    return m_pImage->IsSelected(p.x, p.y) != FALSE;
}

void CSelectTool::ReportOutOfMemory(ToolHost* view)
{
    if (view)
        ::ReportOutOfMemory(*view, true);
}

// ------------------------------------------------------------------ rectangle and ellipse

void CRectSelectTool::FillShape(BYTE* mask, int x, int y, int w, int h) const
{
    FillRectMask(mask, m_nImageWidth, m_nImageHeight, x, y, w, h);
}

void CEllipseSelectTool::FillShape(BYTE* mask, int x, int y, int w, int h) const
{
    FillEllipseMask(mask, m_nImageWidth, m_nImageHeight, x, y, w, h);
}

// True as soon as the box of the Width and Height options, placed with its top left corner at p,
// overlaps or touches the image; it need not lie inside. With the image's left edge at client 0
// and a scaled width of 20, p.x = -20 still passes and -21 does not.
bool CRectSelectTool::EllipseFits(ToolHost* view, CPoint p) const
{
    const double zoom = view->GetZoom();
    const int fw = static_cast<int>(CurrentToolOptions().GetValue({"Floater", "Width"}) * zoom);
    const int fh = static_cast<int>(CurrentToolOptions().GetValue({"Floater", "Height"}) * zoom);
    const CPoint o = view->GetImageOrigin();
    return !(p.x + fw - o.x < 0 || o.x + m_nImageWidth * zoom < p.x || p.y + fh - o.y < 0 ||
             o.y + m_nImageHeight * zoom < p.y);
}

// Sets the band's two corners in client coordinates. In the free style the press sets both corners
// and a drag moves the second; in the fixed style the whole band follows the mouse. Returns false
// just for a fixed ellipse pressed where it would miss the image, with m_nPoints at 0 so that
// DrawBand shows nothing.
bool CRectSelectTool::PlaceBand(ToolHost* view, CPoint point, bool press)
{
    const bool fixed = CurrentToolOptions().GetValue({"Floater", "Style"}) == 1;
    const double zoom = view->GetZoom();
    const CPoint o = view->GetImageOrigin();
    const double right = o.x + m_nImageWidth * zoom, bottom = o.y + m_nImageHeight * zoom;
    auto clamp = [&](CPoint p) {
        return CPoint{static_cast<int>(std::clamp(double(p.x), double(o.x), right)),
                      static_cast<int>(std::clamp(double(p.y), double(o.y), bottom))};
    };
    // A rectangle's corners are held to the image, while an ellipse may reach beyond it: clamping
    // a corner would change its curve, and AddMaskSpan clips the pixels later anyway.
    if (!fixed) {
        if (press) {
            m_pt[0] = IsEllipse() ? point : clamp(point);
            m_pt[1] = m_pt[0];
        } else {
            m_pt[1] = IsEllipse() ? point : clamp(point);
        }
        m_nPoints = 2;
        return true;
    }
    const int fw = static_cast<int>(CurrentToolOptions().GetValue({"Floater", "Width"}) * zoom);
    const int fh = static_cast<int>(CurrentToolOptions().GetValue({"Floater", "Height"}) * zoom);
    if (IsEllipse()) {
        if (press && !EllipseFits(view, point)) {
            m_nPoints = 0;
            return false;
        }
        m_pt[0] = point;
    } else {
        // With the image at client 10 to 110 and a band 30 wide, a press at 95 would end at 125,
        // so the left side moves to 80. A band wider than the image keeps its right side on the
        // edge and sticks out on the left, where FillRectMask cuts it.
        CPoint p = clamp(point);
        // Pushed back so that the fixed rectangle ends at the image's edge.
        if (m_nImageWidth * zoom <= p.x + fw - o.x)
            p.x = static_cast<int>(right - fw);
        if (m_nImageHeight * zoom <= p.y + fh - o.y)
            p.y = static_cast<int>(bottom - fh);
        m_pt[0] = p;
    }
    m_pt[1] = {m_pt[0].x + fw, m_pt[0].y + fh};
    m_nPoints = 2;
    return true;
}

void CRectSelectTool::DrawBand(ToolHost* view)
{
    if (m_nPoints < 2) {
        view->Overlay().Clear(OverlayKey::kTool);
        return;
    }
    // Dragging up or left leaves the second corner before the first, so the rectangle is put in
    // order for drawing.
    CRect r(m_pt[0].x, m_pt[0].y, m_pt[1].x, m_pt[1].y);
    r.NormalizeRect();
    view->Overlay().Set(OverlayKey::kTool, IsEllipse() ? OverlayItem::MakeEllipse(r) : OverlayItem::MakeRect(r));
}

void CRectSelectTool::OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintImage* image = BeginPress(view, nFlags, point);
    if (!image)
        return;
    HoldPress(view, image, point);
    m_nPoints = 0;
    m_bPressedInSelection = PressedInside(view, point) ? 1 : 0;
    if (!PlaceBand(view, point, true))
        view->MessageBox(kNothingSelected, MB_OK);
    DrawBand(view);
}

void CRectSelectTool::OnMouseMove(ToolHost* view, UINT nFlags, CPoint point)
{
    m_ptLastMove = point;
    if (!m_nButtonDown || !(nFlags & MK_LBUTTON))
        return;
    // Both conditions are checked on each move, so changing the mode during the drag switches
    // between moving the outline and drawing a band.
    if (m_bPressedInSelection && Mode() == MASK_COMBINE_NEW) {
        m_pt[1] = point;
        m_nPoints = 2;
        ShowOutlineDrag(view, {point.x - m_pt[0].x, point.y - m_pt[0].y});
        return;
    }
    PlaceBand(view, point, false);
    DrawBand(view);
}

void CRectSelectTool::OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintImage* image = m_pImage;
    CPaintTool::OnLButtonUp(view, nFlags, point);
    ClearFeedback(view);
    if (!m_nButtonDown)
        return;
    if (IsEllipse() && !EllipseFits(view, point)) {
        m_nButtonDown = 0;
        m_pView = nullptr;
        Refresh(view);
        view->MessageBox(kNothingSelected, MB_OK);
        return;
    }
    m_nButtonDown = 0;
    m_pView = nullptr;
    CRect r(m_pt[0].x, m_pt[0].y, m_pt[1].x, m_pt[1].y);
    r.NormalizeRect();
    if (m_nPoints < 2 || r.Width() == 0 || r.Height() == 0) {
        // A click without a drag ends the selection.
        if (!DeselectImage(*image, true))
            ReportOutOfMemory(view);
    } else {
        // Until here the band is in client coordinates; FillShape works in image pixels.
        const CRect ir = view->ClientRectToImage(r);
        ApplySelection(view, ir.left, ir.top, ir.Width(), ir.Height(), Mode());
    }
    Refresh(view);
}

// Either moves the outline, in which case x, y, w and h are not used, or rasterizes the shape and
// combines it. The feather radius is passed twice, as the blur and as the margin of the lifted
// box, so that the box leaves room around the softened edge.
void CRectSelectTool::ApplySelection(ToolHost* view, int x, int y, int w, int h, int op)
{
    CPaintImage* image = m_pImage;
    if (!image)
        return;
    if (m_bPressedInSelection && op == MASK_COMBINE_NEW) {
        const CPoint d = OffsetToImage(view, {m_pt[1].x - m_pt[0].x, m_pt[1].y - m_pt[0].y});
        if (!ApplyOutlineMove(*image, d.x, d.y, m_nFeather))
            ReportOutOfMemory(view);
        m_bPressedInSelection = 0;
        return;
    }
    // Covers the allocation of temp, which happens outside RunRecorded; failures inside the step
    // come back as FALSE and are reported the same way.
    try {
        std::vector<BYTE> temp(std::size_t(m_nImageWidth) * m_nImageHeight, 0);
        FillShape(temp.data(), x, y, w, h);
        if (!ApplyNewShape(*image, IsEllipse() ? UNDO_SELECT_ELLIPSE : UNDO_SELECT_RECT, temp, op, m_nFeather,
                           m_nFeather))
            ReportOutOfMemory(view);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(view);
    }
}

// Changing tools during a drag finishes it as though the button had been released at the second
// corner.
void CRectSelectTool::Deactivate()
{
    if (m_nButtonDown && m_pView)
        OnLButtonUp(m_pView, 0, m_pt[1]);
    m_nButtonDown = 0;
    m_pView = nullptr;
}

// ------------------------------------------------------------------ lasso

void CLassoSelectTool::OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintImage* image = BeginPress(view, nFlags, point);
    if (!image)
        return;
    HoldPress(view, image, point);
    m_points.clear();
    // Room for the maximum is taken at once, so the moves never have to reallocate the path.
    m_points.reserve(kMaxPoints);
    m_points.push_back(point);
    m_bPressedInSelection = PressedInside(view, point) ? 1 : 0;
}

void CLassoSelectTool::OnMouseMove(ToolHost* view, UINT nFlags, CPoint point)
{
    m_ptLastMove = point;
    if (!m_nButtonDown || !(nFlags & MK_LBUTTON) || m_points.empty())
        return;
    if (m_bPressedInSelection && Mode() == MASK_COMBINE_NEW) {
        ShowOutlineDrag(view, {point.x - m_points[0].x, point.y - m_points[0].y});
        return;
    }
    // Once kMaxPoints is reached, further moves are dropped and the path stays as it is. Points
    // are kept in client coordinates until the release.
    if (int(m_points.size()) < kMaxPoints) {
        m_points.push_back(point);
        view->Overlay().Set(OverlayKey::kTool, OverlayItem::MakePolyline(m_points));
    }
}

// Chooses between three outcomes: a single point outside the selection deselects, a path is
// rasterized and combined, and a press inside in mode 1 moves the outline. The release point is
// used just for that move; it is not added to the path.
void CLassoSelectTool::OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintImage* image = m_pImage;
    CPaintTool::OnLButtonUp(view, nFlags, point);
    ClearFeedback(view);
    if (!m_nButtonDown)
        return;
    m_nButtonDown = 0;
    m_pView = nullptr;
    // Read once, so the choice of branch and the combine step use the same mode even if a modifier
    // key changes.
    const int op = Mode();
    if (m_points.size() == 1 && !m_bPressedInSelection) {
        if (!DeselectImage(*image, true))
            ReportOutOfMemory(view);
    } else if (!m_bPressedInSelection || op != MASK_COMBINE_NEW) {
        try {
            std::vector<PolyPoint> pts;
            pts.reserve(m_points.size());
            for (const CPoint& p : m_points) {
                const CPoint ip = view->ClientToImage(p);
                pts.push_back({double(ip.x), double(ip.y)});
            }
            std::vector<BYTE> temp = RasterizeSelectionPolygon(pts, m_nImageWidth, m_nImageHeight);
            if (!ApplyNewShape(*image, UNDO_SELECT_LASSO, temp, op, m_nFeather, m_nFeather))
                ReportOutOfMemory(view);
        } catch (const std::bad_alloc&) {
            ReportOutOfMemory(view);
        }
    } else {
        // A press inside in mode 1 moves the outline, by zero too.
        const CPoint d = OffsetToImage(view, {point.x - m_points[0].x, point.y - m_points[0].y});
        if (!ApplyOutlineMove(*image, d.x, d.y, m_nFeather))
            ReportOutOfMemory(view);
    }
    m_bPressedInSelection = 0;
    m_points.clear();
    m_points.shrink_to_fit();
    Refresh(view);
}

// Finishes the path at its last stored point. Moves that drag the outline store no points, so an
// outline drag cut short this way ends with an offset of zero.
void CLassoSelectTool::Deactivate()
{
    if (m_nButtonDown && m_pView)
        OnLButtonUp(m_pView, 0, m_points.empty() ? CPoint() : m_points.back());
    m_nButtonDown = 0;
    m_pView = nullptr;
}

// ------------------------------------------------------------------ polygon

void CPolygonSelectTool::Reset()
{
    m_vertices.clear();
    m_vertices.shrink_to_fit();
    m_nStarted = 0;
    m_bDeselectedThisPolygon = false;
    m_pPolygonImage = nullptr;
}

void CPolygonSelectTool::ShowEdges(ToolHost* view)
{
    // One path: the overlay inverts, so an edge drawn twice (the placed edge
    // after its release is also the last vertex pair) would vanish.
    std::vector<CPoint> path = m_vertices;
    if (path.empty())
        path = {m_ptEdgeStart, m_ptEdgeEnd};
    else if (path.back() != m_ptEdgeEnd)
        path.push_back(m_ptEdgeEnd);
    view->Overlay().Set(OverlayKey::kTool, OverlayItem::MakePolyline(std::move(path)));
}

// Each press begins an edge. The first one starts and ends at the mouse; a later one starts where
// the previous edge ended, so the edges join up without the user having to hit the old vertex.
void CPolygonSelectTool::OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintImage* image = BeginPress(view, nFlags, point);
    if (!image)
        return;
    // A polygon begun on another image is not continued here.
    if (m_nStarted && m_pPolygonImage != image)
        Reset();
    if (!m_nStarted)
        m_bDeselectedThisPolygon = false;
    HoldPress(view, image, point);
    const CPoint ip = view->ClientToImage(point);
    if (image->m_pMask && !image->IsSelected(ip.x, ip.y) && Mode() == MASK_COMBINE_NEW) {
        // Deselect once per polygon: a step per vertex would push the real
        // undo steps out of the history.
        if (!m_bDeselectedThisPolygon && HasSelectionToEnd(*image)) {
            if (!DeselectImage(*image, true))
                ReportOutOfMemory(view);
            Refresh(view);
        }
        m_bDeselectedThisPolygon = true;
    }
    if (!m_nStarted) {
        m_vertices.clear();
        m_vertices.reserve(kMaxPoints);
        m_ptEdgeStart = m_ptEdgeEnd = point;
        m_pPolygonImage = image;
    } else {
        m_ptEdgeStart = m_ptEdgeEnd;
        m_ptEdgeEnd = point;
    }
    ShowEdges(view);
    // Asked after the possible deselect above, so the flag describes the mask as it is now and not
    // as it was when the button went down.
    int x1, y1, x2, y2;
    m_bPressedInSelection =
        (image->GetMaskBounds(x1, y1, x2, y2) && image->IsSelected(ip.x, ip.y)) ? 1 : 0;
}

void CPolygonSelectTool::OnMouseMove(ToolHost* view, UINT nFlags, CPoint point)
{
    m_ptLastMove = point;
    if (!m_nButtonDown || !(nFlags & MK_LBUTTON))
        return;
    if (m_bPressedInSelection && Mode() == MASK_COMBINE_NEW) {
        ShowOutlineDrag(view, {point.x - m_ptEdgeStart.x, point.y - m_ptEdgeStart.y});
        return;
    }
    m_ptEdgeEnd = point;
    ShowEdges(view);
}

// Fixes the edge. Pressing at A, dragging to B and releasing stores A and B; a later click at C
// adds just C, because its edge starts at B. Beyond kMaxPoints no vertex is added.
void CPolygonSelectTool::OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintImage* image = m_pImage;
    CPaintTool::OnLButtonUp(view, nFlags, point);
    if (!m_nButtonDown)
        return;
    m_nButtonDown = 0;
    m_pView = nullptr;
    if (!m_bPressedInSelection || Mode() != MASK_COMBINE_NEW) {
        if (!m_nStarted) {
            m_vertices = {m_ptEdgeStart, m_ptEdgeEnd};
            m_nStarted = 1;
            if (Mode() == MASK_COMBINE_NEW) {
                // Not recorded: a press outside the selection in mode 1 has already ended it with
                // an undo step of its own.
                DeselectImage(*image, false);
                Refresh(view);
            }
        } else if (int(m_vertices.size()) < kMaxPoints) {
            m_vertices.push_back(m_ptEdgeEnd);
        }
        ShowEdges(view);
        return;
    }
    // A press inside in mode 1: the drag moved the outline.
    ClearFeedback(view);
    const CPoint offset{point.x - m_ptEdgeStart.x, point.y - m_ptEdgeStart.y};
    if (offset.x != 0 || offset.y != 0) {
        const CPoint d = OffsetToImage(view, offset);
        if (!ApplyOutlineMove(*image, d.x, d.y, m_nFeather))
            ReportOutOfMemory(view);
        Refresh(view);
        m_bPressedInSelection = 0;
    }
    // ClearFeedback removed the polygon's edges along with the dragged outline, so an unfinished
    // polygon is drawn again.
    if (m_nStarted)
        ShowEdges(view);
}

// Closes the polygon. The double click's first press and release have already stored its point as
// a vertex, so the point passed here is not needed. The polygon is discarded afterwards even if
// applying it failed.
void CPolygonSelectTool::OnLButtonDblClk(ToolHost* view, UINT, CPoint)
{
    // Only a polygon with an edge on an image that still exists is closed.
    CPaintImage* image = PressImage(view);
    if (!m_nStarted || m_vertices.size() < 2 || !image || image != m_pPolygonImage) {
        return;
    }
    const int op = Mode();
    try {
        std::vector<PolyPoint> pts;
        pts.reserve(m_vertices.size());
        for (const CPoint& p : m_vertices) {
            const CPoint ip = view->ClientToImage(p);
            pts.push_back({double(ip.x), double(ip.y)});
        }
        // The size is taken again from the image, since it may have changed since the last press,
        // and ApplyNewShape compares the mask with the current size.
        m_nImageWidth = image->m_nWidth;
        m_nImageHeight = image->m_nHeight;
        std::vector<BYTE> temp = RasterizeSelectionPolygon(pts, m_nImageWidth, m_nImageHeight);
        if (!ApplyNewShape(*image, UNDO_SELECT_POLYGON, temp, op, m_nFeather, m_nFeather))
            ReportOutOfMemory(view);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(view);
    }
    Reset();
    ClearFeedback(view);
    Refresh(view);
}

void CPolygonSelectTool::Activate() {}

void CPolygonSelectTool::Deactivate()
{
    // The vertices are client points of the view they were placed in: an
    // unfinished polygon does not survive a change of tool.
    m_nButtonDown = 0;
    m_pView = nullptr;
    Reset();
}

// ------------------------------------------------------------------ magic wand

void CMagicWandTool::OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintTool::OnLButtonDown(view, nFlags, point);
    m_nTolerance = CurrentToolOptions().GetValue({"Floater", "Tolerance"});
    CPaintImage* image = PressImage(view);
    if (!image) {
        m_nButtonDown = 0;
        return;
    }
    view->BeginWaitCursor();
    HoldPress(view, image, point);
    m_ptCurrent = m_ptPress = point;
    const CPoint seed = view->ClientToImage(point);
    if (image->IsSelected(seed.x, seed.y))
        m_bPressedInSelection = 1;
    try {
        m_region.assign(std::size_t(m_nImageWidth) * m_nImageHeight, 0);
        // The display rows are copied one by one into a buffer without gaps, 3 bytes per pixel: in
        // an image 5 pixels wide, row 2 starts at byte 30. This way GrowSoftRegion does not depend
        // on how the bitmap spaces its rows.
        std::vector<BYTE> pixels(std::size_t(m_nImageWidth) * m_nImageHeight * 3);
        for (int y = 0; y < m_nImageHeight; ++y)
            std::memcpy(pixels.data() + std::size_t(y) * m_nImageWidth * 3, image->m_bmpDisplay.RowPtr(y),
                        std::size_t(m_nImageWidth) * 3);
        GrowSoftRegion(pixels.data(), m_nImageWidth, m_nImageHeight, seed.x, seed.y, m_nTolerance, m_region.data());
    } catch (const std::bad_alloc&) {
        // Undoes the press completely, so the release finds m_nButtonDown at 0 and does not apply
        // a half built region. The wait cursor ends before the error is reported.
        m_region.clear();
        m_region.shrink_to_fit();
        m_nButtonDown = 0;
        m_pView = nullptr;
        view->EndWaitCursor();
        ReportOutOfMemory(view);
        return;
    }
    view->SetCapture();
}

void CMagicWandTool::OnMouseMove(ToolHost* view, UINT nFlags, CPoint point)
{
    m_ptLastMove = point;
    m_ptCurrent = point;
    if (m_nButtonDown && (nFlags & MK_LBUTTON) && m_bPressedInSelection && Mode() == MASK_COMBINE_NEW)
        ShowOutlineDrag(view, {point.x - m_ptPress.x, point.y - m_ptPress.y});
}

void CMagicWandTool::OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintTool::OnLButtonUp(view, nFlags, point);
    ClearFeedback(view);
    if (!m_nButtonDown)
        return;
    Finish(view);
}

// Shared by the release and by Deactivate, which is why it takes the drag distance from
// m_ptCurrent, kept up to date by OnMouseMove, and not from an event. It expects a completed
// press, with m_pImage and m_region set.
void CMagicWandTool::Finish(ToolHost* view)
{
    m_nButtonDown = 0;
    m_pView = nullptr;
    CPaintImage* image = m_pImage;
    const int op = Mode();
    // A negative tolerance selects nothing; it must not narrow the lifted box either.
    const int margin = std::max(0, m_nTolerance);
    if (!m_bPressedInSelection || op != MASK_COMBINE_NEW) {
        // The tolerance doubles as the feather radius and the box margin here; the Feather option
        // read by the other tools plays no part.
        if (!ApplyNewShape(*image, UNDO_SELECT_WAND, m_region, op, margin, margin))
            ReportOutOfMemory(view);
    } else {
        const CPoint offset{m_ptCurrent.x - m_ptPress.x, m_ptCurrent.y - m_ptPress.y};
        if (offset.x != 0 || offset.y != 0) {
            const CPoint d = OffsetToImage(view, offset);
            if (!ApplyOutlineMove(*image, d.x, d.y, margin))
                ReportOutOfMemory(view);
        }
        // Nothing moved: the selection stays as it is.
        m_bPressedInSelection = 0;
    }
    m_region.clear();
    m_region.shrink_to_fit();
    Refresh(view);
    view->EndWaitCursor();
}

// Changing tools with the button down applies the region as a release would. OnLButtonUp does not
// run on this path, so the capture taken by the press is given back here.
void CMagicWandTool::Deactivate()
{
    if (m_nButtonDown && m_pView) {
        // Kept in a local because Finish sets m_pView to null before it has finished using the
        // view.
        ToolHost* view = m_pView;
        if (view->HasCapture())
            view->ReleaseCapture();
        ClearFeedback(view);
        Finish(view);
    }
    m_nButtonDown = 0;
    m_pView = nullptr;
}
