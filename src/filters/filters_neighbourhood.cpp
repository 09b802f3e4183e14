// Median, maximum, minimum, the user's 5 x 5 kernel and motion blur. Each
// works per channel on the computed area only; neighbourhoods never reach
// outside it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3") // the byte loops below rely on the vectoriser
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "filters/filter_call.h"
#include "platform/cpu_features.h"

using filters::FilterCall;

namespace {

using Byte = std::uint8_t;

// Start of the square for position x in an area of `size`: centred for a
// side of k, then pressed inward so that its clipped side kc stays inside.
inline int WindowStart(int x, int k, int kc, int size)
{
    int s = x - k / 2;
    if (s < 0)
        s = 0;
    if (s > size - kc)
        s = size - kc;
    return s;
}

// Running median of one channel: a histogram and the count below the
// current median value, which moves only a few bins per step.
struct MedianTracker {
    std::uint16_t hist[256];
    int median = 0;
    int below = 0;

    void Reset()
    {
        std::memset(hist, 0, sizeof(hist));
        median = 0;
        below = 0;
    }
    void Add(int v)
    {
        ++hist[v];
        below += v < median;
    }
    void Remove(int v)
    {
        --hist[v];
        below -= v < median;
    }
    int Get(int rank)
    {
        while (below > rank)
            below -= hist[--median];
        while (below + hist[median] <= rank)
            below += hist[median++];
        return median;
    }
};

void MedianRows(const FilterCall& call, int k, int y0, int y1)
{
    const int w = call.AreaWidth(), h = call.AreaHeight();
    const int kx = std::min(k, w), ky = std::min(k, h);
    const int rank = (kx * ky - 1) / 2;
    std::vector<Byte> out(static_cast<std::size_t>(3) * w);
    std::vector<const Byte*> rows(static_cast<std::size_t>(ky));
    MedianTracker tr[3];
    for (int y = y0; y < y1; ++y) {
        const int top = WindowStart(y, k, ky, h);
        for (int i = 0; i < ky; ++i)
            rows[i] = call.AreaRow(top + i);
        for (auto& t : tr)
            t.Reset();
        for (int i = 0; i < ky; ++i)
            for (int x = 0; x < kx; ++x)
                for (int c = 0; c < 3; ++c)
                    tr[c].Add(rows[i][3 * x + c]);
        int left = 0;
        for (int x = 0; x < w; ++x) {
            const int want = WindowStart(x, k, kx, w);
            while (left < want) {
                // Slide one column to the right.
                for (int i = 0; i < ky; ++i) {
                    const Byte* gone = rows[i] + 3 * left;
                    const Byte* come = rows[i] + 3 * (left + kx);
                    for (int c = 0; c < 3; ++c) {
                        tr[c].Remove(gone[c]);
                        tr[c].Add(come[c]);
                    }
                }
                ++left;
            }
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = static_cast<Byte>(tr[c].Get(rank));
        }
        call.WriteRow(y, out.data());
    }
}

// Maximum or minimum over the shifted k x k square, separably: the k rows of
// the square first, then k columns of that result, then spread to pixels.
template <bool kMax>
void RankRows(const FilterCall& call, int k, int y0, int y1)
{
    const int w = call.AreaWidth(), h = call.AreaHeight();
    const int kx = std::min(k, w), ky = std::min(k, h);
    const int bytes = 3 * w;
    const int starts = w - kx + 1;
    std::vector<Byte> vert(static_cast<std::size_t>(bytes) + 3 * kx);
    std::vector<Byte> horiz(static_cast<std::size_t>(3 * starts));
    std::vector<Byte> out(static_cast<std::size_t>(bytes));
    for (int y = y0; y < y1; ++y) {
        const int top = WindowStart(y, k, ky, h);
        Byte* __restrict v = vert.data();
        std::memcpy(v, call.AreaRow(top), std::size_t(bytes));
        for (int i = 1; i < ky; ++i) {
            const Byte* __restrict row = call.AreaRow(top + i);
            for (int b = 0; b < bytes; ++b)
                v[b] = kMax ? std::max(v[b], row[b]) : std::min(v[b], row[b]);
        }
        Byte* __restrict hz = horiz.data();
        const int hb = 3 * starts;
        std::memcpy(hz, v, std::size_t(hb));
        for (int dx = 1; dx < kx; ++dx) {
            const Byte* __restrict src = v + 3 * dx;
            for (int b = 0; b < hb; ++b)
                hz[b] = kMax ? std::max(hz[b], src[b]) : std::min(hz[b], src[b]);
        }
        for (int x = 0; x < w; ++x) {
            const Byte* p = hz + 3 * WindowStart(x, k, kx, w);
            out[3 * x] = p[0];
            out[3 * x + 1] = p[1];
            out[3 * x + 2] = p[2];
        }
        call.WriteRow(y, out.data());
    }
}

// The largest median span: its 16-bit counts hold a 255 x 255 window.
constexpr int kMaxSpan = 255;

// An empty square (size 0 or less): the maxima stay at their start 0, the
// minima at 255.
void FillRows(const FilterCall& call, Byte value, int y0, int y1)
{
    std::vector<Byte> out(static_cast<std::size_t>(3) * call.AreaWidth());
    for (int y = y0; y < y1; ++y) {
        std::fill(out.begin(), out.end(), value); // the write may blend in place
        call.WriteRow(y, out.data());
    }
}

template <bool kMax>
void RankFilter(CPaintImage& image, Bitmap* dst, Bitmap* src, int x, int y, int w, int h, int span, BOOL apply)
{
    FilterCall call(image, dst, src, x, y, w, h, apply);
    if (!call.Valid())
        return;
    if (span <= 0) {
        filters::ParallelRows(call.AreaHeight(), std::int64_t(3) * call.AreaWidth(),
                               [&](int a, int b) { FillRows(call, kMax ? 0 : 255, a, b); });
        return;
    }
    // A square wider than the area covers all of it, whatever its size.
    const int k = std::min(span, std::max(call.AreaWidth(), call.AreaHeight()));
    filters::ParallelRows(call.AreaHeight(), std::int64_t(3) * call.AreaWidth() * 2 * k,
                           [&](int a, int b) { RankRows<kMax>(call, k, a, b); });
}

} // namespace

void CPaintImage::Median(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nSpan,
                         BOOL bApply)
{
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (!call.Valid())
        return;
    int k = std::clamp(nSpan, 1, kMaxSpan);
    if (k % 2 == 0)
        ++k;
    filters::ParallelRows(call.AreaHeight(), std::int64_t(6) * call.AreaWidth() * k,
                           [&](int a, int b) { MedianRows(call, k, a, b); });
}

void CPaintImage::Maximum(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nSpan,
                          BOOL bApply)
{
    RankFilter<true>(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, nSpan, bApply);
}

void CPaintImage::Minimum(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nSpan,
                          BOOL bApply)
{
    RankFilter<false>(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, nSpan, bApply);
}

namespace {

// The user's 5 x 5 kernel on one area row: acc[b] for bytes [b0, b1) of the
// row, cells outside the area adding nothing. rows[r] is area row y + r - 2,
// or null outside the area.
void UserAccumulate(const Byte* const rows[5], const int kernel[25], int bytes, int b0, int b1, int* acc)
{
    for (int b = b0; b < b1; ++b) {
        int a = 0;
        for (int r = 0; r < 5; ++r) {
            if (!rows[r])
                continue;
            for (int c = 0; c < 5; ++c) {
                const int sb = b + 3 * (c - 2);
                if (sb >= 0 && sb < bytes)
                    a += kernel[5 * r + c] * rows[r][sb];
            }
        }
        acc[b - b0] = a;
    }
}

inline Byte UserResult(int a, int scale, int offset)
{
    const int v = (scale == 1 ? a : a / scale) + offset;
    return static_cast<Byte>(v >= 255 ? 255 : (v <= 0 ? 0 : v));
}

// The row's bytes [b0, b1) one at a time (the edges, and machines without AVX2).
void UserBytes(const Byte* const rows[5], const int kernel[25], int bytes, int b0, int b1, int scale, int offset,
               Byte* out)
{
    int acc[64];
    for (int b = b0; b < b1; b += 64) {
        const int e = std::min(b1, b + 64);
        UserAccumulate(rows, kernel, bytes, b, e, acc);
        for (int i = b; i < e; ++i)
            out[i] = UserResult(acc[i - b], scale, offset);
    }
}

// Pairs of kernel cells for the multiply-add of 16-bit pairs: the two cells'
// source offsets (bytes from the output byte, in rows) and their weights.
struct CellPair {
    const Byte* a;
    const Byte* b;
    int weights; // low 16 bits for a, high 16 bits for b
};

#pragma GCC push_options
#pragma GCC target("avx2")

// Bytes [b0, b1) of the row, 16 at a time; b0 - 6 and b1 + 6 stay inside the
// row. Integer sums are exact in any order, and the quotient is truncated
// toward zero as the scalar division does, so the bytes are the same.
__attribute__((target("avx2"))) void UserBytesAvx2(const CellPair* pairs, int nPairs, int b0, int b1, int scale,
                                                   int offset, Byte* out)
{
    const __m256d inv = _mm256_set1_pd(1.0 / scale);
    const __m256i d = _mm256_set1_epi32(scale);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i off = _mm256_set1_epi32(offset);
    // |a| / scale, exact: the double quotient is within one of it.
    auto divide = [&](__m256i a) {
        const __m256i mag = _mm256_abs_epi32(a);
        const __m256d lo = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(mag)), inv);
        const __m256d hi = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(mag, 1)), inv);
        __m256i q = _mm256_set_m128i(_mm256_cvttpd_epi32(hi), _mm256_cvttpd_epi32(lo));
        const __m256i r = _mm256_sub_epi32(mag, _mm256_mullo_epi32(q, d));
        q = _mm256_add_epi32(q, _mm256_and_si256(_mm256_cmpgt_epi32(r, _mm256_sub_epi32(d, one)), one));
        q = _mm256_add_epi32(q, _mm256_cmpgt_epi32(_mm256_setzero_si256(), r)); // -1 where r < 0
        return _mm256_sign_epi32(q, a);
    };
    for (int b = b0; b < b1; b += 16) {
        __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
        for (int p = 0; p < nPairs; ++p) {
            const CellPair& c = pairs[p];
            const __m256i x = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c.a + b)));
            const __m256i y = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c.b + b)));
            const __m256i w = _mm256_set1_epi32(c.weights);
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(x, y), w));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(x, y), w));
        }
        if (scale != 1) {
            lo = divide(lo);
            hi = divide(hi);
        }
        // The unpacks split each 128-bit half; the packs join them back in order.
        const __m256i words = _mm256_packs_epi32(_mm256_add_epi32(lo, off), _mm256_add_epi32(hi, off));
        const __m256i bytes = _mm256_packus_epi16(words, words);
        const __m128i v = _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b), v);
    }
}

#pragma GCC pop_options

} // namespace

void CPaintImage::UserFilter(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                             const int* pnKernel, int nScale, int nOffset, BOOL bApply)
{
    if (!pnKernel)
        return;
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (!call.Valid())
        return;
    const int w = call.AreaWidth(), h = call.AreaHeight();
    const int scale = nScale < 1 ? 1 : nScale;
    int kernel[25];
    std::copy(pnKernel, pnKernel + 25, kernel);
    // The pairs take 16-bit weights; the division's double needs the sums'
    // magnitude under 2^31, which 16-bit weights on 25 bytes keep.
    const bool vector = HaveAvx2() && std::all_of(kernel, kernel + 25, [](int k) { return k >= -32768 && k <= 32767; });
    const int bytes = 3 * w;
    // Whole 16-byte blocks whose neighbours two pixels away lie in the row.
    const int inner0 = 6, innerEnd = vector && bytes >= 6 + 16 + 6 ? inner0 + (bytes - 12) / 16 * 16 : inner0;
    filters::ParallelRows(h, std::int64_t(75) * w, [&](int y0, int y1) {
        std::vector<Byte> out(static_cast<std::size_t>(bytes));
        CellPair pairs[13];
        for (int y = y0; y < y1; ++y) {
            const Byte* rows[5];
            for (int r = 0; r < 5; ++r) {
                const int sy = y + r - 2;
                rows[r] = sy < 0 || sy >= h ? nullptr : call.AreaRow(sy); // cells outside add nothing
            }
            if (innerEnd > inner0) {
                int nPairs = 0;
                const Byte* pending = nullptr;
                int pendingWeight = 0;
                for (int r = 0; r < 5; ++r)
                    for (int c = 0; c < 5; ++c) {
                        const int k = kernel[5 * r + c];
                        if (!rows[r] || k == 0)
                            continue;
                        const Byte* at = rows[r] + 3 * (c - 2);
                        if (!pending) {
                            pending = at;
                            pendingWeight = k;
                        } else {
                            pairs[nPairs++] = {pending, at,
                                               int(std::uint32_t(std::uint16_t(pendingWeight)) |
                                                   (std::uint32_t(std::uint16_t(k)) << 16))};
                            pending = nullptr;
                        }
                    }
                if (pending)
                    pairs[nPairs++] = {pending, pending, int(std::uint16_t(pendingWeight))};
                UserBytesAvx2(pairs, nPairs, inner0, innerEnd, scale, nOffset, out.data());
                UserBytes(rows, kernel, bytes, 0, inner0, scale, nOffset, out.data());
                UserBytes(rows, kernel, bytes, innerEnd, bytes, scale, nOffset, out.data());
            } else {
                UserBytes(rows, kernel, bytes, 0, bytes, scale, nOffset, out.data());
            }
            call.WriteRow(y, out.data());
        }
    });
}

namespace {

// The trail of a motion blur: offsets of the samples from the pixel, in the
// order the Bresenham walk reaches them.
struct MotionTrail {
    std::vector<int> dx, dy;
};

MotionTrail BuildTrail(int nAngle, int nLength)
{
    const int n = std::max(0, nLength) + 2;
    const double theta = nAngle / 180.0 * 3.14;
    const int ex = static_cast<int>(n * std::cos(theta));
    const int ey = static_cast<int>(n * std::sin(theta));
    const int sx = (ex > 0) - (ex < 0), sy = (ey > 0) - (ey < 0);
    const int a = std::abs(ex), b = std::abs(ey);
    const bool yMajor = b > a;
    const int major = std::max(a, b), minor = std::min(a, b);
    int e = 2 * minor - major;
    MotionTrail t;
    t.dx.reserve(std::size_t(n));
    t.dy.reserve(std::size_t(n));
    int x = 0, y = 0;
    for (int k = 0; k < n; ++k) {
        t.dx.push_back(x);
        t.dy.push_back(y);
        if (major == 0)
            break; // cannot happen for n >= 2; never loop on it
        while (e >= 0) {
            if (yMajor)
                x += sx;
            else
                y += sy;
            e -= 2 * major;
        }
        if (yMajor)
            y += sy;
        else
            x += sx;
        e += 2 * minor;
    }
    return t;
}

template <class Acc>
void MotionRows(const FilterCall& call, const MotionTrail& t, int y0, int y1)
{
    const int w = call.AreaWidth(), h = call.AreaHeight();
    const int n = static_cast<int>(t.dx.size());
    const int lastX = t.dx.back(), lastY = t.dy.back();
    // Pixels whose whole trail stays inside: columns [cx0, cx1), rows [ry0, ry1).
    const int cx0 = std::max(0, -lastX), cx1 = std::min(w, w - lastX);
    const int ry0 = std::max(0, -lastY), ry1 = std::min(h, h - lastY);
    const std::uint64_t recip = (std::uint64_t(1) << 32) / std::uint64_t(n) + 1;
    const bool exactRecip = std::int64_t(255) * n * n < (std::int64_t(1) << 32);
    std::vector<Acc> acc(static_cast<std::size_t>(3) * w);
    std::vector<Byte> out(static_cast<std::size_t>(3) * w);
    auto slowPixel = [&](int x, int y) {
        int sum[3] = {0, 0, 0};
        int k = 0;
        while (k < n) {
            const Byte* p = call.AreaRow(y + t.dy[k]) + 3 * (x + t.dx[k]);
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
            ++k;
            if (k < n) {
                const int nx = x + t.dx[k], ny = y + t.dy[k];
                if (nx < 0 || nx >= w || ny < 0 || ny >= h)
                    break;
            }
        }
        for (int c = 0; c < 3; ++c)
            out[3 * x + c] = static_cast<Byte>(sum[c] / k);
    };
    for (int y = y0; y < y1; ++y) {
        const bool rowInside = y >= ry0 && y < ry1 && cx0 < cx1;
        if (rowInside) {
            const int b0 = 3 * cx0, b1 = 3 * cx1;
            Acc* __restrict a = acc.data();
            std::fill(acc.begin() + b0, acc.begin() + b1, Acc(0));
            for (int i = 0; i < n; ++i) {
                const Byte* __restrict s = call.AreaRow(y + t.dy[i]) + 3 * t.dx[i];
                for (int b = b0; b < b1; ++b)
                    a[b] = static_cast<Acc>(a[b] + s[b]);
            }
            if (exactRecip) {
                for (int b = b0; b < b1; ++b)
                    out[b] = static_cast<Byte>((std::uint64_t(a[b]) * recip) >> 32);
            } else {
                for (int b = b0; b < b1; ++b)
                    out[b] = static_cast<Byte>(a[b] / Acc(n));
            }
            for (int x = 0; x < cx0; ++x)
                slowPixel(x, y);
            for (int x = cx1; x < w; ++x)
                slowPixel(x, y);
        } else {
            for (int x = 0; x < w; ++x)
                slowPixel(x, y);
        }
        call.WriteRow(y, out.data());
    }
}

} // namespace

void CPaintImage::MotionBlur(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                             int nAngle, int nLength, BOOL bApply)
{
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (!call.Valid())
        return;
    // A negative length would leave the walk without a major axis.
    const MotionTrail trail = BuildTrail(nAngle, std::max(0, nLength));
    const int n = static_cast<int>(trail.dx.size());
    const std::int64_t cost = std::int64_t(3) * call.AreaWidth() * n;
    if (n <= 257) // 257 x 255 still fits 16 bits
        filters::ParallelRows(call.AreaHeight(), cost,
                               [&](int a, int b) { MotionRows<std::uint16_t>(call, trail, a, b); });
    else
        filters::ParallelRows(call.AreaHeight(), cost,
                               [&](int a, int b) { MotionRows<std::uint32_t>(call, trail, a, b); });
}
