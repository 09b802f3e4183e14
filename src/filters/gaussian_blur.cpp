// Gaussian blur and unsharp mask on a fourth-order recursive (IIR)
// approximation of the Gaussian: a causal and an anti-causal pass over every
// column, then over every row, at a cost that does not grow with the radius.
// GCC 12's AVX-512 headers seed some results from a self-initialised
// "undefined" vector and warn about it wherever those are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "filters/filter_support.h"
#include "image/paint_image.h"
#include "platform/cpu_features.h"
#include "platform/scratch_buffer.h"
#include "platform/thread_scratch.h"

namespace {

struct IirCoefficients {
    double Np[5], Nm[5], Dp[5], Dm[5], Bp[5], Bm[5];
};

IirCoefficients CoefficientsForRadius(int nRadius)
{
    // r' = |radius| + 1; the Gaussian falls to 1/255 at r'.
    const double r = std::fabs(static_cast<double>(nRadius)) + 1.0;
    const double stdDev = std::sqrt(-(r * r) / (2 * std::log(0.00392156862745098)));
    IirCoefficients k;
    CPaintImage::FindIirConstants(k.Np, k.Nm, k.Dp, k.Dm, k.Bp, k.Bm, stdDev);
    return k;
}

// Four lanes at a time in explicit vectors: each element goes through the
// same operations in the same order as the scalar formula (no contraction,
// no reassociation), so the bits are those of the scalar code.
// The helpers are always inlined (at every optimisation level) into the
// target clones that call them, so no vector crosses a call between code of
// different targets and the vector ABI note does not apply.
#define LANE_INLINE inline __attribute__((always_inline))
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double V4 __attribute__((vector_size(32)));
typedef unsigned char B4 __attribute__((vector_size(4)));
typedef int I4 __attribute__((vector_size(16)));

LANE_INLINE V4 Load4(const BYTE* p)
{
    B4 b;
    std::memcpy(&b, p, 4);
    return __builtin_convertvector(__builtin_convertvector(b, I4), V4);
}

LANE_INLINE V4 Load4(const double* p)
{
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

LANE_INLINE void Store4(double* p, const V4& v) { std::memcpy(p, &v, sizeof v); }

// The clamped sum truncated to bytes.
LANE_INLINE void StoreBytes4(BYTE* p, const V4& value)
{
    const V4 lo = {0, 0, 0, 0}, hi = {255, 255, 255, 255};
    const V4 sum = value > hi ? hi : (value < lo ? lo : value);
    const B4 b = __builtin_convertvector(__builtin_convertvector(sum, I4), B4);
    std::memcpy(p, &b, 4);
}

LANE_INLINE double Load1(const BYTE* p) { return *p; }
LANE_INLINE double Load1(const double* p) { return *p; }

// The steady-state steps of both directions, for a double or four lanes.
// Dp[0] is 0 and the causal sum starts at 0, so its first term is N0 * p;
// Nm[0] and Dm[0] are 0, so the anti-causal sum has no p0 term.
template <class C, class T>
LANE_INLINE T CausalStep(const C* Np, const C* Dp, const T& p0, const T& p1, const T& p2, const T& p3, const T& p4,
                         const T& s1, const T& s2, const T& s3, const T& s4)
{
    T a = Np[0] * p0;
    a += Np[1] * p1 - Dp[1] * s1;
    a += Np[2] * p2 - Dp[2] * s2;
    a += Np[3] * p3 - Dp[3] * s3;
    a += Np[4] * p4 - Dp[4] * s4;
    return a;
}

template <class C, class T>
LANE_INLINE T AntiCausalStep(const C* Nm, const C* Dm, const T& p1, const T& p2, const T& p3, const T& p4, const T& m1,
                             const T& m2, const T& m3, const T& m4)
{
    T b = Nm[1] * p1 - Dm[1] * m1;
    b += Nm[2] * p2 - Dm[2] * m2;
    b += Nm[3] * p3 - Dm[3] * m3;
    b += Nm[4] * p4 - Dm[4] * m4;
    return b;
}

// The first `count` (at most four) causal sums of `lanes` lanes into sp, a
// step lanes apart, samples before the start counting as the first; with pr,
// the inputs of those steps as doubles too, laid out the same way.
void CausalHead(const IirCoefficients& k, const BYTE* in, std::ptrdiff_t inStride, int lanes, int count, double* sp,
                double* pr)
{
    for (int n = 0; n < count; ++n)
        for (int l = 0; l < lanes; ++l) {
            double a = 0.0;
            for (int i = 0; i <= n; ++i)
                a += k.Np[i] * in[(n - i) * inStride + l] - k.Dp[i] * (i == 0 ? 0.0 : sp[(n - i) * lanes + l]);
            for (int j = n + 1; j <= 4; ++j)
                a += (k.Np[j] - k.Bp[j]) * in[l];
            sp[n * lanes + l] = a;
            if (pr)
                pr[n * lanes + l] = in[n * inStride + l];
        }
}

// The recursive filter along `steps` samples of `lanes` independent values
// (channels of neighbouring pixels), sample n of lane l at in[n * inStride + l].
// sp holds steps * lanes doubles, ring 5 * lanes. Per lane this is exactly the
// run of the reference formula: the causal sum forward, samples before the
// start counting as the first sample; the anti-causal sum backward, samples
// after the end counting as the last; the byte is their sum clamped and
// truncated.
// Compiled once per vector set (below), so that a cap on the set reaches it.
LANE_INLINE void IirGroupBody(const IirCoefficients& k, const BYTE* in, std::ptrdiff_t inStride, BYTE* out,
                              std::ptrdiff_t outStride, int steps, int lanes, double* sp, double* ring)
{
    const int wide = lanes & ~3;

    CausalHead(k, in, inStride, lanes, std::min(steps, 4), sp, nullptr);
    for (int n = 4; n < steps; ++n) {
        double* s = sp + static_cast<std::ptrdiff_t>(n) * lanes;
        const BYTE* p0 = in + n * inStride;
        const BYTE* p1 = p0 - inStride;
        const BYTE* p2 = p1 - inStride;
        const BYTE* p3 = p2 - inStride;
        const BYTE* p4 = p3 - inStride;
        const double* s1 = s - lanes;
        const double* s2 = s1 - lanes;
        const double* s3 = s2 - lanes;
        const double* s4 = s3 - lanes;
        int l = 0;
        for (; l < wide; l += 4)
            Store4(s + l, CausalStep(k.Np, k.Dp, Load4(p0 + l), Load4(p1 + l), Load4(p2 + l), Load4(p3 + l),
                                     Load4(p4 + l), Load4(s1 + l), Load4(s2 + l), Load4(s3 + l),
                                     Load4(s4 + l)));
        for (; l < lanes; ++l)
            s[l] = CausalStep(k.Np, k.Dp, Load1(p0 + l), Load1(p1 + l), Load1(p2 + l), Load1(p3 + l), Load1(p4 + l),
                              s1[l], s2[l], s3[l], s4[l]);
    }

    const BYTE* last = in + static_cast<std::ptrdiff_t>(steps - 1) * inStride;
    for (int n = steps - 1; n >= 0; --n) {
        const int d = steps - 1 - n;
        const double* s = sp + static_cast<std::ptrdiff_t>(n) * lanes;
        double* m0 = ring + (n % 5) * lanes;
        BYTE* o = out + n * outStride;
        if (d >= 4) {
            const BYTE* p1 = in + (n + 1) * inStride;
            const BYTE* p2 = p1 + inStride;
            const BYTE* p3 = p2 + inStride;
            const BYTE* p4 = p3 + inStride;
            const double* m1 = ring + ((n + 1) % 5) * lanes;
            const double* m2 = ring + ((n + 2) % 5) * lanes;
            const double* m3 = ring + ((n + 3) % 5) * lanes;
            const double* m4 = ring + ((n + 4) % 5) * lanes;
            int l = 0;
            for (; l < wide; l += 4) {
                const V4 b = AntiCausalStep(k.Nm, k.Dm, Load4(p1 + l), Load4(p2 + l), Load4(p3 + l), Load4(p4 + l),
                                            Load4(m1 + l), Load4(m2 + l), Load4(m3 + l), Load4(m4 + l));
                Store4(m0 + l, b);
                StoreBytes4(o + l, Load4(s + l) + b);
            }
            for (; l < lanes; ++l) {
                const double b = AntiCausalStep(k.Nm, k.Dm, Load1(p1 + l), Load1(p2 + l), Load1(p3 + l), Load1(p4 + l),
                                                m1[l], m2[l], m3[l], m4[l]);
                m0[l] = b;
                CPaintImage::TransferIirPixels(s + l, m0 + l, o + l, 1);
            }
            continue;
        }
        for (int l = 0; l < lanes; ++l) {
            double b = 0.0;
            for (int i = 0; i <= d; ++i)
                b += k.Nm[i] * in[(n + i) * inStride + l] -
                     k.Dm[i] * (i == 0 ? 0.0 : ring[((n + i) % 5) * lanes + l]);
            for (int j = d + 1; j <= 4; ++j)
                b += (k.Nm[j] - k.Bm[j]) * last[l];
            m0[l] = b;
            CPaintImage::TransferIirPixels(s + l, m0 + l, o + l, 1);
        }
    }
}

void IirGroupPlain(const IirCoefficients& k, const BYTE* in, std::ptrdiff_t inStride, BYTE* out,
                   std::ptrdiff_t outStride, int steps, int lanes, double* sp, double* ring)
{
    IirGroupBody(k, in, inStride, out, outStride, steps, lanes, sp, ring);
}

// Full groups of lanes take a kernel written for the machine's vectors: the
// generic one above converts bytes lane by lane and reloads its history at
// every step, which costs more than the arithmetic. A group is at most
// kGroupLanes lanes (a column band or a block of rows is 48 lanes).
constexpr int kGroupLanes = 48;

#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512bw,avx512dq")
namespace avx512 {
struct Lane {
    static constexpr int N = 8;
    static constexpr int kGroup = 24;
    typedef double V __attribute__((vector_size(64)));
    static LANE_INLINE V LoadBytes(const BYTE* p)
    {
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        return reinterpret_cast<V>(_mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(b)));
    }
    static LANE_INLINE V Load(const double* p) { return reinterpret_cast<V>(_mm512_loadu_pd(p)); }
    static LANE_INLINE void Store(double* p, V v) { _mm512_storeu_pd(p, reinterpret_cast<__m512d>(v)); }
    // The clamped sum truncated to bytes.
    static LANE_INLINE void StoreBytes(BYTE* p, V sum)
    {
        const __m512d c = _mm512_min_pd(_mm512_max_pd(reinterpret_cast<__m512d>(sum), _mm512_setzero_pd()),
                                        _mm512_set1_pd(255.0));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm256_cvtepi32_epi8(_mm512_cvttpd_epi32(c)));
    }
};
#define IIR_REGISTER_HISTORY // 32 vector registers hold every lane's history
#include "filters/gaussian_iir_kernel.inc"
#undef IIR_REGISTER_HISTORY

static void IirGroup(const IirCoefficients& k, const BYTE* in, std::ptrdiff_t inStride, BYTE* out,
                     std::ptrdiff_t outStride, int steps, int lanes, double* sp, double* ring)
{
    IirGroupBody(k, in, inStride, out, outStride, steps, lanes, sp, ring);
}

// A 16 x 16 tile of 3-byte pixels turned over: pixel c of src row r becomes
// pixel r of dst row c. Each row is widened to 16 four-byte words, the words
// are transposed, and the rows are packed back to 48 bytes.
static void TransposeTile(const BYTE* src, std::ptrdiff_t srcStride, BYTE* dst, std::ptrdiff_t dstStride)
{
    const __m512i spread = _mm512_set_epi32(0, 11, 10, 9, 0, 8, 7, 6, 0, 5, 4, 3, 0, 2, 1, 0);
    const __m512i widen = _mm512_broadcast_i32x4(_mm_set_epi8(-1, 11, 10, 9, -1, 8, 7, 6, -1, 5, 4, 3, -1, 2, 1, 0));
    const __m512i narrow = _mm512_broadcast_i32x4(_mm_set_epi8(-1, -1, -1, -1, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1, 0));
    const __m512i gather = _mm512_set_epi32(0, 0, 0, 0, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1, 0);
    __m512i r[16], t[16];
    for (int i = 0; i < 16; ++i)
        r[i] = _mm512_shuffle_epi8(
            _mm512_permutexvar_epi32(spread, _mm512_maskz_loadu_epi32(0x0FFF, src + i * srcStride)), widen);
    for (int i = 0; i < 8; ++i) {
        t[2 * i] = _mm512_unpacklo_epi32(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm512_unpackhi_epi32(r[2 * i], r[2 * i + 1]);
    }
    // r[4i + j], 128-bit lane l: pixel 4l + j of rows 4i .. 4i + 3.
    for (int i = 0; i < 4; ++i) {
        r[4 * i] = _mm512_unpacklo_epi64(t[4 * i], t[4 * i + 2]);
        r[4 * i + 1] = _mm512_unpackhi_epi64(t[4 * i], t[4 * i + 2]);
        r[4 * i + 2] = _mm512_unpacklo_epi64(t[4 * i + 1], t[4 * i + 3]);
        r[4 * i + 3] = _mm512_unpackhi_epi64(t[4 * i + 1], t[4 * i + 3]);
    }
    for (int j = 0; j < 4; ++j) {
        const __m512i x0 = _mm512_shuffle_i32x4(r[j], r[4 + j], 0x44);
        const __m512i x1 = _mm512_shuffle_i32x4(r[j], r[4 + j], 0xEE);
        const __m512i y0 = _mm512_shuffle_i32x4(r[8 + j], r[12 + j], 0x44);
        const __m512i y1 = _mm512_shuffle_i32x4(r[8 + j], r[12 + j], 0xEE);
        const __m512i c[4] = {_mm512_shuffle_i32x4(x0, y0, 0x88), _mm512_shuffle_i32x4(x0, y0, 0xDD),
                              _mm512_shuffle_i32x4(x1, y1, 0x88), _mm512_shuffle_i32x4(x1, y1, 0xDD)};
        for (int l = 0; l < 4; ++l)
            _mm512_mask_storeu_epi32(dst + (4 * l + j) * dstStride, 0x0FFF,
                                     _mm512_permutexvar_epi32(gather, _mm512_shuffle_epi8(c[l], narrow)));
    }
}
} // namespace avx512
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
struct Lane {
    static constexpr int N = 4;
    // A whole band or block of 48 lanes, twelve vectors: more independent
    // sums a step ran one thread some 8-10 % faster than eight did, and
    // twenty-four slower again. A part band or block takes groups of four.
    static constexpr int kGroup = 48;
    static constexpr int kSmallGroup = 16;
    typedef double V __attribute__((vector_size(32)));
    static LANE_INLINE V LoadBytes(const BYTE* p)
    {
        int word;
        std::memcpy(&word, p, 4);
        return reinterpret_cast<V>(_mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(word))));
    }
    static LANE_INLINE V Load(const double* p) { return reinterpret_cast<V>(_mm256_loadu_pd(p)); }
    static LANE_INLINE void Store(double* p, V v) { _mm256_storeu_pd(p, reinterpret_cast<__m256d>(v)); }
    // The clamped sum truncated to bytes: truncated first (the sums are far
    // inside the int range), the packs' saturation then clamps, which gives
    // the same bytes for two fewer operations.
    static LANE_INLINE void StoreBytes(BYTE* p, V sum)
    {
        const __m128i i = _mm256_cvttpd_epi32(reinterpret_cast<__m256d>(sum));
        const int word = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(i, i), i));
        std::memcpy(p, &word, 4);
    }
    // The same for four vectors, in one store of 16 bytes.
    static LANE_INLINE void StoreBytes4(BYTE* p, V a, V b, V c, V d)
    {
        const auto words = [](V v) { return _mm256_cvttpd_epi32(reinterpret_cast<__m256d>(v)); };
        const __m128i lo = _mm_packus_epi32(words(a), words(b));
        const __m128i hi = _mm_packus_epi32(words(c), words(d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
    }
};
#include "filters/gaussian_iir_kernel.inc"

static void IirGroup(const IirCoefficients& k, const BYTE* in, std::ptrdiff_t inStride, BYTE* out,
                     std::ptrdiff_t outStride, int steps, int lanes, double* sp, double* ring)
{
    IirGroupBody(k, in, inStride, out, outStride, steps, lanes, sp, ring);
}

static void IirSmallGroup(const IirCoefficients& k, const BYTE* in, std::ptrdiff_t inStride, BYTE* out,
                          std::ptrdiff_t outStride, int steps, double* sp, double*)
{
    IirFullGroupOf<Lane::kSmallGroup / Lane::N>(k, in, inStride, out, outStride, steps, sp);
}

// A 16 x 16 tile of 3-byte pixels turned over (as the AVX-512 one), in four
// 8 x 8 blocks: each 8 pixels of a row are widened to eight four-byte words,
// the words transposed, and each row packed back to 24 bytes. Every load and
// store stays within the 24 bytes of its 8 pixels.
static void TransposeTile(const BYTE* src, std::ptrdiff_t srcStride, BYTE* dst, std::ptrdiff_t dstStride)
{
    // The low half takes bytes 0..11 of the first load (pixels 0..3), the
    // high half bytes 4..15 of the second, which starts 8 bytes on (pixels 4..7).
    const __m256i widen = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 4, 5, 6, -1, 7, 8, 9,
                                           -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m256i narrow = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8,
                                            9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i gather = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    for (int rb = 0; rb < 16; rb += 8)
        for (int cb = 0; cb < 16; cb += 8) {
            __m256 r[8], t[8];
            for (int i = 0; i < 8; ++i) {
                const BYTE* p = src + (rb + i) * srcStride + 3 * cb;
                const __m256i both =
                    _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), 1);
                r[i] = _mm256_castsi256_ps(_mm256_shuffle_epi8(both, widen));
            }
            for (int i = 0; i < 8; i += 2) {
                t[i] = _mm256_unpacklo_ps(r[i], r[i + 1]);
                t[i + 1] = _mm256_unpackhi_ps(r[i], r[i + 1]);
            }
            // r[j], r[4 + j]: word j and j + 4 of each 128-bit half, rows 0..3 and 4..7.
            for (int h = 0; h < 8; h += 4) {
                r[h] = _mm256_shuffle_ps(t[h], t[h + 2], 0x44);
                r[h + 1] = _mm256_shuffle_ps(t[h], t[h + 2], 0xEE);
                r[h + 2] = _mm256_shuffle_ps(t[h + 1], t[h + 3], 0x44);
                r[h + 3] = _mm256_shuffle_ps(t[h + 1], t[h + 3], 0xEE);
            }
            for (int j = 0; j < 8; ++j) {
                const __m256 column = j < 4 ? _mm256_permute2f128_ps(r[j], r[4 + j], 0x20)
                                            : _mm256_permute2f128_ps(r[j - 4], r[j], 0x31);
                const __m256i packed = _mm256_permutevar8x32_epi32(
                    _mm256_shuffle_epi8(_mm256_castps_si256(column), narrow), gather);
                BYTE* d = dst + (cb + j) * dstStride + 3 * rb;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(packed));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), _mm256_extracti128_si256(packed, 1));
            }
        }
}
} // namespace avx2
#pragma GCC pop_options

struct Kernels {
    void (*group)(const IirCoefficients&, const BYTE*, std::ptrdiff_t, BYTE*, std::ptrdiff_t, int, int, double*,
                  double*) = IirGroupPlain;
    void (*fullGroup)(const IirCoefficients&, const BYTE*, std::ptrdiff_t, BYTE*, std::ptrdiff_t, int, double*,
                      double*) = nullptr;
    int fullLanes = 0;
    // Fewer lanes of the same kind, for what is left after the full groups.
    void (*smallGroup)(const IirCoefficients&, const BYTE*, std::ptrdiff_t, BYTE*, std::ptrdiff_t, int, double*,
                       double*) = nullptr;
    int smallLanes = 0;
    void (*transposeTile)(const BYTE*, std::ptrdiff_t, BYTE*, std::ptrdiff_t) = nullptr;
    std::size_t (*unsharpRow)(const BYTE*, BYTE*, std::size_t, double, double) = nullptr;
};

// The kernels of the widest vector set in use (see LimitVectorSet).
const Kernels& TheKernels()
{
    static const Kernels plain;
    static const Kernels avx2{avx2::IirGroup,      avx2::IirFullGroup,      avx2::Lane::kGroup,
                              avx2::IirSmallGroup, avx2::Lane::kSmallGroup, avx2::TransposeTile,
                              avx2::UnsharpRow};
    static const Kernels avx512{avx512::IirGroup, avx512::IirFullGroup, avx512::Lane::kGroup, nullptr, 0,
                                avx512::TransposeTile, avx512::UnsharpRow};
    switch (UsableVectorSet()) {
    case VectorSet::Avx512:
        return avx512;
    case VectorSet::Avx2:
        return avx2;
    case VectorSet::Plain:
        break;
    }
    return plain;
}

// The causal sums of a group of `steps` steps start on a cache line: a
// kernel reads a sum back as soon as it is stored, and a vector stored
// across two lines cannot be handed straight on to that load.
std::size_t SumsScratch(int steps) { return static_cast<std::size_t>(steps) * kGroupLanes + 8; }
double* AlignedSums(double* scratch)
{
    return reinterpret_cast<double*>((reinterpret_cast<std::uintptr_t>(scratch) + 63) & ~std::uintptr_t(63));
}

// The filter over any number of lanes, a group at a time, so that the
// causal sums of a group (sp: steps * kGroupLanes doubles) stay near the core
// between the forward and the backward pass.
void IirLanes(const IirCoefficients& k, const BYTE* in, std::ptrdiff_t inStride, BYTE* out, std::ptrdiff_t outStride,
              int steps, int lanes, double* sp, double* ring)
{
    const Kernels& kernels = TheKernels();
    int g = 0;
    if (kernels.fullGroup != nullptr && steps >= 8) {
        for (; lanes - g >= kernels.fullLanes; g += kernels.fullLanes)
            kernels.fullGroup(k, in + g, inStride, out + g, outStride, steps, sp, ring);
        if (kernels.smallGroup != nullptr)
            for (; lanes - g >= kernels.smallLanes; g += kernels.smallLanes)
                kernels.smallGroup(k, in + g, inStride, out + g, outStride, steps, sp, ring);
    }
    for (; g < lanes; g += kGroupLanes)
        kernels.group(k, in + g, inStride, out + g, outStride, steps, std::min(kGroupLanes, lanes - g), sp, ring);
}

// Pixel c of row r (rows x cols pixels of 3 bytes, rows at srcStride) goes
// to pixel r of row c (at dstStride): whole 16 x 16 tiles in vectors where
// the machine has a kernel for them, the rest pixel by pixel.
void TransposePixels(const BYTE* src, std::ptrdiff_t srcStride, BYTE* dst, std::ptrdiff_t dstStride, int rows,
                     int cols)
{
    const auto tile = TheKernels().transposeTile;
    int c = 0;
    if (tile != nullptr && rows == 16)
        for (; c + 16 <= cols; c += 16)
            tile(src + 3 * c, srcStride, dst + c * dstStride, dstStride);
    for (int r = 0; r < rows; ++r) {
        const BYTE* s = src + r * srcStride + 3 * c;
        BYTE* d = dst + c * dstStride + 3 * r;
        for (int x = c; x < cols; ++x, s += 3, d += dstStride) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}

struct GaussianScratch;

// A thread's buffers for one pass of the blur, carved from one block it
// keeps: the causal sums of `steps` steps, the ring, then `bytes` bytes.
// One block, asked at the larger pass's size by both, is faulted in once,
// on huge pages where it is large enough.
class PassScratch {
public:
    PassScratch(int steps, std::size_t bytes) : m_lease(WholePages(Doubles(steps, bytes))), m_steps(steps) {}
    static std::size_t Doubles(int steps, std::size_t bytes)
    {
        return SumsScratch(steps) + 5 * kGroupLanes + (bytes + sizeof(double) - 1) / sizeof(double);
    }
    // A last huge page more than half used is asked for whole: the part of
    // one left over would be faulted in 4 KiB at a time, each fault on fresh
    // memory dearer than the page's share of a huge one.
    static std::size_t WholePages(std::size_t doubles)
    {
        constexpr std::size_t page = PixelAllocator<std::uint8_t>::kHuge / sizeof(double);
        return doubles % page > page / 2 ? (doubles / page + 1) * page : doubles;
    }
    double* Sums() const { return AlignedSums(m_lease.data()); }
    double* Ring() const { return m_lease.data() + SumsScratch(m_steps); }
    BYTE* Bytes() const { return reinterpret_cast<BYTE*>(Ring() + 5 * kGroupLanes); }

private:
    ThreadScratch<double, GaussianScratch> m_lease;
    int m_steps;
};

// Blurs w x h pixels, src rows at srcStride bytes: every column first, then
// every row, as the reference does. Each finished row i (3 * w bytes, may be
// changed) goes to emit(i, row) on one of the pool's threads, after the whole
// input has been read, so emit may write where src lies.
// Between the passes the columns' results are kept the way the row pass reads
// them: block j of kRows rows holds pixel x of each of its rows side by side,
// at x * 3 * rows, laid over that block's own rows of `store` (rows at
// storeStride bytes; a scratch buffer when null). store may be where emit
// writes, since a block is read before its rows go out. store may also be
// src itself, for a blur in place: each strip of columns is copied out before
// its results go back over it as plain rows, and the row pass turns each block
// over when it reads it, so no picture-sized buffer is needed.
// The finished rows are made at dst (rows at storeStride) when that is given,
// so that emit need not copy them there; else in a buffer of their own.
template <class Emit>
void BlurArea(const IirCoefficients& k, const BYTE* src, std::ptrdiff_t srcStride, int w, int h, BYTE* store,
              BYTE* dst, std::ptrdiff_t storeStride, const Emit& emit)
{
    constexpr int kBand = 16; // pixels of a column band
    constexpr int kRows = 16; // rows of a row block
    // Strips and blocks are claimed a few at a time: on a busy machine a
    // thread that stalls in a long band holds up the join of every pass.
    constexpr int kBandsPerThread = 16;
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(w) * 3;
    // Written in full by the column pass, which touches its pages first.
    ScratchBuffer scratch(store == nullptr ? static_cast<std::size_t>(rowBytes) * h : 0);
    BYTE* const mid = store != nullptr ? store : scratch.data();
    const std::ptrdiff_t midStride = store != nullptr ? storeStride : rowBytes;
    const bool inPlace = mid == src && midStride == srcStride;
    const bool dense = midStride == rowBytes && !inPlace;
    // n bytes at offset o of block j, which runs on over the block's rows.
    // They are not read again before the row pass, so whole aligned runs
    // bypass the caches rather than first reading the lines they fill.
    const auto put = [&](int j, std::ptrdiff_t o, const BYTE* bytes, std::ptrdiff_t n) {
        BYTE* const at = mid + static_cast<std::ptrdiff_t>(j) * kRows * midStride + o;
        if (dense && n % 16 == 0 && reinterpret_cast<std::uintptr_t>(at) % 16 == 0) {
            for (std::ptrdiff_t i = 0; i < n; i += 16)
                _mm_stream_si128(reinterpret_cast<__m128i*>(at + i),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
            return;
        }
        while (n > 0) {
            const std::ptrdiff_t row = o / rowBytes, col = o % rowBytes;
            const std::ptrdiff_t part = dense ? n : std::min(n, rowBytes - col);
            std::memcpy(mid + (static_cast<std::ptrdiff_t>(j) * kRows + row) * midStride + col, bytes,
                        static_cast<std::size_t>(part));
            bytes += part;
            o += part;
            n -= part;
        }
    };

    // Columns: strips of kStrip pixels, copied out side by side first (rows
    // far apart are slow to reach, and every lane group walks them again),
    // then filtered in bands of kBand pixels.
    constexpr int kStrip = 4 * kBand;
    const int strips = (w + kStrip - 1) / kStrip;
    // Each pass's bytes: the columns' strip and band, the rows' block in,
    // out and made (when not made at dst); both passes ask for the larger
    // block.
    const std::size_t columnBytes = static_cast<std::size_t>(h) * (kStrip + kBand) * 3;
    const std::size_t blockBytes = static_cast<std::size_t>(w) * kRows * 3;
    const std::size_t rowPassBytes = 2 * blockBytes + (dst != nullptr ? 0 : static_cast<std::size_t>(rowBytes) * kRows);
    const std::size_t columnDoubles = PassScratch::Doubles(h, columnBytes);
    const std::size_t rowDoubles = PassScratch::Doubles(w, rowPassBytes);
    const std::size_t columnAsk = columnBytes + (std::max(columnDoubles, rowDoubles) - columnDoubles) * sizeof(double);
    const std::size_t rowAsk = rowPassBytes + (std::max(columnDoubles, rowDoubles) - rowDoubles) * sizeof(double);
    const auto columns = [&](int s0, int s1) {
        const PassScratch scratch(h, columnAsk);
        double* sp = scratch.Sums();
        double* ring = scratch.Ring();
        BYTE* compact = scratch.Bytes();
        BYTE* done = compact + static_cast<std::size_t>(h) * kStrip * 3;
        BYTE tile[kBand * kRows * 3];
        for (int strip = s0; strip < s1; ++strip) {
            const int xs = strip * kStrip;
            const std::ptrdiff_t stripBytes = std::min(kStrip, w - xs) * 3;
            const BYTE* p = src + 3 * xs;
            for (int y = 0; y < h; ++y, p += srcStride) {
                __builtin_prefetch(p + 8 * srcStride);
                __builtin_prefetch(p + 8 * srcStride + stripBytes - 1);
                std::memcpy(compact + y * stripBytes, p, static_cast<std::size_t>(stripBytes));
            }
            for (int x0 = xs; x0 < std::min(w, xs + kStrip); x0 += kBand) {
                const int pixels = std::min(kBand, w - x0);
                const int lanes = pixels * 3;
                IirLanes(k, compact + 3 * (x0 - xs), stripBytes, done, lanes, h, lanes, sp, ring);
                if (inPlace) {
                    for (int y = 0; y < h; ++y)
                        std::memcpy(mid + y * midStride + 3 * x0, done + y * lanes, static_cast<std::size_t>(lanes));
                    continue;
                }
                for (int j = 0; j * kRows < h; ++j) {
                    const int rows = std::min(kRows, h - j * kRows);
                    TransposePixels(done + static_cast<std::ptrdiff_t>(j) * kRows * lanes, lanes, tile, 3 * rows,
                                    rows, pixels);
                    put(j, static_cast<std::ptrdiff_t>(x0) * 3 * rows, tile,
                        static_cast<std::ptrdiff_t>(lanes) * rows);
                }
            }
        }
        _mm_sfence(); // the streamed bytes reach memory before the row pass
    };
    filters::ParallelRows(strips, static_cast<std::int64_t>(h) * kStrip * 3 * 8, columns, kBandsPerThread);

    // Rows: blocks of kRows rows, whose pixels the column pass left side by
    // side; the results are turned back into rows.
    const int blocks = (h + kRows - 1) / kRows;
    const auto rowBlocks = [&](int b0, int b1) {
        const PassScratch scratch(w, rowAsk);
        double* sp = scratch.Sums();
        double* ring = scratch.Ring();
        BYTE* in = scratch.Bytes();
        BYTE* out = in + blockBytes;
        BYTE* rowsOut = out + blockBytes;
        for (int b = b0; b < b1; ++b) {
            const int y0 = b * kRows;
            const int rows = std::min(kRows, h - y0);
            const int lanes = rows * 3;
            const BYTE* block = mid + y0 * midStride;
            if (inPlace) {
                TransposePixels(block, midStride, in, lanes, rows, w);
                block = in;
            } else if (!dense) {
                for (int r = 0; r < rows; ++r)
                    std::memcpy(in + r * rowBytes, block + r * midStride, static_cast<std::size_t>(rowBytes));
                block = in;
            }
            IirLanes(k, block, lanes, out, lanes, w, lanes, sp, ring);
            // Pixel x of every row is at out + x * lanes.
            BYTE* const made = dst != nullptr ? dst + y0 * storeStride : rowsOut;
            const std::ptrdiff_t madeStride = dst != nullptr ? storeStride : rowBytes;
            for (int x0 = 0; x0 < w; x0 += kRows) {
                const int n = std::min(kRows, w - x0);
                TransposePixels(out + x0 * lanes, lanes, made + 3 * x0, madeStride, n, rows);
            }
            for (int r = 0; r < rows; ++r)
                emit(y0 + r, made + r * madeStride);
        }
    };
    filters::ParallelRows(blocks, rowBytes * kRows * 8, rowBlocks, kBandsPerThread);
}

} // namespace

void CPaintImage::FindIirConstants(double* pNp, double* pNm, double* pDp, double* pDm, double* pBp, double* pBm,
                                   double dStdDev)
{
    const double s = dStdDev;
    const double div = std::sqrt(6.28) * s;
    const double x0 = -1.783 / s;
    const double x1 = -1.723 / s;
    const double x2 = 0.6318 / s;
    const double x3 = 1.997 / s;
    const double x4 = 1.6803 / div;
    const double x5 = 3.735 / div;
    const double x6 = -0.6803 / div;
    const double x7 = -0.2598 / div;

    pNp[0] = x4 + x6;
    pNp[1] = std::exp(x1) * (x7 * std::sin(x3) - (x6 + 2 * x4) * std::cos(x3)) +
             std::exp(x0) * (x5 * std::sin(x2) - (2 * x6 + x4) * std::cos(x2));
    pNp[2] = 2 * std::exp(x0 + x1) *
                 ((x4 + x6) * std::cos(x3) * std::cos(x2) - x5 * std::cos(x3) * std::sin(x2) -
                  x7 * std::cos(x2) * std::sin(x3)) +
             x6 * std::exp(2 * x0) + x4 * std::exp(2 * x1);
    pNp[3] = std::exp(x1 + 2 * x0) * (x7 * std::sin(x3) - x6 * std::cos(x3)) +
             std::exp(x0 + 2 * x1) * (x5 * std::sin(x2) - x4 * std::cos(x2));
    pNp[4] = 0.0;

    pDp[0] = 0.0;
    pDp[1] = -2 * std::exp(x1) * std::cos(x3) - 2 * std::exp(x0) * std::cos(x2);
    pDp[2] = 4 * std::cos(x3) * std::cos(x2) * std::exp(x0 + x1) + std::exp(2 * x1) + std::exp(2 * x0);
    pDp[3] = -2 * std::cos(x2) * std::exp(x0 + 2 * x1) - 2 * std::cos(x3) * std::exp(x1 + 2 * x0);
    pDp[4] = std::exp(2 * x0 + 2 * x1);

    for (int i = 0; i < 5; ++i)
        pDm[i] = pDp[i];
    pNm[0] = 0.0;
    for (int i = 1; i < 5; ++i)
        pNm[i] = pNp[i] - pDp[i] * pNp[0];

    double sumNp = 0.0, sumNm = 0.0, sumD = 0.0;
    for (int i = 0; i < 5; ++i) {
        sumNp += pNp[i];
        sumNm += pNm[i];
        sumD += pDp[i];
    }
    const double a = sumNp / (1 + sumD);
    const double b = sumNm / (1 + sumD);
    for (int i = 0; i < 5; ++i) {
        pBp[i] = pDp[i] * a;
        pBm[i] = pDm[i] * b;
    }
}

void CPaintImage::TransferIirPixels(const double* pSp, const double* pSm, BYTE* pOut, int nCount)
{
    for (int i = 0; i < nCount; ++i) {
        double sum = pSp[i] + pSm[i];
        if (sum > 255)
            sum = 255;
        else if (sum < 0)
            sum = 0;
        pOut[i] = static_cast<BYTE>(sum);
    }
}

void CPaintImage::GaussianBlur(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                               int nRadius, BOOL bApply)
{
    const auto pass = filters::BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply,
                                               filters::ApplyInput::Source, filters::PassWrites::Whole);
    if (pass.IsEmpty())
        return;
    // Channels are filtered alike, so the rows keep their own byte order.
    // The output area holds the columns' results between the passes (in
    // place too), and the finished rows (the input has been read by then).
    BYTE* const out = pass.pOut->RowPtr(pass.nY) + 3 * pass.nX;
    BlurArea(CoefficientsForRadius(nRadius), pass.InRow(0), pass.pIn->GetBytesPerLine(), pass.nWidth, pass.nHeight,
             out, out, pass.pOut->GetBytesPerLine(),
             [&](int i, BYTE* row) { filters::WriteResultRow(pass, i, row); });
}

void CPaintImage::UnsharpMask(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                              int nRadius, int nAmount, int nThreshold, BOOL bApply)
{
    const auto pass = filters::BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply,
                                               filters::ApplyInput::Source, filters::PassWrites::Whole);
    if (pass.IsEmpty())
        return;
    // The amount is a percentage: 5 sharpens by a twentieth of the difference.
    const double factor = nAmount / 100.0;
    const double threshold = nThreshold;
    const std::size_t rowBytes = static_cast<std::size_t>(pass.nWidth) * 3;
    // Row i of the input is read here before row i of the output is written,
    // and nothing else reads it after the column pass, so this works in place
    // (the columns' results then go to a scratch buffer: the input is read
    // again).
    BYTE* const out = pass.pOut != pass.pIn ? pass.pOut->RowPtr(pass.nY) + 3 * pass.nX : nullptr;
    BlurArea(CoefficientsForRadius(nRadius), pass.InRow(0), pass.pIn->GetBytesPerLine(), pass.nWidth, pass.nHeight,
             out, out, pass.pOut->GetBytesPerLine(), [&](int i, BYTE* row) {
                 const BYTE* u = pass.InRow(i);
                 const auto vector = TheKernels().unsharpRow;
                 for (std::size_t k = vector ? vector(u, row, rowBytes, factor, threshold) : 0; k < rowBytes; ++k) {
                     const int d = u[k] - row[k];
                     if (std::fabs(2.0 * d) < threshold) {
                         row[k] = u[k];
                         continue;
                     }
                     const double v = u[k] + d * factor;
                     row[k] = v < 0 ? 0 : (v > 255 ? 255 : static_cast<BYTE>(v + 0.5));
                 }
                 filters::WriteResultRow(pass, i, row);
             });
}
