// The 3 x 3 sharpening of Sharpen and the camera enhancement, row by row.
#pragma once

#include <algorithm>
#include <cstddef>

#include "filters/filter_tables.h"
#include "platform/thread_scratch.h"
#include "platform/wintypes.h"

namespace filters {

struct SharpenRowsInts;
struct SharpenRowsOut;

// Rows of the 3 x 3 sharpening for a band of rows: each input byte goes
// through the negative table once, each column's three negative values are
// summed once, and a pixel's eight neighbours are the three column sums
// beside and at it less its own negative value. The sums are of integers, so
// the result is SharpenRow's to the bit. Its buffers are the thread's own,
// kept across bands.
class SharpenRows {
public:
    SharpenRows(const SharpenTables& t, int w)
        : m_t(t), m_w(w), m_n(static_cast<std::size_t>(w) * 3), m_ints(m_n * 5), m_out(m_n)
    {
    }

    // Output row i of an h-row area; row(j) gives input row j, read only for
    // i - 1 <= j <= i + 1. Rows must come in order from the band's first.
    // The row returned is the caller's to change until the next call.
    template <class Row>
    BYTE* Make(int i, int h, const Row& row)
    {
        const BYTE* src = row(i);
        // Edge rows, and rows too short to have an inner pixel, stay as they are.
        if (i == 0 || i == h - 1 || m_w < 3) {
            std::copy(src, src + m_n, m_out.data());
            return m_out.data();
        }
        const int* above = Negative(i - 1, row);
        const int* at = Negative(i, row);
        const int* below = Negative(i + 1, row);
        int* col = m_ints.data() + 3 * m_n;
        int* pos = col + m_n;
        const std::size_t n = m_n;
        for (std::size_t k = 0; k < n; ++k)
            col[k] = above[k] + at[k] + below[k];
        for (std::size_t k = 3; k < n - 3; ++k)
            pos[k] = m_t.nSharpenPos[src[k]];
        BYTE* out = m_out.data();
        for (std::size_t k = 3; k < n - 3; ++k) {
            const int sum = pos[k] - (col[k - 3] + col[k] + col[k + 3]) + at[k];
            const int v = (sum + 4) >> 3;
            out[k] = static_cast<BYTE>(v < 0 ? 0 : (v >= 255 ? 255 : v));
        }
        for (int c = 0; c < 3; ++c) {
            out[c] = src[c];
            out[n - 3 + c] = src[n - 3 + c];
        }
        return out;
    }

private:
    template <class Row>
    const int* Negative(int j, const Row& row)
    {
        const int slot = j % 3;
        int* dst = m_ints.data() + slot * m_n;
        if (m_held[slot] != j) {
            const BYTE* src = row(j);
            for (std::size_t k = 0; k < m_n; ++k)
                dst[k] = m_t.nSharpenNeg[src[k]];
            m_held[slot] = j;
        }
        return dst;
    }

    const SharpenTables& m_t;
    int m_w;
    std::size_t m_n;
    ThreadScratch<int, SharpenRowsInts> m_ints; // three negative rows, the column sums, the positive values
    ThreadScratch<BYTE, SharpenRowsOut> m_out;
    int m_held[3] = {-1, -1, -1};
};

} // namespace filters
