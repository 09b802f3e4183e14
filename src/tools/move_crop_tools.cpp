/*
 * Holds two mouse tools: one drags the floating selection, the other frames an area and crops to
 * it. A move drag records its undo step at the press, shifts the floating piece inside that step
 * on each mouse move, and at the release rebuilds the mask from it; a drag without movement takes
 * the step back. The crop frame is kept with the image, in image pixels and with a pending flag,
 * so it outlives the drag, and a press inside it followed by a release applies the crop. Both
 * tools set m_pView and m_pImage at the press.
 */
#include "tools/move_crop_tools.h"

#include <algorithm>
#include <cstring>

#include "image/global_colors.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/message_sink.h"
#include "tools/tool_options.h"
#include "tools/view_overlay.h"

// ------------------------------------------------------------------ move

namespace {


} // namespace

CPoint CMoveTool::ToImage(ToolHost* view, CPoint client) const
{
    // A drag that leaves the image stops moving the selection at its edge.
    return view->ClientToImage(ClampToImage(view, client));
}

void CMoveTool::OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintTool::OnLButtonDown(view, nFlags, point);
    m_bMoving = false;
    CPaintImage* image = view ? view->GetViewImage() : nullptr;
    if (!image) {
        m_nButtonDown = 0;
        return;
    }
    // Set even when nothing can be dragged: m_bMoving decides whether the moves and the release
    // touch the image.
    m_nButtonDown = 1;
    m_pView = view;
    m_pImage = image;
    m_nImageWidth = image->m_nWidth;
    m_nImageHeight = image->m_nHeight;
    // Only a floating selection that exists can move: the flags alone may
    // claim one that an earlier step dropped.
    if (!image->HasFloatingSelection() || !image->m_bmpFloat.IsAllocated())
        return;
    // The step waits for the drag, whose steps may yet take it back.
    if (!m_step.Record(*image, [&] {
            if (!SaveUndoBitmap(image, UNDO_SELECT_MOVE))
                throw std::bad_alloc();
        })) {
        ReportOutOfMemory(*view, true);
        return;
    }
    m_bMoving = true;
    m_bMoved = false;
    m_ptLast = ToImage(view, point);
    // Release and Refuse resume the marquee; a new way out of the drag must do so too.
    view->SuspendMarquee();
}

void CMoveTool::OnMouseMove(ToolHost* view, UINT nFlags, CPoint point)
{
    if (!m_nButtonDown || !m_bMoving || !(nFlags & MK_LBUTTON) || view != m_pView)
        return;
    CPaintImage* image = m_pImage;
    if (!image->HasFloatingSelection())
        return;
    const CPoint p = ToImage(view, point);
    if (p == m_ptLast)
        return;
    ToolOptionValues& options = CurrentToolOptions();
    // Each move adds the distance since m_ptLast, so that point advances only after a successful
    // run. With the piece at x = 40, m_ptLast at 100 and p at 103, it goes to 43.
    if (!m_step.Run([&] {
            image->MoveFloatingTo(image->m_nFloatX + p.x - m_ptLast.x, image->m_nFloatY + p.y - m_ptLast.y,
                                  g_crBackground(), options.GetValue({"Move", "Keep"}) ? TRUE : FALSE,
                                  options.GetValue({"Move", "Opacity"}));
        })) {
        Refuse(view);
        return;
    }
    m_ptLast = p; // the composite reported the area it changed
    m_bMoved = true;
}

// Reached from a failed move or a failed release. After a failed move m_nButtonDown stays set, and
// the release then finds m_bMoving false and only clears the press.
void CMoveTool::Refuse(ToolHost* view)
{
    // The drag was taken back: the piece is where the press found it.
    m_bMoving = false;
    m_ptLast = {-1, -1};
    if (view->HasCapture())
        view->ReleaseCapture();
    view->ResumeMarquee();
    view->Invalidate();
    ReportOutOfMemory(*view, true);
}

void CMoveTool::OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintTool::OnLButtonUp(view, nFlags, point);
    if (!m_nButtonDown)
        return;
    Release(view);
}

void CMoveTool::Release(ToolHost* view)
{
    m_nButtonDown = 0;
    m_pView = nullptr;
    if (!m_bMoving)
        return;
    CPaintImage* image = m_pImage;
    if (!m_bMoved) {
        // A click moves nothing: no step.
        m_step.TakeBack();
        m_bMoving = false;
        m_ptLast = {-1, -1};
        view->ResumeMarquee();
        view->Invalidate();
        return;
    }
    // The whole mask follows the floating selection; what lies outside the
    // image stays in the floating mask only.
    const bool done = m_step.Run([&] {
        if (image->HasFloatingSelection()) {
            // A mask that does not fit the image is reset before the floating piece is written
            // into it.
            if (!image->m_pMask.Fits(image->m_nWidth, image->m_nHeight))
                image->ResetMask();
            image->MaskFromFloating();
        }
    });
    // The step is closed whether or not the run succeeded, and before Refuse reports the failure.
    m_step.End();
    if (!done) {
        Refuse(view);
        return;
    }
    m_bMoving = false;
    m_ptLast = {-1, -1};
    view->ResumeMarquee();
    view->Invalidate();
}

BOOL CMoveTool::OnSetCursor(ToolHost* pWnd, UINT)
{
    if (pWnd)
        pWnd->SetToolCursor(IDC_MOVE);
    return TRUE;
}

// Changing tools in mid-drag finishes the move as a release would, keeping what has been moved.
// Release clears m_pView, hence the local copy.
void CMoveTool::Deactivate()
{
    if (m_nButtonDown && m_pView) {
        ToolHost* view = m_pView;
        if (view->HasCapture())
            view->ReleaseCapture();
        Release(view);
    }
    m_nButtonDown = 0;
    m_pView = nullptr;
}

// ------------------------------------------------------------------ crop

int CCropTool::HitTest(const CRect& f, CPoint p)
{
    // Corner boxes are 10 pixels, less in a small frame, where they can overlap and the order of
    // the tests decides. For a frame from (0, 0) to (100, 50), (5, 5) gives 2, (95, 45) gives 3,
    // (95, 5) gives 1 and (50, 25) gives 4; (50, 0), on the edge between corners, gives 0.
    const int hw = std::min(f.Width(), 10), hh = std::min(f.Height(), 10);
    const bool left = f.left <= p.x && p.x <= f.left + hw;
    const bool right = f.right - hw <= p.x && p.x <= f.right;
    const bool top = f.top <= p.y && p.y <= f.top + hh;
    const bool bottom = f.bottom - hh <= p.y && p.y <= f.bottom;
    if (left && top)
        return 2;
    if (right && bottom)
        return 3;
    if ((left && bottom) || (right && top))
        return 1;
    if (f.left < p.x && p.x < f.right && f.top < p.y && p.y < f.bottom)
        return 4;
    return 0;
}

// Takes the codes of HitTest: 1 moves the frame, 2 and 3 resize it, 4 crops and 0 starts a new
// frame.
int CCropTool::CursorForPart(int part)
{
    switch (part) {
    case 1: return IDC_CROP_MOVE;
    case 2:
    case 3: return IDC_CROP_RESIZE;
    case 4: return IDC_CROP_INSIDE;
    default: return IDC_CROP_NEW;
    }
}

CRect CCropTool::FrameOnScreen(const ToolHost* view, const CPaintImage* image)
{
    if (!view || !image || !image->m_bCropPending)
        return CRect();
    return view->ImageRectToClient(CRect(image->m_rcCrop[0], image->m_rcCrop[1], image->m_rcCrop[2], image->m_rcCrop[3]));
}

void CCropTool::DrawCropFrame(ToolHost* view, const CPaintImage* image)
{
    if (!view)
        return;
    if (!image || !image->m_bCropPending) {
        view->Overlay().Clear(OverlayKey::kCrop);
        return;
    }
    const CRect f = FrameOnScreen(view, image);
    // Hovering redraws nothing while the frame stands where it is shown.
    const std::vector<OverlayItem>* shown = view->Overlay().Get(OverlayKey::kCrop);
    if (shown && !shown->empty() && shown->front().rect == CRect(f.left, f.top, f.right + 1, f.bottom + 1))
        return;
    const int hw = std::min(f.Width(), 10), hh = std::min(f.Height(), 10);
    std::vector<OverlayItem> items;
    // The outline must stay the first item with this same rectangle, since the test above compares
    // it to tell whether the frame has moved.
    items.push_back(OverlayItem::MakeRect(CRect(f.left, f.top, f.right + 1, f.bottom + 1)));
    items.push_back(OverlayItem::MakeFillRect(CRect(f.left, f.top, f.left + hw, f.top + hh)));
    items.push_back(OverlayItem::MakeFillRect(CRect(f.right - hw, f.bottom - hh, f.right, f.bottom)));
    items.push_back(OverlayItem::MakeFillRect(CRect(f.right - hw, f.top, f.right, f.top + hh)));
    items.push_back(OverlayItem::MakeFillRect(CRect(f.left, f.bottom - hh, f.left + hw, f.bottom)));
    view->Overlay().Set(OverlayKey::kCrop, std::move(items));
}

void CCropTool::StoreFrame(ToolHost* view)
{
    // Kept in image pixels, inside the image: scrolling or zooming before
    // the crop still crops what was framed.
    CRect ir = view->ClientRectToImage(m_rcFrame);
    ir.NormalizeRect();
    CRect clipped;
    clipped.IntersectRect(ir, CRect(0, 0, m_pImage->m_nWidth, m_pImage->m_nHeight));
    if (clipped.IsRectEmpty()) {
        // A frame outside the image or of no size: keep its position, clamped.
        const int x = std::clamp(ir.left, 0, m_pImage->m_nWidth), y = std::clamp(ir.top, 0, m_pImage->m_nHeight);
        // The right and bottom edges are held no lower than the left and top. In an image 100 wide
        // and 80 high, an empty frame at (120, 30) is stored as (100, 30, 100, 30).
        clipped = CRect(x, y, std::clamp(ir.right, x, m_pImage->m_nWidth), std::clamp(ir.bottom, y, m_pImage->m_nHeight));
    }
    m_pImage->m_rcCrop[0] = clipped.left;
    m_pImage->m_rcCrop[1] = clipped.top;
    m_pImage->m_rcCrop[2] = clipped.right;
    m_pImage->m_rcCrop[3] = clipped.bottom;
}

void CCropTool::OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintTool::OnLButtonDown(view, nFlags, point);
    CPaintImage* image = view ? view->GetViewImage() : nullptr;
    if (!image || image->m_nWidth <= 0 || image->m_nHeight <= 0) {
        m_nButtonDown = 0;
        return;
    }
    m_nButtonDown = 1;
    m_pView = view;
    m_pImage = image;
    m_nImageWidth = image->m_nWidth;
    m_nImageHeight = image->m_nHeight;
    m_rcFrame = FrameOnScreen(view, image);
    m_nHitPart = image->m_bCropPending ? HitTest(m_rcFrame, point) : 0;
    if (m_nHitPart == 0) {
        m_rcFrame = CRect(point.x, point.y, point.x, point.y);
        // Stored before the pending flag is set, as DrawCropFrame reads the stored frame once the
        // flag is on.
        StoreFrame(view);
        image->m_bCropPending = TRUE;
        DrawCropFrame(view, image);
    }
    m_ptAnchor = m_ptLast = point;
    view->SetCapture();
}

void CCropTool::OnMouseMove(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintImage* image = view ? view->GetViewImage() : nullptr;
    if (image) {
        // The frame follows the view's scrolling and zoom.
        DrawCropFrame(view, image);
        m_nCursor = CursorForPart(image->m_bCropPending ? HitTest(FrameOnScreen(view, image), point) : 0);
        view->SetToolCursor(m_nCursor);
    }
    if (!m_nButtonDown || !(nFlags & MK_LBUTTON) || view != m_pView)
        return;
    if (m_nHitPart == 4 || point == m_ptLast)
        return;
    const int dx = point.x - m_ptAnchor.x, dy = point.y - m_ptAnchor.y;
    // Only the copy StoreFrame keeps is clipped, not m_rcFrame, so a frame pushed past the image
    // edge regains its size when dragged back before the release.
    CRect& f = m_rcFrame;
    switch (m_nHitPart) {
    case 1:
        f.OffsetRect(dx, dy);
        m_ptAnchor = point;
        break;
    case 2:
        // A dragged edge that passes the opposite one pushes it along: with left 10 and right 50,
        // dx = 60 puts both at 70.
        f.left += dx;
        f.top += dy;
        f.right = std::max(f.right, f.left);
        f.bottom = std::max(f.bottom, f.top);
        m_ptAnchor = point;
        break;
    case 3:
        f.right += dx;
        f.bottom += dy;
        f.left = std::min(f.left, f.right);
        f.top = std::min(f.top, f.bottom);
        m_ptAnchor = point;
        break;
    // A new frame keeps its anchor as the fixed corner; NormalizeRect below allows a drag up or to
    // the left.
    default: f = CRect(m_ptAnchor.x, m_ptAnchor.y, point.x, point.y); break;
    }
    f.NormalizeRect();
    m_ptLast = point;
    StoreFrame(view);
    DrawCropFrame(view, m_pImage);
}

void CCropTool::OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintTool::OnLButtonUp(view, nFlags, point);
    if (!m_nButtonDown)
        return;
    m_nButtonDown = 0;
    m_pView = nullptr;
    // Where the button comes up does not matter, only that the press was inside the frame.
    if (m_nHitPart == 4 && m_pImage) {
        // FALSE with the frame still pending is taken as out of memory; otherwise no message is
        // shown.
        if (m_pImage->ApplyCrop() == FALSE && m_pImage->m_bCropPending)
            ReportOutOfMemory(*view, true);
        DrawCropFrame(view, m_pImage);
        view->Invalidate();
    }
}

BOOL CCropTool::OnSetCursor(ToolHost* pWnd, UINT)
{
    if (pWnd)
        pWnd->SetToolCursor(m_nCursor);
    return TRUE;
}

void CCropTool::Deactivate()
{
    // Only the press is forgotten; the pending frame stays with the image.
    m_nButtonDown = 0;
    m_pView = nullptr;
}
