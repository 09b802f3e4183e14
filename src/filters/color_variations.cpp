/*
 * Holds a colour correction as shift tables and applies it to small previews or to the image.
 * SampleSource must run first, since it sets the sizes, the thumbnail pixels and the bitmaps that
 * the other steps depend on. ApplyVariation adds a weighted step to the tables of the selected
 * measure, RenderVariations shows the correction so far plus one trial step per position, and
 * ApplyToImage writes the accumulated result. A measure's tables count only while its m_bTouched
 * flag is set, which is left to the caller. The layout and hit functions share their position
 * numbers with kPlaces.
 */
#include "filters/color_variations.h"

#include <new>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/color_models.h"
#include "image/paint_image.h"
#include "platform/parallel_rows.h"

namespace filters {

namespace {

// Read the three tables as columns: steps 0 to 2 raise one channel and lower the other two, steps
// 3 to 5 raise two and lower one. Steps 0 and 3, 1 and 5, and 2 and 4 are opposites. Step 1 at
// weight 8 gives -8, +8, -8.
const int kHueStepRed[6] = {1, -1, -1, -1, 1, 1};
const int kHueStepGreen[6] = {-1, 1, -1, 1, 1, -1};
const int kHueStepBlue[6] = {-1, -1, 1, 1, -1, 1};

// Turns a measure of 0 to 1 into a table index, truncating (0.5 gives 127) and cutting values
// outside the range, so the result can index 256 entries without a further check.
int Level(double v)
{
    const double l = std::trunc(255.0 * v);
    return l <= 0.0 ? 0 : l >= 255.0 ? 255 : static_cast<int>(l);
}

struct MidInfo {
    int m, M, mid;
};

// Finds the smallest, largest and middle channel. If no channel lies strictly between the
// extremes, the middle is their average: {200, 120, 100} gives 120, but {200, 100, 100} gives 150.
MidInfo Middle(const int* q)
{
    MidInfo r;
    r.m = std::min({q[0], q[1], q[2]});
    r.M = std::max({q[0], q[1], q[2]});
    r.mid = (r.M + r.m) / 2;
    for (int c = 0; c < 3; ++c)
        if (q[c] != r.m && q[c] != r.M)
            r.mid = q[c];
    return r;
}

// Moves the largest channels up by d and the smallest down by d, chosen by q but applied to p. A
// negative d pulls them together, and the middle stops them from crossing: {200, 120, 100} with d
// = -30 becomes {170, 120, 120}. Greys are left alone, having no largest or smallest channel. The
// results may leave 0 to 255, so callers clamp.
void Spread(int* p, const int* q, const MidInfo& mi, int d)
{
    if (mi.M == mi.m)
        return;
    for (int c = 0; c < 3; ++c) {
        if (q[c] == mi.M)
            p[c] = std::max(p[c] + d, mi.mid);
        else if (q[c] == mi.m)
            p[c] = std::min(p[c] - d, mi.mid);
    }
}

std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

} // namespace

// The index is the thumbnail position, shared with m_bmpThumb, the rectangles in
// ComputeColorCorrectionLayout and the list in ColorCorrectionHit. Reordering one means reordering
// all of them.
const ColorVariations::Place ColorVariations::kPlaces[15] = {
    {VK_SOURCE, 0}, {VK_CURRENT, 0}, {VK_HUE, 1},      {VK_HUE, 4},     {VK_HUE, 3},
    {VK_CURRENT, 0}, {VK_HUE, 0},    {VK_HUE, 2},      {VK_HUE, 5},     {VK_VALUE, 1},
    {VK_CURRENT, 0}, {VK_VALUE, -1}, {VK_SATURATION, -1}, {VK_CURRENT, 0}, {VK_SATURATION, 1},
};

void SpreadStep(int* p, const int* q, int d) { Spread(p, q, Middle(q), d); }

ColorVariations::ColorVariations() { ClearShifts(); }

// The shift arrays have no initialisers, so the constructor depends on this call.
void ColorVariations::ClearShifts()
{
    std::memset(m_nRedShift, 0, sizeof m_nRedShift);
    std::memset(m_nGreenShift, 0, sizeof m_nGreenShift);
    std::memset(m_nBlueShift, 0, sizeof m_nBlueShift);
    std::memset(m_nSatShift, 0, sizeof m_nSatShift);
}

void ColorVariations::SampleSource(const CPaintImage& image)
{
    const bool floating = image.HasFloatingSelection();
    const Bitmap& src = floating ? image.m_bmpFloat : image.m_bmpDisplay;
    const int w = floating ? std::min(image.m_nFloatWidth, src.GetWidth()) : src.GetWidth();
    const int h = floating ? std::min(image.m_nFloatHeight, src.GetHeight()) : src.GetHeight();
    m_nSrcWidth = w;
    m_nSrcHeight = h;
    // A thumbnail size of 0 marks that there is nothing to show; RenderThumbnail then returns at
    // once.
    if (w <= 0 || h <= 0 || src.GetBitsPerPixel() != 24) {
        m_nThumbWidth = m_nThumbHeight = 0;
        return;
    }
    int tw, th;
    // The longer side becomes 150 and the other keeps the proportion: 600 x 400 gives 150 x 100.
    // Smaller sources are enlarged. The product is formed in 64 bits so that it cannot overflow.
    if (w > h) {
        tw = 150;
        th = static_cast<int>(static_cast<std::int64_t>(h) * 150 / w);
    } else {
        th = 150;
        tw = static_cast<int>(static_cast<std::int64_t>(w) * 150 / h);
    }
    // A very thin source would give a thumbnail of no pixels.
    tw = std::max(tw, 1);
    th = std::max(th, 1);
    m_nThumbWidth = tw;
    m_nThumbHeight = th;
    const std::size_t n = static_cast<std::size_t>(tw) * static_cast<std::size_t>(th);
    m_pThumbRGB.assign(3 * n, 0);
    m_pThumbHSV.assign(3 * n, 0.0);
    m_pThumbMask.clear();
    const BYTE* mask = floating ? image.m_pFloatMask.get() : nullptr;
    // A mask smaller than the area would be read past its end, so it is ignored and the thumbnail
    // stays fully opaque.
    const bool maskFits = mask && image.m_pFloatMask.Size() >= static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Besides holding the opacity, a non-empty mask tells RenderThumbnail that the source was a
    // floating selection.
    if (floating)
        m_pThumbMask.assign(n, 255);
    for (int y = 0; y < th; ++y) {
        const int sy = static_cast<int>(static_cast<std::int64_t>(y) * h / th);
        const BYTE* row = src.RowPtr(sy);
        for (int x = 0; x < tw; ++x) {
            const int sx = static_cast<int>(static_cast<std::int64_t>(x) * w / tw);
            const std::size_t i = static_cast<std::size_t>(y) * tw + x;
            const BYTE* px = row + 3 * sx;
            m_pThumbRGB[3 * i] = px[2];
            m_pThumbRGB[3 * i + 1] = px[1];
            m_pThumbRGB[3 * i + 2] = px[0];
            // The three variables go in as red, green and blue and come out as hue, saturation and
            // value, converted in place.
            double hh = px[2] / 255.0, ss = px[1] / 255.0, vv = px[0] / 255.0;
            RgbToHsvDouble(&hh, &ss, &vv);
            m_pThumbHSV[3 * i] = hh;
            m_pThumbHSV[3 * i + 1] = ss;
            m_pThumbHSV[3 * i + 2] = vv;
            if (maskFits)
                m_pThumbMask[i] = mask[static_cast<std::size_t>(sy) * w + sx];
        }
    }
    for (Bitmap& b : m_bmpThumb)
        if (b.Create(tw, th, 24) != BITMAP_SUCCESS)
            throw std::bad_alloc();
}

// Fills 256 weights that rise towards the centre of the chosen tonal range and fall off smoothly
// beyond its edges. With range 1 (32 to 224) and amount 5, peak is 64: the weight is 8 at either
// edge and 15 at level 128.
void ColorVariations::BuildWeightTable(int* table) const
{
    const int range = std::clamp(m_nRange, 0, 2);
    const int left = range == 0 ? 0 : m_byRangeLimit[range - 1];
    const int right = m_byRangeLimit[range];
    const int centre = (left + right) / 2;
    const double S = 0.4 * 0.4 * 0.4 * 0.4 * 0.8;
    const double peak = m_nAmount * 128.0 / 10.0;
    for (int i = 0; i < 256; ++i) {
        const double t = i <= centre ? std::tanh(S * (i - left)) : std::tanh(S * (right - i));
        table[i] = static_cast<int>((t + 1.0) * peak / 8.0);
    }
}

// Steps accumulate in the tables of the measure chosen by m_nSelectBy. Each is added with the
// weights of the current amount and range, so changing those later does not alter steps already
// taken.
void ColorVariations::ApplyVariation(int kind, int step)
{
    BuildWeightTable(m_nWeight);
    const int k = std::clamp(m_nSelectBy, 0, 2);
    for (int i = 0; i < 256; ++i) {
        const int w = m_nWeight[i];
        switch (kind) {
        case VK_HUE:
            // An invalid step leaves on the first pass of the loop, before a shift has been
            // changed.
            if (step < 0 || step > 5)
                return;
            m_nRedShift[k][i] += kHueStepRed[step] * w;
            m_nGreenShift[k][i] += kHueStepGreen[step] * w;
            m_nBlueShift[k][i] += kHueStepBlue[step] * w;
            break;
        case VK_SATURATION: m_nSatShift[k][i] += step * w; break;
        case VK_VALUE:
            m_nRedShift[k][i] += step * w;
            m_nGreenShift[k][i] += step * w;
            m_nBlueShift[k][i] += step * w;
            break;
        default: return;
        }
    }
}

// Draws the correction so far with one extra step on top, without storing that step. It uses
// m_nWeight as it stands, so the weights must be up to date. A bitmap whose size differs from the
// sampled thumbnail is left untouched.
void ColorVariations::RenderThumbnail(Bitmap& bitmap, int kind, int step) const
{
    const int tw = m_nThumbWidth, th = m_nThumbHeight;
    if (tw <= 0 || th <= 0 || bitmap.GetWidth() != tw || bitmap.GetHeight() != th)
        return;
    const int sel = std::clamp(m_nSelectBy, 0, 2);
    int scratch[3][256] = {};
    if (kind == VK_SATURATION)
        for (int i = 0; i < 256; ++i)
            scratch[sel][i] = step * m_nWeight[i];
    const bool floating = !m_pThumbMask.empty();
    for (int y = 0; y < th; ++y) {
        BYTE* out = bitmap.RowPtr(y);
        for (int x = 0; x < tw; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * tw + x;
            const int o[3] = {m_pThumbRGB[3 * i], m_pThumbRGB[3 * i + 1], m_pThumbRGB[3 * i + 2]};
            int p[3] = {o[0], o[1], o[2]};
            const MidInfo mi = Middle(o);
            const double* hsv = &m_pThumbHSV[3 * i];
            if (kind != VK_SOURCE) {
                // Here every spread is judged on the source colour and clamping waits until the
                // end, whereas CorrectRow judges on the running colour and clamps after each
                // measure. The two results can therefore differ.
                for (int k = 0; k < 3; ++k) {
                    if (!m_bTouched[k])
                        continue;
                    const int L = Level(hsv[k]);
                    Spread(p, o, mi, m_nSatShift[k][L]);
                    p[0] += m_nRedShift[k][L];
                    p[1] += m_nGreenShift[k][L];
                    p[2] += m_nBlueShift[k][L];
                }
            }
            const int Ls = Level(hsv[sel]);
            const int w = m_nWeight[Ls];
            if (kind == VK_HUE && step >= 0 && step <= 5) {
                p[0] += kHueStepRed[step] * w;
                p[1] += kHueStepGreen[step] * w;
                p[2] += kHueStepBlue[step] * w;
            } else if (kind == VK_SATURATION) {
                for (int k = 0; k < 3; ++k)
                    Spread(p, o, mi, scratch[k][Ls]);
            } else if (kind == VK_VALUE) {
                for (int& c : p)
                    c += step * w;
            }
            for (int& c : p)
                c = std::clamp(c, 0, 255);
            if (floating) {
                // Over white through the sampled mask.
                const int a = m_pThumbMask[i];
                for (int& c : p) {
                    // Integer form of 255 + (c - 255) * a / 255 with rounding, without a division.
                    // For c = 55 and a = 128, t is -25472 and the result 155; a = 255 returns c
                    // and a = 0 gives white.
                    const int t = (c - 255) * a + 128;
                    c = (((t >> 8) + t) >> 8) + 255;
                }
            }
            out[3 * x] = Clamp(p[2]);
            out[3 * x + 1] = Clamp(p[1]);
            out[3 * x + 2] = Clamp(p[0]);
        }
    }
}

void ColorVariations::RenderVariations()
{
    BuildWeightTable(m_nWeight);
    for (int pos = 0; pos < 15; ++pos)
        RenderThumbnail(m_bmpThumb[static_cast<std::size_t>(pos)], kPlaces[pos].kind, kPlaces[pos].step);
}

void ColorVariations::ApplyToImage(CPaintImage& image) const
{
    Bitmap& target = image.HasFloatingSelection() ? image.m_bmpFloat : image.m_bmpDisplay;
    // The image may have changed size since SampleSource, so only the area common to both is
    // corrected.
    const int w = std::min(m_nSrcWidth, target.GetWidth());
    const int h = std::min(m_nSrcHeight, target.GetHeight());
    if (w <= 0 || h <= 0 || target.GetBitsPerPixel() != 24)
        return;
    // Untouched measures would leave the pixels as they are, so this returns before Unshare does
    // needless work.
    if (!m_bTouched[0] && !m_bTouched[1] && !m_bTouched[2])
        return;
    // Every pixel on its own: row bands may run in parallel.
    target.Unshare();
    ParallelRows(h, static_cast<std::int64_t>(w) * 3, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            CorrectRow(target.RowPtr(y), w);
    });
}

void ColorVariations::CorrectRow(BYTE* row, int w) const
{
    for (int x = 0; x < w; ++x, row += 3) {
        // Measured once from the incoming pixel: the table index of a later measure does not
        // depend on what an earlier one changed.
        double hsv[3] = {row[2] / 255.0, row[1] / 255.0, row[0] / 255.0};
        RgbToHsvDouble(&hsv[0], &hsv[1], &hsv[2]);
        int p[3] = {row[2], row[1], row[0]};
        for (int k = 0; k < 3; ++k) {
            if (!m_bTouched[k])
                continue;
            const int L = Level(hsv[k]);
            // The spread is judged on the colour as the previous measure left it, so the order
            // hue, saturation, value affects the result.
            const int q[3] = {p[0], p[1], p[2]};
            Spread(p, q, Middle(q), m_nSatShift[k][L]);
            p[0] = std::clamp(p[0] + m_nRedShift[k][L], 0, 255);
            p[1] = std::clamp(p[1] + m_nGreenShift[k][L], 0, 255);
            p[2] = std::clamp(p[2] + m_nBlueShift[k][L], 0, 255);
        }
        row[0] = Clamp(p[2]);
        row[1] = Clamp(p[1]);
        row[2] = Clamp(p[0]);
    }
}

ColorCorrectionLayout ComputeColorCorrectionLayout(int tw, int th)
{
    ColorCorrectionLayout l{};
    // Narrow thumbnails get wider gaps so that two of them with three gaps still fill about 185: a
    // width of 40 gives a gap of 30. At 70 the gap is 10 and both branches agree, so the layout
    // does not jump.
    if (tw <= 70) {
        l.g = (185 - (2 * tw + 15)) / 3;
        l.A = 185;
        l.B = 3 * tw + 4 * l.g + 15;
        l.C = 4 * tw + 6 * l.g + 30;
        l.hc = (l.B - 15) / 2 + 14;
    } else {
        l.g = 10;
        l.A = 2 * tw + 45;
        l.B = 3 * tw + 55;
        l.C = 4 * tw + 90;
        l.hc = (3 * tw + 40) / 2 + 14;
    }
    // The three lower rows start below the taller of the top thumbnails and a minimum of 140, then
    // follow each other at th + 17.
    l.T = std::max(th + 55, 140);
    l.y1 = l.T + 10;
    l.y2 = l.T + th + 27;
    l.y3 = l.T + 2 * th + 44;
    l.window = CSize(l.C + tw + 2 * l.g + 35, l.T + 3 * th + 95);
    const int g = l.g;
    const CPoint at[15] = {{g + 15, 20},
                           {tw + 2 * g + 15, 20},
                           {l.hc - tw - g / 2, l.y1},
                           {l.hc + g / 2, l.y1},
                           {g + 15, l.y2},
                           {tw + 2 * g + 15, l.y2},
                           {2 * tw + 3 * g + 15, l.y2},
                           {l.hc - tw - g / 2, l.y3},
                           {l.hc + g / 2, l.y3},
                           {l.B + g + 15, l.y1},
                           {l.B + g + 15, l.y2},
                           {l.B + g + 15, l.y3},
                           {l.C + g + 15, l.y1},
                           {l.C + g + 15, l.y2},
                           {l.C + g + 15, l.y3}};
    for (int i = 0; i < 15; ++i)
        l.thumb[i] = CRect(at[i].x, at[i].y, at[i].x + tw, at[i].y + th);
    return l;
}

int ColorCorrectionHit(const ColorCorrectionLayout& layout, int x, int y)
{
    // Positions 1, 5, 10 and 13 are left out because kPlaces gives them VK_CURRENT.
    for (int pos : {0, 2, 3, 4, 6, 7, 8, 9, 11, 12, 14}) {
        const CRect& r = layout.thumb[pos];
        // Right and bottom edges are exclusive: a thumbnail from 25 to 175 is hit at x = 174 but
        // not at 175.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return pos;
    }
    return -1;
}

} // namespace filters
