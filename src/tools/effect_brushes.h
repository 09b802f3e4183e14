// The colour-effect and distortion brushes: at the press the whole image's
// effect (the view's effect kind) is computed once; the stroke reveals it
// under the brush through the stroke-wide coverage.
#pragma once

#include <memory>
#include <vector>

#include "tools/brush_effects.h"
#include "tools/stroke_engine.h"
#include "tools/stroke_tool.h"

class CEffectStroke : public CStrokeEngine {
public:
    void Begin(UINT nFlags, double x, double y) override;
    void Dab() override;

    std::vector<BYTE> m_pEffect; // R, G, B, image size; reserved before the undo step
    int m_nEffectKind = EFFECT_NONE;
    bool m_bHasEffect = false;
    // The size the effect-brush panel's hidden size edit holds.
    static constexpr int kEffectSize = 16;
};

class CEffectBrushTool : public CStrokeTool {
public:
    explicit CEffectBrushTool(ToolId id);
    // In a view where no effect was chosen the press does nothing.
    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;

protected:
    std::unique_ptr<CStrokeEngine> CreateEngine() override;
};

class CColorEffectBrushTool : public CEffectBrushTool {
public:
    CColorEffectBrushTool() : CEffectBrushTool(TOOL_COLOR_EFFECT) {}
};

class CDistortBrushTool : public CEffectBrushTool {
public:
    CDistortBrushTool() : CEffectBrushTool(TOOL_DISTORT_BRUSH) {}
};
