// The clone stamp: Ctrl+click sets a source point; each stroke then paints,
// through the brush dab, the pixels at the offset from its start point to
// that source, as they were before the stroke. The source point is shared by
// every view (g_ptCloneSource() and its neighbours in the application state).
#pragma once

#include <memory>

#include "tools/stroke_engine.h"
#include "tools/stroke_tool.h"

class CStampStroke : public CStrokeEngine {
public:
    void Begin(UINT nFlags, double x, double y) override;
    // The offset step at the current point, then the copy.
    void Dab() override;
    // Copies the pre-stroke pixels at (dx, dy) from the current point into the dab.
    void CopyDab(int dx, int dy);
};

class CStampTool : public CStrokeTool {
public:
    CStampTool();
    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnMouseMove(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    void Deactivate() override;
    // The dashed cross over the source, centred on the client point (x, y).
    static void DrawSourceMark(ToolHost* view, int x, int y);

    BOOL m_bSourceMissing = TRUE;
    // A press that began as a Ctrl+click moves the source and paints nothing.
    bool m_bMovingSource = false;

    static constexpr UINT kCtrlClick = MK_LBUTTON | MK_CONTROL;
    static constexpr int kCursorPressed = 152;

protected:
    std::unique_ptr<CStrokeEngine> CreateEngine() override;

private:
    void MarkSource(ToolHost* view);
    void ClearMark();
    ToolHost* m_pMarkView = nullptr;
};
