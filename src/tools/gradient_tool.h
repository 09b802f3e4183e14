// The gradient tool: drag a line over the image; at the release the
// gradient fill paints along it. One undo step, recorded at the release
// with the fill (RunRecorded).
#pragma once

#include <memory>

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
    // A drag in progress ends without painting (its undo step is recorded).
    void Deactivate() override;

    // Client coordinates of the drag, not clamped.
    int m_nStartX = 0, m_nStartY = 0, m_nEndX = 0, m_nEndY = 0;
    BOOL m_bButtonDown = FALSE;
    std::unique_ptr<CGradientFill> m_pFill;

private:
    void EndDrag();
    // Records the drag's step and paints the fill in it, when the line has
    // a length; false when refused for memory (nothing changed).
    bool RecordStep();
    ToolHost* m_pView = nullptr;
};
