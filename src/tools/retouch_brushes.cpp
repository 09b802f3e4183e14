/*
 * Runs the strokes that compute new colours from the image's own pixels. Begin loads the tool
 * options into the engine's fields, passes them through ClampSettings, takes the dab and places
 * the first one. Each Dab gets a region, fills it with 4-byte pixels computed from the 3-byte work
 * copy, hands it to StampDab and drops it. The strokes differ in what they keep between dabs:
 * smudge carries colours along, while the tone strokes use tables made once in Begin. The tool
 * classes at the end pair an id, an undo code and a cursor with the engine to create.
 */
#include "tools/retouch_brushes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "image/paint_image.h"
#include "models/brush_library.h"
#include "tools/tool_options.h"

namespace {

constexpr int kBlurCursor = 344, kSharpenCursor = 343, kSmudgeCursor = 338, kLightenCursor = 341,
              kDarkenCursor = 342;

// The region's pixels from the work copy, alpha 255.
void CopyWorkToRegion(const CStrokeEngine& e, BYTE* dst)
{
    const PixelBuffer& rg = *e.m_pRegion;
    for (int r = 0; r < rg.nHeight; ++r) {
        // The work copy has 3 bytes a pixel and rows m_nStride apart, addressed in image
        // coordinates; the region is packed at 4 bytes a pixel and starts at (nX, nY) of the
        // image.
        const BYTE* w = e.m_pWork.data() + std::size_t(rg.nY + r) * std::size_t(e.m_nStride) + std::size_t(rg.nX) * 3;
        BYTE* d = dst + std::size_t(r) * std::size_t(rg.nWidth) * 4;
        for (int c = 0; c < rg.nWidth; ++c, w += 3, d += 4) {
            d[0] = w[0];
            d[1] = w[1];
            d[2] = w[2];
            d[3] = 255;
        }
    }
}

} // namespace

// ------------------------------------------------------------------ blur and sharpen

void CConvolveStroke::Begin(UINT nFlags, double x, double y)
{
    CStrokeEngine::Begin(nFlags, x, y);
    const ToolOptionValues& options = CurrentToolOptions();
    m_dSpacing = options.GetValue({"ConvolveB", "Space"}) / 100.0;
    // Percent becomes 0..255, rounded down: 50 gives 127 and 100 gives 255.
    m_nOpacity = int(unsigned(std::clamp(options.GetValue({"ConvolveB", "Opacity"}), 0, 100)) * 255u / 100u);
    m_dPressure = std::clamp(options.GetValue({"ConvolveB", "Pressure"}), 1, 100);
    m_nBlendMode = 0;
    m_bHardDab = 0;
    m_bTransparent = 0;
    m_bIncremental = 1;
    ClampSettings();
    TakeDab(TheBrushLibrary());
    Dab();
}

void CConvolveStroke::BuildMatrix()
{
    const double p = std::min(m_dPressure / 100.0, 1.0);
    // Blur at pressure 50 has centre 32.125 against eight neighbours of 1; at 100 the centre falls
    // to 0.25, nearly the plain mean of the neighbours. Sharpen at 50 has centre -288 and a sum of
    // -280, so after the division the centre counts 288/280 and each neighbour -1/280: contrast
    // grows while flat areas keep their value.
    const double centre = m_bSharpen ? -512.0 + 448.0 * p : 64.0 - 63.75 * p;
    int sum = 0;
    for (int i = 0; i < 25; ++i) {
        const int r = i / 5, c = i % 5;
        const double base = (r == 2 && c == 2) ? centre : (r >= 1 && r <= 3 && c >= 1 && c <= 3) ? 1.0 : 0.0;
        // Scaling by 10000 keeps the fractions of the centre in whole numbers, 32.125 becoming
        // 321250. The divisor is the sum of these same weights, so the scale cancels out.
        m_nMatrix[i] = static_cast<int>(base * 10000.0);
        sum += m_nMatrix[i];
    }
    m_nDivisor = sum != 0 ? sum : 1;
}

void CConvolveStroke::Convolve(const BYTE* src, BYTE* dst, int w, int h) const
{
    // BuildMatrix makes the outer ring 0 and the inner ring one weight r, so
    // the sum is c x centre + r x (the 3 x 3 sum - centre), from column sums.
    const int c = m_nMatrix[12], r = m_nMatrix[6];
    // total / divisor truncated: the quotient of a non-multiple lies at least
    // 1 / |divisor| (> 1e-7) from an integer, so the reciprocal's rounding
    // (far below 1e-9 here) is nudged off exact multiples and never across one.
    const double inv = 1.0 / m_nDivisor;
    const std::size_t stride = std::size_t(w) * 4;
    m_columns.resize(std::size_t(w) * 3);
    int* col = m_columns.data();
    for (int y = 0; y < h; ++y) {
        const BYTE* s = src + std::size_t(y) * stride;
        BYTE* d = dst + std::size_t(y) * stride;
        if (y < 2 || y >= h - 2) {
            std::copy_n(s, stride, d);
            continue;
        }
        // Two pixels of 4 bytes at each end are copied as they are, so w must be at least 2; Dab
        // calls this with 5 or more.
        std::copy_n(s, 8, d);
        std::copy_n(s + stride - 8, 8, d + stride - 8);
        const BYTE* up = s - stride;
        const BYTE* down = s + stride;
        for (int x = 0; x < w; ++x)
            for (int b = 0; b < 3; ++b)
                col[x * 3 + b] = up[x * 4 + b] + s[x * 4 + b] + down[x * 4 + b];
        for (int x = 2; x < w - 2; ++x) {
            for (int b = 0; b < 3; ++b) {
                const int centre = s[x * 4 + b];
                const int ring = col[(x - 1) * 3 + b] + col[x * 3 + b] + col[(x + 1) * 3 + b] - centre;
                // The whole-number sum fits an int: the largest centre weight, sharpen at pressure
                // 1, is -5075200, and times 255 that is about -1.29e9. A larger scale in
                // BuildMatrix would use up this room.
                double q = double(c * centre + r * ring) * inv;
                q += q >= 0 ? 1e-9 : -1e-9;
                // Sharpening can go below 0, and the magnitude is kept: at pressure 50, a 0 among
                // neighbours of 255 gives -7.28 and is stored as 7.
                const int v = std::abs(static_cast<int>(q));
                d[x * 4 + b] = static_cast<BYTE>(v < 255 ? v : 255);
            }
            d[x * 4 + 3] = 255; // the weights sum to the divisor and the alpha is 255 throughout
        }
    }
}

void CConvolveStroke::Dab()
{
    if (!GetDabRegion())
        return;
    PixelBuffer& rg = *m_pRegion;
    // The kernel is rebuilt for each dab, so a changed m_dPressure counts from the next dab on.
    BuildMatrix();
    if (rg.nWidth >= 5 && rg.nHeight >= 5) {
        // The source needs a buffer of its own, because Convolve reads the row above, which
        // working in place would already have overwritten.
        m_temp.resize(std::size_t(rg.nWidth) * std::size_t(rg.nHeight) * 4);
        CopyWorkToRegion(*this, m_temp.data());
        Convolve(m_temp.data(), rg.pData.get(), rg.nWidth, rg.nHeight);
    } else {
        CopyWorkToRegion(*this, rg.pData.get()); // too small to convolve: no change
    }
    StampDab();
    m_pRegion.reset();
}

// ------------------------------------------------------------------ smudge

int CSmudgeStroke::CarryRate(double pressure)
{
    // The 0.5 rounds to nearest: pressure 50 gives 128, 1 gives 3 and 100 gives 255.
    return std::clamp(static_cast<int>(pressure / 100.0 * 255.0 + 0.5), 0, 255);
}

void CSmudgeStroke::SmudgeRect(int& left, int& top) const
{
    // The rectangle has one spare pixel on each side of the dab: for a dab 10 wide at x = 50.7,
    // left is 50 - 5 - 1 = 44, and the 12 columns of m_pAccum stand for 44..55.
    left = static_cast<int>(m_dCurX) - m_nDabWidth / 2 - 1;
    top = static_cast<int>(m_dCurY) - m_nDabHeight / 2 - 1;
}

void CSmudgeStroke::Begin(UINT nFlags, double x, double y)
{
    CStrokeEngine::Begin(nFlags, x, y);
    const ToolOptionValues& options = CurrentToolOptions();
    m_dSpacing = 0.05;
    m_nOpacity = int(unsigned(std::clamp(options.GetValue({"Smudge", "Opacity"}), 0, 100)) * 255u / 100u);
    m_dPressure = std::clamp(options.GetValue({"Smudge", "Pressure"}), 1, 100);
    m_nBlendMode = 0;
    m_bHardDab = 0;
    m_bTransparent = 0;
    m_bIncremental = 1;
    ClampSettings();
    TakeDab(TheBrushLibrary());
    // The brush starts carrying the colour under the start point.
    const std::size_t cells = std::size_t(m_nDabWidth + 2) * std::size_t(m_nDabHeight + 2);
    // Dab addresses this buffer by the same width + 2, so a change of dab size during a stroke
    // would need it sized anew.
    m_pAccum.resize(cells * 3);
    // An empty image has no pixel to sample, and the clamps below would get an upper limit under
    // their lower one.
    if (m_nWidth > 0 && m_nHeight > 0) {
        const int cx = std::clamp(static_cast<int>(x), 0, m_nWidth - 1);
        const int cy = std::clamp(static_cast<int>(y), 0, m_nHeight - 1);
        const BYTE* w = m_pWork.data() + std::size_t(cy) * std::size_t(m_nStride) + std::size_t(cx) * 3;
        for (std::size_t i = 0; i < cells; ++i)
            std::copy_n(w, 3, m_pAccum.data() + i * 3);
    }
    Dab();
}

void CSmudgeStroke::Dab()
{
    int left, top;
    SmudgeRect(left, top);
    // Without a region the dab ends here, and the carried colours stay as they were for the next
    // one.
    if (!GetDabRegion())
        return;
    PixelBuffer& rg = *m_pRegion;
    const int rate = CarryRate(m_dPressure), keep = 255 - rate;
    const std::size_t aw = std::size_t(m_nDabWidth + 2);
    for (int r = 0; r < rg.nHeight; ++r) {
        const BYTE* w = m_pWork.data() + std::size_t(rg.nY + r) * std::size_t(m_nStride) + std::size_t(rg.nX) * 3;
        // Finds the carried cell for the region's first pixel. If the rectangle starts at -4 and
        // the region at 0, the row begins at cell 4, so each cell keeps its place within the
        // brush. The region must lie inside the rectangle for this to stay within the buffer.
        BYTE* a = m_pAccum.data() + (std::size_t(r + rg.nY - top) * aw + std::size_t(rg.nX - left)) * 3;
        BYTE* d = rg.pData.get() + std::size_t(r) * std::size_t(rg.nWidth) * 4;
        for (int c = 0; c < rg.nWidth; ++c, w += 3, a += 3, d += 4) {
            // The mix goes both to the region and back into the carried cell, which is how colour
            // travels to the next dab. With rate 128, an image value of 200 and a carried 100 give
            // (200 x 127 + 100 x 128) / 255 = 149. At rate 255 nothing is picked up, and the
            // starting colour is drawn along unchanged.
            for (int b = 0; b < 3; ++b)
                d[b] = a[b] = static_cast<BYTE>((w[b] * keep + a[b] * rate) / 255);
            d[3] = 255;
        }
    }
    StampDab();
    m_pRegion.reset();
}

// ------------------------------------------------------------------ lighten and darken

void CToneStroke::Begin(UINT nFlags, double x, double y)
{
    CStrokeEngine::Begin(nFlags, x, y);
    const ToolOptionValues& options = CurrentToolOptions();
    m_dSpacing = options.GetValue({"Dodge", "Space"}) / 100.0;
    m_nOpacity = options.GetValue({"Dodge", "Opacity"}) * 255 / 100;
    // A stored exposure beyond 100 would divide by zero in the dark-range curve.
    m_dExposure = std::clamp(options.GetValue({"Dodge", "Pressure"}), 1, 100);
    m_nBlendMode = options.GetValue({"Dodge", "P Mode"});
    m_nRange = std::clamp(options.GetValue({"Dodge", "D Mode"}), 0, 2);
    m_bHardDab = 0;
    m_bTransparent = 0;
    m_bIncremental = 0;
    ClampSettings();
    TakeDab(TheBrushLibrary());
    BuildToneTables();
    Dab();
}

void CToneStroke::BuildToneTables()
{
    // The sign of e chooses between lightening and darkening and its size is the strength:
    // exposure 50 gives 0.5 or -0.5.
    const double e = (m_bDarken ? -1.0 : 1.0) * m_dExposure / 100.0;
    const double k = kToneK;
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        double f = v;
        switch (std::clamp(m_nRange, 0, 2)) {
        // Scaling moves bright values furthest. At e = 0.5 the factor is about 1.167: 200 becomes
        // 233, while 240 would pass 255 and is limited below.
        case 0: f = v * (1.0 + e * k); break;
        // A power curve leaves black and white in place and bends what lies between. At e = 0.5 an
        // entry of 64 becomes 101; at e = -0.5 it becomes 50, a smaller step because k weakens the
        // darkening exponent.
        case 1: f = e >= 0 ? std::pow(v, 1.0 / (1.0 + e)) : std::pow(v, 1.0 - e * k); break;
        default:
            // Lightening lifts black to t and fades out towards white: at e = 0.5, t is about
            // 0.167 and entry 0 becomes 42.
            if (e >= 0) {
                const double t = k * e;
                f = t + v - t * v;
            } else {
                // Darkening sends what is below t to black and stretches the rest over the full
                // range: at e = -0.5, entry 42 becomes 0 and 128 becomes 102.
                const double t = -k * e;
                f = v < t ? 0.0 : (v - t) / (1.0 - t);
            }
            break;
        }
        const int y = static_cast<int>(f * 255.0);
        const BYTE entry = static_cast<BYTE>(y < 0 ? 0 : y >= 255 ? 255 : y);
        m_byToneTable[0][i] = m_byToneTable[1][i] = m_byToneTable[2][i] = entry;
    }
}

void CToneStroke::Dab()
{
    if (!GetDabRegion())
        return;
    PixelBuffer& rg = *m_pRegion;
    // The tables are only looked up here, so a new exposure or range has no effect until
    // BuildToneTables runs again.
    for (int r = 0; r < rg.nHeight; ++r) {
        const BYTE* w = m_pWork.data() + std::size_t(rg.nY + r) * std::size_t(m_nStride) + std::size_t(rg.nX) * 3;
        BYTE* d = rg.pData.get() + std::size_t(r) * std::size_t(rg.nWidth) * 4;
        for (int c = 0; c < rg.nWidth; ++c, w += 3, d += 4) {
            d[0] = m_byToneTable[0][w[0]];
            d[1] = m_byToneTable[1][w[1]];
            d[2] = m_byToneTable[2][w[2]];
            d[3] = 255;
        }
    }
    StampDab();
    m_pRegion.reset();
}

// ------------------------------------------------------------------ tools

CBlurTool::CBlurTool() : CWriteBackStrokeTool(TOOL_BLUR, UNDO_BLUR_BRUSH, kBlurCursor) {}
// Each call makes a new engine that the caller owns, so state such as smudge's carried colours
// does not pass from one engine to another.
std::unique_ptr<CStrokeEngine> CBlurTool::CreateEngine() { return std::make_unique<CBlurStroke>(); }

CSharpenTool::CSharpenTool() : CWriteBackStrokeTool(TOOL_SHARPEN, UNDO_SHARPEN_BRUSH, kSharpenCursor) {}
std::unique_ptr<CStrokeEngine> CSharpenTool::CreateEngine() { return std::make_unique<CSharpenStroke>(); }

CSmudgeTool::CSmudgeTool() : CWriteBackStrokeTool(TOOL_SMUDGE, UNDO_SMUDGE, kSmudgeCursor) {}
std::unique_ptr<CStrokeEngine> CSmudgeTool::CreateEngine() { return std::make_unique<CSmudgeStroke>(); }

CLightenTool::CLightenTool() : CStrokeTool(TOOL_LIGHTEN, UNDO_LIGHTEN, kLightenCursor) {}
std::unique_ptr<CStrokeEngine> CLightenTool::CreateEngine() { return std::make_unique<CLightenStroke>(); }

CDarkenTool::CDarkenTool() : CStrokeTool(TOOL_DARKEN, UNDO_DARKEN, kDarkenCursor) {}
std::unique_ptr<CStrokeEngine> CDarkenTool::CreateEngine() { return std::make_unique<CDarkenStroke>(); }
