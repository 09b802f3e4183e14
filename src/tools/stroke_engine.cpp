/*
 * Turns pointer movement into evenly spaced dabs and composites them into the displayed image.
 * Begin copies the image into a private R, G, B work buffer, Motion walks each segment and calls
 * the virtual Dab, and a Dab normally runs GetDabRegion, fills the region with paint and calls
 * StampDab. That multiplies the dab mask into the region's alpha, either alone or through the
 * stroke-wide coverage, before Composite writes the pixels. The region, the mask size and the
 * current point are members shared by these steps, so their order matters. Mask caches and spare
 * buffers are process-wide and outlive a stroke.
 */
#include "tools/stroke_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "image/blend.h"
#include "image/paint_image.h"
#include "models/brush_library.h"
#include "tools/tool_host.h"
#include "tools/tool_options.h"

namespace {

// Rows (y phase) of five x phases, each a 3 x 3 kernel row by row.
const BYTE kKernels[5][5][9] = {
    {{64, 64, 0, 64, 64, 0, 0, 0, 0},
     {25, 102, 0, 25, 102, 0, 0, 0, 0},
     {0, 128, 0, 0, 128, 0, 0, 0, 0},
     {0, 102, 25, 0, 102, 25, 0, 0, 0},
     {0, 64, 64, 0, 64, 64, 0, 0, 0}},
    {{25, 25, 0, 102, 102, 0, 0, 0, 0},
     {6, 43, 0, 43, 162, 0, 0, 0, 0},
     {0, 50, 0, 0, 205, 0, 0, 0, 0},
     {0, 43, 6, 0, 162, 43, 0, 0, 0},
     {0, 25, 25, 0, 102, 102, 0, 0, 0}},
    {{0, 0, 0, 128, 128, 0, 0, 0, 0},
     {0, 0, 0, 50, 205, 0, 0, 0, 0},
     {0, 0, 0, 0, 255, 0, 0, 0, 0},
     {0, 0, 0, 0, 205, 50, 0, 0, 0},
     {0, 0, 0, 0, 128, 128, 0, 0, 0}},
    {{0, 0, 0, 102, 102, 0, 25, 25, 0},
     {0, 0, 0, 43, 162, 0, 6, 43, 0},
     {0, 0, 0, 0, 205, 0, 0, 50, 0},
     {0, 0, 0, 0, 162, 43, 0, 43, 6},
     {0, 0, 0, 0, 102, 102, 0, 25, 25}},
    {{0, 0, 0, 64, 64, 0, 64, 64, 0},
     {0, 0, 0, 25, 102, 0, 25, 102, 0},
     {0, 0, 0, 0, 128, 0, 0, 128, 0},
     {0, 0, 0, 0, 102, 25, 0, 102, 25},
     {0, 0, 0, 0, 64, 64, 0, 64, 64}},
};

// The process-wide mask caches. The hard and the sub-pixel masks keep
// their own source, so a stroke that used one kind never finds the other
// kind's stale mask.
struct MaskCache {
    // Masks are found again by the address of their source, not by its contents. A dab edited in
    // place, or a new one at a reused address, would look unchanged, which is why the constructor
    // clears both keys.
    const BYTE* hardSource = nullptr;
    std::vector<BYTE> hard;
    const BYTE* subSource = nullptr;
    std::vector<BYTE> sub[5][5];
    bool hasSub[5][5] = {};
};
MaskCache s_cache;

// The cut lies in the middle: 127 becomes 0 and 128 becomes 255.
BYTE SnapAlpha(int a) { return a <= 127 ? 0 : 255; }

// The work copy and the coverage of the last stroke, kept for the next one:
// fresh pages of a 12-megapixel buffer cost more to fault in than the copy.
struct SpareBuffers {
    std::vector<BYTE> work;
    std::vector<BYTE> coverage;
};
SpareBuffers s_spare;

// Gives v n bytes, reusing a spare buffer's pages; the contents are not cleared.
void TakeSpare(std::vector<BYTE>& v, std::vector<BYTE>& spare, std::size_t n)
{
    // The swap moves no bytes, and clear keeps whatever capacity v handed over. A spare that is
    // too small stays where it is and v allocates for itself. The bytes may be the last stroke's,
    // so the caller has to overwrite or clear them.
    if (spare.capacity() >= n) {
        v.swap(spare);
        spare.clear();
    }
    v.resize(n);
}

} // namespace

// Both phases must be 0 to 4; they index the table unchecked.
const BYTE* SubpixelKernel(int yPhase, int xPhase) { return kKernels[yPhase][xPhase]; }

CStrokeEngine::CStrokeEngine()
{
    // The first dab of every stroke builds its masks afresh.
    s_cache.hardSource = nullptr;
    s_cache.subSource = nullptr;
}

CStrokeEngine::~CStrokeEngine() { FreeBuffers(); }

// Builds the stroke's private starting picture without changing the image. Without an image it
// returns with the buffers untouched.
void CStrokeEngine::AllocateBuffers()
{
    if (!m_pImage)
        return;
    const Bitmap& display = m_pImage->m_bmpDisplay;
    m_nWidth = display.GetWidth();
    m_nHeight = display.GetHeight();
    m_nStride = m_nWidth * 3;
    const std::size_t pixels = std::size_t(m_nWidth) * std::size_t(m_nHeight);
    TakeSpare(m_pWork, s_spare.work, pixels * 3); // every byte is written below
    TakeSpare(m_pCoverage, s_spare.coverage, pixels);
    std::memset(m_pCoverage.data(), 0, pixels);
    // The base is preferred as the source, but its rows are read with the display's size, so it is
    // used only when both dimensions match.
    const Bitmap& base = m_pImage->m_bmpBase.GetWidth() == m_nWidth && m_pImage->m_bmpBase.GetHeight() == m_nHeight
                             ? m_pImage->m_bmpBase
                             : display;
    for (int y = 0; y < m_nHeight; ++y) {
        const BYTE* src = base.RowPtr(y);
        BYTE* dst = m_pWork.data() + std::size_t(y) * std::size_t(m_nStride);
        for (int x = 0; x < m_nWidth; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    // Stays empty when nothing floats; Composite reads that as painting on the image itself.
    m_pFloatCopy.clear();
    if (m_pImage->HasFloatingSelection() && m_pImage->m_bmpFloat.IsAllocated()) {
        const Bitmap& fl = m_pImage->m_bmpFloat;
        const int fw = fl.GetWidth(), fh = fl.GetHeight();
        m_pFloatCopy.assign(std::size_t(fw) * std::size_t(fh) * 3, 0);
        for (int y = 0; y < fh; ++y) {
            const BYTE* src = fl.RowPtr(y);
            BYTE* dst = m_pFloatCopy.data() + std::size_t(y) * std::size_t(fw) * 3;
            for (int x = 0; x < fw; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        }
        // The floating pixels, without their mask, over the work copy.
        const int fx = m_pImage->m_nFloatX, fy = m_pImage->m_nFloatY;
        // Clips the floating box to the image. A piece 10 wide at fx -4 gives x1 = 0 and x2 = 6,
        // so each row copies 6 pixels starting at the piece's column 4.
        const int x1 = std::max(0, fx), x2 = std::min(m_nWidth, fx + fw);
        const int y1 = std::max(0, fy), y2 = std::min(m_nHeight, fy + fh);
        for (int y = y1; y < y2 && x1 < x2; ++y)
            std::memcpy(m_pWork.data() + std::size_t(y) * std::size_t(m_nStride) + std::size_t(x1) * 3,
                        m_pFloatCopy.data() + (std::size_t(y - fy) * std::size_t(fw) + std::size_t(x1 - fx)) * 3,
                        std::size_t(x2 - x1) * 3);
    }
}

void CStrokeEngine::FreeBuffers()
{
    // After the swap m_pWork holds the previous spare, which is then freed below; the buffers of
    // this stroke are the ones kept for the next.
    s_spare.work.swap(m_pWork);
    s_spare.coverage.swap(m_pCoverage);
    std::vector<BYTE>().swap(m_pWork);
    std::vector<BYTE>().swap(m_pFloatCopy);
    std::vector<BYTE>().swap(m_pCoverage);
    std::vector<BYTE>().swap(m_pBlend);
    m_pRegion.reset();
}

// Starts the walk at the given point with no distance covered. Existing buffers are kept, so they
// are not filled from the image again. It places no dab itself.
void CStrokeEngine::Begin(UINT, double x, double y)
{
    if (!HasBuffers())
        AllocateBuffers();
    m_dCurX = m_dLastX = x;
    m_dCurY = m_dLastY = y;
    m_dDistance = 0;
    m_dPixelDistance = 0;
}

void CStrokeEngine::TakeDab(const BrushLibrary& library)
{
    m_pLibrary = &library;
    // The stroke keeps its own hold on the mask, so the raw pointer m_pDabMask remains valid if
    // the library switches to another dab. The library itself is held only by address and has to
    // outlive the stroke.
    m_dab = library.m_pDabMask;
    const int w = library.m_nDabWidth, h = library.m_nDabHeight;
    if (m_dab && w > 0 && h > 0 && m_dab->size() >= std::size_t(w) * std::size_t(h)) {
        m_pDabMask = m_dab->data();
        m_nDabWidth = w;
        m_nDabHeight = h;
    } else {
        // No dab: every region is empty and the stroke paints nothing.
        m_dab.reset();
        m_pDabMask = nullptr;
        m_nDabWidth = m_nDabHeight = 0;
    }
}

void CStrokeEngine::ClampSettings()
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends at the
    // minimum.
    if (!(m_dSpacing >= kMinSpacing))
        m_dSpacing = kMinSpacing;
    m_nOpacity = std::clamp(m_nOpacity, 0, 255);
    m_nFlow = std::clamp(m_nFlow, 0, 255);
    if (m_nBlendMode < BLEND_NORMAL || m_nBlendMode > BLEND_VALUE)
        m_nBlendMode = BLEND_NORMAL;
}

// ------------------------------------------------------------------ walk

void CStrokeEngine::Motion()
{
    // Places dabs between the last and the current point at multiples of the spacing, counted over
    // the whole stroke, so a segment's leftover distance carries into the next. Subclasses find
    // the position of each dab in m_dCurX and m_dCurY. The last point is not advanced here.
    const double dx = m_dCurX - m_dLastX, dy = m_dCurY - m_dLastY;
    double ax[2] = {0, 0}, ay[2] = {0, 0};
    if (m_pLibrary) {
        ax[0] = m_pLibrary->m_xAxis[0];
        ax[1] = m_pLibrary->m_xAxis[1];
        ay[0] = m_pLibrary->m_yAxis[0];
        ay[1] = m_pLibrary->m_yAxis[1];
    }
    const double la = ax[0] * ax[0] + ax[1] * ax[1], lb = ay[0] * ay[0] + ay[1] * ay[1];
    const double endX = m_dCurX, endY = m_dCurY;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double pixelStart = m_dPixelDistance;
    if (la > 0 && lb > 0) {
        // Measures the movement in units of the brush axes, so spacing follows the brush's size
        // and shape. With axes (10, 0) and (0, 10), a move of 40 pixels to the right gives u = 4
        // and dist = 2. A spacing of 0.25 then places 8 dabs, one every 5 pixels. A zero move
        // makes total equal to m_dDistance, so the loop is skipped and nothing is divided by dist.
        const double u = (dx * ax[0] + dy * ax[1]) / la;
        const double v = (dx * ay[0] + dy * ay[1]) / lb;
        const double dist = 0.5 * std::sqrt(u * u + v * v);
        const double total = m_dDistance + dist;
        const double initial = m_dDistance;
        const double spacing = std::max(m_dSpacing, kMinSpacing);
        while (m_dDistance < total) {
            // Finds the next multiple above the current distance. The small addition covers
            // rounding: a distance stored a hair under 0.5 with spacing 0.25 goes on to 0.75
            // instead of landing on 0.5 twice.
            const double n = std::trunc(m_dDistance / spacing + 1.0 + 0.00001);
            m_dDistance = n * spacing;
            if (m_dDistance <= total + 0.00001) {
                const double t = (m_dDistance - initial) / dist;
                m_dCurX = m_dLastX + dx * t;
                m_dCurY = m_dLastY + dy * t;
                if (m_bTrackPixelDistance)
                    m_dPixelDistance = pixelStart + length * t;
                Dab();
            }
        }
        // The loop usually leaves m_dDistance at a multiple beyond the end. Setting it back keeps
        // the true distance: a total of 0.3 with spacing 0.25 has placed one dab, and the next
        // follows after another 0.2.
        m_dDistance = total;
    }
    // The walk used the current point for the dab positions, so the pointer's real position is put
    // back.
    m_dCurX = endX;
    m_dCurY = endY;
    if (m_bTrackPixelDistance)
        m_dPixelDistance = pixelStart + length;
}

// ------------------------------------------------------------------ region and masks

PixelBuffer* CStrokeEngine::GetDabRegion()
{
    // Centres the dab on the truncated position and clips it to the image. A dab 5 wide at x 1.7
    // starts at 1 - 2 = -1, so the region covers columns 0 to 3. A dab wholly outside clamps both
    // edges to the same value and gives null. The unclipped size is kept for the mask builders.
    m_pRegion.reset();
    const int w = m_nDabWidth, h = m_nDabHeight;
    m_nRegionDabWidth = w;
    m_nRegionDabHeight = h;
    const int x0 = static_cast<int>(m_dCurX) - (w >> 1);
    const int y0 = static_cast<int>(m_dCurY) - (h >> 1);
    const int x1 = std::clamp(x0, 0, m_nWidth), y1 = std::clamp(y0, 0, m_nHeight);
    const int x2 = std::clamp(x0 + w, 0, m_nWidth), y2 = std::clamp(y0 + h, 0, m_nHeight);
    if (x2 == x1 || y2 == y1)
        return nullptr;
    m_pRegion = AllocPixelBuffer(nullptr, 4, x1, y1, x2 - x1, y2 - y1);
    // A dab dropped for want of memory would be a stroke that silently paints
    // less: the stroke's step takes it back and says so.
    if (!m_pRegion)
        throw std::bad_alloc();
    return m_pRegion.get();
}

const BYTE* CStrokeEngine::GetDabMask()
{
    // Both builders size the mask from m_nRegionDabWidth and m_nRegionDabHeight, so GetDabRegion
    // has to run first. The pointer returned belongs to the cache.
    return m_bHardDab ? BuildHardDabMask(m_pDabMask) : BuildSubpixelDabMask(m_pDabMask, m_dCurX, m_dCurY);
}

const BYTE* CStrokeEngine::BuildHardDabMask(const BYTE* source)
{
    const int w = m_nRegionDabWidth, h = m_nRegionDabHeight;
    m_nMaskWidth = w + 2;
    m_nMaskHeight = h + 2;
    // The size is checked as well as the address. The mask is the dab with a zero border of one
    // pixel, so a 3 x 3 dab becomes 5 x 5, and any nonzero source byte becomes 255.
    if (source != s_cache.hardSource || s_cache.hard.size() != std::size_t(w + 2) * std::size_t(h + 2)) {
        s_cache.hardSource = source;
        s_cache.hard.assign(std::size_t(w + 2) * std::size_t(h + 2), 0);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                s_cache.hard[std::size_t(r + 1) * std::size_t(w + 2) + std::size_t(c + 1)] =
                    source[std::size_t(r) * std::size_t(w) + std::size_t(c)] ? 255 : 0;
    }
    return s_cache.hard.data();
}

// Shifts the dab by a fraction of a pixel by spreading each source byte with one of 25 kernels.
// Masks are built on first use and kept per phase, so a long stroke with one dab builds at most
// 25.
const BYTE* CStrokeEngine::BuildSubpixelDabMask(const BYTE* source, double x, double y)
{
    const int w = m_nRegionDabWidth, h = m_nRegionDabHeight;
    if (x < 0)
        x += w;
    if (y < 0)
        y += h;
    // Splits a pixel into five steps: x 10.5 gives 0.5 * 5 = 2.5, so phase 2, whose kernel keeps
    // the weight in the middle column. Phase 0 shares it with the column to the left, phase 4 with
    // the one to the right.
    const int px = std::clamp(static_cast<int>((x - std::floor(x)) * 5.0), 0, 4);
    const int py = std::clamp(static_cast<int>((y - std::floor(y)) * 5.0), 0, 4);
    m_nMaskWidth = w + 2;
    m_nMaskHeight = h + 2;
    const std::size_t size = std::size_t(w + 2) * std::size_t(h + 2);
    if (source == s_cache.subSource && s_cache.hasSub[py][px] && s_cache.sub[py][px].size() == size)
        return s_cache.sub[py][px].data();
    // A different source makes all kept phases stale, not just the one asked for, so the whole set
    // is dropped.
    if (source != s_cache.subSource) {
        for (auto& row : s_cache.sub)
            for (auto& m : row)
                std::vector<BYTE>().swap(m);
        std::memset(s_cache.hasSub, 0, sizeof s_cache.hasSub);
        s_cache.subSource = source;
    }
    std::vector<BYTE>& mask = s_cache.sub[py][px];
    mask.assign(size, 0);
    s_cache.hasSub[py][px] = true;
    const BYTE* k = kKernels[py][px];
    const std::size_t mw = std::size_t(w + 2);
    for (int r = 0; r < h; ++r) {
        const BYTE* srow = source + std::size_t(r) * std::size_t(w);
        // Source pixel (r, c) reaches mask rows r to r + 2 and columns c to c + 2, which is why
        // the mask is two larger each way and needs no bounds test here.
        for (int i = 0; i < 3; ++i) {
            BYTE* mrow = mask.data() + std::size_t(r + i) * mw;
            for (int j = 0; j < 3; ++j) {
                const int kk = k[i * 3 + j];
                if (kk == 0)
                    continue;
                BYTE* m = mrow + j;
                for (int c = 0; c < w; ++c) {
                    // The halves can exceed a byte: a source of 255 under weight 128 gives 32768
                    // >> 8 = 128, and two such neighbours add up to 256, held to 255. Under weight
                    // 255 the same source gives 254.
                    const int v = m[c] + ((srow[c] * kk + 128) >> 8);
                    m[c] = static_cast<BYTE>(std::min(255, v));
                }
            }
        }
    }
    return mask.data();
}

void CStrokeEngine::MaskOffset(int& skipX, int& skipY) const
{
    // The mask's top-left lies one pixel up and left of the dab's (its zero
    // border), so region pixel (0, 0) reads mask pixel (x1 - mx, y1 - my)
    // everywhere. Reading mask column 0 in the interior would drop the dab's
    // last column and row, and leave a 1-pixel hard dab with nothing to paint.
    const int mx = static_cast<int>(m_dCurX) - (m_nMaskWidth >> 1);
    const int my = static_cast<int>(m_dCurY) - (m_nMaskHeight >> 1);
    const int rx = m_pRegion ? m_pRegion->nX : 0, ry = m_pRegion ? m_pRegion->nY : 0;
    // For a dab 5 wide at x 1.7 the mask is 7 wide and mx is 1 - 3 = -2. The region starts at 0,
    // so skipX is 2: the zero border and the dab column cut off at the left. In the interior it is
    // 1, the border alone.
    skipX = std::clamp(rx - mx, 0, std::max(0, m_nMaskWidth - 1));
    skipY = std::clamp(ry - my, 0, std::max(0, m_nMaskHeight - 1));
}

void CStrokeEngine::StampDab()
{
    if (!m_pRegion || !m_pDabMask)
        return;
    ApplyDab(GetDabMask());
}

// In stroke-wide mode the dab joins the coverage first and the region then takes the accumulated
// value, so Composite can redo each pixel from its untouched original. In per-dab mode only this
// dab's mask counts and Composite builds on its own earlier output.
void CStrokeEngine::ApplyDab(const BYTE* mask)
{
    if (!m_bIncremental) {
        AccumulateDab(mask);
        CoverageToRegion();
    } else {
        ApplyDabMask(mask);
    }
    Composite();
}

void CStrokeEngine::ApplyDabMask(const BYTE* mask)
{
    int skipX, skipY;
    MaskOffset(skipX, skipY);
    // Rows advance by the full mask width, not the region's, so a clipped region still reads the
    // matching part of the mask.
    MaskRegion(mask + std::size_t(skipY) * std::size_t(m_nMaskWidth) + std::size_t(skipX));
}

void CStrokeEngine::MaskRegion(const BYTE* mask)
{
    PixelBuffer& rg = *m_pRegion;
    for (int r = 0; r < rg.nHeight; ++r)
        MultiplyAlphaRow(rg.pData.get() + std::size_t(r) * std::size_t(rg.nWidth) * 4,
                         mask + std::size_t(r) * std::size_t(m_nMaskWidth), m_nOpacity, rg.nWidth, 4);
}

void CStrokeEngine::MultiplyAlphaRow(BYTE* pixels, const BYTE* mask, int factor, int count, int bytesPerPixel)
{
    // Alpha is the last byte of each pixel; the colour bytes are left alone.
    BYTE* a = pixels + bytesPerPixel - 1;
    if (factor == 255) {
        for (int i = 0; i < count; ++i, a += bytesPerPixel)
            *a = static_cast<BYTE>(INT_MULT(*a, mask[i]));
    } else {
        for (int i = 0; i < count; ++i, a += bytesPerPixel) {
            // Divides the product of three bytes by 255 * 255 using shifts, with rounding. Three
            // times 255 stays 255, and three times 128 gives 32. The largest sum, about 16.7
            // million, fits an int.
            const int t = *a * mask[i] * factor + 0x7F5B;
            *a = static_cast<BYTE>(((t >> 7) + t) >> 16);
        }
    }
}

void CStrokeEngine::AccumulateDab(const BYTE* mask)
{
    int skipX, skipY;
    MaskOffset(skipX, skipY);
    AccumulateCoverage(mask + std::size_t(skipY) * std::size_t(m_nMaskWidth) + std::size_t(skipX));
}

void CStrokeEngine::AccumulateCoverage(const BYTE* mask)
{
    const PixelBuffer& rg = *m_pRegion;
    for (int r = 0; r < rg.nHeight; ++r)
        AccumulateRow(m_pCoverage.data() + std::size_t(rg.nY + r) * std::size_t(m_nWidth) + std::size_t(rg.nX),
                      mask + std::size_t(r) * std::size_t(m_nMaskWidth), rg.nWidth, 1);
}

// Covers part of what is still uncovered: a mask of 128 twice over the same pixel gives 128 and
// then about 192. Coverage thus nears 255 without passing it, however many dabs overlap, and a
// flow below 255 slows the climb.
void CStrokeEngine::AccumulateRow(BYTE* coverage, const BYTE* mask, int count, int stride)
{
    for (int i = 0; i < count; ++i, coverage += stride) {
        const int m = m_nFlow == 255 ? mask[i] : INT_MULT(mask[i], m_nFlow);
        *coverage = static_cast<BYTE>(*coverage + INT_MULT(255 - *coverage, m));
    }
}

// Passes 255 as the factor because Composite applies the opacity. The region's alpha must still be
// the 255 that FillRegion wrote, or the coverage would be scaled down.
void CStrokeEngine::CoverageToRegion()
{
    PixelBuffer& rg = *m_pRegion;
    for (int r = 0; r < rg.nHeight; ++r)
        MultiplyAlphaRow(rg.pData.get() + std::size_t(r) * std::size_t(rg.nWidth) * 4,
                         m_pCoverage.data() + std::size_t(rg.nY + r) * std::size_t(m_nWidth) + std::size_t(rg.nX),
                         255, rg.nWidth, 4);
}

// Fills the region with opaque paint, and mixes in the pattern only if its buffer is large enough
// for its stated size. The mask has to be applied afterwards, as this overwrites the alpha.
void CStrokeEngine::FillRegion(COLORREF color, const std::vector<BYTE>* pattern, int patternWidth,
                               int patternHeight, int mixRatio)
{
    PixelBuffer& rg = *m_pRegion;
    const BYTE px[4] = {GetRValue(color), GetGValue(color), GetBValue(color), 255};
    const std::size_t count = std::size_t(rg.nWidth) * std::size_t(rg.nHeight);
    FillPixels32(rg.pData.get(), px, int(count));
    if (!pattern || patternWidth <= 0 || patternHeight <= 0 ||
        pattern->size() < std::size_t(patternWidth) * std::size_t(patternHeight) * 3)
        return;
    const int k = std::clamp(mixRatio, 0, 100) * 255 / 100;
    for (int r = 0; r < rg.nHeight; ++r) {
        // The pattern is tiled from the image's origin, not the dab's, so neighbouring dabs line
        // up: with a pattern 16 wide, image column 20 reads pattern column 4.
        const BYTE* prow = pattern->data() + std::size_t((rg.nY + r) % patternHeight) * std::size_t(patternWidth) * 3;
        BYTE* d = rg.pData.get() + std::size_t(r) * std::size_t(rg.nWidth) * 4;
        for (int c = 0; c < rg.nWidth; ++c, d += 4) {
            const BYTE* p = prow + std::size_t((rg.nX + c) % patternWidth) * 3;
            d[0] = WeightedStep(d[0], p[0], k);
            d[1] = WeightedStep(d[1], p[1], k);
            d[2] = WeightedStep(d[2], p[2], k);
        }
    }
}

// ------------------------------------------------------------------ compositing

void CStrokeEngine::Composite()
{
    if (!m_pRegion || !m_pImage)
        return;
    CPaintImage& image = *m_pImage;
    // A command that resized the image or dropped the selection under the
    // stroke: the buffers no longer match, so this dab paints nothing.
    if (image.m_bmpDisplay.GetWidth() != m_nWidth || image.m_bmpDisplay.GetHeight() != m_nHeight)
        return;
    const int fw = image.m_bmpFloat.GetWidth(), fh = image.m_bmpFloat.GetHeight();
    const bool floating = image.HasFloatingSelection() && !m_pFloatCopy.empty() &&
                          m_pFloatCopy.size() == std::size_t(fw) * std::size_t(fh) * 3;
    if (!m_bIncremental && m_bTransparent && !floating)
        return; // erasing to transparent needs a floating selection
    // The floating cases below read base rows at image coordinates, so the base must have the size
    // the stroke began with.
    if (floating && (image.m_bmpBase.GetWidth() != m_nWidth || image.m_bmpBase.GetHeight() != m_nHeight))
        return;

    m_nMoveOpacity = std::clamp(CurrentToolOptions().GetValue({"Move", "Opacity"}), 0, 100);
    // How strongly the floating piece shows over the base: 50 percent becomes 127. It affects the
    // display only, not the stored paint.
    const int mo = static_cast<int>(m_nMoveOpacity * 255.0 / 100.0);
    const int opacity = std::clamp(m_nOpacity, 0, 255);
    const int mode = (m_nBlendMode >= BLEND_NORMAL && m_nBlendMode <= BLEND_VALUE) ? m_nBlendMode : BLEND_NORMAL;
    const bool snap = image.UsesHardMask() != FALSE;

    PixelBuffer& rg = *m_pRegion;
    const std::size_t regionBytes = std::size_t(rg.nWidth) * std::size_t(rg.nHeight) * 4;
    m_pBlend.resize(regionBytes);
    BYTE* blend = m_pBlend.data();
    // The blend reads its backdrop from the work copy and puts the mixed colour and alpha into
    // m_pBlend. When BlendByMode returns false the paint is taken as it is.
    if (mode == BLEND_DISSOLVE)
        BlendDissolve(m_pWork.data(), rg.pData.get(), blend, m_nWidth, m_nHeight, nullptr, opacity, rg.nWidth,
                      rg.nHeight, rg.nX, rg.nY, 4);
    else if (!BlendByMode(mode, m_pWork.data(), rg.pData.get(), blend, m_nWidth, m_nHeight, rg.nWidth, rg.nHeight,
                          rg.nX, rg.nY, 4))
        std::memcpy(blend, rg.pData.get(), regionBytes);

    // The texture scales the stroke-wide paint; none counts as 255.
    std::shared_ptr<const std::vector<BYTE>> texture;
    int tw = 0, th = 0;
    if (m_pLibrary && m_pLibrary->m_pTexture && m_pLibrary->m_nTextureWidth > 0 && m_pLibrary->m_nTextureHeight > 0 &&
        m_pLibrary->m_pTexture->size() >= std::size_t(m_pLibrary->m_nTextureWidth) * std::size_t(m_pLibrary->m_nTextureHeight)) {
        texture = m_pLibrary->m_pTexture;
        tw = m_pLibrary->m_nTextureWidth;
        th = m_pLibrary->m_nTextureHeight;
    }
    // Alpha for a region pixel, with opacity applied before the snap to 0 or 255, so faint paint
    // vanishes on a hard-mask image.
    auto alphaAt = [&](int r, int c) {
        int a = INT_MULT(blend[(std::size_t(r) * std::size_t(rg.nWidth) + std::size_t(c)) * 4 + 3], opacity);
        return snap ? int(SnapAlpha(a)) : a;
    };
    // Tiled in image coordinates, so the grain stays put while the brush moves. The per-dab cases
    // do not call it.
    auto textured = [&](int a, int x, int y) {
        return texture ? INT_MULT(a, (*texture)[std::size_t(y % th) * std::size_t(tw) + std::size_t(x % tw)]) : a;
    };

    int x1 = rg.nX, y1 = rg.nY, x2 = rg.nX + rg.nWidth, y2 = rg.nY + rg.nHeight;
    const int fx = image.m_nFloatX, fy = image.m_nFloatY;
    if (floating) {
        // With a floating selection paint lands only inside its box; a dab that misses the box
        // changes nothing.
        x1 = std::max(x1, fx);
        y1 = std::max(y1, fy);
        x2 = std::min(x2, fx + fw);
        y2 = std::min(y2, fy + fh);
        if (x2 <= x1 || y2 <= y1)
            return;
    }
    // The unclipped dab's corner: the transparent case reads the source dab there.
    const int dabX = static_cast<int>(m_dCurX) - (m_nRegionDabWidth >> 1);
    const int dabY = static_cast<int>(m_dCurY) - (m_nRegionDabHeight >> 1);

    for (int y = y1; y < y2; ++y) {
        const int r = y - rg.nY;
        const BYTE* brow = blend + std::size_t(r) * std::size_t(rg.nWidth) * 4;
        BYTE* disp = image.m_bmpDisplay.RowPtr(y);
        BYTE* work = m_pWork.data() + std::size_t(y) * std::size_t(m_nStride);
        if (!floating) {
            for (int x = x1; x < x2; ++x) {
                const int c = x - rg.nX;
                const BYTE* b = brow + std::size_t(c) * 4;
                BYTE* w = work + std::size_t(x) * 3;
                BYTE* d = disp + std::size_t(x) * 3;
                if (!m_bIncremental) { // a: from the untouched work copy
                    // The display is computed again from the work copy with the coverage so far,
                    // so overlapping dabs replace the earlier result instead of stacking on it.
                    const int a = textured(alphaAt(r, c), x, y);
                    d[2] = WeightedStep(w[0], b[0], a);
                    d[1] = WeightedStep(w[1], b[1], a);
                    d[0] = WeightedStep(w[2], b[2], a);
                } else { // e: dabs build on the work copy
                    const int a = alphaAt(r, c);
                    // Storing the result in the work copy makes it the backdrop of the next dab.
                    w[0] = WeightedStep(w[0], b[0], a);
                    w[1] = WeightedStep(w[1], b[1], a);
                    w[2] = WeightedStep(w[2], b[2], a);
                    d[2] = w[0];
                    d[1] = w[1];
                    d[0] = w[2];
                }
            }
            continue;
        }
        const int fr = y - fy;
        BYTE* frow = image.m_bmpFloat.RowPtr(fr);
        BYTE* fmask = image.m_pFloatMask + std::size_t(fr) * std::size_t(fw);
        BYTE* fcopy = m_pFloatCopy.data() + std::size_t(fr) * std::size_t(fw) * 3;
        const BYTE* base = image.m_bmpBase.RowPtr(y);
        for (int x = x1; x < x2; ++x) {
            const int c = x - rg.nX, fc = x - fx;
            const BYTE* b = brow + std::size_t(c) * 4;
            BYTE* fp = frow + std::size_t(fc) * 3; // B, G, R
            BYTE* fcp = fcopy + std::size_t(fc) * 3; // R, G, B
            const BYTE* bp = base + std::size_t(x) * 3;
            BYTE* d = disp + std::size_t(x) * 3;
            BYTE nr, ng, nb;
            int beta;
            if (!m_bIncremental && !m_bTransparent) { // b: paint into the floating bitmap
                // Mixes from the unchanged copy and overwrites the bitmap's pixel, so repeated
                // dabs do not pile up here either.
                const int a = textured(alphaAt(r, c), x, y);
                nr = WeightedStep(fcp[0], b[0], a);
                ng = WeightedStep(fcp[1], b[1], a);
                nb = WeightedStep(fcp[2], b[2], a);
                fp[0] = nb;
                fp[1] = ng;
                fp[2] = nr;
                beta = INT_MULT(fmask[fc], mo);
            } else if (!m_bIncremental) { // c: lower the floating mask under the dab
                const int sx = x - dabX, sy = y - dabY;
                int m = 0;
                if (m_pDabMask && sx >= 0 && sy >= 0 && sx < m_nRegionDabWidth && sy < m_nRegionDabHeight)
                    m = INT_MULT(m_pDabMask[std::size_t(sy) * std::size_t(m_nRegionDabWidth) + std::size_t(sx)], opacity);
                // The mask is lowered in place, so dabs do compound: at dab value 128 and full
                // opacity a mask byte of 200 falls to about 100, then to about 50.
                fmask[fc] = static_cast<BYTE>(INT_MULT(255 - m, fmask[fc]));
                beta = INT_MULT(fmask[fc], mo);
                nb = fp[0];
                ng = fp[1];
                nr = fp[2];
            } else { // f: dabs build on the floating copy
                const int a = alphaAt(r, c);
                nr = fcp[0] = WeightedStep(fcp[0], b[0], a);
                ng = fcp[1] = WeightedStep(fcp[1], b[1], a);
                nb = fcp[2] = WeightedStep(fcp[2], b[2], a);
                // The work copy follows along because the next dab's blend takes its backdrop from
                // there. The floating bitmap itself is not written in this case.
                BYTE* w = work + std::size_t(x) * 3;
                w[0] = nr;
                w[1] = ng;
                w[2] = nb;
                beta = INT_MULT(fmask[fc], mo);
            }
            if (snap)
                beta = SnapAlpha(beta);
            // The display is rebuilt from the base with the floating pixel laid over it by beta,
            // not from what it showed before, so the floating piece is never applied twice.
            d[0] = WeightedStep(bp[0], nb, beta);
            d[1] = WeightedStep(bp[1], ng, beta);
            d[2] = WeightedStep(bp[2], nr, beta);
        }
    }

    // Without a host the pixels are still painted, just not redrawn. The rectangle is the clipped
    // one, so only the area this dab could change is repainted.
    if (m_pHost) {
        CRect rc = m_pHost->ImageRectToClient(CRect(x1, y1, x2, y2));
        rc.InflateRect(1, 1); // a zoomed pixel's edge rounds either way
        m_pHost->RepaintNow(rc);
    }
}
