/*
 * Turns a zoom factor and a view centre into the image window to render and the box area to paint
 * it into. Zooming changes the factor and lays out both axes again, while dragging leaves the
 * sizes alone and shifts the centres. Each axis is handled on its own, so one can be panned while
 * the other fits whole in the box.
 */
#include "filters/preview_viewport.h"

#include <cstdio>

namespace filters {

namespace {
constexpr float kStep = 0.2f;
constexpr float kMaxBeforeStep = 10.0f;
constexpr float kMinBeforeStep = 0.4f;
} // namespace

PreviewViewport::PreviewViewport(int box, int left, int top) : m_nBox(box), m_nLeft(left), m_nTop(top) {}

void PreviewViewport::SetImageSize(int width, int height)
{
    m_fZoom = 1.0f;
    m_w = Axis{};
    m_h = Axis{};
    m_w.D = width > 0 ? width : 0;
    m_h.D = height > 0 ? height : 0;
    m_w.C = m_w.D / 2;
    m_h.C = m_h.D / 2;
    LayoutZoomIn();
}

void PreviewViewport::AxisZoomIn(Axis& a) const
{
    const double z = m_fZoom;
    a.S = static_cast<int>(a.D * z);
    if (a.S <= m_nBox) {
        a.O = static_cast<int>((m_nBox - a.S) / 2.0);
        a.V = a.D;
    } else {
        a.O = 0;
        a.S = m_nBox;
        a.V = static_cast<int>(m_nBox / z);
    }
    // The centre stays; a smaller window around it stays inside the image.
    ClampCentre(a);
}

// An axis that exactly fills the box takes the cropped branch here but the whole-image one in
// AxisZoomIn: D 125 at zoom 1.2 gives S 150 both ways, yet V is 124 here, as the float lies just
// above 1.2, and 125 there.
void PreviewViewport::AxisZoomOut(Axis& a) const
{
    const double z = m_fZoom;
    a.S = static_cast<int>(a.D * z);
    if (a.S >= m_nBox) {
        a.O = 0;
        a.S = m_nBox;
        a.V = static_cast<int>(m_nBox / z);
        ClampCentre(a);
    } else {
        a.O = static_cast<int>((m_nBox - a.S) / 2.0);
        a.V = a.D;
        a.C = a.V / 2;
    }
}

void PreviewViewport::ClampCentre(Axis& a)
{
    if (a.C - a.V / 2 < 0)
        a.C = a.V / 2;
    // The right part of an odd view is one pixel longer: V 5 puts 2 pixels left of C and 3 from C
    // on, so C may reach D - 3.
    if (a.C - a.V / 2 + a.V > a.D)
        a.C = a.D - (a.V - a.V / 2);
}

void PreviewViewport::LayoutZoomIn()
{
    AxisZoomIn(m_w);
    AxisZoomIn(m_h);
}

void PreviewViewport::LayoutZoomOut()
{
    AxisZoomOut(m_w);
    AxisZoomOut(m_h);
}

bool PreviewViewport::ZoomIn()
{
    if (!(m_fZoom < kMaxBeforeStep))
        return false;
    m_fZoom = m_fZoom + kStep;
    LayoutZoomIn();
    return true;
}

bool PreviewViewport::ZoomOut()
{
    // The smallest zoom that still steps is 0.4, so the factor never falls below about 0.2 and the
    // divisions by it stay finite.
    if (!(m_fZoom >= kMinBeforeStep))
        return false;
    m_fZoom = m_fZoom - kStep;
    LayoutZoomOut();
    return true;
}

bool PreviewViewport::ResetZoom()
{
    if (m_fZoom == 1.0f)
        return false;
    const bool fromAbove = m_fZoom > 1.0f;
    m_fZoom = 1.0f;
    if (fromAbove)
        LayoutZoomOut();
    else
        LayoutZoomIn();
    return true;
}

// Positions are converted, not differences, so slow drags add up: at zoom 4, going from 100 to 104
// pixel by pixel moves 25 to 26, where each step alone would truncate to 0.
int PreviewViewport::DragUnits(int v) const { return static_cast<int>(v / static_cast<double>(m_fZoom)); }

void PreviewViewport::BeginDrag(int x, int y)
{
    m_nLastX = DragUnits(x);
    m_nLastY = DragUnits(y);
}

bool PreviewViewport::DragTo(int x, int y)
{
    if (!IsPannable())
        return false;
    const int cx = DragUnits(x);
    const int cy = DragUnits(y);
    auto move = [&](Axis& a, int cur, int last) {
        if (a.S < m_nBox) {
            a.C = a.V / 2;
        } else {
            // The image follows the pointer, so moving right lowers C and shows what lies further
            // left.
            a.C = a.C - cur + last;
            ClampCentre(a);
        }
    };
    move(m_w, cx, m_nLastX);
    move(m_h, cy, m_nLastY);
    m_nLastX = cx;
    m_nLastY = cy;
    return true;
}

unsigned PreviewViewport::ZoomPercent() const
{
    return static_cast<unsigned>(static_cast<double>(m_fZoom) * 100.0);
}

std::string PreviewViewport::ZoomLabel() const
{
    char text[16];
    std::snprintf(text, sizeof text, "%u%%", ZoomPercent());
    return text;
}

CRect PreviewViewport::SourceRect() const
{
    // The whole rendered window: C + V/2 as the right edge drops a column of
    // an odd view, and painting V - 1 pixels over S doubles one in the middle.
    return RenderWindow();
}

CRect PreviewViewport::DestRect() const
{
    return CRect(m_nLeft + m_w.O, m_nTop + m_h.O, m_nLeft + m_w.O + m_w.S, m_nTop + m_h.O + m_h.S);
}

CRect PreviewViewport::RenderWindow() const
{
    const int x = m_w.C - m_w.V / 2;
    const int y = m_h.C - m_h.V / 2;
    return CRect(x, y, x + m_w.V, y + m_h.V);
}

} // namespace filters
