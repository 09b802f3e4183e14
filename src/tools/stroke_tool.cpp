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
    // without its undo step the stroke does not start. The step waits until
    // the stroke ends: a dab that cannot be laid, now or later, takes it
    // back, and the image is as before the press.
    const bool ready = m_step.Record(*image,
                                     [&] {
                                         m_pStroke = CreateEngine();
                                         m_pStroke->m_pImage = image;
                                         m_pStroke->m_pHost = view;
                                         m_pStroke->AllocateBuffers();
                                         if (!SaveUndoRect(image, 0, 0, m_nImageWidth, m_nImageHeight, m_nHistoryCode))
                                             throw std::bad_alloc();
                                     })
                       && m_step.Run([&] {
                              const CPoint p = ImagePoint(view, point);
                              m_pStroke->Begin(nFlags, p.x, p.y);
                          });
    if (!ready) {
        Refuse(view);
        return;
    }
    m_bStroking = TRUE;
}

void CStrokeTool::Refuse(ToolHost* view)
{
    m_bStroking = FALSE;
    // A stroke that painted nothing (outside the selection, or a blur on a
    // flat colour) is no step.
    m_step.EndIfChanged();
    m_pStroke.reset();
    m_pImage = nullptr;
    m_pView = nullptr;
    if (!view)
        return;
    if (view->HasCapture())
        view->ReleaseCapture();
    ReportOutOfMemory(*view, true);
}

void CStrokeTool::OnMouseMove(ToolHost* view, UINT nFlags, CPoint point)
{
    if (!m_bStroking || !(nFlags & MK_LBUTTON) || !m_pStroke || view != m_pView)
        return;
    const CPoint p = ImagePoint(view, point);
    PaintStroke([&](CStrokeEngine& stroke) {
        stroke.m_dCurX = p.x;
        stroke.m_dCurY = p.y;
        stroke.Motion();
        stroke.m_dLastX = stroke.m_dCurX;
        stroke.m_dLastY = stroke.m_dCurY;
    });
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
    if (m_pStroke && m_pImage) {
        ToolHost* view = m_pView;
        const bool done = PaintStroke([&](CStrokeEngine&) {
            CommitStroke();
            m_pImage->NotifyAreaChanged(CRect(0, 0, m_nImageWidth, m_nImageHeight));
        });
        if (!done)
            return; // taken back and ended
        if (view)
            view->Invalidate();
    }
    m_bStroking = FALSE;
    // A stroke that painted nothing (outside the selection, or a blur on a
    // flat colour) is no step.
    m_step.EndIfChanged();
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
