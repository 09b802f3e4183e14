/*
 * Works out the colour of a gradient at a position, finds the handle nearest to a position, and
 * renders a preview strip. SegmentAt picks the segment for both lookups, and NearestEnd steps in
 * where no segment covers the position. ColorAt then bends the position through MidpointFactor and
 * blends the two end colours. RenderGradientStrip calls ColorAt once per column and repeats the
 * result down the rows.
 */
#include "models/gradient.h"

#include <algorithm>
#include <cmath>

#include "platform/code_page.h"

namespace {

double ClampPos(double pos)
{
    if (!(pos >= 0.0)) // NaN as well
        return 0.0;
    return pos > 1.0 ? 1.0 : pos;
}

// The segment end nearest pos, for a position no segment covers.
void NearestEnd(const std::vector<GradientSegment>& segs, double pos, int* index, bool* rightEnd)
{
    // A negative best means nothing has been measured yet, so the first left end is taken. Later
    // ends must be strictly nearer, so ties keep the earlier one. The list must not be empty,
    // since callers index it with the result.
    double best = -1.0;
    *index = 0;
    *rightEnd = false;
    for (int i = 0; i < static_cast<int>(segs.size()); ++i) {
        const double dl = std::fabs(pos - segs[i].left), dr = std::fabs(pos - segs[i].right);
        if (best < 0.0 || dl < best) {
            best = dl;
            *index = i;
            *rightEnd = false;
        }
        if (dr < best) {
            best = dr;
            *index = i;
            *rightEnd = true;
        }
    }
}

} // namespace

// Two straight pieces that meet at 0.5. With m = 0.25, p = 0.125 gives 0.25 and p = 0.625 gives
// 0.5 * 0.375 / 0.75 + 0.5 = 0.75. The small limits avoid dividing by zero when the midpoint sits
// on an end.
double GradientSegment::MidpointFactor(double m, double p)
{
    if (p <= m)
        return m < 0.00001 ? 0.0 : 0.5 * p / m;
    const double pp = p - m, mm = 1.0 - m;
    return mm < 0.00001 ? 1.0 : 0.5 * pp / mm + 0.5;
}

int Gradient::SegmentAt(double pos) const
{
    pos = ClampPos(pos);
    const int n = Count();
    int i = 0, dir = 0;
    // With segments 0..0.4 and 0.6..1, position 0.5 steps right from the first and left from the
    // second; that change of direction ends the walk with -1.
    while (i >= 0 && i < n) {
        const GradientSegment& s = segments[i];
        int step;
        if (pos < s.left)
            step = -1;
        else if (pos <= s.right)
            return i;
        else
            step = 1;
        // Turning back means the segments are out of order around pos: no
        // segment holds it (the plain walk would go to and fro forever).
        if (dir != 0 && step != dir)
            return -1;
        dir = step;
        i += step;
    }
    return -1;
}

void Gradient::ColorAt(double pos, double* r, double* g, double* b, double* a) const
{
    pos = ClampPos(pos);
    if (segments.empty()) {
        // Built once and holding one segment, so the nested call cannot come back here.
        static const Gradient kDefault{std::string(), {GradientSegment()}};
        kDefault.ColorAt(pos, r, g, b, a);
        return;
    }
    const int i = SegmentAt(pos);
    if (i < 0) {
        int k;
        bool rightEnd;
        NearestEnd(segments, pos, &k, &rightEnd);
        const GradientSegment& s = segments[k];
        *r = rightEnd ? s.r1 : s.r0;
        *g = rightEnd ? s.g1 : s.g0;
        *b = rightEnd ? s.b1 : s.b0;
        *a = rightEnd ? s.a1 : s.a0;
        return;
    }
    const GradientSegment& s = segments[i];
    const double w = s.right - s.left;
    double m, p;
    // A segment without width would divide by zero; 0.5 for both gives the average of its two end
    // colours.
    if (w < 0.00001) {
        m = 0.5;
        p = 0.5;
    } else {
        m = (s.middle - s.left) / w;
        p = (pos - s.left) / w;
    }
    const double f = GradientSegment::MidpointFactor(m, p);
    *r = (s.r1 - s.r0) * f + s.r0;
    *g = (s.g1 - s.g0) * f + s.g0;
    *b = (s.b1 - s.b0) * f + s.b0;
    *a = (s.a1 - s.a0) * f + s.a0;
}

// Compares only the handles of the segment found for pos, not those of the whole gradient.
void Gradient::NearestHandle(double pos, int* segment, int* kind) const
{
    *segment = -1;
    *kind = 1;
    if (segments.empty())
        return;
    int i = SegmentAt(pos);
    if (i < 0) {
        bool rightEnd;
        NearestEnd(segments, ClampPos(pos), &i, &rightEnd);
    }
    const GradientSegment& s = segments[i];
    const double d = std::fabs(pos - s.middle);
    if (pos < s.middle) {
        *segment = i;
        *kind = std::fabs(pos - s.left) < d ? 1 : 2;
        return;
    }
    // Past the midpoint the rival is the right boundary, which is named by the next segment. After
    // the last segment that name is -1, the same as for an empty gradient, so callers must check
    // Count to tell them apart.
    if (d < std::fabs(pos - s.right)) {
        *segment = i;
        *kind = 2;
        return;
    }
    *segment = i + 1 < Count() ? i + 1 : -1;
    *kind = 1;
}

std::string Gradient::DisplayName() const { return Cp949ToUtf8(name); }

void Gradient::SetDisplayName(const std::string& utf8) { name = Utf8ToCp949(utf8); }

std::shared_ptr<Gradient> Gradient::MakeDefault(const std::string& name)
{
    auto g = std::make_shared<Gradient>();
    g->name = name;
    g->segments.emplace_back();
    return g;
}

std::shared_ptr<Gradient> Gradient::MakeTwoColor(COLORREF a, COLORREF b, const std::string& name)
{
    auto g = MakeDefault(name);
    GradientSegment& s = g->segments.front();
    s.r0 = GetRValue(a) / 255.0;
    s.g0 = GetGValue(a) / 255.0;
    s.b0 = GetBValue(a) / 255.0;
    s.r1 = GetRValue(b) / 255.0;
    s.g1 = GetGValue(b) / 255.0;
    s.b1 = GetBValue(b) / 255.0;
    return g;
}

void RenderGradientStrip(const Gradient& gradient, int w, int h, int c, double p0, double p1, BYTE* rgb)
{
    if (w < 2 || h < 1 || !rgb)
        return;
    c = std::max(1, c);
    const std::size_t stride = std::size_t(w) * 3;
    // Rows alternate between two colourings of one column; build both once.
    std::vector<BYTE> rows(stride * 2);
    // Dividing by w - 1 puts the last column on p1; this is why w must be at least 2.
    const double step = (p1 - p0) / (w - 1);
    double pos = p0;
    auto byte = [](double v) {
        v *= 255.0;
        return static_cast<BYTE>(v <= 0.0 ? 0 : v >= 255.0 ? 255 : static_cast<int>(v));
    };
    for (int x = 0; x < w; ++x, pos += step) {
        double ch[3], a;
        gradient.ColorAt(pos, &ch[0], &ch[1], &ch[2], &a);
        const bool odd = (x / c) % 2 != 0;
        const double kA = odd ? 0.6 : 0.4, kB = odd ? 0.4 : 0.6;
        for (int k = 0; k < 3; ++k) {
            // Blends the colour over the square's grey: opacity 1 gives the colour, 0 the grey.
            // Colour 1 at opacity 0.5 over 0.4 gives 0.7, byte 178.
            rows[3 * x + k] = byte((ch[k] - kA) * a + kA);
            rows[stride + 3 * x + k] = byte((ch[k] - kB) * a + kB);
        }
    }
    // Every c rows the other buffer row takes over, which shifts the squares by one.
    for (int y = 0; y < h; ++y)
        std::copy_n(rows.data() + ((y / c) % 2 ? stride : 0), stride, rgb + std::size_t(y) * stride);
}
