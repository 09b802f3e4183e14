// Relief filters: emboss, colour emboss and colour shade. The height of a
// pixel is its red value (emboss) or its intensity (shade).
#include <algorithm>
#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "filters/filter_call.h"
#include "platform/cpu_features.h"
#include "platform/thread_scratch.h"

using filters::FilterCall;

namespace {
using Byte = std::uint8_t;

// The emboss bands' per-thread buffers.
struct EmbossScratchInts;
struct EmbossScratchBytes;

// Light fields of the emboss filters in m_embossLight.
enum { kLx, kLy, kLz, kNz, kNz2, kNzLz };

// The shade of a pixel from the red differences across its 3 x 3
// neighbourhood, left less right (nx) and bottom less top (ny). Low 8 bits
// of a shade outside 0..255 are kept by the callers.
inline int ShadeOf(const double* light, int nx, int ny)
{
    if (nx == 0 && ny == 0)
        return static_cast<int>(light[kLz]);
    const double dot = (nx * light[kLx] + ny * light[kLy]) + light[kNzLz];
    const int d = static_cast<int>(dot);
    if (d < 0)
        return 0;
    return static_cast<int>(d / std::sqrt(static_cast<double>(nx * nx + ny * ny) + light[kNz2]));
}

inline int EmbossShade(const double* light, const Byte* t, const Byte* m, const Byte* b, int k)
{
    auto red = [](const Byte* row, int i) { return int(row[3 * i + 2]); };
    const int nx = red(t, k - 1) + red(m, k - 1) + red(b, k - 1) - red(t, k + 1) - red(m, k + 1) - red(b, k + 1);
    const int ny = red(b, k - 1) + red(b, k) + red(b, k + 1) - red(t, k - 1) - red(t, k) - red(t, k + 1);
    return ShadeOf(light, nx, ny);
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

#pragma GCC push_options
#pragma GCC target("avx2")

// The shades of pixels [1, n - 1) of a band from its three rows' red values
// (one int per pixel), four at a time in the same double operations as
// EmbossShade, so the results are the same bits. Pixels from `done` on are
// left to the caller; returns `done`.
__attribute__((target("avx2"))) int EmbossShadesAvx2(const double* light, const int* t, const int* m,
                                                     const int* b, int n, int* shade)
{
    const __m256d lx = _mm256_set1_pd(light[kLx]), ly = _mm256_set1_pd(light[kLy]);
    const __m256d nzlz = _mm256_set1_pd(light[kNzLz]), nz2 = _mm256_set1_pd(light[kNz2]);
    const __m128i flat = _mm_set1_epi32(static_cast<int>(light[kLz]));
    const __m128i zero = _mm_setzero_si128();
    auto load = [](const int* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    int k = 1;
    for (; k + 4 <= n - 1; k += 4) {
        const __m128i left = _mm_add_epi32(_mm_add_epi32(load(t + k - 1), load(m + k - 1)), load(b + k - 1));
        const __m128i right = _mm_add_epi32(_mm_add_epi32(load(t + k + 1), load(m + k + 1)), load(b + k + 1));
        const __m128i bottom = _mm_add_epi32(_mm_add_epi32(load(b + k - 1), load(b + k)), load(b + k + 1));
        const __m128i top = _mm_add_epi32(_mm_add_epi32(load(t + k - 1), load(t + k)), load(t + k + 1));
        const __m128i nx = _mm_sub_epi32(left, right), ny = _mm_sub_epi32(bottom, top);
        const __m256d dot = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(nx), lx), _mm256_mul_pd(_mm256_cvtepi32_pd(ny), ly)), nzlz);
        const __m128i d = _mm256_cvttpd_epi32(dot);
        const __m128i n2 = _mm_add_epi32(_mm_mullo_epi32(nx, nx), _mm_mullo_epi32(ny, ny));
        const __m256d len = _mm256_sqrt_pd(_mm256_add_pd(_mm256_cvtepi32_pd(n2), nz2));
        __m128i s = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(d), len));
        s = _mm_andnot_si128(_mm_cmplt_epi32(d, zero), s); // facing away: black
        s = _mm_blendv_epi8(s, flat, _mm_cmpeq_epi32(_mm_or_si128(nx, ny), zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(shade + k), s);
    }
    return k;
}

#pragma GCC pop_options

// Both emboss filters through the vector shades: the red values of each
// input row are taken out once, into a ring of three.
void EmbossRowsAvx2(const double* light, const FilterCall& call, bool colour)
{
    const int inW = call.InWidth();
    const int w = call.AreaWidth(), h = call.AreaHeight();
    const int n = std::min(w + 1, inW);
    const int real = std::min(n, inW - call.AreaX());
    filters::ParallelRows(h - 2, std::int64_t(30) * w, [&](int r0, int r1) {
        // The thread's own buffers, kept across bands: three red rows, the shades.
        ThreadScratch<int, EmbossScratchInts> ints(std::size_t(4) * n);
        int* const red[3] = {ints.data(), ints.data() + n, ints.data() + 2 * n};
        int* const shade = ints.data() + 3 * n;
        std::fill_n(shade, n, 0);
        const std::size_t outBytes = static_cast<std::size_t>(3) * (std::max(n, w) + 1);
        ThreadScratch<Byte, EmbossScratchBytes> outLease(outBytes);
        Byte* const out = outLease.data();
        std::fill_n(out, outBytes, Byte(0));
        // Band pixel k is input column AreaX() + k; past the input's right
        // edge the last column stands in.
        auto takeRed = [&](int row, int* into) {
            const Byte* p = call.AreaRow(row);
            for (int k = 0; k < real; ++k)
                into[k] = p[3 * k + 2];
            for (int k = real; k < n; ++k)
                into[k] = p[3 * (real - 1) + 2];
        };
        takeRed(r0, red[0]);
        takeRed(r0 + 1, red[1]);
        for (int r = r0; r < r1; ++r) {
            const int* t = red[(r - r0) % 3];
            const int* m = red[(r - r0 + 1) % 3];
            int* b = red[(r - r0 + 2) % 3];
            takeRed(r + 2, b);
            const int done = EmbossShadesAvx2(light, t, m, b, n, shade);
            for (int k = done; k < n - 1; ++k) {
                const int nx = t[k - 1] + m[k - 1] + b[k - 1] - t[k + 1] - m[k + 1] - b[k + 1];
                const int ny = b[k - 1] + b[k] + b[k + 1] - t[k - 1] - t[k] - t[k + 1];
                shade[k] = ShadeOf(light, nx, ny);
            }
            if (colour) {
                const Byte* above = call.AreaRow(r);
                for (int k = 1; k < n - 1; ++k) {
                    const Byte* c = above + 3 * std::min(k, real - 1);
                    for (int ch = 0; ch < 3; ++ch)
                        out[3 * k + ch] = static_cast<Byte>((c[ch] * shade[k]) >> 8);
                }
            } else {
                for (int k = 1; k < n - 1; ++k) {
                    const Byte s = static_cast<Byte>(shade[k]);
                    out[3 * k] = out[3 * k + 1] = out[3 * k + 2] = s;
                }
            }
            call.WriteRow(r + 1, out);
            // WriteRow may blend in place; clear what it touched.
            std::fill_n(out, outBytes, Byte(0));
        }
    });
}

// Covers the rows of both emboss filters: a band of three rows from the
// area's left column, shaded into the middle row's output.
void EmbossRows(CPaintImage& image, const FilterCall& call, bool colour)
{
    const int inW = call.InWidth();
    const int w = call.AreaWidth(), h = call.AreaHeight();
    if (h < 3)
        return;
    if (HaveAvx2()) {
        EmbossRowsAvx2(image.m_embossLight, call, colour);
        return;
    }
    // Band pixel k is input column AreaX() + k; one more than the area is read
    // for the right neighbour of its last pixel. Past the input's right edge
    // the last column stands in (nothing outside the image is read).
    const int n = std::min(w + 1, inW);
    const int real = std::min(n, inW - call.AreaX());
    filters::ParallelRows(h - 2, std::int64_t(30) * w, [&](int r0, int r1) {
        // The thread's own buffers, kept across bands: three rows, then the output.
        const std::size_t rowBytes = std::size_t(3) * (n + 1);
        const std::size_t outBytes = static_cast<std::size_t>(3) * (std::max(n, w) + 1);
        ThreadScratch<Byte, EmbossScratchBytes> bytes(3 * rowBytes + outBytes);
        Byte* const band[3] = {bytes.data(), bytes.data() + rowBytes, bytes.data() + 2 * rowBytes};
        Byte* const out = bytes.data() + 3 * rowBytes;
        std::fill_n(out, outBytes, Byte(0));
        for (int r = r0; r < r1; ++r) {
            for (int i = 0; i < 3; ++i) {
                const Byte* row = call.AreaRow(r + i);
                std::memcpy(band[i], row, std::size_t(3) * real);
                for (int k = real; k < n; ++k)
                    std::memcpy(band[i] + std::size_t(3) * k, row + 3 * (real - 1), 3);
            }
            if (colour)
                image.ShadeColorEmbossRow(band[0], band[1], band[2], band[0], out, n);
            else
                image.ShadeEmbossRow(band[0], band[1], band[2], out, n);
            call.WriteRow(r + 1, out);
            // WriteRow may blend in place; clear what it touched.
            std::fill_n(out, outBytes, Byte(0));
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
