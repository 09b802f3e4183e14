// Relief filters: emboss, colour emboss and colour shade. The height of a
// pixel is its red value (emboss) or its intensity (shade).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "filters/filter_call.h"

using filters::FilterCall;

namespace {
using Byte = std::uint8_t;

// Light fields of the emboss filters in m_embossLight.
enum { kLx, kLy, kLz, kNz, kNz2, kNzLz };

// The shade of one pixel from the red values of its 3 x 3 neighbourhood
// (rows BGR, red at byte 2). Low 8 bits of a shade outside 0..255 are kept
// by the callers.
inline int EmbossShade(const double* light, const Byte* t, const Byte* m, const Byte* b, int k)
{
    auto red = [](const Byte* row, int i) { return int(row[3 * i + 2]); };
    const int nx = red(t, k - 1) + red(m, k - 1) + red(b, k - 1) - red(t, k + 1) - red(m, k + 1) - red(b, k + 1);
    const int ny = red(b, k - 1) + red(b, k) + red(b, k + 1) - red(t, k - 1) - red(t, k) - red(t, k + 1);
    if (nx == 0 && ny == 0)
        return static_cast<int>(light[kLz]);
    const double dot = (nx * light[kLx] + ny * light[kLy]) + light[kNzLz];
    const int d = static_cast<int>(dot);
    if (d < 0)
        return 0;
    return static_cast<int>(d / std::sqrt(static_cast<double>(nx * nx + ny * ny) + light[kNz2]));
}

} // namespace

void CPaintImage::SetUpEmbossLight(double dAzimuth, double dElevation, int nDepth)
{
    double* l = m_embossLight;
    l[kLx] = std::cos(dAzimuth) * std::cos(dElevation) * 255.9;
    l[kLy] = std::sin(dAzimuth) * std::cos(dElevation) * 255.9;
    l[kLz] = std::sin(dElevation) * 255.9;
    l[kNz] = nDepth == 0 ? 1.0 : static_cast<double>(1530 / nDepth);
    l[kNz2] = l[kNz] * l[kNz];
    l[kNzLz] = l[kNz] * l[kLz];
}

void CPaintImage::ShadeEmbossRow(const BYTE* pTop, const BYTE* pMid, const BYTE* pBottom, BYTE* pOut, int n) const
{
    for (int k = 1; k < n - 1; ++k) {
        const Byte s = static_cast<Byte>(EmbossShade(m_embossLight, pTop, pMid, pBottom, k));
        pOut[3 * k] = pOut[3 * k + 1] = pOut[3 * k + 2] = s;
    }
}

void CPaintImage::ShadeColorEmbossRow(const BYTE* pTop, const BYTE* pMid, const BYTE* pBottom, const BYTE* pColor,
                                      BYTE* pOut, int n) const
{
    for (int k = 1; k < n - 1; ++k) {
        const int s = EmbossShade(m_embossLight, pTop, pMid, pBottom, k);
        for (int c = 0; c < 3; ++c)
            pOut[3 * k + c] = static_cast<Byte>((pColor[3 * k + c] * s) >> 8);
    }
}

namespace {

// Covers the rows of both emboss filters: a band of three rows from the
// area's left column, shaded into the middle row's output.
void EmbossRows(CPaintImage& image, const FilterCall& call, bool colour)
{
    const int inW = call.InWidth();
    const int w = call.AreaWidth(), h = call.AreaHeight();
    if (h < 3)
        return;
    // Band pixel k is input column AreaX() + k; one more than the area is read
    // for the right neighbour of its last pixel. Past the input's right edge
    // the last column stands in (nothing outside the image is read).
    const int n = std::min(w + 1, inW);
    const int real = std::min(n, inW - call.AreaX());
    filters::ParallelRows(h - 2, std::int64_t(30) * w, [&](int r0, int r1) {
        std::vector<Byte> band[3];
        for (auto& b : band)
            b.resize(std::size_t(3) * (n + 1));
        std::vector<Byte> out(static_cast<std::size_t>(3) * (std::max(n, w) + 1), 0);
        for (int r = r0; r < r1; ++r) {
            for (int i = 0; i < 3; ++i) {
                const Byte* row = call.AreaRow(r + i);
                std::memcpy(band[i].data(), row, std::size_t(3) * real);
                for (int k = real; k < n; ++k)
                    std::memcpy(&band[i][std::size_t(3) * k], row + 3 * (real - 1), 3);
            }
            if (colour)
                image.ShadeColorEmbossRow(band[0].data(), band[1].data(), band[2].data(), band[0].data(), out.data(),
                                          n);
            else
                image.ShadeEmbossRow(band[0].data(), band[1].data(), band[2].data(), out.data(), n);
            call.WriteRow(r + 1, out.data());
            // WriteRow may blend in place; clear what it touched.
            std::fill(out.begin(), out.end(), Byte(0));
        }
    });
}

} // namespace

void CPaintImage::Emboss(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAngle,
                         int nElevation, int nDepth, BOOL bApply)
{
    SetUpEmbossLight(nAngle * (3.14 / 180), nElevation * (3.14 / 180), nDepth);
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (call.Valid())
        EmbossRows(*this, call, false);
}

void CPaintImage::ColorEmboss(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                              double dAngle, double dElevation, int nDepth, BOOL bApply)
{
    SetUpEmbossLight(dAngle * (3.14 / 180), dElevation * (3.14 / 180), nDepth);
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (call.Valid())
        EmbossRows(*this, call, true);
}

void CPaintImage::Shade(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAzimuth,
                        int nElevation, int bColor, BOOL bApply)
{
    if (bApply)
        return; // only the preview is drawn; the image stays as it is
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (!call.Valid())
        return;
    const double pi = 3.141592653589793;
    const double az = nAzimuth * pi / 180, el = nElevation * pi / 180;
    const int lx = static_cast<int>(255 * std::cos(az) * std::cos(el));
    const int ly = static_cast<int>(255 * std::sin(az) * std::cos(el));
    const int lz = static_cast<int>(255 * std::sin(el));
    const int w = call.AreaWidth(), h = call.AreaHeight();
    auto intensity = [&](int row, int col) {
        const Byte* p = call.AreaRow(row) + 3 * col;
        return (9798 * p[2] + 19235 * p[1] + 3735 * p[0]) >> 15;
    };
    // Windows under three rows or two columns repeat their edge row or column.
    auto clampRow = [h](int r) { return std::clamp(r, 0, h - 1); };
    auto clampCol = [w](int c) { return std::clamp(c, 0, w - 1); };
    std::vector<Byte> out(static_cast<std::size_t>(3) * w);
    for (int y = 0; y < h; ++y) {
        const int t = std::max(0, std::min(y - 1, h - 3));
        const int ra = clampRow(t), rb = clampRow(t + 1), rc = clampRow(t + 2);
        for (int x = 0; x < w; ++x) {
            const int l = clampCol(x == 0 ? x + 1 : x - 1);
            const int r = clampCol(x == w - 1 ? x - 1 : x + 1);
            const int nx = intensity(ra, l) + intensity(rb, l) + intensity(rc, l) - intensity(ra, r) -
                           intensity(rb, r) - intensity(rc, r);
            const int ny = intensity(rc, l) + intensity(rc, x) + intensity(rc, r) - intensity(ra, l) -
                           intensity(ra, x) - intensity(ra, r);
            double shade;
            if (nx == 0 && ny == 0) {
                shade = lz;
            } else {
                const int d = nx * lx + ny * ly + 510 * lz;
                shade = d > 0 ? d / std::sqrt(double(nx * nx + ny * ny + 510 * 510)) : 0.0;
            }
            Byte* o = &out[std::size_t(3) * x];
            if (!bColor) {
                o[0] = o[1] = o[2] = static_cast<Byte>(static_cast<int>(shade));
            } else {
                const Byte* p = call.AreaRow(rb) + 3 * x;
                for (int c = 0; c < 3; ++c)
                    o[c] = static_cast<Byte>(static_cast<int>(p[c] * shade) / 255);
            }
        }
        call.WriteRowUnblended(y, out.data());
    }
}
