// Bitmap::Size: nearest pixel, linear or cubic resampling. The interpolating
// modes are separable filters whose support widens when shrinking, so a
// reduction averages every source pixel instead of skipping some.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/bitmap.h"
#include "platform/parallel_rows.h"
#include "platform/clamp_byte.h"
#include "platform/cpu_features.h"
#include "platform/thread_scratch.h"

#include <immintrin.h>
#include <utility>

namespace {

// Tells the resize ring among a thread's kept buffers.
struct ResizeRing;

struct Contrib {
    int first = 0;
    std::vector<int> weights; // 14-bit fixed point, summing to 1 << 14
};

double Linear(double x)
{
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

double Cubic(double x) // Catmull-Rom (a = -0.5)
{
    x = std::fabs(x);
    if (x < 1.0)
        return (1.5 * x - 2.5) * x * x + 1.0;
    if (x < 2.0)
        return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
    return 0.0;
}

std::vector<Contrib> Contributions(int srcLen, int dstLen, bool cubic)
{
    std::vector<Contrib> out(static_cast<std::size_t>(dstLen));
    const double scale = double(srcLen) / dstLen;
    const double stretch = std::max(scale, 1.0);
    const double support = (cubic ? 2.0 : 1.0) * stretch;
    for (int i = 0; i < dstLen; ++i) {
        const double center = (i + 0.5) * scale - 0.5;
        int lo = int(std::floor(center - support)) + 1;
        int hi = int(std::ceil(center + support)) - 1;
        lo = std::max(lo, 0);
        hi = std::min(hi, srcLen - 1);
        if (hi < lo)
            lo = hi = std::clamp(int(std::lround(center)), 0, srcLen - 1);
        std::vector<double> wts;
        double sum = 0;
        for (int j = lo; j <= hi; ++j) {
            const double t = (j - center) / stretch;
            const double wgt = cubic ? Cubic(t) : Linear(t);
            wts.push_back(wgt);
            sum += wgt;
        }
        if (sum == 0) {
            wts.assign(wts.size(), 0.0);
            wts[0] = sum = 1.0;
        }
        Contrib& c = out[std::size_t(i)];
        c.first = lo;
        int total = 0;
        for (double wgt : wts) {
            const int q = int(std::lround(wgt / sum * 16384.0));
            c.weights.push_back(q);
            total += q;
        }
        // Put the rounding remainder on the largest tap so flat areas stay flat.
        const auto big = std::max_element(c.weights.begin(), c.weights.end());
        *big += 16384 - total;
    }
    return out;
}

// One horizontal tap of a row: 14-bit weights, keep 4 fraction bits; cubic
// may overshoot.
inline std::int16_t MidValue(int acc) { return std::int16_t(std::clamp((acc + (1 << 9)) >> 10, -4080, 8160)); }

// The horizontal pass of one row into 16-bit values. Sums of integer
// products are exact in any order, so the vector path gives the scalar bits.
class HorizontalTaps {
public:
    HorizontalTaps(const std::vector<Contrib>& cx, int channels, int srcWidth)
        : m_cx(cx), m_channels(channels), m_width(int(cx.size()))
    {
        if (channels != 3 || !HaveAvx2() || m_width < 3)
            return;
        std::size_t most = 0;
        for (const Contrib& c : cx) {
            most = std::max(most, c.weights.size());
            for (int w : c.weights)
                if (w < -32768 || w > 32767)
                    return;
        }
        m_pairs = int((most + 1) / 2);
        // Pixels x and x + 1 go together, each a 16-byte load per pair of taps.
        m_vectorEnd = 0;
        for (int x = 0; x + 1 < m_width - 1; x += 2) {
            const int last = std::max(cx[std::size_t(x)].first, cx[std::size_t(x + 1)].first) + 2 * (m_pairs - 1);
            if (std::int64_t(last) * 3 + 16 > std::int64_t(srcWidth) * 3)
                break;
            m_vectorEnd = x + 2;
        }
        m_weights.resize(std::size_t(m_vectorEnd) * m_pairs);
        for (int x = 0; x < m_vectorEnd; ++x) {
            const std::vector<int>& w = cx[std::size_t(x)].weights;
            for (int p = 0; p < m_pairs; ++p) {
                const std::size_t k = std::size_t(2 * p);
                const int a = k < w.size() ? w[k] : 0, b = k + 1 < w.size() ? w[k + 1] : 0;
                m_weights[std::size_t(x) * m_pairs + p] =
                    int(std::uint32_t(std::uint16_t(a)) | (std::uint32_t(std::uint16_t(b)) << 16));
            }
        }
    }

    void Row(const std::uint8_t* s, std::int16_t* d) const
    {
        int x = 0;
        if (m_vectorEnd > 0) {
            RowAvx2(s, d);
            x = m_vectorEnd;
        }
        for (; x < m_width; ++x) {
            const Contrib& c = m_cx[std::size_t(x)];
            for (int ch = 0; ch < m_channels; ++ch) {
                int acc = 0;
                const std::uint8_t* p = s + std::size_t(c.first) * m_channels + ch;
                for (std::size_t k = 0; k < c.weights.size(); ++k, p += m_channels)
                    acc += c.weights[k] * *p;
                d[std::size_t(x) * m_channels + ch] = MidValue(acc);
            }
        }
    }

private:
    // Two pixels a step: each 128-bit half takes one pixel's two taps, BGR
    // of both spread to 16-bit pairs (tap k, tap k + 1) for the multiply-add.
    __attribute__((target("avx2"))) void RowAvx2(const std::uint8_t* s, std::int16_t* d) const
    {
        const __m256i spread = _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1, //
                                                0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1);
        const __m256i round = _mm256_set1_epi32(1 << 9);
        const __m256i lo = _mm256_set1_epi32(-4080), hi = _mm256_set1_epi32(8160);
        for (int x = 0; x < m_vectorEnd; x += 2) {
            const std::uint8_t* a = s + std::size_t(m_cx[std::size_t(x)].first) * 3;
            const std::uint8_t* b = s + std::size_t(m_cx[std::size_t(x + 1)].first) * 3;
            const int* wa = &m_weights[std::size_t(x) * m_pairs];
            const int* wb = wa + m_pairs;
            __m256i acc = _mm256_setzero_si256();
            for (int p = 0; p < m_pairs; ++p) {
                const __m256i px = _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 6 * p)),
                                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 6 * p)));
                const __m256i w = _mm256_set_m128i(_mm_set1_epi32(wb[p]), _mm_set1_epi32(wa[p]));
                acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_shuffle_epi8(px, spread), w));
            }
            __m256i v = _mm256_srai_epi32(_mm256_add_epi32(acc, round), 10);
            v = _mm256_min_epi32(_mm256_max_epi32(v, lo), hi);
            const __m256i words = _mm256_packs_epi32(v, v);
            // Four values each: the fourth is overwritten by the next pixel.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 3 * x), _mm256_castsi256_si128(words));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 3 * x + 3), _mm256_extracti128_si256(words, 1));
        }
    }

    const std::vector<Contrib>& m_cx;
    int m_channels;
    int m_width;
    int m_pairs = 0;
    int m_vectorEnd = 0; // pixels [0, m_vectorEnd) go through RowAvx2
    std::vector<int> m_weights;
};

__attribute__((target("avx2"))) std::size_t VerticalAvx2(const std::int16_t* const* rows,
                                                          const std::vector<int>& weights, std::size_t n,
                                                          std::uint8_t* d)
{
    const __m256i round = _mm256_set1_epi32(1 << 17);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
        std::size_t k = 0;
        for (; k < weights.size(); k += 2) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + i));
            const bool pair = k + 1 < weights.size();
            const __m256i b = pair ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + i))
                                   : _mm256_setzero_si256();
            const int wb = pair ? weights[k + 1] : 0;
            const __m256i w = _mm256_set1_epi32(int(std::uint32_t(std::uint16_t(weights[k])) |
                                                    (std::uint32_t(std::uint16_t(wb)) << 16)));
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w));
        }
        lo = _mm256_srai_epi32(_mm256_add_epi32(lo, round), 18);
        hi = _mm256_srai_epi32(_mm256_add_epi32(hi, round), 18);
        // The unpacks split each 128-bit half; the packs join them back in order.
        const __m256i words = _mm256_packs_epi32(lo, hi);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08)));
    }
    return i;
}

// One output row from its horizontal rows: 14-bit weights on 4 fraction bits.
void VerticalRow(const std::int16_t* const* rows, const std::vector<int>& weights, std::size_t n,
                 std::vector<int>& acc, std::uint8_t* d)
{
    std::size_t i = 0;
    if (HaveAvx2() && std::all_of(weights.begin(), weights.end(), [](int w) { return w >= -32768 && w <= 32767; }))
        i = VerticalAvx2(rows, weights, n, d);
    if (i == n)
        return;
    acc.assign(n - i, 0);
    for (std::size_t k = 0; k < weights.size(); ++k) {
        const std::int16_t* s = rows[k] + i;
        const int wgt = weights[k];
        for (std::size_t j = 0; j < n - i; ++j)
            acc[j] += wgt * s[j];
    }
    for (std::size_t j = 0; j < n - i; ++j)
        d[i + j] = ClampToByte((acc[j] + (1 << 17)) >> 18);
}

} // namespace

// Like the rest of the bitmap calls it answers with a code: no room for the
// tables or the bands is BITMAP_ERROR_NO_MEMORY, never an exception.
int Bitmap::Size(int width, int height, std::uint32_t flags)
try {
    if (!IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    if (width <= 0 || height <= 0)
        return BITMAP_ERROR_INV_PARAMETER;
    if (std::int64_t(width) * height > kMaxPixels)
        return BITMAP_ERROR_TOO_LARGE;
    const bool interpolate = (flags & (SIZE_RESAMPLE | SIZE_BICUBIC)) != 0;
    if (interpolate && m_bits != 24 && m_bits != 32 && !(m_bits == 8 && IsGrayScale())) {
        const int r = ColorRes(24, CRF_BYTEORDERBGR);
        if (r != BITMAP_SUCCESS)
            return r;
    }
    if (width == m_width && height == m_height)
        return BITMAP_SUCCESS;
    Bitmap out;
    int r = out.Create(width, height, m_bits, m_palette.data(), int(m_palette.size()));
    if (r != BITMAP_SUCCESS)
        return r;
    out.m_xRes = m_xRes;
    out.m_yRes = m_yRes;
    out.m_fileName = m_fileName;

    if (!interpolate) {
        std::vector<int> xs(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x)
            xs[std::size_t(x)] = int((std::int64_t(x) * 2 + 1) * m_width / (std::int64_t(width) * 2));
        const int bpp = m_bits / 8;
        ParallelRows(height, std::int64_t(width) * std::max(bpp, 1), [&](int y0, int y1) {
            CancelPoll cancelled(width);
            for (int y = y0; y < y1 && !cancelled(); ++y) {
                const int sy = int((std::int64_t(y) * 2 + 1) * m_height / (std::int64_t(height) * 2));
                const std::uint8_t* s = std::as_const(*this).RowPtr(sy);
                std::uint8_t* d = out.RowPtr(y);
                if (m_bits >= 8) {
                    for (int x = 0; x < width; ++x)
                        std::memcpy(d + std::size_t(x) * bpp, s + std::size_t(xs[std::size_t(x)]) * bpp,
                                    std::size_t(bpp));
                } else {
                    for (int x = 0; x < width; ++x)
                        out.SetIndex(y, x, GetIndex(sy, xs[std::size_t(x)]));
                }
            }
        });
        if (CancelScope::Cancelled())
            return BITMAP_ERROR_CANCELLED;
        *this = std::move(out);
        return BITMAP_SUCCESS;
    }

    const bool cubic = (flags & SIZE_BICUBIC) != 0;
    const int channels = m_bits / 8;
    const std::vector<Contrib> cx = Contributions(m_width, width, cubic);
    const std::vector<Contrib> cy = Contributions(m_height, height, cubic);
    const HorizontalTaps taps(cx, channels, m_width);
    // Each band of output rows makes the 16-bit horizontal rows it needs
    // (value << 4 keeps precision) into a ring, so they are still in the
    // cache when the vertical pass reads them; bands share a few input rows
    // and make those twice, with the same bits.
    std::size_t span = 1;
    for (const Contrib& c : cy)
        span = std::max(span, c.weights.size());
    const std::size_t midStride = std::size_t(width) * channels;
    // Worker failures (out of memory) come back here as exceptions.
    ParallelRows(height, std::int64_t(width) * channels * 4 * int(span), [&](int y0, int y1) {
        const std::size_t ringRows = span + 1;
        // Slack at the end: the vector stores write a little past a row.
        // Kept by the thread: a ring of a wide picture is larger than the
        // allocator's own-mapping size, and mapping it for every band costs
        // more than the band's work on a busy machine. Every row is made
        // before it is read.
        ThreadScratch<std::int16_t, ResizeRing> ringLease(ringRows * midStride + 16);
        std::int16_t* const ring = ringLease.data();
        std::vector<int> held(ringRows, -1);
        std::vector<const std::int16_t*> rows(span);
        std::vector<int> acc;
        CancelPoll cancelled(std::int64_t(std::max(width, m_width)) * std::int64_t(span));
        for (int y = y0; y < y1 && !cancelled(); ++y) {
            const Contrib& c = cy[std::size_t(y)];
            for (std::size_t k = 0; k < c.weights.size(); ++k) {
                const int sy = c.first + int(k);
                const std::size_t slot = std::size_t(sy) % ringRows;
                std::int16_t* mid = ring + slot * midStride;
                if (held[slot] != sy) {
                    taps.Row(std::as_const(*this).RowPtr(sy), mid);
                    held[slot] = sy;
                }
                rows[k] = mid;
            }
            VerticalRow(rows.data(), c.weights, midStride, acc, out.RowPtr(y));
        }
    });
    if (CancelScope::Cancelled())
        return BITMAP_ERROR_CANCELLED;
    *this = std::move(out);
    return BITMAP_SUCCESS;
} catch (const std::bad_alloc&) {
    return BITMAP_ERROR_NO_MEMORY;
}
