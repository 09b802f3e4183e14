/*
 * Turns pointer input into control points and the points into the table. Press grabs or creates a
 * point and notes the x of its neighbours. Move uses these as limits, so it acts only after a
 * Press. Both end in CalculateCurve, which fills the flat ends and has PlotSegment draw each span
 * between neighbouring points straight into m_pCurve.
 */
#include "models/brush_curve.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Mat4 = std::array<std::array<double, 4>, 4>;

Mat4 Compose(const Mat4& a, const Mat4& b)
{
    Mat4 c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                c[i][j] += a[i][k] * b[k][j];
    return c;
}

// The spline can overshoot its control points, so the clamp also keeps the x result a valid table
// index: 255.7 becomes 256, then 255.
int RoundToByte(double v)
{
    // trunc(v + 0.5), held to the table's range
    return std::clamp(int(v + 0.5), 0, 255);
}

} // namespace

void BrushCurveModel::Reset()
{
    for (int i = 0; i < 256; ++i)
        m_pCurve[std::size_t(i)] = i;
    // Frees the slots left from earlier editing before the two end points go in. The drag limits
    // keep their old values, since Press sets both before Move reads them.
    for (CurvePoint& p : m_ptCurve)
        p = CurvePoint{};
    m_ptCurve[0] = {0, 0};
    m_ptCurve[kSlots - 1] = {255, 255};
    m_nGrabPoint = -1;
    m_bDragging = false;
}

// Draws the span from p2 to p3; p1 and p4 only shape the slopes at its ends.
void BrushCurveModel::PlotSegment(const CurvePoint& p1, const CurvePoint& p2, const CurvePoint& p3,
                                  const CurvePoint& p4)
{
    const Mat4 g = {{{double(p1.x), double(p1.y), 0, 0},
                     {double(p2.x), double(p2.y), 0, 0},
                     {double(p3.x), double(p3.y), 0, 0},
                     {double(p4.x), double(p4.y), 0, 0}}};
    const Mat4 basis = {{{-0.5, 1.5, -1.5, 0.5}, {1.0, -2.5, 2.0, -0.5}, {-0.5, 0.0, 0.5, 0.0}, {0.0, 1.0, 0.0, 0.0}}};
    const double d = 1.0 / 1000;
    // Turns the cubic's coefficients into its start value and its first, second and third
    // differences for a step of 1/1000, so the loop needs additions only.
    const Mat4 t = {{{0, 0, 0, 1}, {d * d * d, d * d, d, 0}, {6 * d * d * d, 2 * d * d, 0, 0}, {6 * d * d * d, 0, 0, 0}}};
    const Mat4 m = Compose(t, Compose(basis, g));
    double x = m[0][0], dx = m[1][0], dx2 = m[2][0], dx3 = m[3][0];
    double y = m[0][1], dy = m[1][1], dy2 = m[2][1], dy3 = m[3][1];
    int lastx = int(std::clamp(x, 0.0, 255.0));
    int lasty = int(std::clamp(y, 0.0, 255.0));
    m_pCurve[std::size_t(lastx)] = lasty;
    // Each value must take its difference before that difference is updated; another order would
    // bend the curve.
    for (int i = 0; i < 1000; ++i) {
        x += dx;
        dx += dx2;
        dx2 += dx3;
        y += dy;
        dy += dy2;
        dy2 += dy3;
        const int nx = RoundToByte(x), ny = RoundToByte(y);
        if (nx != lastx || ny != lasty)
            m_pCurve[std::size_t(nx)] = ny;
        lastx = nx;
        lasty = ny;
    }
}

void BrushCurveModel::CalculateCurve()
{
    std::vector<CurvePoint> p;
    for (const CurvePoint& c : m_ptCurve)
        if (c.x >= 0)
            p.push_back(c);
    const int n = int(p.size());
    if (n == 0)
        return;
    // Columns before the first point take its height, and those from the last point on take that
    // point's. A single point thus gives a flat table.
    for (int i = 0; i < p[0].x; ++i)
        m_pCurve[std::size_t(i)] = p[0].y;
    for (int i = p[std::size_t(n - 1)].x; i < 256; ++i)
        m_pCurve[std::size_t(i)] = p[std::size_t(n - 1)].y;
    for (int k = 0; k + 1 < n; ++k) {
        // An end span has no outer neighbour, so its own end point is used twice.
        const CurvePoint& p1 = p[std::size_t(k == 0 ? 0 : k - 1)];
        const CurvePoint& p4 = p[std::size_t(k == n - 2 ? n - 1 : k + 2)];
        PlotSegment(p1, p[std::size_t(k)], p[std::size_t(k + 1)], p4);
    }
}

void BrushCurveModel::Press(int x, int y)
{
    x = std::clamp(x, 0, 255);
    y = std::clamp(y, 0, 255);
    m_bDragging = true;
    int best = 32767, slot = -1;
    for (int i = 0; i < kSlots; ++i) {
        if (m_ptCurve[std::size_t(i)].x < 0)
            continue;
        const int dist = std::abs(x - m_ptCurve[std::size_t(i)].x);
        if (dist < best) {
            best = dist;
            slot = i;
        }
    }
    // A press more than 8 columns from the nearest point uses the slot for its x: 100 gives 108 /
    // 16 = 6, and 255 gives 16, the last.
    if (best > 8)
        slot = (x + 8) / 16;
    m_nLeftmost = -1;
    for (int i = slot - 1; i >= 0; --i)
        if (m_ptCurve[std::size_t(i)].x >= 0) {
            m_nLeftmost = m_ptCurve[std::size_t(i)].x;
            break;
        }
    m_nRightmost = 256;
    for (int i = slot + 1; i < kSlots; ++i)
        if (m_ptCurve[std::size_t(i)].x >= 0) {
            m_nRightmost = m_ptCurve[std::size_t(i)].x;
            break;
        }
    m_nGrabPoint = slot;
    m_ptCurve[std::size_t(slot)] = {x, 255 - y};
    CalculateCurve();
}

void BrushCurveModel::Move(int x, int y)
{
    if (!m_bDragging || m_nGrabPoint < 0)
        return;
    x = std::clamp(x, 0, 255);
    y = std::clamp(y, 0, 255);
    // The last used point cannot be dragged out: its limits are -1 and 256.
    m_ptCurve[std::size_t(m_nGrabPoint)] = CurvePoint{};
    // The slot was emptied above, so outside the limits the point vanishes from the curve.
    // m_nGrabPoint is kept, and the point returns if the pointer comes back before Release.
    if (m_nLeftmost < x && x < m_nRightmost) {
        const int s = (x + 8) / 16;
        if (m_ptCurve[std::size_t(s)].x < 0)
            m_nGrabPoint = s;
        m_ptCurve[std::size_t(m_nGrabPoint)] = {x, 255 - y};
    }
    CalculateCurve();
}

void BrushCurveModel::Release()
{
    m_nGrabPoint = -1;
    m_bDragging = false;
}
