#include "image/outline_tracer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "image/paint_image.h"

namespace {
// Closes every run list; larger than any column.
constexpr int kRunEnd = 0x2000000;
} // namespace

const char* OutlineFailureText(OutlineFailure failure)
{
    switch (failure) {
    case OutlineFailure::RunLists:
        return "allocate_empty_segs(): Unable to reallocate empty segments array for mask boundary.";
    case OutlineFailure::Segments: return "make_seg(): Unable to reallocate segments array for mask boundary.";
    case OutlineFailure::None: break;
    }
    return "";
}

bool MaskNonZeroBox(const BYTE* mask, int width, int height, CRect& box)
{
    box = CRect(0, 0, width, height);
    if (!mask || width <= 0 || height <= 0)
        return false;
    const std::size_t w = static_cast<std::size_t>(width);
    int top = -1;
    int bottom = -1;
    int left = width;
    int right = 0;
    for (int y = 0; y < height; ++y) {
        const BYTE* row = mask + static_cast<std::size_t>(y) * w;
        // First and last non-zero byte of the row; the middle need not be read
        // once the row's ends already lie outside the box found so far.
        int x0 = 0;
        while (x0 < width && row[x0] == 0)
            ++x0;
        if (x0 == width)
            continue;
        int x1 = width - 1;
        while (x1 > x0 && row[x1] == 0)
            --x1;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, x0);
        right = std::max(right, x1 + 1);
    }
    if (top < 0)
        return false;
    box = CRect(left, top, right, bottom + 1);
    return true;
}

void COutlineTracer::BuildRuns(std::vector<int>& runs, const BYTE* mask, int width, int y) const
{
    runs.clear();
    runs.push_back(0);
    if (y >= m_rect.top && y < m_rect.bottom && y >= 0 && y < m_nHeight) {
        const BYTE* row = mask + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        bool selected = false;
        for (int x = m_rect.left; x < m_rect.right; ++x) {
            const bool s = row[x] > 127;
            if (s != selected) {
                runs.push_back(x);
                selected = s;
            }
        }
        if (selected)
            runs.push_back(m_rect.right);
    }
    runs.push_back(kRunEnd);
}

void COutlineTracer::MakeHorizontal(int xa, int xb, int y, int open)
{
    // Each end of a horizontal edge closes the vertical edge pending at its
    // column, or opens one there.
    int& startA = m_vertStart[static_cast<std::size_t>(xa)];
    if (startA != -1) {
        Push({xa, startA, xa, y, open ? 0 : 1});
        startA = -1;
    } else {
        startA = y;
    }
    int& startB = m_vertStart[static_cast<std::size_t>(xb)];
    if (startB != -1) {
        Push({xb, startB, xb, y, open});
        startB = -1;
    } else {
        startB = y;
    }
    Push({xa, y, xb, y, open});
}

void COutlineTracer::HorizontalEdges(int s, int e, int y, const std::vector<int>& neighbour, int open,
                                     std::size_t& cursor)
{
    // Empty runs of the neighbour row are the pairs (0,1), (2,3), ... The
    // selected runs come in ascending order, so runs ending at or before s
    // border none of them: the cursor moves past them once per row.
    while (cursor + 1 < neighbour.size() && neighbour[cursor] != kRunEnd && neighbour[cursor + 1] <= s)
        cursor += 2;
    for (std::size_t j = cursor; j + 1 < neighbour.size() && neighbour[j] != kRunEnd; j += 2) {
        const int a = neighbour[j];
        const int b = neighbour[j + 1];
        if (a >= e)
            break; // runs are ascending: nothing further can border [s, e)
        if (a <= s && b >= e)
            MakeHorizontal(s, e, y, open);
        else if ((a > s && a < e) || (b > s && b < e))
            MakeHorizontal(std::max(a, s), std::min(b, e), y, open);
    }
}

COutlineTracer::COutlineTracer() = default;

COutlineTracer::~COutlineTracer() { std::free(m_segs); }

void COutlineTracer::Push(const BoundSeg& seg)
{
    if (m_count == m_capacity) {
        // Grown by half again, as a vector grows.
        const std::size_t grown = std::max<std::size_t>(m_capacity + m_capacity / 2, 256);
        if (grown > ~std::size_t(0) / sizeof(BoundSeg))
            throw std::bad_alloc();
        auto* more = static_cast<BoundSeg*>(AllocateGivingBackKept(grown * sizeof(BoundSeg), KeptBlock::Pages::Plain));
        if (!more)
            throw std::bad_alloc();
        if (m_count > 0)
            std::memcpy(more, m_segs, m_count * sizeof(BoundSeg));
        std::free(m_segs);
        m_segs = more;
        m_capacity = grown;
    }
    m_segs[m_count++] = seg;
}

void COutlineTracer::Done() noexcept
{
    if (!m_segs)
        return;
    m_kept.Give(m_segs, m_capacity * sizeof(BoundSeg));
    m_segs = nullptr;
    m_count = m_capacity = 0;
}

std::span<const BoundSeg> COutlineTracer::Trace(const BYTE* mask, int width, int height, CRect rect)
{
    Done();
    m_failure = OutlineFailure::None;
    if (!mask || width <= 0 || height <= 0)
        return {};
    rect.IntersectRect(rect, CRect(0, 0, width, height));
    if (rect.IsRectEmpty())
        return {};
    m_rect = rect;
    m_nHeight = height;
    // The run lists are freed when the trace ends, whatever way it ends.
    struct FreeRuns {
        COutlineTracer& t;
        ~FreeRuns()
        {
            for (auto& runs : t.m_runs)
                std::vector<int>().swap(runs);
            std::vector<int>().swap(t.m_vertStart);
        }
    } freeRuns{*this};

    try {
        m_vertStart.assign(static_cast<std::size_t>(width) + 1, -1);
        // A run list never outgrows this: 0, a change per column, the right
        // edge and the end marker.
        for (auto& runs : m_runs)
            runs.reserve(static_cast<std::size_t>(width) + 3);
    } catch (const std::bad_alloc&) {
        m_failure = OutlineFailure::RunLists;
        return {};
    }
    try {
        // The segments' array of the last trace, when it was kept.
        std::size_t bytes = 0;
        m_segs = static_cast<BoundSeg*>(m_kept.Take(256 * sizeof(BoundSeg), &bytes));
        if (!m_segs)
            throw std::bad_alloc();
        m_capacity = bytes / sizeof(BoundSeg);
        m_count = 0;
        m_lastSegs = m_segs;
        TraceRows(mask, width);
        m_lastSegs = m_segs;
    } catch (const std::bad_alloc&) {
        m_failure = OutlineFailure::Segments;
        Done();
        return {};
    }
    return {m_segs, m_count};
}

void COutlineTracer::TraceRows(const BYTE* mask, int width)
{
    const CRect rect = m_rect;

    std::vector<int>* prev = &m_runs[0];
    std::vector<int>* cur = &m_runs[1];
    std::vector<int>* next = &m_runs[2];
    BuildRuns(*prev, mask, width, rect.top - 1);
    BuildRuns(*cur, mask, width, rect.top);
    for (int y = rect.top; y < rect.bottom; ++y) {
        BuildRuns(*next, mask, width, y + 1);
        // Selected runs are the pairs (1,2), (3,4), ...
        std::size_t prevCursor = 0;
        std::size_t nextCursor = 0;
        for (std::size_t i = 1; i + 1 < cur->size() && (*cur)[i] != kRunEnd; i += 2) {
            const int s = (*cur)[i];
            const int e = (*cur)[i + 1];
            HorizontalEdges(s, e, y, *prev, 1, prevCursor);
            HorizontalEdges(s, e, y + 1, *next, 0, nextCursor);
        }
        std::vector<int>* old = prev;
        prev = cur;
        cur = next;
        next = old;
    }
}

COutlineTracer& COutlineTracer::ForThisThread()
{
    thread_local COutlineTracer tracer; // its one buffer kept between traces is a KeptBlock
    return tracer;
}

// ---------------------------------------------------------------- CPaintImage

void CPaintImage::FreeOutline()
{
    delete[] m_pOutline;
    m_pOutline = nullptr;
    m_nOutlineSegs = 0;
}

OutlineFailure CPaintImage::TraceBoundary(BoundSeg** ppSegs, int* pnSegs)
{
    FreeOutline();
    if (ppSegs)
        *ppSegs = nullptr;
    if (pnSegs)
        *pnSegs = 0;

    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!m_pMask || !GetMaskBounds(x1, y1, x2, y2))
        return OutlineFailure::None;
    CRect rect;
    rect.IntersectRect(CRect(0, 0, m_nWidth, m_nHeight), CRect(x1, y1, x2, y2));
    if (rect.IsRectEmpty())
        return OutlineFailure::None;

    // The view retraces on every repaint: the segments' array stays from
    // call to call, a kept block (one per thread, so threads never share it).
    COutlineTracer& tracer = COutlineTracer::ForThisThread();
    const std::span<const BoundSeg> segs = tracer.Trace(m_pMask, m_nWidth, m_nHeight, rect);
    struct Done {
        COutlineTracer& t;
        ~Done() { t.Done(); }
    } done{tracer};
    if (tracer.Failure() != OutlineFailure::None)
        return tracer.Failure(); // the outline is treated as absent
    if (segs.empty())
        return OutlineFailure::None;
    m_pOutline = new (std::nothrow) BoundSeg[segs.size()];
    if (!m_pOutline)
        return OutlineFailure::Segments;
    std::copy(segs.begin(), segs.end(), m_pOutline);
    m_nOutlineSegs = static_cast<int>(segs.size());
    if (ppSegs)
        *ppSegs = m_pOutline;
    if (pnSegs)
        *pnSegs = m_nOutlineSegs;
    return OutlineFailure::None;
}
