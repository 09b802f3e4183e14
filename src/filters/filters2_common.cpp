/*
 * Gives the filters their shared groundwork: one object that settles where a call reads and
 * writes, a row-parallel loop, and random-state helpers. A FilterCall is built first and fixes
 * input, output and computed area; a filter then reads input rows, possibly from several
 * ParallelRows bands at once, and hands each finished row to WriteRow. Because an input that will
 * be overwritten is copied up front, bands may write in any order. The thread cap and the
 * replacement clock are process-wide and affect later calls.
 */
#include "filters/filters2_common.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

// Placeholder until the application shell defines the background colour; a
// strong definition elsewhere takes its place at link time.
__attribute__((weak)) COLORREF g_crBackground = RGB(255, 255, 255);

namespace filters2 {

FilterCall::FilterCall(CPaintImage& image, Bitmap* dst, const Bitmap* src, int x, int y, int w, int h, int apply)
    : m_image(image), m_dst(dst), m_apply(apply != 0), m_floating(image.m_pFloatMask != nullptr)
{
    const Bitmap* input = nullptr;
    const Bitmap* output = nullptr;
    if (m_apply) {
        if (m_floating) {
            input = &image.m_bmpFloat;
            output = &image.m_bmpFloat;
        } else {
            input = src ? src : &image.m_bmpDisplay;
            output = &image.m_bmpDisplay;
        }
    } else {
        input = src;
        output = dst;
    }
    // Returning here leaves the input pointer and area at their initial values, so a filter must
    // test Valid() before using either.
    if (!input || !input->IsAllocated() || input->GetBitsPerPixel() != 24 || !output || !output->IsAllocated())
        return;
    m_inW = input->GetWidth();
    m_inH = input->GetHeight();
    m_inStride = input->GetBytesPerLine();
    // Also holds when an apply call gets the display bitmap itself as src, not just when src is
    // null.
    if (input == output) {
        // The output overwrites the input: keep a copy of every row first.
        m_copy.assign(input->Data(), input->Data() + input->DataSize());
        m_in = m_copy.data();
    } else {
        m_in = input->Data();
    }
    if (m_apply) {
        m_aw = m_inW;
        m_ah = m_inH;
        if (!m_floating) {
            // The caller passes the image size; never more than the bitmaps hold.
            if (w > 0)
                m_aw = std::min(m_aw, w);
            if (h > 0)
                m_ah = std::min(m_ah, h);
            m_aw = std::min(m_aw, output->GetWidth());
            m_ah = std::min(m_ah, output->GetHeight());
        }
    } else {
        // The caller keeps the window inside the image; clip it all the same.
        const int x0 = std::max(0, x), y0 = std::max(0, y);
        // Corners are clipped before the size is taken, so a negative x shortens the window: x =
        // -5, w = 20 gives columns 0 to 14, not 0 to 19.
        const int x1 = std::min({x + w, m_inW, output->GetWidth()});
        const int y1 = std::min({y + h, m_inH, output->GetHeight()});
        m_ax = x0;
        m_ay = y0;
        m_aw = std::max(0, x1 - x0);
        m_ah = std::max(0, y1 - y0);
    }
}

// Changes bgr itself when a preview blends over the base image through the mask, so the caller
// must refill its buffer for the next row.
void FilterCall::WriteRow(int r, std::uint8_t* bgr) const
{
    if (!m_apply && m_floating && m_image.m_pMask && m_image.m_bmpBase.IsAllocated()) {
        const int row = m_ay + r;
        if (row < m_image.m_bmpBase.GetHeight() && row < m_image.m_nHeight) {
            std::vector<std::uint8_t> base(static_cast<std::size_t>(3) * m_aw);
            const int got = m_image.m_bmpBase.GetRowCol(base.data(), row, m_ax, 3 * m_aw);
            const BYTE* mask = m_image.m_pMask + std::ptrdiff_t(row) * m_image.m_nWidth + m_ax;
            // Limits the blend to whole pixels that both the base row and the mask supply; the
            // rest of bgr is written as filtered.
            const int pixels = std::min(got / 3, std::max(0, m_image.m_nWidth - m_ax));
            for (int j = 0; j < pixels; ++j) {
                const int a = mask[j];
                for (int c = 0; c < 3; ++c) {
                    std::uint8_t& f = bgr[3 * j + c];
                    f = static_cast<std::uint8_t>(BlendChannel(base[3 * j + c], f, a));
                }
            }
        }
    }
    WriteRowUnblended(r, bgr);
}

void FilterCall::WriteRowUnblended(int r, const std::uint8_t* bgr) const
{
    if (m_apply) {
        Bitmap& target = m_floating ? m_image.m_bmpFloat : m_image.m_bmpDisplay;
        target.PutRowCol(bgr, r, 0, 3 * m_aw);
    } else {
        m_dst->PutRowCol(bgr, m_ay + r, m_ax, 3 * m_aw);
    }
}

namespace {
std::atomic<int> g_maxThreads{0};
std::function<std::uint32_t()> g_clock;
} // namespace

void SetMaxFilterThreads(int n) { g_maxThreads = std::max(0, n); }

void ParallelRows(int rows, std::int64_t costPerRow, const std::function<void(int, int)>& fn)
{
    if (rows <= 0)
        return;
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (g_maxThreads > 0)
        threads = std::min(threads, g_maxThreads.load());
    // Below about 64k units of work a thread costs more than it saves.
    const std::int64_t work = std::int64_t(rows) * std::max<std::int64_t>(1, costPerRow);
    // For example 100 rows at cost 3000 make 300000 units, and 300000 / 65536 allows at most 4
    // threads.
    threads = static_cast<int>(std::min<std::int64_t>({threads, rows, std::max<std::int64_t>(1, work / 65536)}));
    if (threads <= 1) {
        fn(0, rows);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(threads - 1));
    const int band = (rows + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const int first = t * band;
        const int last = std::min(rows, first + band);
        // Rounding band up can use the rows up early: 5 rows on 4 threads give bands of 2, and the
        // last thread would start at 6.
        if (first < last)
            pool.emplace_back([&fn, first, last] { fn(first, last); });
    }
    fn(0, std::min(rows, band));
    // fn is captured by reference, so every thread must end before the return.
    for (auto& th : pool)
        th.join();
}

std::uint32_t AdvanceRandomState(std::uint32_t state, std::uint64_t steps)
{
    // Compose x -> a*x + c with itself by squaring (mod 2^32).
    std::uint32_t a = 214013u, c = 2531011u;
    std::uint32_t accA = 1u, accC = 0u;
    while (steps) {
        if (steps & 1u) {
            accA = accA * a;
            accC = accC * a + c;
        }
        // c must change before a: applying the map twice gives a*a*x + c*(a + 1) with the old a.
        c = c * (a + 1u);
        a = a * a;
        steps >>= 1;
    }
    return accA * state + accC;
}

std::uint32_t ClockSeed()
{
    if (g_clock)
        return g_clock();
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

void SetClockSeedForTest(std::function<std::uint32_t()> clock) { g_clock = std::move(clock); }

} // namespace filters2
