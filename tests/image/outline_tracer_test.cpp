#include <gtest/gtest.h>

#include <span>

#include "platform/kept_blocks.h"

#include <map>
#include <random>
#include <utility>
#include <vector>

#include "image/outline_tracer.h"
#include "image/paint_image.h"

namespace {

// An image of w x h with the given mask bytes (row strings: '#' 255, '.' 0,
// or explicit bytes through Set).
struct MaskedImage {
    CPaintImage image;
    MaskedImage(int w, int h)
    {
        image.m_nWidth = w;
        image.m_nHeight = h;
        image.m_pMask.Allocate(w, h);
    }
    MaskedImage(const std::vector<const char*>& rows) : MaskedImage(static_cast<int>(std::string(rows[0]).size()),
                                                                    static_cast<int>(rows.size()))
    {
        for (int y = 0; y < image.m_nHeight; ++y)
            for (int x = 0; x < image.m_nWidth; ++x)
                Set(x, y, rows[static_cast<std::size_t>(y)][x] == '#' ? 255 : 0);
    }
    ~MaskedImage() { image.FreeOutline(); }
    void Set(int x, int y, BYTE v) { image.m_pMask[y * image.m_nWidth + x] = v; }
    std::vector<BoundSeg> Trace()
    {
        BoundSeg* segs = nullptr;
        int n = -1;
        image.InvalidateMaskBounds(); // the bytes were written behind the image's back
        image.TraceBoundary(&segs, &n);
        EXPECT_EQ(segs, image.m_pOutline);
        EXPECT_EQ(n, image.m_nOutlineSegs);
        return segs ? std::vector<BoundSeg>(segs, segs + n) : std::vector<BoundSeg>();
    }
};

// Every corner point of a closed outline is an end of an even number of segments.
bool AllLoopsClosed(const std::vector<BoundSeg>& segs)
{
    std::map<std::pair<int, int>, int> degree;
    for (const BoundSeg& s : segs) {
        if (!(s.x1 == s.x2 || s.y1 == s.y2))
            return false;
        ++degree[{s.x1, s.y1}];
        ++degree[{s.x2, s.y2}];
    }
    for (const auto& [point, d] : degree)
        if (d % 2 != 0)
            return false;
    return true;
}

} // namespace

TEST(OutlineTracer, SinglePixel)
{
    MaskedImage m(8, 8);
    m.Set(3, 4, 255);
    const std::vector<BoundSeg> expected{
        {3, 4, 4, 4, 1}, {3, 4, 3, 5, 1}, {4, 4, 4, 5, 0}, {3, 5, 4, 5, 0}};
    EXPECT_EQ(m.Trace(), expected);
}

TEST(OutlineTracer, RingGivesOuterAndInnerLoops)
{
    MaskedImage m({".....",
                   ".###.",
                   ".#.#.",
                   ".###.",
                   "....."});
    const std::vector<BoundSeg> expected{
        {1, 1, 4, 1, 1}, // outer top
        {2, 2, 3, 2, 0}, // hole top (the bottom edge of row 1)
        {2, 2, 2, 3, 0}, // hole left
        {3, 2, 3, 3, 1}, // hole right
        {2, 3, 3, 3, 1}, // hole bottom (the top edge of row 3)
        {1, 1, 1, 4, 1}, // outer left
        {4, 1, 4, 4, 0}, // outer right
        {1, 4, 4, 4, 0}, // outer bottom
    };
    EXPECT_EQ(m.Trace(), expected);
}

TEST(OutlineTracer, ThresholdAndEmptyResults)
{
    MaskedImage m(4, 4);
    EXPECT_TRUE(m.Trace().empty()); // empty mask: no list
    EXPECT_EQ(m.image.m_pOutline, nullptr);

    m.Set(1, 1, 127);
    m.Set(2, 2, 1);
    EXPECT_TRUE(m.Trace().empty()); // a box, but nothing above 127

    m.Set(1, 1, 128);
    EXPECT_EQ(m.Trace().size(), 4u);
}

TEST(OutlineTracer, SelectionTouchingTheImageEdgesIsClosed)
{
    MaskedImage m({"..##",
                   "..##",
                   "####"});
    const std::vector<BoundSeg> segs = m.Trace();
    EXPECT_TRUE(AllLoopsClosed(segs));
    bool rightEdge = false;
    bool bottomEdge = false;
    for (const BoundSeg& s : segs) {
        rightEdge |= s.x1 == 4 && s.x2 == 4 && std::min(s.y1, s.y2) == 0 && std::max(s.y1, s.y2) == 3;
        bottomEdge |= s.y1 == 3 && s.y2 == 3 && s.x1 == 0 && s.x2 == 4 && s.open == 0;
    }
    EXPECT_TRUE(rightEdge);
    EXPECT_TRUE(bottomEdge);
}

TEST(OutlineTracer, ReusedTracerMatchesFreshOnesAndLoopsClose)
{
    std::mt19937 rng(7);
    COutlineTracer reused;
    for (int round = 0; round < 20; ++round) {
        const int w = 1 + static_cast<int>(rng() % 40);
        const int h = 1 + static_cast<int>(rng() % 30);
        std::vector<BYTE> mask(static_cast<std::size_t>(w) * h);
        for (BYTE& b : mask)
            b = (rng() % 3 == 0) ? 255 : static_cast<BYTE>(rng() % 128);
        const CRect all(0, 0, w, h);
        const std::span<const BoundSeg> traced = reused.Trace(mask.data(), w, h, all);
        const std::vector<BoundSeg> a(traced.begin(), traced.end());
        reused.Done();
        COutlineTracer fresh;
        const std::span<const BoundSeg> other = fresh.Trace(mask.data(), w, h, all);
        const std::vector<BoundSeg> b(other.begin(), other.end());
        EXPECT_EQ(a, b) << "round " << round;
        EXPECT_TRUE(AllLoopsClosed(a)) << "round " << round;
        // Every selected pixel side facing a non-selected one is covered once.
        long edges = 0;
        auto sel = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && mask[y * w + x] > 127; };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (sel(x, y))
                    edges += !sel(x - 1, y) + !sel(x + 1, y) + !sel(x, y - 1) + !sel(x, y + 1);
        long length = 0;
        for (const BoundSeg& s : a)
            length += std::abs(s.x2 - s.x1) + std::abs(s.y2 - s.y1);
        EXPECT_EQ(length, edges) << "round " << round;
    }
}

TEST(OutlineTracer, TraceBoundaryKeepsItsSegmentsUnderTheKeptBound)
{
    // a wide, busy mask first; then a smaller trace reuses its segments'
    // array, which the kept blocks count and give back
    GiveBackKeptBlocks();
    MaskedImage big(400, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = (y % 2); x < 400; x += 2)
            big.Set(x, y, 255);
    const std::size_t segments = big.Trace().size();
    ASSERT_GT(segments, 0u);
    const COutlineTracer& tracer = COutlineTracer::ForThisThread();
    const BoundSeg* segs = tracer.SegmentBuffer();
    EXPECT_GE(KeptBlocksBytes(), segments * sizeof(BoundSeg));
    MaskedImage small({"..##..", ".####.", "..##.."});
    const std::vector<BoundSeg> outline = small.Trace();
    EXPECT_TRUE(AllLoopsClosed(outline));
    EXPECT_EQ(outline.size(), 12u);
    EXPECT_EQ(tracer.SegmentBuffer(), segs);
    // the image's own list is a copy, not the working array
    EXPECT_NE(small.image.m_pOutline, tracer.SegmentBuffer());
    EXPECT_GE(GiveBackKeptBlocks(), segments * sizeof(BoundSeg));
    EXPECT_EQ(KeptBlocksBytes(), 0u);
    // given back, the next trace makes a new one and gives the same outline
    EXPECT_EQ(small.Trace(), outline);
}
