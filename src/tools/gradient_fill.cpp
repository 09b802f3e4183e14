#include "tools/gradient_fill.h"

#include <algorithm>
#include <cmath>

#include "image/color_models.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "tools/fill_composite.h"
#include "tools/tool_options.h"

namespace {

CustomGradientSource& Source()
{
    static CustomGradientSource source;
    return source;
}

BYTE ToByte(double v)
{
    // Channels of a custom gradient are taken as stored: hold them to a byte.
    v *= 255.0;
    return static_cast<BYTE>(v >= 255.0 ? 255 : v > 0.0 ? static_cast<int>(v) : 0);
}

} // namespace

void SetCustomGradientSource(CustomGradientSource source) { Source() = std::move(source); }

std::shared_ptr<const Gradient> CurrentCustomGradient()
{
    if (Source())
        if (auto g = Source()())
            return g;
    return Gradient::MakeTwoColor(g_crForeground, g_crBackground);
}

void CGradientFill::Init(CPaintImage* image, int x, int y)
{
    m_pImage = image;
    m_nWidth = image ? image->m_bmpDisplay.GetWidth() : 0;
    m_nHeight = image ? image->m_bmpDisplay.GetHeight() : 0;
    m_nStartX = m_nEndX = x;
    m_nStartY = m_nEndY = y;
    const ToolOptionValues& options = CurrentToolOptions();
    m_nColorMode = std::clamp(options.GetValue("Gradient", "Color Mode"), 0, 3);
    m_nShape = std::clamp(options.GetValue("Gradient", "G Mode"), 0, 5);
    m_nBlendMode = std::clamp(options.GetValue("Gradient", "P Mode"), 0, 15);
    m_nOpacity = std::clamp(options.GetValue("Gradient", "Opacity"), 0, 100);
}

void CGradientFill::PrepareColors(COLORREF foreground, COLORREF background, std::shared_ptr<const Gradient> custom)
{
    m_crForeground = foreground;
    m_pCustom = std::move(custom);
    if (!m_pCustom)
        m_pCustom = Gradient::MakeTwoColor(foreground, background);
    if (m_nColorMode == GRADIENT_TRANSPARENT) {
        foreground = RGB(255, 255, 255);
        background = RGB(0, 0, 0);
    }
    m_c1[0] = GetRValue(foreground) / 255.0;
    m_c1[1] = GetGValue(foreground) / 255.0;
    m_c1[2] = GetBValue(foreground) / 255.0;
    m_c2[0] = GetRValue(background) / 255.0;
    m_c2[1] = GetGValue(background) / 255.0;
    m_c2[2] = GetBValue(background) / 255.0;
    m_c1[3] = m_c2[3] = 1.0;
    if (m_nColorMode == GRADIENT_HSV) {
        RgbToHsvDouble(&m_c1[0], &m_c1[1], &m_c1[2]);
        RgbToHsvDouble(&m_c2[0], &m_c2[1], &m_c2[2]);
    }
}

void CGradientFill::PrepareGeometry()
{
    const double dx = m_nEndX - m_nStartX, dy = m_nEndY - m_nStartY;
    if (m_nShape == GRADIENT_SQUARE)
        m_d = std::max(std::fabs(dx), std::fabs(dy));
    else
        m_d = std::sqrt(dx * dx + dy * dy);
    m_ux = m_d > 0 ? dx / std::sqrt(dx * dx + dy * dy) : 0.0;
    m_uy = m_d > 0 ? dy / std::sqrt(dx * dx + dy * dy) : 0.0;
    m_a0 = std::atan2(m_ux, m_uy) + 3.14;
}

double CGradientFill::ShapeFactor(int x, int y) const
{
    if (!(m_d > 0))
        return 0.0;
    const double px = x - m_nStartX, py = y - m_nStartY;
    double t;
    switch (m_nShape) {
    case GRADIENT_BILINEAR: t = std::fabs((m_ux * px + m_uy * py) / m_d); break;
    case GRADIENT_RADIAL: t = std::sqrt(px * px + py * py) / m_d; break;
    case GRADIENT_SQUARE: t = std::max(std::fabs(px), std::fabs(py)) / m_d; break;
    case GRADIENT_CONICAL_SYMMETRIC:
        if (px == 0 && py == 0) {
            t = 0.5;
        } else {
            const double c = std::clamp((m_ux * px + m_uy * py) / std::sqrt(px * px + py * py), -1.0, 1.0);
            t = std::acos(c) / 3.14; // not pi: the seam lands slightly above 1
        }
        break;
    case GRADIENT_CONICAL_ASYMMETRIC:
        if (px == 0 && py == 0) {
            t = 0.5;
        } else {
            double a = std::atan2(px, py) + 3.14 - m_a0;
            if (a < 0)
                a += 6.28;
            t = a / 6.28;
        }
        break;
    default: {
        const double s = (m_ux * px + m_uy * py) / m_d;
        t = s < 0 ? 0 : s;
    }
    }
    return std::clamp(t, 0.0, 1.0);
}

void CGradientFill::ColorAt(double t, double* r, double* g, double* b, double* a) const
{
    if (m_nColorMode == GRADIENT_CUSTOM && m_pCustom) {
        m_pCustom->ColorAt(t, r, g, b, a);
        return;
    }
    double c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = m_c1[k] + (m_c2[k] - m_c1[k]) * t;
    if (m_nColorMode == GRADIENT_HSV)
        HsvToRgbDouble(&c[0], &c[1], &c[2]);
    *r = c[0];
    *g = c[1];
    *b = c[2];
    *a = 1.0;
}

void CGradientFill::RenderRow(int y, BYTE* rgba) const
{
    for (int x = 0; x < m_nWidth; ++x, rgba += 4) {
        double r, g, b, a;
        ColorAt(ShapeFactor(x, y), &r, &g, &b, &a);
        rgba[0] = ToByte(r);
        rgba[1] = ToByte(g);
        rgba[2] = ToByte(b);
        rgba[3] = ToByte(a);
    }
}

void CGradientFill::Apply()
{
    if (!m_pImage || m_nWidth <= 0 || m_nHeight <= 0)
        return;
    PrepareColors(g_crForeground, g_crBackground,
                  m_nColorMode == GRADIENT_CUSTOM ? CurrentCustomGradient() : nullptr);
    PrepareGeometry();
    FillCompositeParams params;
    params.blendMode = m_nBlendMode;
    params.opacity = m_nOpacity * 255 / 100;
    params.transparentMode = m_nColorMode == GRADIENT_TRANSPARENT;
    params.color = m_crForeground;
    CompositeFillLayer(*m_pImage, params, [this](int y, BYTE* rgba) { RenderRow(y, rgba); });
}
