// The pencil, the brush and the eraser, with their stroke engines.
#pragma once

#include <memory>
#include <vector>

#include "tools/stroke_engine.h"
#include "tools/stroke_tool.h"

// The foreground colour, hard edged for dabs under 4 pixels.
class CPencilStroke : public CStrokeEngine {
public:
    void Begin(UINT nFlags, double x, double y) override;
    void Dab() override;

    std::shared_ptr<const std::vector<BYTE>> m_pPattern; // the colour mixer's pattern at Begin
    int m_nPatternWidth = 0;
    int m_nPatternHeight = 0;
};

// The foreground colour with soft edges, fading out along the stroke.
class CBrushStroke : public CStrokeEngine {
public:
    void Begin(UINT nFlags, double x, double y) override;
    void Dab() override;
    // The flow at p pixels along a fade of length pixels: 255 exp(-5.541 (p/L)^2);
    // a length of 0 or less is no fade.
    static int FadeFlow(double p, double length);

    BYTE m_bFade = 0;
    double m_dFadeLength = 0;
    std::shared_ptr<const std::vector<BYTE>> m_pPattern;
    int m_nPatternWidth = 0;
    int m_nPatternHeight = 0;
};

// The background colour, or in transparent mode the floating selection's mask lowered.
class CEraserStroke : public CStrokeEngine {
public:
    void Begin(UINT nFlags, double x, double y) override;
    void Dab() override;
};

class CPencilTool : public CStrokeTool {
public:
    CPencilTool();

protected:
    std::unique_ptr<CStrokeEngine> CreateEngine() override;
};

class CBrushTool : public CStrokeTool {
public:
    CBrushTool();

protected:
    std::unique_ptr<CStrokeEngine> CreateEngine() override;
};

class CEraserTool : public CStrokeTool {
public:
    CEraserTool();

protected:
    std::unique_ptr<CStrokeEngine> CreateEngine() override;
};
