// The selection outline: horizontal and vertical pieces on the grid lines
// between pixels, wherever a selected pixel (mask byte above 127) borders one
// that is not selected or lies outside the traced rectangle.
#pragma once

#include <span>
#include <vector>

#include "platform/kept_blocks.h"

#include "platform/wintypes.h"

// One outline piece, in image coordinates of pixel corners. A horizontal
// piece has y1 == y2, a vertical one x1 == x2. open is 1 for a top edge
// (selected pixels below it) and 0 for a bottom edge; a vertical piece takes
// its flag from the horizontal edge that closes it.
struct BoundSeg {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    int open = 0;
    friend bool operator==(const BoundSeg&, const BoundSeg&) = default;
};

// Why a trace gave no outline although the mask has one: one of its working
// arrays could not grow. The outline is then absent.
enum class OutlineFailure : int {
    None,
    RunLists, // the per-row run lists and the column starts
    Segments, // the segments found so far, or their copy for the image
};

// The message the user reads for a failure (empty for None).
const char* OutlineFailureText(OutlineFailure failure);

// Traces masks row by row over runs of selected pixels. The segments'
// array is a kept block between traces (the view retraces on every
// repaint): under the bound of all kept blocks, and given back when memory
// runs short. The run lists are the trace's own; separate tracers never
// share state.
class COutlineTracer {
public:
    COutlineTracer();
    ~COutlineTracer();
    COutlineTracer(const COutlineTracer&) = delete;
    COutlineTracer& operator=(const COutlineTracer&) = delete;

    // The outline of the mask (width x height bytes, row-major) inside rect,
    // which is clipped to the mask. The result stays valid until Done or the
    // next call. When an array cannot grow the result is empty and Failure()
    // says which.
    std::span<const BoundSeg> Trace(const BYTE* mask, int width, int height, CRect rect);
    // Puts the segments' array back among the kept blocks.
    void Done() noexcept;
    OutlineFailure Failure() const { return m_failure; }
    // The tracer CPaintImage::TraceBoundary uses, kept for the thread's life.
    static COutlineTracer& ForThisThread();
    // Where the last trace's segments were made (tests: kept between calls).
    const BoundSeg* SegmentBuffer() const { return m_lastSegs; }

private:
    void TraceRows(const BYTE* mask, int width);
    void BuildRuns(std::vector<int>& runs, const BYTE* mask, int width, int y) const;
    void HorizontalEdges(int s, int e, int y, const std::vector<int>& neighbour, int open, std::size_t& cursor);
    void MakeHorizontal(int xa, int xb, int y, int open);
    void Push(const BoundSeg& seg);

    CRect m_rect;
    int m_nHeight = 0;
    // A trace's own: freed when it ends.
    std::vector<int> m_runs[3];
    std::vector<int> m_vertStart;
    // The segments: taken from m_kept for a trace, given back by Done.
    BoundSeg* m_segs = nullptr;
    std::size_t m_count = 0, m_capacity = 0; // in segments
    const BoundSeg* m_lastSegs = nullptr;
    KeptBlock m_kept{KeptBlock::Pages::Plain};
    OutlineFailure m_failure = OutlineFailure::None;
};

// The box of the non-zero bytes of a mask; false (and rect 0,0,width,height)
// when every byte is 0.
bool MaskNonZeroBox(const BYTE* mask, int width, int height, CRect& box);
