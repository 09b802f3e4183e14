#include "tools/transform_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// GCC 12's AVX-512 headers seed some results from a self-initialised
// "undefined" vector and warn about it wherever those are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "image/paint_image.h"
#include "platform/bitmap.h"
#include "platform/cpu_features.h"
#include "platform/parallel_rows.h"

void MatrixIdentity(TransformMatrix& matrix) { matrix = TransformMatrix{}; }

void MatrixTranslate(TransformMatrix& a, double tx, double ty)
{
    for (int j = 0; j < 3; ++j) {
        a.m[0][j] += tx * a.m[2][j];
        a.m[1][j] += ty * a.m[2][j];
    }
}

void MatrixScale(TransformMatrix& a, double sx, double sy)
{
    for (int j = 0; j < 3; ++j) {
        a.m[0][j] *= sx;
        a.m[1][j] *= sy;
    }
}

void MatrixRotate(TransformMatrix& a, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (int j = 0; j < 3; ++j) {
        const double m0 = a.m[0][j], m1 = a.m[1][j];
        a.m[0][j] = c * m0 - s * m1;
        a.m[1][j] = s * m0 + c * m1;
    }
}

void MatrixXShear(TransformMatrix& a, double amount)
{
    for (int j = 0; j < 3; ++j)
        a.m[0][j] += amount * a.m[1][j];
}

void MatrixYShear(TransformMatrix& a, double amount)
{
    for (int j = 0; j < 3; ++j)
        a.m[1][j] += amount * a.m[0][j];
}

void MatrixMultiply(const TransformMatrix& left, TransformMatrix& matrix)
{
    TransformMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += left.m[i][k] * matrix.m[k][j];
            r.m[i][j] = sum;
        }
    matrix = r;
}

void MatrixTransformPoint(const TransformMatrix& a, double x, double y, double* outX, double* outY)
{
    const double w = a.m[2][0] * x + a.m[2][1] * y + a.m[2][2];
    const double r = w == 0 ? 1.0 : 1.0 / w;
    *outX = (a.m[0][0] * x + a.m[0][1] * y + a.m[0][2]) * r;
    *outY = (a.m[1][0] * x + a.m[1][1] * y + a.m[1][2]) * r;
}

double MatrixDeterminant(const TransformMatrix& a)
{
    const auto& m = a.m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[1][0] * (m[0][1] * m[2][2] - m[0][2] * m[2][1]) +
           m[2][0] * (m[0][1] * m[1][2] - m[0][2] * m[1][1]);
}

bool MatrixInvert(const TransformMatrix& a, TransformMatrix& out)
{
    const double d = MatrixDeterminant(a);
    if (!(d < 0 || d > 0))
        return false;
    const double r = 1.0 / d;
    const auto& m = a.m;
    out.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * r;
    out.m[0][1] = -(m[0][1] * m[2][2] - m[0][2] * m[2][1]) * r;
    out.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * r;
    out.m[1][0] = -(m[1][0] * m[2][2] - m[1][2] * m[2][0]) * r;
    out.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * r;
    out.m[1][2] = -(m[0][0] * m[1][2] - m[0][2] * m[1][0]) * r;
    out.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * r;
    out.m[2][1] = -(m[0][0] * m[2][1] - m[0][1] * m[2][0]) * r;
    out.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * r;
    return true;
}

double CubicWeight(double t, int p0, int p1, int p2, int p3)
{
    const int A = -p0 + 3 * p1 - 3 * p2 + p3;
    const int B = 2 * p0 - 5 * p1 + 4 * p2 - p3;
    const int C = -p0 + p2;
    const int D = 2 * p1;
    return (((A * t + B) * t + C) * t + D) / 2.0;
}

bool QuadToMatrix(const double X[4], const double Y[4], TransformMatrix& out)
{
    const double dx1 = X[1] - X[3], dx2 = X[2] - X[3], dx3 = X[0] - X[1] + X[3] - X[2];
    const double dy1 = Y[1] - Y[3], dy2 = Y[2] - Y[3], dy3 = Y[0] - Y[1] + Y[3] - Y[2];
    TransformMatrix m;
    if (dx3 == 0 && dy3 == 0) {
        m.m[0][0] = X[1] - X[0];
        m.m[0][1] = X[3] - X[1];
        m.m[0][2] = X[0];
        m.m[1][0] = Y[1] - Y[0];
        m.m[1][1] = Y[3] - Y[1];
        m.m[1][2] = Y[0];
        m.m[2][0] = m.m[2][1] = 0;
        m.m[2][2] = 1;
    } else {
        const double d = dx1 * dy2 - dy1 * dx2;
        if (d == 0)
            return false;
        m.m[2][0] = (dx3 * dy2 - dy3 * dx2) / d;
        m.m[2][1] = (dx1 * dy3 - dy1 * dx3) / d;
        m.m[0][0] = X[1] - X[0] + m.m[2][0] * X[1];
        m.m[0][1] = X[2] - X[0] + m.m[2][1] * X[2];
        m.m[0][2] = X[0];
        m.m[1][0] = Y[1] - Y[0] + m.m[2][0] * Y[1];
        m.m[1][1] = Y[2] - Y[0] + m.m[2][1] * Y[2];
        m.m[1][2] = Y[0];
        m.m[2][2] = 1;
    }
    // Three corners on a line leave nothing to map onto.
    const double det = MatrixDeterminant(m);
    if (!std::isfinite(det) || std::fabs(det) < 1e-9)
        return false;
    for (const auto& row : m.m)
        for (double v : row)
            if (!std::isfinite(v))
                return false;
    out = m;
    return true;
}

namespace {

// The source as the sampling reads it: the bitmap's rows (blue, green, red)
// and the mask, one byte a pixel.
struct SourcePicture {
    const BYTE* bits;
    const BYTE* mask;
    int width, height, stride;
};

// One destination pixel from the source around (sx, sy): the plain formula.
inline void SamplePixel(const SourcePicture& s, double sx, double sy, BYTE* outBgr, BYTE* outAlpha)
{
    const int fw = s.width, fh = s.height;
    const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
    if (!(ix + 2 >= 0 && ix - 1 < fw && iy + 2 >= 0 && iy - 1 < fh)) {
        outBgr[0] = 0;
        outBgr[1] = 0;
        outBgr[2] = 255;
        *outAlpha = 0;
        return;
    }
    // Each tap's alpha and its premultiplied blue, green and red; outside
    // the source nothing.
    int alphaTaps[4][4], taps[3][4][4];
    for (int r = 0; r < 4; ++r) {
        const int y = iy - 1 + r;
        for (int k = 0; k < 4; ++k) {
            const int x = ix - 1 + k;
            const bool in = x >= 0 && y >= 0 && x < fw && y < fh;
            const int a = in ? s.mask[std::size_t(y) * fw + x] : 0;
            const BYTE* p = in ? s.bits + std::size_t(y) * s.stride + std::size_t(x) * 3 : nullptr;
            alphaTaps[r][k] = a;
            for (int c = 0; c < 3; ++c)
                taps[c][r][k] = in ? a * p[c] : 0;
        }
    }
    const double dx = sx - ix, dy = sy - iy;
    int ar[4];
    for (int r = 0; r < 4; ++r)
        ar[r] = static_cast<int>(CubicWeight(dx, alphaTaps[r][0], alphaTaps[r][1], alphaTaps[r][2], alphaTaps[r][3]));
    const double a = CubicWeight(dy, ar[0], ar[1], ar[2], ar[3]);
    int alpha;
    double q;
    if (a <= 0) {
        alpha = 0;
        q = 0;
    } else if (a > 255) {
        alpha = 255;
        q = 1 / a;
    } else {
        alpha = static_cast<int>(std::floor(a + 0.5));
        q = 1 / a;
    }
    for (int c = 0; c < 3; ++c) {
        int br[4];
        for (int r = 0; r < 4; ++r)
            br[r] = static_cast<int>(CubicWeight(dx, taps[c][r][0], taps[c][r][1], taps[c][r][2], taps[c][r][3]));
        const int v = static_cast<int>(std::floor(CubicWeight(dy, br[0], br[1], br[2], br[3]) * q + 0.5));
        outBgr[c] = static_cast<BYTE>(v <= 0 ? 0 : v > 255 ? 255 : v);
    }
    *outAlpha = static_cast<BYTE>(alpha);
}

void SampleRowPlain(const SourcePicture& s, const double* sx, const double* sy, int n, BYTE* outBgr, BYTE* outAlpha)
{
    for (int i = 0; i < n; ++i)
        SamplePixel(s, sx[i], sy[i], outBgr + std::size_t(i) * 3, outAlpha + i);
}

// Eight pixels a step in the machine's vectors: the gathers of the taps and
// the cubic's arithmetic, scalar doubles lane by lane before, were most of
// the time. Their vector helpers are always inlined into the kernel of their
// own target, so no vector crosses a call and the ABI note does not apply.
#define SAMPLE_INLINE inline __attribute__((always_inline))
#pragma GCC diagnostic ignored "-Wpsabi"

#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512bw,avx512dq")
namespace avx512 {
typedef int VI __attribute__((vector_size(32)));
typedef double VD __attribute__((vector_size(64)));
static SAMPLE_INLINE VD Floor(VD v)
{
    return reinterpret_cast<VD>(
        _mm512_roundscale_pd(reinterpret_cast<__m512d>(v), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}
static SAMPLE_INLINE VD ToDouble(VI v) { return reinterpret_cast<VD>(_mm512_cvtepi32_pd(reinterpret_cast<__m256i>(v))); }
static SAMPLE_INLINE VI Truncated(VD v) { return reinterpret_cast<VI>(_mm512_cvttpd_epi32(reinterpret_cast<__m512d>(v))); }
#include "tools/transform_sample_kernel.inc"
} // namespace avx512
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
typedef int VI __attribute__((vector_size(32)));
typedef double VD __attribute__((vector_size(64)));
static SAMPLE_INLINE VD Floor(VD v)
{
    __m256d h[2];
    std::memcpy(h, &v, sizeof v);
    h[0] = _mm256_round_pd(h[0], _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    h[1] = _mm256_round_pd(h[1], _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    std::memcpy(&v, h, sizeof v);
    return v;
}
static SAMPLE_INLINE VD ToDouble(VI v)
{
    __m128i q[2];
    std::memcpy(q, &v, sizeof v);
    const __m256d h[2] = {_mm256_cvtepi32_pd(q[0]), _mm256_cvtepi32_pd(q[1])};
    VD d;
    std::memcpy(&d, h, sizeof d);
    return d;
}
static SAMPLE_INLINE VI Truncated(VD v)
{
    __m256d h[2];
    std::memcpy(h, &v, sizeof v);
    const __m128i q[2] = {_mm256_cvttpd_epi32(h[0]), _mm256_cvttpd_epi32(h[1])};
    VI i;
    std::memcpy(&i, q, sizeof i);
    return i;
}
#define SAMPLE_TAP_LOADS // its gathers are slow on some of its processors
#include "tools/transform_sample_kernel.inc"
#undef SAMPLE_TAP_LOADS
} // namespace avx2
#pragma GCC pop_options
#undef SAMPLE_INLINE

using SampleRowKernel = void (*)(const SourcePicture&, const double*, const double*, int, BYTE*, BYTE*);

SampleRowKernel TheSampleRow()
{
    switch (UsableVectorSet()) {
    case VectorSet::Avx512:
        return avx512::SampleRow;
    case VectorSet::Avx2:
        return avx2::SampleRow;
    case VectorSet::Plain:
        break;
    }
    return SampleRowPlain;
}

} // namespace

bool ResampleSelection(const Bitmap& source, const BYTE* mask, const TransformMatrix& matrix, std::int64_t maxPixels,
                       ResampledSelection& out)
{
    const int fw = source.GetWidth(), fh = source.GetHeight();
    if (fw <= 0 || fh <= 0 || !mask || source.GetBitsPerPixel() != 24)
        return false;
    TransformMatrix inv;
    if (!MatrixInvert(matrix, inv))
        return false;
    // The corners must stay on one side of the horizon: a quadrilateral that
    // folds through infinity has no finite image.
    const double cx[4] = {0, double(fw), 0, double(fw)}, cy[4] = {0, 0, double(fh), double(fh)};
    double px[4], py[4];
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const double w = matrix.m[2][0] * cx[i] + matrix.m[2][1] * cy[i] + matrix.m[2][2];
        const int s = w > 1e-12 ? 1 : w < -1e-12 ? -1 : 0;
        if (s == 0 || (sign != 0 && s != sign))
            return false;
        sign = s;
        MatrixTransformPoint(matrix, cx[i], cy[i], &px[i], &py[i]);
        if (!std::isfinite(px[i]) || !std::isfinite(py[i]) || std::fabs(px[i]) > 1e8 || std::fabs(py[i]) > 1e8)
            return false;
    }
    const int x1 = static_cast<int>(*std::min_element(px, px + 4));
    const int y1 = static_cast<int>(*std::min_element(py, py + 4));
    const int x2 = static_cast<int>(*std::max_element(px, px + 4));
    const int y2 = static_cast<int>(*std::max_element(py, py + 4));
    const int nw = x2 - x1, nh = y2 - y1;
    if (nw <= 0 || nh <= 0 || std::int64_t(nw) * nh > maxPixels)
        return false;

    const SourcePicture picture{source.Data(), mask, fw, fh, source.GetBytesPerLine()};
    const SampleRowKernel sampleRow = TheSampleRow();
    ResampledSelection r;
    r.x1 = x1;
    r.y1 = y1;
    r.width = nw;
    r.height = nh;
    r.bgr.resize(std::size_t(nw) * nh * 3);
    r.alpha.resize(std::size_t(nw) * nh);
    // Tiles of kTileRows rows by kTileColumns columns: a turned row walks
    // the source across many of its rows, and the rows of one tile read
    // about the same small part of it while that is still in the core's cache.
    constexpr int kTileRows = 16, kTileColumns = 256;
    ParallelRows(nh, std::int64_t(nw) * 64, [&](int begin, int end) {
        // A row's source points: each adds the matrix's step to the one
        // before (so they are the same however the rows are shared out or
        // cut into tiles); each row's sums go on from tile to tile.
        struct Walk {
            double tx, ty, tw, sx, sy;
        };
        Walk walks[kTileRows];
        double xs[kTileColumns], ys[kTileColumns];
        for (int j0 = begin; j0 < end; j0 += kTileRows) {
            const int rows = std::min(kTileRows, end - j0);
            for (int k = 0; k < rows; ++k) {
                const int y = y1 + j0 + k;
                walks[k] = {inv.m[0][0] * x1 + inv.m[0][1] * y + inv.m[0][2],
                            inv.m[1][0] * x1 + inv.m[1][1] * y + inv.m[1][2],
                            inv.m[2][0] * x1 + inv.m[2][1] * y + inv.m[2][2], 0, 0};
            }
            for (int i0 = 0; i0 < nw; i0 += kTileColumns) {
                const int n = std::min(kTileColumns, nw - i0);
                for (int k = 0; k < rows; ++k) {
                    Walk& t = walks[k];
                    for (int i = 0; i < n; ++i) {
                        if (t.tw == 1) {
                            t.sx = t.tx;
                            t.sy = t.ty;
                        } else if (t.tw != 0) {
                            t.sx = t.tx / t.tw;
                            t.sy = t.ty / t.tw;
                        } // w exactly 0: the previous pixel's source point again
                        xs[i] = t.sx;
                        ys[i] = t.sy;
                        t.tx += inv.m[0][0];
                        t.ty += inv.m[1][0];
                        t.tw += inv.m[2][0];
                    }
                    const std::size_t at = std::size_t(j0 + k) * nw + i0;
                    sampleRow(picture, xs, ys, n, r.bgr.data() + at * 3, r.alpha.data() + at);
                }
            }
        }
    });
    out = std::move(r);
    return true;
}

bool TransformFloatingSelection(CPaintImage& image, const TransformMatrix& matrix, int px, int py,
                                COLORREF background, bool keepPixels, int opacityPercent)
{
    if (!image.HasFloatingSelection() || !image.m_bmpFloat.IsAllocated())
        return false;
    const int fw = image.m_bmpFloat.GetWidth(), fh = image.m_bmpFloat.GetHeight();
    if (!image.m_pFloatMask.Fits(fw, fh))
        return false;
    // A near-singular matrix can ask for an enormous result: a few times the
    // image (or the selection, when that is larger) is the most there is.
    const std::int64_t area = std::max<std::int64_t>(std::int64_t(image.m_nWidth) * image.m_nHeight,
                                                     std::int64_t(fw) * fh);
    const std::int64_t cap = std::min<std::int64_t>(Bitmap::kMaxPixels, std::max<std::int64_t>(16 * area, 1 << 20));
    try {
        ResampledSelection res;
        if (!ResampleSelection(image.m_bmpFloat, image.m_pFloatMask, matrix, cap, res))
            return false;
        const int nw = res.width, nh = res.height;
        Bitmap floating;
        if (floating.Create(nw, nh, 24) != BITMAP_SUCCESS)
            return false;
        Mask floatMask;
        floatMask.Assign(res.alpha.data(), res.alpha.size(), nw, nh);
        for (int y = 0; y < nh; ++y)
            std::memcpy(floating.RowPtr(y), res.bgr.data() + std::size_t(y) * nw * 3, std::size_t(nw) * 3);
        if (!image.m_pMask.Fits(image.m_nWidth, image.m_nHeight))
            image.ResetMask();

        // Nothing can fail from here on.
        if (!image.FloatDetached())
            image.ClearSelectionToBackground(background, keepPixels ? TRUE : FALSE);
        // A transformed selection leaves the selection commands off.
        image.PlaceFloating(std::move(floating), std::move(floatMask), px, py, TRUE, FALSE);
        image.MaskFromFloating();
        (void)image.CompositeSelection(px, py, nw, nh, opacityPercent);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
