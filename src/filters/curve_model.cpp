/*
 * Each curve is edited through its control slots or directly in its 256-entry table, and the table
 * is what lookups read. In smooth mode Press and Drag change slots of the current channel and call
 * CalculateCurve, which rebuilds the table from the used slots through PlotSegment; in free-hand
 * mode they write table entries themselves. Press has to come before Drag because it records the
 * grab and the neighbour limits, and Release ends the grab. BuildLuts then samples the tables into
 * bytes that MapPixelsRgb applies to pixels.
 */
#include "filters/curve_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace filters {

void CurveModel::ResetAll()
{
    for (int c = 0; c < kCurves; ++c)
        ResetCurve(c);
    // A held grab would refer to a slot that has just been cleared, so it is dropped too.
    m_nGrab = -1;
}

void CurveModel::ResetCurve(int curve)
{
    auto& table = Table(curve);
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = i;
    // All slots are freed before the two end points are set; the other order would erase them.
    for (int s = 0; s < kSlots; ++s)
        SetPoint(curve, s, -1, -1);
    SetPoint(curve, 0, 0, 0);
    SetPoint(curve, kSlots - 1, 255, 255);
}

void CurveModel::SetChannel(int channel)
{
    // An index outside 0..3 is ignored, because m_nChannel indexes the arrays without a further
    // check.
    if (channel >= 0 && channel < kCurves)
        m_nChannel = channel;
}

void CurveModel::SetSmooth()
{
    // The mode has to change first: CalculateCurve returns at once in free-hand mode.
    m_nCurveType = 0;
    for (int i = 0; i <= 8; ++i) {
        // The last sample would fall at 256, one past the table, so it is held at 255. All nine
        // are read before CalculateCurve overwrites the table.
        const int x = std::min(32 * i, 255);
        SetPoint(m_nChannel, 2 * i, x, Table(m_nChannel)[static_cast<std::size_t>(x)]);
    }
    CalculateCurve();
}

void CurveModel::SetFreeHand() { m_nCurveType = 1; }

// m_nGrab holds a table column in free-hand mode but a slot number in smooth mode; Drag relies on
// the same split.
void CurveModel::Press(int x, int y)
{
    auto& table = Table(m_nChannel);
    if (IsFreeHand()) {
        table[static_cast<std::size_t>(x)] = 255 - y;
        m_nGrab = x;
        m_nLastY = y;
        return;
    }
    int best = -1;
    // Larger than any distance on the graph, so a curve with no used slot takes the new-slot
    // branch below and best = -1 is not used.
    int dist = 32767;
    for (int s = 0; s < kSlots; ++s) {
        const int px = Point(m_nChannel, s)[0];
        if (px == -1)
            continue;
        const int d = std::abs(x - px);
        if (d < dist) {
            dist = d;
            best = s;
        }
    }
    // Within 8 columns the nearest point is grabbed; farther away the slot whose multiple of 16 is
    // closest is used. With x = 100 and the nearest point at 64, the distance is 36, so slot 108 /
    // 16 = 6 is taken.
    const int slot = dist > 8 ? (x + 8) / 16 : best;
    // The limits are the x of the nearest used slots on either side. The defaults -1 and 256 lie
    // just outside the graph, so without a neighbour every column is allowed. They stay fixed
    // until the next press.
    m_nLeftmost = -1;
    for (int s = slot - 1; s >= 0; --s)
        if (Point(m_nChannel, s)[0] != -1) {
            m_nLeftmost = Point(m_nChannel, s)[0];
            break;
        }
    m_nRightmost = 256;
    for (int s = slot + 1; s < kSlots; ++s)
        if (Point(m_nChannel, s)[0] != -1) {
            m_nRightmost = Point(m_nChannel, s)[0];
            break;
        }
    m_nGrab = slot;
    SetPoint(m_nChannel, slot, x, 255 - y);
    CalculateCurve();
}

void CurveModel::Drag(int x, int y)
{
    if (m_nGrab == -1)
        return;
    auto& table = Table(m_nChannel);
    if (IsFreeHand()) {
        int x1 = x, y1 = y, x2 = m_nGrab, y2 = m_nLastY;
        // The loop below runs upward, so the ends are put in ascending x, each keeping its own y.
        if (x2 < x1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        // Equal columns would divide by zero in the interpolation.
        if (x1 == x2) {
            table[static_cast<std::size_t>(x)] = 255 - y;
        } else {
            // Fills every column the pointer skipped between two events. From (10, 100) to (14,
            // 108), column 11 gets y = 100 + 8 * 1 / 4 = 102 and stores 153.
            for (int i = x1; i <= x2; ++i)
                table[static_cast<std::size_t>(i)] = 255 - (y1 + ((y2 - y1) * (i - x1)) / (x2 - x1));
        }
        m_nGrab = x;
        m_nLastY = y;
        return;
    }
    // A point dragged onto or past a neighbour disappears; it comes back when
    // the pointer returns between the neighbours before the release.
    SetPoint(m_nChannel, m_nGrab, -1, -1);
    if (m_nLeftmost < x && x < m_nRightmost) {
        // The point moves to the slot nearest its new x if that one is free; otherwise it stays in
        // its old slot, so a neighbour's point is not overwritten.
        const int s = (x + 8) / 16;
        if (Point(m_nChannel, s)[0] == -1)
            m_nGrab = s;
        SetPoint(m_nChannel, m_nGrab, x, 255 - y);
    }
    CalculateCurve();
}

void CurveModel::Release() { m_nGrab = -1; }

void CurveModel::CalculateCurve()
{
    if (IsFreeHand())
        return;
    std::vector<const int*> pts;
    for (int s = 0; s < kSlots; ++s)
        if (Point(m_nChannel, s)[0] != -1)
            pts.push_back(Point(m_nChannel, s).data());
    if (pts.empty())
        return;
    auto& table = Table(m_nChannel);
    // The curve is flat outside its end points. With a single point these two loops fill the whole
    // table and no segment is drawn.
    for (int i = 0; i < pts.front()[0]; ++i)
        table[static_cast<std::size_t>(i)] = pts.front()[1];
    for (int i = pts.back()[0]; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = pts.back()[1];
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // A segment needs a point beyond each end to set its slopes; at the ends of the curve the
        // end point itself is repeated.
        const int* p1 = pts[i == 0 ? 0 : i - 1];
        const int* p4 = pts[i + 2 < n ? i + 2 : n - 1];
        PlotSegment(p1, pts[i], pts[i + 1], p4);
    }
}

namespace {

using M4 = double[4][4];

// c is written while a and b are still being read, so it must not be the same array as either.
void MatrixMultiply(const M4 a, const M4 b, M4 c)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[i][k] * b[k][j];
            c[i][j] = sum;
        }
}

int Clamp255(double v)
{
    // Written as a negated test so that NaN also gives 0.
    if (!(v > 0.0))
        return 0;
    return v >= 255.0 ? 255 : static_cast<int>(v);
}

} // namespace

// Draws the spline from p2 to p3, with p1 and p4 only shaping the slopes. f turns the cubic into
// its start value and first, second and third differences for a step of 0.001, so 1000 steps of
// plain additions reach p3.
void CurveModel::PlotSegment(const int* p1, const int* p2, const int* p3, const int* p4)
{
    M4 g = {{double(p1[0]), double(p1[1]), 0, 0},
            {double(p2[0]), double(p2[1]), 0, 0},
            {double(p3[0]), double(p3[1]), 0, 0},
            {double(p4[0]), double(p4[1]), 0, 0}};
    const M4 b = {{-0.5, 1.5, -1.5, 0.5}, {1.0, -2.5, 2.0, -0.5}, {-0.5, 0.0, 0.5, 0.0}, {0.0, 1.0, 0.0, 0.0}};
    const double d = 0.001, d2 = d * d, d3 = d * d * d;
    const M4 f = {{0, 0, 0, 1}, {d3, d2, d, 0}, {6 * d3, 2 * d2, 0, 0}, {6 * d3, 0, 0, 0}};
    M4 t, dm;
    MatrixMultiply(b, g, t);
    MatrixMultiply(f, t, dm);
    double x = dm[0][0], dx = dm[1][0], dx2 = dm[2][0], dx3 = dm[3][0];
    double y = dm[0][1], dy = dm[1][1], dy2 = dm[2][1], dy3 = dm[3][1];
    auto& table = Table(m_nChannel);
    int lastx = Clamp255(std::trunc(std::clamp(x, 0.0, 255.0)));
    int lasty = Clamp255(std::trunc(std::clamp(y, 0.0, 255.0)));
    table[static_cast<std::size_t>(lastx)] = lasty;
    for (int i = 0; i < 1000; ++i) {
        // Each value is advanced before the difference that feeds it; another order would use the
        // next step's difference.
        x += dx;
        dx += dx2;
        dx2 += dx3;
        y += dy;
        dy += dy2;
        dy2 += dy3;
        // Overshoot of the spline beyond 0..255 is clamped, which also keeps newx a valid table
        // index.
        const int newx = Clamp255(std::trunc(x + 0.5));
        const int newy = Clamp255(std::trunc(y + 0.5));
        if (newx != lastx || newy != lasty)
            table[static_cast<std::size_t>(newx)] = newy;
        lastx = newx;
        lasty = newy;
    }
}

double CurveModel::LookupValue(int c, double v) const
{
    // Curve c + 1 is the channel's own; its result becomes the input of curve 0, the composite.
    for (int j : {c + 1, 0}) {
        const auto& t = Table(j);
        if (v < 0.0) {
            v = t[0] / 255.0;
        } else if (v >= 1.0) {
            v = t[255] / 255.0;
        } else {
            // v is below 1 here, so i is at most 254 and i + 1 stays inside the table. On an
            // identity curve v = 0.5 gives i = 127, f = 0.5 and 127.5 / 255, which is 0.5 again.
            const int i = static_cast<int>(std::floor(v * 255.0));
            const double f = v * 255.0 - i;
            v = ((1.0 - f) * t[static_cast<std::size_t>(i)] + f * t[static_cast<std::size_t>(i + 1)]) / 255.0;
        }
    }
    return v;
}

CurveModel::Luts CurveModel::BuildLuts() const
{
    Luts luts{};
    for (int c = 0; c < 3; ++c)
        for (int n = 0; n < 256; ++n)
            luts[static_cast<std::size_t>(c)][static_cast<std::size_t>(n)] =
                static_cast<std::uint8_t>(Clamp255(std::trunc(LookupValue(c, n / 255.0) * 255.0)));
    return luts;
}

// Works in place on n tightly packed pixels, so rows with padding have to be passed one at a time.
void MapPixelsRgb(std::uint8_t* bgr, int n, const std::array<std::uint8_t, 256>& red,
                  const std::array<std::uint8_t, 256>& green, const std::array<std::uint8_t, 256>& blue)
{
    for (int i = 0; i < n; ++i, bgr += 3) {
        bgr[0] = blue[bgr[0]];
        bgr[1] = green[bgr[1]];
        bgr[2] = red[bgr[2]];
    }
}

} // namespace filters
