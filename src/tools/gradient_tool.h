// The gradient tool: drag a line over the image; at the release the
// gradient fill paints along it. One undo step, recorded at the press.
#pragma once

#include <memory>

#include "image/undo.h"
#include "tools/gradient_fill.h"
#include "tools/paint_tool.h"

class CGradientTool : public CPaintTool {
public:
    CGradientTool();
    ~CGradientTool() override;

    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnMouseMove(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(ToolHost* view, UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(ToolHost* pWnd, UINT nHitTest) override;
    // A drag in progress ends without painting (its undo step stays).
    void Deactivate() override;

    // Client coordinates of the drag, not clamped.
    int m_nStartX = 0, m_nStartY = 0, m_nEndX = 0, m_nEndY = 0;
    BOOL m_bButtonDown = FALSE;
    std::unique_ptr<CGradientFill> m_pFill;

private:
    void EndDrag();
    ToolHost* m_pView = nullptr;
    PendingStep m_step; // from the press to the end of the drag
};
