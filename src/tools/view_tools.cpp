/*
 * Implements the eyedropper, text, hand and zoom tools, which leave the image's pixels alone and
 * act through the view or the colour target. The eyedropper copies the composed image on the press
 * and reads colours from that copy until the release. The hand tool hides the marquee while it
 * scrolls and must pair each suspension with one resumption. Text acts on the press, zoom on the
 * release.
 */
#include "tools/view_tools.h"

#include <new>

#include "image/paint_image.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "string_ids.h"
#include "tools/color_pick.h"
#include "tools/fill_composite.h"
#include "tools/tool_host.h"

namespace {

constexpr int kCursorEyedropper = 902;
constexpr int kCursorEyedropperPressed = 901;
constexpr int kCursorText = 246;
constexpr int kCursorHand = 904;
constexpr int kCursorHandDragging = 334;
constexpr int kCursorZoom = 818;

// The four tools' cursor rule: set only while the pointer is over the view.
BOOL SetCursorInside(ToolHost* view, int cursorId)
{
    // FALSE tells the caller that no cursor was set.
    if (!view || !view->IsCursorInClient())
        return FALSE;
    view->SetToolCursor(cursorId);
    return TRUE;
}

} // namespace

// ------------------------------------------------------------------ eyedropper

CEyedropperTool::CEyedropperTool() : CPaintTool(TOOL_EYEDROPPER) {}

void CEyedropperTool::EndPicking()
{
    // The copies belong to the press: freed at every end, whatever the
    // capture or the floating selection did meanwhile.
    m_bPicking = 0;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity of a
    // whole image.
    std::vector<BYTE>().swap(m_pPixels);
    m_pPickImage = nullptr;
}

void CEyedropperTool::OnLButtonDown(ToolHost* view, UINT, CPoint point)
{
    // Drops what an earlier press left behind if its release never arrived.
    EndPicking();
    CPaintImage* image = view ? view->GetViewImage() : nullptr;
    if (!image || !image->m_bmpDisplay.IsAllocated())
        return;
    // The copy is built before m_bPicking is set, so running out of memory leaves no pick in
    // progress.
    try {
        m_pPixels = BuildWorkImage(*image);
    } catch (const std::bad_alloc&) {
        EndPicking();
        ReportOutOfMemory(*view, true);
        return;
    }
    m_bPicking = 1;
    m_pPickImage = image;
    m_nPickWidth = image->m_bmpDisplay.GetWidth();
    m_nPickHeight = image->m_bmpDisplay.GetHeight();
    const FloatPlacement fp = GetFloatPlacement(*image);
    // With a floating selection only its rectangle can be picked from; otherwise the whole image
    // can.
    m_rcPick = image->HasFloatingSelection() ? fp.rect : CRect(0, 0, m_nPickWidth, m_nPickHeight);
    if (view->HasCapture())
        view->ReleaseCapture();
    else
        view->SetCapture();
    view->SetToolCursor(kCursorEyedropperPressed);
    Pick(view, point);
}

bool CEyedropperTool::Pick(ToolHost* view, CPoint point)
{
    const CPoint p = view->ClientToImage(point);
    // Both tests are needed, since a floating selection can reach beyond the image, where the copy
    // has no pixels.
    if (!m_rcPick.PtInRect(p) || p.x >= m_nPickWidth || p.y >= m_nPickHeight || p.x < 0 || p.y < 0)
        return false;
    // Rows are packed without padding, three bytes a pixel in red, green, blue order. In an image
    // 100 wide, (5,2) starts at 3 * (2 * 100 + 5) = 615. Widening before the multiplication keeps
    // large images from overflowing int.
    const BYTE* px = m_pPixels.data() + 3 * (std::size_t(p.y) * std::size_t(m_nPickWidth) + std::size_t(p.x));
    ColorPickTarget& target = CurrentColorPickTarget();
    target.ShowColor(RGB(px[0], px[1], px[2]));
    target.DrawColorBoxes(target.GetColorTarget() == 1);
    return true;
}

void CEyedropperTool::OnMouseMove(ToolHost* view, UINT nFlags, CPoint point)
{
    // The copy and its width belong to the pressed image, so moves over a view showing another one
    // are ignored.
    if (!view || !m_bPicking || !(nFlags & MK_LBUTTON) || view->GetViewImage() != m_pPickImage)
        return;
    if (Pick(view, point))
        CurrentColorPickTarget().RepaintValueEdits();
}

void CEyedropperTool::OnLButtonUp(ToolHost* view, UINT, CPoint)
{
    if (view && view->HasCapture())
        view->ReleaseCapture();
    EndPicking();
}

void CEyedropperTool::Deactivate() { EndPicking(); }

BOOL CEyedropperTool::OnSetCursor(ToolHost* pWnd, UINT) { return SetCursorInside(pWnd, kCursorEyedropper); }
int CEyedropperTool::ActivationCursor() const { return kCursorEyedropper; }

// ------------------------------------------------------------------ text

CTextTool::CTextTool() : CPaintTool(TOOL_TEXT) {}

void CTextTool::OnLButtonDown(ToolHost* view, UINT, CPoint point)
{
    if (view)
        view->InsertText(point);
}

void CTextTool::OnMouseMove(ToolHost*, UINT, CPoint) {}
void CTextTool::OnLButtonUp(ToolHost*, UINT, CPoint) {}

BOOL CTextTool::OnSetCursor(ToolHost* pWnd, UINT) { return SetCursorInside(pWnd, kCursorText); }
int CTextTool::ActivationCursor() const { return kCursorText; }

// ------------------------------------------------------------------ hand

CHandTool::CHandTool() : CPaintTool(TOOL_HAND) {}

void CHandTool::OnLButtonDown(ToolHost* view, UINT, CPoint point)
{
    if (!view)
        return;
    // Resumes the marquee of a drag that never got its release, before a new suspension begins.
    EndDrag();
    view->SetToolCursor(kCursorHandDragging);
    view->SetCapture();
    m_ptLast = point;
    view->SuspendMarquee();
    m_pSuspended = view;
}

void CHandTool::EndDrag()
{
    if (!m_pSuspended)
        return;
    ToolHost* view = m_pSuspended;
    // Cleared before the call, so a second EndDrag, even one made from within ResumeMarquee, does
    // not resume twice.
    m_pSuspended = nullptr;
    view->ResumeMarquee();
}

void CHandTool::Deactivate() { EndDrag(); }

void CHandTool::OnMouseMove(ToolHost* view, UINT, CPoint point)
{
    // Holding the capture is what marks a drag; there is no separate flag.
    if (!view || !view->HasCapture() || point == m_ptLast)
        return;
    const int dx = point.x - m_ptLast.x, dy = point.y - m_ptLast.y;
    CPoint scroll = view->GetScrollPosition();
    // The image follows the pointer; the view holds the position to its range.
    if (view->HasScrollBar(SB_VERT))
        scroll.y -= dy;
    if (view->HasScrollBar(SB_HORZ))
        scroll.x -= dx;
    view->ScrollToPosition(scroll);
    view->Invalidate();
    view->RefreshViewRulers();
    m_ptLast = point;
}

void CHandTool::OnLButtonUp(ToolHost* view, UINT, CPoint)
{
    if (!view)
        return;
    // The outline comes back even when the capture went elsewhere meanwhile.
    if (view->HasCapture())
        view->ReleaseCapture();
    EndDrag();
    view->Invalidate();
}

BOOL CHandTool::OnSetCursor(ToolHost* pWnd, UINT) { return SetCursorInside(pWnd, kCursorHand); }

// ------------------------------------------------------------------ zoom

CZoomTool::CZoomTool() : CPaintTool(TOOL_ZOOM) {}

// A press does nothing; zooming waits for the release and uses its position.
void CZoomTool::OnLButtonDown(ToolHost*, UINT, CPoint) {}
void CZoomTool::OnMouseMove(ToolHost*, UINT, CPoint) {}

void CZoomTool::OnLButtonUp(ToolHost* view, UINT, CPoint point)
{
    if (view)
        view->ZoomAtClientPoint(TRUE, point);
}

void CZoomTool::OnRButtonUp(ToolHost* view, UINT, CPoint point)
{
    if (view)
        view->ZoomAtClientPoint(FALSE, point);
}

BOOL CZoomTool::OnSetCursor(ToolHost* pWnd, UINT) { return SetCursorInside(pWnd, kCursorZoom); }
