// The pattern every painting tool follows: one undo step and a new engine
// at the press, a walk per move, and at the release (or when the tool is
// switched away mid-press) the stroke committed and the engine freed.
#pragma once

#include <memory>

#include "image/history_code.h"
#include "image/undo.h"
#include "tools/paint_tool.h"
#include "tools/stroke_engine.h"

class CStrokeTool : public CPaintTool {
public:
    CStrokeTool(ToolId id, int historyCode, int cursorId);
    ~CStrokeTool() override;

    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnMouseMove(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(ToolHost* pWnd, UINT nHitTest) override;
    // Ends a press in progress as a release would.
    void Deactivate() override;

    BOOL m_bStroking = FALSE;
    std::unique_ptr<CStrokeEngine> m_pStroke;
    const int m_nHistoryCode;
    const int m_nCursorId;

protected:
    virtual std::unique_ptr<CStrokeEngine> CreateEngine() = 0;
    // With a floating selection the stroke is in the floating bitmap already;
    // without one the base takes the displayed pixels.
    virtual void CommitStroke();
    // Paints part of the stroke (a move, a timer's dab, the commit) under
    // its step; when memory runs out the stroke is taken back and ends, and
    // the user is told. False then.
    template <class Paint>
    bool PaintStroke(Paint&& paint)
    {
        if (m_step.Run([&] { paint(*m_pStroke); }))
            return true;
        Refuse(m_pView);
        return false;
    }

private:
    void EndStroke();
    // Ends a stroke that could not go on for want of memory, and says so.
    void Refuse(ToolHost* view);
    CPoint ImagePoint(ToolHost* view, CPoint point) const;
    ToolHost* m_pView = nullptr; // the view the press began in
    PendingStep m_step;          // from the press to the end of the stroke
};
