#include "tools/stroke_tool.h"

#include <new>

#include "image/paint_image.h"
#include "image/undo.h"
#include "models/brush_library.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "string_ids.h"
#include "tools/tool_host.h"

CStrokeTool::CStrokeTool(ToolId id, int historyCode, int cursorId)
    : CPaintTool(id), m_nHistoryCode(historyCode), m_nCursorId(cursorId)
{
}

CStrokeTool::~CStrokeTool() = default;

CPoint CStrokeTool::ImagePoint(ToolHost* view, CPoint point) const
{
    return view->ClientToImage(ClampToImage(view, point));
}

void CStrokeTool::OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point)
{
    // A press that never saw its release (focus lost mid-drag) ends first.
    if (m_bStroking)
        EndStroke();
    CPaintTool::OnLButtonDown(view, nFlags, point);
    CPaintImage* image = view ? view->GetViewImage() : nullptr;
    if (!image || !image->m_bmpDisplay.IsAllocated()) {
        m_bStroking = FALSE;
        return;
    }
    m_pImage = image;
    m_pView = view;
    m_nImageWidth = image->m_bmpDisplay.GetWidth();
    m_nImageHeight = image->m_bmpDisplay.GetHeight();
    // The buffers come before the undo step, so a failure records nothing;
    // without its undo step the stroke does not start, and a first dab that
    // cannot be laid takes the step back: the image is as before the press.
    bool recorded = false, ready = false;
    {
        KeepEndedRows keep(*image); // a take-back gives the redo rows back too
        try {
            m_pStroke = CreateEngine();
            m_pStroke->m_pImage = image;
            m_pStroke->m_pHost = view;
            m_pStroke->AllocateBuffers();
            recorded = SaveUndoRect(image, 0, 0, m_nImageWidth, m_nImageHeight, m_nHistoryCode) != FALSE;
            if (recorded) {
                const CPoint p = ImagePoint(view, point);
                m_pStroke->Begin(nFlags, p.x, p.y);
                ready = true;
            }
        } catch (const std::bad_alloc&) {
            if (recorded)
                TakeBackLastStep(*image);
        }
    }
    if (!ready) {
        m_pStroke.reset();
        m_pImage = nullptr;
        m_pView = nullptr;
        if (view->HasCapture())
            view->ReleaseCapture();
        view->MessageBox(LoadStringRes(IDS_IMAGING_NO_MEMORY), MB_OK | MB_ICONERROR);
        return;
    }
    m_bStroking = TRUE;
}

void CStrokeTool::OnMouseMove(ToolHost* view, UINT nFlags, CPoint point)
{
    if (!m_bStroking || !(nFlags & MK_LBUTTON) || !m_pStroke || view != m_pView)
        return;
    const CPoint p = ImagePoint(view, point);
    m_pStroke->m_dCurX = p.x;
    m_pStroke->m_dCurY = p.y;
    m_pStroke->Motion();
    m_pStroke->m_dLastX = m_pStroke->m_dCurX;
    m_pStroke->m_dLastY = m_pStroke->m_dCurY;
}

void CStrokeTool::OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintTool::OnLButtonUp(view, nFlags, point);
    if (!m_bStroking)
        return;
    EndStroke();
}

void CStrokeTool::Deactivate()
{
    if (!m_bStroking)
        return;
    ToolHost* view = m_pView;
    EndStroke();
    if (view && view->HasCapture())
        view->ReleaseCapture();
}

void CStrokeTool::CommitStroke()
{
    if (!m_pImage->HasFloatingSelection())
        m_pImage->m_bmpBase.Share(m_pImage->m_bmpDisplay);
}

void CStrokeTool::EndStroke()
{
    m_bStroking = FALSE;
    if (m_pStroke && m_pImage) {
        CommitStroke();
        m_pImage->NotifyAreaChanged(CRect(0, 0, m_nImageWidth, m_nImageHeight));
        if (m_pView)
            m_pView->Invalidate();
    }
    m_pStroke.reset();
    m_pImage = nullptr;
    m_pView = nullptr;
}

BOOL CStrokeTool::OnSetCursor(ToolHost* pWnd, UINT)
{
    if (pWnd)
        pWnd->SetToolCursor(m_nCursorId);
    return TRUE;
}
