#include "image/canvas_transform.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/parallel_rows.h"

namespace {

// A quarter turn works in tiles of kTile output rows by kTileCols output
// columns: the input rows a tile reads (192 bytes each) and the output rows
// it writes stay in the second-level cache.
constexpr int kTile = 64;
constexpr int kTileCols = 256;

inline void CopyPixel(std::uint8_t* d, const std::uint8_t* s)
{
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}

inline std::uint32_t LoadPixel(const std::uint8_t* s) { return s[0] | (s[1] << 8) | (std::uint32_t(s[2]) << 16); }

// Writes four 24-bit pixels (low three bytes of each) as 12 bytes.
inline void StoreFour(std::uint8_t* d, std::uint64_t p0, std::uint64_t p1, std::uint64_t p2, std::uint64_t p3)
{
    const std::uint64_t lo = p0 | (p1 << 24) | (p2 << 48);
    const std::uint32_t hi = std::uint32_t(p2 >> 16) | std::uint32_t(p3 << 8);
    std::memcpy(d, &lo, 8);
    std::memcpy(d + 8, &hi, 4);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define PAINT_VECTOR_TURNS 1

__attribute__((target("ssse3"))) inline __m128i LoadFourPixels(const std::uint8_t* p, __m128i spread)
{
    std::int32_t hi;
    std::memcpy(&hi, p + 8, 4);
    const __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_cvtsi32_si128(hi));
    return _mm_shuffle_epi8(v, spread); // one pixel in each 32-bit lane
}

__attribute__((target("ssse3"))) inline void StoreFourPixels(std::uint8_t* d, __m128i v, __m128i pack)
{
    v = _mm_shuffle_epi8(v, pack);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v);
    const std::int32_t hi = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
    std::memcpy(d + 8, &hi, 4);
}

// Four output rows of a quarter turn, n pixels from s (see QuarterTurn): in
// blocks of 4 x 4 pixels turned in registers.
__attribute__((target("ssse3"))) void TurnFourRows(const std::uint8_t* s, std::ptrdiff_t rowStep,
                                                   std::ptrdiff_t colStep, std::uint8_t* const out[4], int n)
{
    // The four pixels of a block's input row lie side by side, rising or
    // falling with the output row.
    const bool rising = rowStep > 0;
    const __m128i spread = rising ? _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1)
                                  : _mm_setr_epi8(9, 10, 11, -1, 6, 7, 8, -1, 3, 4, 5, -1, 0, 1, 2, -1);
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const std::ptrdiff_t low = rising ? 0 : 3 * rowStep;
    int c = 0;
    for (; c + 4 <= n; c += 4, s += 4 * colStep) {
        const std::uint8_t* p = s + low;
        const __m128i a0 = LoadFourPixels(p, spread), a1 = LoadFourPixels(p + colStep, spread);
        const __m128i a2 = LoadFourPixels(p + 2 * colStep, spread), a3 = LoadFourPixels(p + 3 * colStep, spread);
        const __m128i t0 = _mm_unpacklo_epi32(a0, a1), t1 = _mm_unpacklo_epi32(a2, a3);
        const __m128i t2 = _mm_unpackhi_epi32(a0, a1), t3 = _mm_unpackhi_epi32(a2, a3);
        StoreFourPixels(out[0] + c * 3, _mm_unpacklo_epi64(t0, t1), pack);
        StoreFourPixels(out[1] + c * 3, _mm_unpackhi_epi64(t0, t1), pack);
        StoreFourPixels(out[2] + c * 3, _mm_unpacklo_epi64(t2, t3), pack);
        StoreFourPixels(out[3] + c * 3, _mm_unpackhi_epi64(t2, t3), pack);
    }
    for (; c < n; ++c, s += colStep)
        for (int j = 0; j < 4; ++j)
            CopyPixel(out[j] + c * 3, s + j * rowStep);
}

bool VectorTurnsAvailable()
{
    static const bool ok = __builtin_cpu_supports("ssse3");
    return ok;
}
#else
bool VectorTurnsAvailable() { return false; }
#endif

std::atomic<bool> s_vectorTurns{true};

// Output rows [r0, r1) of a quarter turn. Output pixel (r, c) is the input
// pixel at first + r * rowStep + c * colStep (bytes; one of the steps is a
// pixel, the other a row, either way round and either sign).
void QuarterTurn(const std::uint8_t* first, std::ptrdiff_t rowStep, std::ptrdiff_t colStep, Bitmap& dst, int r0,
                 int r1)
{
    const int outW = dst.GetWidth();
    [[maybe_unused]] const bool vector = s_vectorTurns.load(std::memory_order_relaxed) && VectorTurnsAvailable();
    for (int tr = r0; tr < r1; tr += kTile) {
        const int trEnd = std::min(r1, tr + kTile);
        for (int tc = 0; tc < outW; tc += kTileCols) {
            const int n = std::min(outW, tc + kTileCols) - tc;
            int r = tr;
#ifdef PAINT_VECTOR_TURNS
            for (; vector && r + 4 <= trEnd; r += 4) {
                std::uint8_t* const out[4] = {dst.RowPtr(r) + std::size_t(tc) * 3, dst.RowPtr(r + 1) + std::size_t(tc) * 3,
                                              dst.RowPtr(r + 2) + std::size_t(tc) * 3,
                                              dst.RowPtr(r + 3) + std::size_t(tc) * 3};
                TurnFourRows(first + r * rowStep + tc * colStep, rowStep, colStep, out, n);
            }
#endif
            for (; r < trEnd; ++r) {
                std::uint8_t* out = dst.RowPtr(r) + std::size_t(tc) * 3;
                const std::uint8_t* s = first + r * rowStep + tc * colStep;
                int c = 0;
                if constexpr (std::endian::native == std::endian::little) {
                    for (; c + 4 <= n; c += 4, out += 12, s += 4 * colStep)
                        StoreFour(out, LoadPixel(s), LoadPixel(s + colStep), LoadPixel(s + 2 * colStep),
                                  LoadPixel(s + 3 * colStep));
                }
                for (; c < n; ++c, out += 3, s += colStep)
                    CopyPixel(out, s);
            }
        }
    }
}

void ReverseRow(const std::uint8_t* in, std::uint8_t* out, int w)
{
    const std::uint8_t* s = in + std::size_t(w) * 3;
    int c = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four pixels at a time: 12 bytes read, their pixels swapped end for end.
        for (; c + 4 <= w; c += 4, out += 12) {
            s -= 12;
            std::uint64_t lo;
            std::uint32_t hi;
            std::memcpy(&lo, s, 8);
            std::memcpy(&hi, s + 8, 4);
            const std::uint64_t p0 = lo & 0xFFFFFF, p1 = (lo >> 24) & 0xFFFFFF;
            const std::uint64_t p2 = ((lo >> 48) | (std::uint64_t(hi) << 16)) & 0xFFFFFF, p3 = hi >> 8;
            StoreFour(out, p3, p2, p1, p0);
        }
    }
    for (; c < w; ++c, out += 3) {
        s -= 3;
        CopyPixel(out, s);
    }
}

} // namespace

void UseVectorTurns(bool on) { s_vectorTurns = on; }

int TransformBitmap(const Bitmap& src, Bitmap& dst, CanvasOp op)
{
    if (!src.IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    if (src.GetBitsPerPixel() != 24 || &src == &dst)
        return BITMAP_ERROR_INV_PARAMETER;
    const int W = src.GetWidth(), H = src.GetHeight();
    const int outW = SwapsSize(op) ? H : W;
    const int outH = SwapsSize(op) ? W : H;
    if (dst.GetWidth() != outW || dst.GetHeight() != outH || dst.GetBitsPerPixel() != 24) {
        Bitmap fresh;
        const int rc = fresh.Create(outW, outH, 24);
        if (rc != BITMAP_SUCCESS)
            return rc;
        dst = std::move(fresh);
    }
    dst.SetXResolution(SwapsSize(op) ? src.GetYResolution() : src.GetXResolution());
    dst.SetYResolution(SwapsSize(op) ? src.GetXResolution() : src.GetYResolution());
    dst.SetFileName(src.GetFileName());

    const std::int64_t work = std::int64_t(outW) * 3;
    switch (op) {
    case CanvasOp::RotateLeft:
    case CanvasOp::RotateRight: {
        const std::ptrdiff_t stride = src.RowPtr(H > 1 ? 1 : 0) - src.RowPtr(0);
        // Left: output (r, c) is input (row c, column W - 1 - r).
        // Right: output (r, c) is input (row H - 1 - c, column r).
        const bool left = op == CanvasOp::RotateLeft;
        const std::uint8_t* first = left ? src.RowPtr(0) + std::size_t(W - 1) * 3 : src.RowPtr(H - 1);
        const std::ptrdiff_t rowStep = left ? -3 : 3, colStep = left ? stride : -stride;
        ParallelRows((outH + kTile - 1) / kTile, work * kTile, [&](int b0, int b1) {
            QuarterTurn(first, rowStep, colStep, dst, b0 * kTile, std::min(outH, b1 * kTile));
        });
        break;
    }
    case CanvasOp::Rotate180:
        ParallelRows(H, work, [&](int r0, int r1) {
            for (int r = r0; r < r1; ++r)
                ReverseRow(src.RowPtr(H - 1 - r), dst.RowPtr(r), W);
        });
        break;
    case CanvasOp::FlipHorz:
        ParallelRows(H, work, [&](int r0, int r1) {
            // Bottom row first: each row is read backwards, so the reads then
            // run down memory in one stream, which the prefetcher follows
            // (twice as fast as rows taken top first).
            for (int r = r1 - 1; r >= r0; --r)
                ReverseRow(src.RowPtr(r), dst.RowPtr(r), W);
        });
        break;
    case CanvasOp::FlipVert:
        ParallelRows(H, work, [&](int r0, int r1) {
            for (int r = r0; r < r1; ++r)
                std::memcpy(dst.RowPtr(r), src.RowPtr(H - 1 - r), std::size_t(W) * 3);
        });
        break;
    }
    return BITMAP_SUCCESS;
}

BOOL TransformCanvas(CPaintImage& image, CanvasOp op)
{
    if (!image.m_bmpDisplay.IsAllocated() || image.m_bmpDisplay.GetBitsPerPixel() != 24)
        return FALSE;
    Bitmap turned;
    const bool done = RunRecorded(
        image,
        [&] {
            if (!SaveUndoImage(&image, UNDO_ROTATE_CANVAS))
                throw std::bad_alloc();
        },
        [&] {
            if (TransformBitmap(image.m_bmpDisplay, turned, op) != BITMAP_SUCCESS)
                throw std::bad_alloc();
            // All the memory first: refused, the image keeps its shapes, so
            // the step's take-back needs none. A quarter turn's mask holds as
            // many bytes as before: it keeps its block (cleared below).
            Mask cleared;
            const bool reshaped = image.m_pMask.Fits(turned.GetWidth(), turned.GetHeight()) ||
                                  (image.m_pMask.Size() == std::size_t(turned.GetWidth()) * turned.GetHeight() &&
                                   image.m_pMask.get() != nullptr);
            if (!reshaped)
                cleared.Allocate(turned.GetWidth(), turned.GetHeight());
            // The base is the new picture until either changes.
            image.m_bmpBase.Share(turned);
            if (cleared)
                image.m_pMask = std::move(cleared);
            else
                image.m_pMask.Reshape(turned.GetWidth(), turned.GetHeight());
            image.m_bmpDisplay = std::move(turned);
            image.m_nWidth = image.m_bmpDisplay.GetWidth();
            image.m_nHeight = image.m_bmpDisplay.GetHeight();
            image.m_rcDisplayDiffers = CRect();
            image.m_bDiffersKnown = TRUE;
            image.ResetMask();
            // The displayed bitmap already shows the floating selection composited.
            image.EndSelection();
        });
    if (!done)
        return FALSE;
    if (SwapsSize(op))
        image.NotifyImageResized();
    image.NotifyAreaChanged(CRect(0, 0, image.m_nWidth, image.m_nHeight));
    return TRUE;
}
