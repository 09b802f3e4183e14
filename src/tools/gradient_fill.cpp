/*
 * Renders a gradient between two drag points and hands it to CompositeFillLayer as a layer. Init
 * reads the options and the start point, the end point is set afterwards, and Apply prepares
 * colours and geometry before drawing. A pixel's position becomes a factor t from 0 to 1, and t
 * becomes a colour. For shapes and colour modes where this is monotone, BuildSteps finds the exact
 * positions at which the colour bytes change, and rows are then filled by walking that table; the
 * other cases compute each pixel.
 */
#include "tools/gradient_fill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "image/color_models.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "tools/fill_composite.h"
#include "tools/tool_options.h"

namespace {

// A function-local static is built on first use, so it can be set safely during start-up whatever
// the initialisation order of other files.
CustomGradientSource& Source()
{
    static CustomGradientSource source;
    return source;
}

BYTE ChannelByte(double v)
{
    // Channels of a custom gradient are taken as stored: hold them to a byte.
    v *= 255.0;
    // Truncates, so 0.5 gives 127. Values above the range give 255; negative values and NaN fail
    // both tests and give 0, which keeps the cast within range.
    return static_cast<BYTE>(v >= 255.0 ? 255 : v > 0.0 ? static_cast<int>(v) : 0);
}

} // namespace

void SetCustomGradientSource(CustomGradientSource source) { Source() = std::move(source); }

std::shared_ptr<const Gradient> CurrentCustomGradient()
{
    // Falls back to the two paint colours both when no source is installed and when the source
    // returns null.
    if (Source())
        if (auto g = Source()())
            return g;
    return Gradient::MakeTwoColor(g_crForeground(), g_crBackground());
}

void CGradientFill::Init(CPaintImage* image, int x, int y)
{
    m_pImage = image;
    // A null image leaves the size at zero, which makes Apply return without drawing.
    m_nWidth = image ? image->m_bmpDisplay.GetWidth() : 0;
    m_nHeight = image ? image->m_bmpDisplay.GetHeight() : 0;
    m_nStartX = m_nEndX = x;
    m_nStartY = m_nEndY = y;
    const ToolOptionValues& options = CurrentToolOptions();
    m_nColorMode = std::clamp(options.GetValue({"Gradient", "Color Mode"}), 0, 3);
    m_nShape = std::clamp(options.GetValue({"Gradient", "G Mode"}), 0, 5);
    m_nBlendMode = std::clamp(options.GetValue({"Gradient", "P Mode"}), 0, 15);
    m_nOpacity = std::clamp(options.GetValue({"Gradient", "Opacity"}), 0, 100);
}

void CGradientFill::PrepareColors(COLORREF foreground, COLORREF background, std::shared_ptr<const Gradient> custom)
{
    // The real foreground is kept before transparent mode replaces it, because Apply passes it on
    // as the colour to paint.
    m_crForeground = foreground;
    m_pCustom = std::move(custom);
    if (!m_pCustom)
        m_pCustom = Gradient::MakeTwoColor(foreground, background);
    // White to black turns the layer's red into an amount: 255 at the start point, falling to 0 at
    // the end. CompositeFillLayer reads it that way.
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
    // The end colours are stored as HSV here and ColorAt converts back after mixing, so both must
    // test the same mode.
    if (m_nColorMode == GRADIENT_HSV) {
        RgbToHsvDouble(&m_c1[0], &m_c1[1], &m_c1[2]);
        RgbToHsvDouble(&m_c2[0], &m_c2[1], &m_c2[2]);
    }
}

// The length depends on the shape, the direction does not: a drag of (3, 4) gives m_d 5, or 4 for
// the square, and always the unit vector (0.6, 0.8). A drag of zero length gives all zeros.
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

// Without a drag length the whole image gets t = 0, the start colour. For the linear shape t is
// the projection on the drag: with a drag of (10, 0), a pixel 5 to the right gives 0.5 and one to
// the left is held at 0.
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
            // Rounding can push the cosine just past 1, where acos would return NaN. The start
            // pixel is handled above because it would divide zero by zero.
            const double c = std::clamp((m_ux * px + m_uy * py) / std::sqrt(px * px + py * py), -1.0, 1.0);
            t = std::acos(c) / 3.14; // not pi: the seam lands slightly above 1
        }
        break;
    case GRADIENT_CONICAL_ASYMMETRIC:
        if (px == 0 && py == 0) {
            t = 0.5;
        } else {
            // The angle is measured from the drag direction and wrapped by one turn when negative.
            // For a drag to the right, a pixel straight below gives about -1.57, then 4.71, so t
            // is about 0.75.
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
    // Plain linear mixing. In HSV mode the hue also runs straight from one value to the other,
    // with no wrap-around to the shorter way.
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
        rgba[0] = ChannelByte(r);
        rgba[1] = ChannelByte(g);
        rgba[2] = ChannelByte(b);
        rgba[3] = ChannelByte(a);
    }
}

// For the radial shape the numerator is the squared distance, for the others the value divided by
// m_d. Any change to ShapeFactor must be repeated here, or the table and RenderRow would draw
// different pixels. The result holds R, G, B, A in memory order, so copying it back works on
// either byte order.
std::uint32_t CGradientFill::ColorOfNumerator(double a) const
{
    // The same operations as ShapeFactor once its numerator is known.
    double t;
    switch (m_nShape) {
    case GRADIENT_BILINEAR: t = std::fabs(a / m_d); break;
    case GRADIENT_RADIAL: t = std::sqrt(a) / m_d; break;
    case GRADIENT_SQUARE: t = a / m_d; break;
    default: {
        const double s = a / m_d;
        t = s < 0 ? 0 : s;
    }
    }
    double r, g, b, al;
    ColorAt(std::clamp(t, 0.0, 1.0), &r, &g, &b, &al);
    const BYTE px[4] = {ChannelByte(r), ChannelByte(g), ChannelByte(b), ChannelByte(al)};
    std::uint32_t c;
    std::memcpy(&c, px, 4);
    return c;
}

// Returns false when the table cannot serve this gradient, and Apply then uses RenderRow. Colours
// and geometry must be prepared first, since the table is computed from them.
bool CGradientFill::BuildSteps()
{
    m_stepAt.clear();
    m_stepColor.clear();
    m_columnTerm.clear();
    // Each channel must be a monotone function of the numerator: then a
    // colour equal at both ends of a span is the colour all through it.
    if (!(m_d > 0) || !std::isfinite(m_d) || m_nWidth <= 0 || m_nHeight <= 0)
        return false;
    if (m_nColorMode != GRADIENT_RGB && m_nColorMode != GRADIENT_TRANSPARENT)
        return false;
    if (m_nShape != GRADIENT_LINEAR && m_nShape != GRADIENT_BILINEAR && m_nShape != GRADIENT_RADIAL &&
        m_nShape != GRADIENT_SQUARE)
        return false;
    // The numerator is monotone in x and in y, so its largest value over the
    // image is at a corner. Negative linear numerators all give t = 0.
    double hi = 0.0;
    for (int cy : {0, m_nHeight - 1})
        for (int cx : {0, m_nWidth - 1}) {
            const double px = cx - m_nStartX, py = cy - m_nStartY;
            double a;
            switch (m_nShape) {
            case GRADIENT_RADIAL: a = px * px + py * py; break;
            case GRADIENT_SQUARE: a = std::max(std::fabs(px), std::fabs(py)); break;
            case GRADIENT_BILINEAR: a = std::fabs(m_ux * px + m_uy * py); break;
            default: a = m_ux * px + m_uy * py;
            }
            // Starting from 0.0 keeps hi non-negative, as the bit-pattern search needs. If the
            // corners are all negative, hi stays 0 and the table has a single colour.
            hi = std::max(hi, a);
        }
    if (!std::isfinite(hi))
        return false;
    if (m_nShape == GRADIENT_LINEAR || m_nShape == GRADIENT_BILINEAR) {
        m_columnTerm.resize(std::size_t(m_nWidth));
        for (int x = 0; x < m_nWidth; ++x) {
            const double px = x - m_nStartX;
            m_columnTerm[std::size_t(x)] = m_ux * px;
        }
    }
    // Non-negative doubles order as their bit patterns: halve the pattern
    // range between two numerators of different colours down to neighbours.
    struct Span {
        std::int64_t lo, hi;
        std::uint32_t colorLo, colorHi;
    };
    const auto colorOfKey = [this](std::int64_t k) { return ColorOfNumerator(std::bit_cast<double>(k)); };
    const std::int64_t keyHi = std::bit_cast<std::int64_t>(hi);
    // The first entry starts at minus infinity, so negative linear numerators get the colour of 0.
    m_stepAt.push_back(-std::numeric_limits<double>::infinity());
    m_stepColor.push_back(colorOfKey(0));
    std::vector<Span> todo{{0, keyHi, m_stepColor[0], colorOfKey(keyHi)}};
    while (!todo.empty()) {
        const Span span = todo.back();
        todo.pop_back();
        if (span.colorLo == span.colorHi)
            continue;
        // The two ends are adjacent doubles with different colours, so the new colour starts
        // exactly at the upper one. No numerator can fall between them.
        if (span.hi - span.lo == 1) {
            m_stepAt.push_back(std::bit_cast<double>(span.hi));
            m_stepColor.push_back(span.colorHi);
            continue;
        }
        const std::int64_t mid = span.lo + (span.hi - span.lo) / 2;
        const std::uint32_t colorMid = colorOfKey(mid);
        // The stack is last in, first out, so the lower half is handled first and m_stepAt comes
        // out in ascending order, as upper_bound in WalkSteps requires.
        todo.push_back({mid, span.hi, colorMid, span.colorHi}); // the upper half after the lower
        todo.push_back({span.lo, mid, span.colorLo, colorMid});
    }
    m_stepAt.insert(m_stepAt.end(), 2, std::numeric_limits<double>::infinity());
    return true;
}

// Writes count pixels from column from in direction dir. The numerator must not decrease along the
// walk, because k only moves up.
template <class Numerator>
void CGradientFill::WalkSteps(int from, int dir, int count, Numerator&& numerator, BYTE* rgba) const
{
    if (count <= 0)
        return;
    // m_stepAt ends in two infinities, so at[k + 1] and at[k + 2] exist and
    // the walk never passes them.
    const double* at = m_stepAt.data();
    const std::uint32_t* color = m_stepColor.data();
    // Finds the last step starting at or below the first numerator. With starts -inf, 10, 20, inf,
    // inf and a numerator of 12, upper_bound stops at 20, index 2, so k is 1.
    int k = static_cast<int>(std::upper_bound(m_stepAt.begin() + 1, m_stepAt.end(), numerator(from)) -
                             m_stepAt.begin()) - 1;
    for (int i = 0, x = from; i < count; ++i, x += dir) {
        const double a = numerator(x);
        while (a >= at[k + 1])
            ++k;
        std::memcpy(rgba + std::size_t(x) * 4, &color[k], 4);
    }
}

void CGradientFill::RenderRowSteps(int y, BYTE* rgba) const
{
    const int w = m_nWidth, sx = m_nStartX;
    const double py = y - m_nStartY;
    BYTE* out = rgba;
    const double* column = m_columnTerm.data();
    switch (m_nShape) {
    case GRADIENT_LINEAR: {
        const double b = m_uy * py;
        const auto a = [column, b](int x) { return column[x] + b; };
        // With a negative m_ux the numerator grows to the left, so the walk starts at the right
        // edge.
        if (m_ux >= 0)
            WalkSteps(0, 1, w, a, out);
        else
            WalkSteps(w - 1, -1, w, a, out);
        break;
    }
    case GRADIENT_BILINEAR: {
        // Along the walk the signed numerator never decreases: its magnitude
        // falls to the first non-negative one and rises after it.
        const double b = m_uy * py;
        const int dir = m_ux >= 0 ? 1 : -1;
        const int start = dir > 0 ? 0 : w - 1;
        const auto xAt = [&](int i) { return start + dir * i; };
        int lo = 0, hi = w; // the first walk position with a numerator >= 0
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (column[xAt(mid)] + b >= 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        const auto mag = [column, b](int x) { return std::fabs(column[x] + b); };
        // Two walks go outwards from the sign change, so the magnitude rises in both. If the
        // change lies outside the row, one of them covers all of it.
        if (lo > 0)
            WalkSteps(xAt(lo - 1), -dir, lo, mag, out);
        if (lo < w)
            WalkSteps(xAt(lo), dir, w - lo, mag, out);
        break;
    }
    case GRADIENT_RADIAL:
    case GRADIENT_SQUARE: {
        // Both grow away from the start column on either side.
        const bool radial = m_nShape == GRADIENT_RADIAL;
        const double pyy = py * py, apy = std::fabs(py);
        const auto a = [radial, sx, pyy, apy](int x) {
            const double px = x - sx;
            return radial ? px * px + pyy : std::max(std::fabs(px), apy);
        };
        // The start may lie off the image. With sx = -20, right is 0 and the first walk takes the
        // whole row; with sx beyond w, the second does.
        const int right = std::clamp(sx, 0, w);
        WalkSteps(right, 1, w - right, a, out);
        WalkSteps(right - 1, -1, right, a, out);
        break;
    }
    default: break;
    }
}

void CGradientFill::Apply()
{
    if (!m_pImage || m_nWidth <= 0 || m_nHeight <= 0)
        return;
    PrepareColors(g_crForeground(), g_crBackground(),
                  m_nColorMode == GRADIENT_CUSTOM ? CurrentCustomGradient() : nullptr);
    PrepareGeometry();
    FillCompositeParams params;
    params.blendMode = m_nBlendMode;
    // Turns the percentage into 0..255: 50 becomes 127.
    params.opacity = m_nOpacity * 255 / 100;
    params.transparentMode = m_nColorMode == GRADIENT_TRANSPARENT;
    params.color = m_crForeground;
    // The step table serves the shapes and colour modes it can; the rest
    // take the plain per-pixel path.
    const bool steps = BuildSteps();
    // Rows may be rendered on several threads at once. Both renderers are const and only read the
    // tables, which must therefore be finished before this call.
    CompositeFillLayer(*m_pImage, params, [this, steps](int y, BYTE* rgba) {
        if (steps)
            RenderRowSteps(y, rgba);
        else
            RenderRow(y, rgba);
    });
}
