#include "tools/transform_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "image/paint_image.h"
#include "platform/bitmap.h"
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

struct Sample {
    int r, g, b, a;
};

// One destination pixel from the source around (sx, sy).
inline void SamplePixel(const BYTE* rgb, const BYTE* mask, int fw, int fh, double sx, double sy, BYTE* outBgr,
                        BYTE* outAlpha)
{
    const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
    if (!(ix + 2 >= 0 && ix - 1 < fw && iy + 2 >= 0 && iy - 1 < fh)) {
        outBgr[0] = 0;
        outBgr[1] = 0;
        outBgr[2] = 255;
        *outAlpha = 0;
        return;
    }
    Sample block[4][4];
    for (int r = 0; r < 4; ++r) {
        const int y = iy - 1 + r;
        for (int k = 0; k < 4; ++k) {
            const int x = ix - 1 + k;
            if (x >= 0 && y >= 0 && x < fw && y < fh) {
                const BYTE* p = rgb + (std::size_t(y) * fw + x) * 3;
                block[r][k] = {p[0], p[1], p[2], mask[std::size_t(y) * fw + x]};
            } else {
                block[r][k] = {255, 0, 0, 0};
            }
        }
    }
    const double dx = sx - ix, dy = sy - iy;
    int ar[4];
    for (int r = 0; r < 4; ++r)
        ar[r] = static_cast<int>(CubicWeight(dx, block[r][0].a, block[r][1].a, block[r][2].a, block[r][3].a));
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
    int rgbOut[3];
    for (int c = 0; c < 3; ++c) {
        int br[4];
        for (int r = 0; r < 4; ++r) {
            auto ch = [&](const Sample& s) { return s.a * (c == 0 ? s.r : c == 1 ? s.g : s.b); };
            br[r] = static_cast<int>(
                CubicWeight(dx, ch(block[r][0]), ch(block[r][1]), ch(block[r][2]), ch(block[r][3])));
        }
        const int v = static_cast<int>(std::floor(CubicWeight(dy, br[0], br[1], br[2], br[3]) * q + 0.5));
        rgbOut[c] = v <= 0 ? 0 : v > 255 ? 255 : v;
    }
    outBgr[0] = static_cast<BYTE>(rgbOut[2]);
    outBgr[1] = static_cast<BYTE>(rgbOut[1]);
    outBgr[2] = static_cast<BYTE>(rgbOut[0]);
    *outAlpha = static_cast<BYTE>(alpha);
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

    // The source in red, green, blue order, rows back to back.
    std::vector<BYTE> rgb(std::size_t(fw) * fh * 3);
    for (int y = 0; y < fh; ++y) {
        const BYTE* row = source.RowPtr(y);
        BYTE* dst = rgb.data() + std::size_t(y) * fw * 3;
        for (int x = 0; x < fw; ++x) {
            dst[x * 3] = row[x * 3 + 2];
            dst[x * 3 + 1] = row[x * 3 + 1];
            dst[x * 3 + 2] = row[x * 3];
        }
    }
    ResampledSelection r;
    r.x1 = x1;
    r.y1 = y1;
    r.width = nw;
    r.height = nh;
    r.bgr.resize(std::size_t(nw) * nh * 3);
    r.alpha.resize(std::size_t(nw) * nh);
    ParallelRows(nh, std::int64_t(nw) * 64, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            const int y = y1 + j;
            double tx = inv.m[0][0] * x1 + inv.m[0][1] * y + inv.m[0][2];
            double ty = inv.m[1][0] * x1 + inv.m[1][1] * y + inv.m[1][2];
            double tw = inv.m[2][0] * x1 + inv.m[2][1] * y + inv.m[2][2];
            double sx = 0, sy = 0;
            BYTE* bgr = r.bgr.data() + std::size_t(j) * nw * 3;
            BYTE* alpha = r.alpha.data() + std::size_t(j) * nw;
            for (int i = 0; i < nw; ++i) {
                if (tw == 1) {
                    sx = tx;
                    sy = ty;
                } else if (tw != 0) {
                    sx = tx / tw;
                    sy = ty / tw;
                } // w exactly 0: the previous pixel's source point again
                SamplePixel(rgb.data(), mask, fw, fh, sx, sy, bgr + std::size_t(i) * 3, alpha + i);
                tx += inv.m[0][0];
                ty += inv.m[1][0];
                tw += inv.m[2][0];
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
