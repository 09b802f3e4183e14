// The airbrush, which keeps spraying while the pointer rests, and the photo
// brush, which stamps the frames of the chosen picture brush in turn. Both
// composite every dab at once (per-dab mode), so dabs build on each other.
#pragma once

#include <memory>
#include <vector>

#include "models/brush_library.h"
#include "models/picture_brush.h"
#include "tools/stroke_engine.h"
#include "tools/stroke_tool.h"

// The end of a per-dab stroke: inside a floating selection the dabs went
// into the engine's floating copy, which goes into the floating bitmap.
class CWriteBackStrokeTool : public CStrokeTool {
public:
    using CStrokeTool::CStrokeTool;

protected:
    void CommitStroke() override;
};

class CAirbrushStroke : public CStrokeEngine {
public:
    void Begin(UINT nFlags, double x, double y) override;
    void Dab() override;
    // trunc(q x pressure / 100) with q = opacity x 255 / 100, both held to their ranges.
    static int SprayOpacity(int opacityPercent, int pressure);

    double m_dPressure = 0;
    std::shared_ptr<const std::vector<BYTE>> m_pPattern; // the mixer's pattern at Begin
    int m_nPatternWidth = 0;
    int m_nPatternHeight = 0;
};

class CAirbrushTool : public CWriteBackStrokeTool {
public:
    CAirbrushTool();
    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnTimer(ToolHost* view, UINT nIDEvent) override;
    void Deactivate() override;

    static constexpr UINT kSprayTimer = 1;
    static constexpr UINT kSprayPeriodMs = 200;
    // The view whose spray timer runs (null when none does).
    ToolHost* m_pTimerView = nullptr;

protected:
    std::unique_ptr<CStrokeEngine> CreateEngine() override;

private:
    void StopSpray();
};

class CPhotoBrushStroke : public CStrokeEngine {
public:
    void Begin(UINT nFlags, double x, double y) override;
    void Dab() override;

    int m_nFrame = 0;
    std::shared_ptr<const ScaledPicture> m_pPicture; // taken at Begin
    std::vector<BYTE> m_ownMask;                     // S x S of 255
    BrushLibrary m_axes;                             // the picture's axes for the walk
};

class CPhotoBrushTool : public CWriteBackStrokeTool {
public:
    CPhotoBrushTool();
    // Without a chosen picture nothing is painted and no step recorded.
    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;

protected:
    std::unique_ptr<CStrokeEngine> CreateEngine() override;
};
