// The retouching brushes that take their colours from the image: blur and
// sharpen (a 5 x 5 convolution under each dab), smudge (colours carried
// along), and lighten and darken (a tone curve revealed by the stroke).
#pragma once

#include <memory>
#include <vector>

#include "tools/spray_brushes.h"
#include "tools/stroke_engine.h"
#include "tools/stroke_tool.h"

// Blur and sharpen: twins that differ in the kernel's centre.
class CConvolveStroke : public CStrokeEngine {
public:
    explicit CConvolveStroke(bool sharpen) : m_bSharpen(sharpen) {}
    void Begin(UINT nFlags, double x, double y) override;
    void Dab() override;
    // The integer kernel and divisor for the pressure (1..100).
    void BuildMatrix();
    // Convolves a w x h buffer of 4-byte pixels into dst, leaving a 2-pixel margin as it is.
    void Convolve(const BYTE* src, BYTE* dst, int w, int h) const;

    const bool m_bSharpen;
    double m_dPressure = 50;
    int m_nMatrix[25] = {};
    int m_nDivisor = 1;

private:
    std::vector<BYTE> m_temp;           // the region's pixels before the convolution
    mutable std::vector<int> m_columns; // 3-row sums of one row, per channel
};

class CBlurStroke : public CConvolveStroke {
public:
    CBlurStroke() : CConvolveStroke(false) {}
};

class CSharpenStroke : public CConvolveStroke {
public:
    CSharpenStroke() : CConvolveStroke(true) {}
};

class CSmudgeStroke : public CStrokeEngine {
public:
    void Begin(UINT nFlags, double x, double y) override;
    void Dab() override;
    // Pressure 1..100 as the carry's weight 0..255.
    static int CarryRate(double pressure);

    std::vector<BYTE> m_pAccum; // RGB, (dab width + 2) x (dab height + 2)
    double m_dPressure = 50;

private:
    void SmudgeRect(int& left, int& top) const;
};

// Lighten (e > 0) and darken (e < 0) through a tone curve of one of three ranges.
class CToneStroke : public CStrokeEngine {
public:
    explicit CToneStroke(bool darken) : m_bDarken(darken) {}
    void Begin(UINT nFlags, double x, double y) override;
    void Dab() override;
    void BuildToneTables();

    const bool m_bDarken;
    double m_dExposure = 50;
    int m_nRange = 1; // 0 bright parts, 1 middle tones, 2 dark parts
    BYTE m_byToneTable[3][256] = {};

    static constexpr double kToneK = 0.333333;
};

class CLightenStroke : public CToneStroke {
public:
    CLightenStroke() : CToneStroke(false) {}
};

class CDarkenStroke : public CToneStroke {
public:
    CDarkenStroke() : CToneStroke(true) {}
};

class CBlurTool : public CWriteBackStrokeTool {
public:
    CBlurTool();

protected:
    std::unique_ptr<CStrokeEngine> CreateEngine() override;
};

class CSharpenTool : public CWriteBackStrokeTool {
public:
    CSharpenTool();

protected:
    std::unique_ptr<CStrokeEngine> CreateEngine() override;
};

class CSmudgeTool : public CWriteBackStrokeTool {
public:
    CSmudgeTool();

protected:
    std::unique_ptr<CStrokeEngine> CreateEngine() override;
};

class CLightenTool : public CStrokeTool {
public:
    CLightenTool();

protected:
    std::unique_ptr<CStrokeEngine> CreateEngine() override;
};

class CDarkenTool : public CStrokeTool {
public:
    CDarkenTool();

protected:
    std::unique_ptr<CStrokeEngine> CreateEngine() override;
};
