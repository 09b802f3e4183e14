/*
 * Turns a mouse drag into one gradient fill over the whole image. The press builds a CGradientFill
 * at the start point, each move redraws a rubber line in the overlay and hands the fill its new
 * end point, and the release saves undo data, applies the fill and drops it. The drag lives in
 * m_bButtonDown, m_pFill, m_pImage and m_pView, which EndDrag clears together. The picture itself
 * is not painted before the release.
 */
#include "tools/gradient_tool.h"

#include <new>

#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "string_ids.h"
#include "tools/tool_host.h"
#include "tools/view_overlay.h"

namespace {

constexpr int kCursorGradient = 906;

OverlayItem RubberLine(int x1, int y1, int x2, int y2)
{
    OverlayItem line = OverlayItem::MakeLine(CPoint(x1, y1), CPoint(x2, y2));
    line.patterned = true; // a dashed look
    return line;
}

} // namespace

CGradientTool::CGradientTool() : CPaintTool(TOOL_GRADIENT) {}

CGradientTool::~CGradientTool() = default;

void CGradientTool::OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point)
{
    if (m_bButtonDown)
        Deactivate(); // a press without a release before: that drag ends as a switch of tools ends it
    CPaintTool::OnLButtonDown(view, nFlags, point);
    CPaintImage* image = view ? view->GetViewImage() : nullptr;
    if (!image || !image->m_bmpDisplay.IsAllocated()) {
        m_bButtonDown = FALSE;
        return;
    }
    m_pImage = image;
    m_pView = view;
    m_nImageWidth = image->m_bmpDisplay.GetWidth();
    m_nImageHeight = image->m_bmpDisplay.GetHeight();
    // The step is recorded at the release, with the fill (RecordStep).
    const CPoint p = view->ClientToImage(ClampToImage(view, point));
    try {
        m_pFill = std::make_unique<CGradientFill>();
        m_pFill->Init(image, p.x, p.y);
    } catch (const std::bad_alloc&) {
        // Both pointers go back to null and m_bButtonDown is still FALSE here, so the moves and
        // the release that follow this press return early.
        m_pFill.reset();
        if (view->HasCapture())
            view->ReleaseCapture();
        m_pImage = nullptr;
        m_pView = nullptr;
        ReportOutOfMemory(*view, true);
        return;
    }
    m_bButtonDown = TRUE;
    m_nStartX = m_nEndX = point.x;
    m_nStartY = m_nEndY = point.y;
}

void CGradientTool::OnMouseMove(ToolHost* view, UINT nFlags, CPoint point)
{
    if (!m_bButtonDown || !(nFlags & MK_LBUTTON) || view != m_pView || !m_pFill)
        return;
    m_nEndX = point.x;
    m_nEndY = point.y;
    // The line runs between the raw client points, while the fill below gets the end held to the
    // image, so the two differ once the pointer leaves the picture.
    view->Overlay().Set(OverlayKey::kTool, RubberLine(m_nStartX, m_nStartY, m_nEndX, m_nEndY));
    const CPoint p = view->ClientToImage(ClampToImage(view, point));
    m_pFill->m_nEndX = p.x;
    m_pFill->m_nEndY = p.y;
}

void CGradientTool::OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintTool::OnLButtonUp(view, nFlags, point);
    if (!m_bButtonDown)
        return;
    m_bButtonDown = FALSE;
    ToolHost* host = m_pView;
    // Cleared here because m_bButtonDown is already FALSE, which makes EndDrag skip its own
    // clearing.
    if (host)
        host->Overlay().Clear(OverlayKey::kTool);
    if (!RecordStep() && host)
        ReportOutOfMemory(*host, true);
    if (host)
        host->Invalidate();
    EndDrag();
}

bool CGradientTool::RecordStep()
{
    // A picture that changed size under the drag is not painted: the fill
    // was set up for the one pressed on.
    if (!m_pFill || !m_pImage || m_pImage->m_bmpDisplay.GetWidth() != m_nImageWidth ||
        m_pImage->m_bmpDisplay.GetHeight() != m_nImageHeight)
        return true;
    // A click without a drag, or a drag cut short, changes nothing: no step.
    if (m_pFill->m_nStartX == m_pFill->m_nEndX && m_pFill->m_nStartY == m_pFill->m_nEndY)
        return true;
    const CRect all(0, 0, m_nImageWidth, m_nImageHeight);
    return RunRecorded(
        *m_pImage,
        [&] {
            // The undo copy comes before Apply, and covers the whole image because the fill may
            // change any pixel.
            if (!SaveUndoRect(m_pImage, 0, 0, m_nImageWidth, m_nImageHeight, UNDO_GRADIENT))
                throw std::bad_alloc();
        },
        [&] {
            m_pFill->Apply();
            // With a floating selection the fill went into that selection, so the display is not
            // copied to the base.
            if (!m_pImage->HasFloatingSelection())
                m_pImage->CopyDisplayToBase(all);
            m_pImage->NotifyAreaChanged(all);
        });
}

void CGradientTool::EndDrag()
{
    if (m_bButtonDown && m_pView)
        m_pView->Overlay().Clear(OverlayKey::kTool);
    m_bButtonDown = FALSE;
    m_pFill.reset();
    m_pImage = nullptr;
    m_pView = nullptr;
}

void CGradientTool::Deactivate()
{
    if (!m_bButtonDown)
        return;
    // A drag cut short paints nothing and records nothing.
    ToolHost* view = m_pView;
    // EndDrag nulls m_pView, hence the copy above. It runs before the capture is let go, so
    // anything that sets off finds no drag.
    EndDrag();
    if (view) {
        if (view->HasCapture())
            view->ReleaseCapture();
        view->Invalidate();
    }
}

void CGradientTool::OnLButtonDblClk(ToolHost*, UINT, CPoint) {}

BOOL CGradientTool::OnSetCursor(ToolHost* pWnd, UINT)
{
    if (pWnd)
        pWnd->SetToolCursor(kCursorGradient);
    return TRUE;
}
