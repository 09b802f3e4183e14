// The gradient fill: for every pixel a position t along the dragged line by
// one of six shapes, a colour for t by one of four colour modes, blended into
// the image (or the floating selection) in one of the sixteen blend modes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "models/gradient.h"
#include "platform/wintypes.h"

class CPaintImage;

enum GradientShape : int {
    GRADIENT_LINEAR = 0,
    GRADIENT_BILINEAR = 1,
    GRADIENT_RADIAL = 2,
    GRADIENT_SQUARE = 3,
    GRADIENT_CONICAL_SYMMETRIC = 4,
    GRADIENT_CONICAL_ASYMMETRIC = 5,
};

enum GradientColorMode : int {
    GRADIENT_RGB = 0,
    GRADIENT_HSV = 1,
    GRADIENT_TRANSPARENT = 2,
    GRADIENT_CUSTOM = 3,
};

// Where the fill finds the custom gradient (the gradient panel installs
// itself); without one, the foreground-to-background gradient.
using CustomGradientSource = std::function<std::shared_ptr<const Gradient>()>;
void SetCustomGradientSource(CustomGradientSource source);
std::shared_ptr<const Gradient> CurrentCustomGradient();

class CGradientFill {
public:
    // (x, y): the start point in image coordinates. Reads the panel values
    // (shape, blend mode, opacity, colour mode), each held to its range.
    void Init(CPaintImage* image, int x, int y);
    // Renders and blends with the colours and the custom gradient as they
    // are now. Throws std::bad_alloc.
    void Apply();
    // One full-width row of the layer (red, green, blue, alpha).
    void RenderRow(int y, BYTE* rgba) const;
    // Position 0..1 of a pixel for the shape.
    double ShapeFactor(int x, int y) const;
    // The colour at t, each channel 0..1.
    void ColorAt(double t, double* r, double* g, double* b, double* a) const;
    // Takes the colours and the custom gradient (Apply does it).
    void PrepareColors(COLORREF foreground, COLORREF background, std::shared_ptr<const Gradient> custom);

    CPaintImage* m_pImage = nullptr;
    int m_nWidth = 0, m_nHeight = 0;
    int m_nColorMode = GRADIENT_RGB;
    int m_nShape = GRADIENT_LINEAR;
    int m_nBlendMode = 0;
    int m_nOpacity = 100; // percent, 0..100
    int m_nStartX = 0, m_nStartY = 0, m_nEndX = 0, m_nEndY = 0;

private:
    void PrepareGeometry();
    // The colour as a function of the shape's numerator a (see BuildSteps).
    std::uint32_t ColorOfNumerator(double a) const;
    // Builds the step table when the shape and colour mode allow it; false
    // leaves the plain per-pixel path.
    bool BuildSteps();
    // RenderRow through the step table.
    void RenderRowSteps(int y, BYTE* rgba) const;
    // Fills the pixels x = from, from + dir, ... (count of them) whose
    // numerators a(x) never decrease along the walk.
    template <class Numerator>
    void WalkSteps(int from, int dir, int count, Numerator&& a, BYTE* rgba) const;

    double m_c1[4] = {0, 0, 0, 1}, m_c2[4] = {1, 1, 1, 1};
    COLORREF m_crForeground = 0;
    std::shared_ptr<const Gradient> m_pCustom;
    double m_d = 0.0, m_ux = 0.0, m_uy = 0.0, m_a0 = 0.0;
    // The colour is constant between steps: m_stepAt[i] is the least
    // numerator giving m_stepColor[i] (m_stepAt[0] is minus infinity).
    std::vector<double> m_stepAt;
    std::vector<std::uint32_t> m_stepColor;
    std::vector<double> m_columnTerm; // m_ux * (x - start x) for each column
};
