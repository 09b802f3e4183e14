/*
 * Grows a region of similar colour run by run. The seed enters the list as a span of one pixel;
 * each span taken off is searched for matching pixels, which are widened into runs, and each run
 * queues its columns for the rows above and below. The mask doubles as the record of visited
 * pixels, so it must arrive zeroed.
 */
#include "tools/region_grower.h"

#include <cstddef>
#include <cstdlib>
#include <vector>

BYTE SoftSimilarity(int d, int threshold, bool antialias)
{
    if (antialias && threshold >= 1) {
        // With threshold 10, d = 10 gives 0.5 and so 255, d = 12 gives 0.3 and so 153, and d = 15
        // gives 0. Below 0.5 the product stays under 256, so it fits a byte.
        const double a = 1.5 - double(d) / double(threshold);
        if (a <= 0)
            return 0;
        if (a >= 0.5)
            return 255;
        return static_cast<BYTE>(static_cast<int>(a * 512));
    }
    return d <= threshold ? 255 : 0;
}

namespace {

struct Span {
    int y;
    int x1; // inclusive
    int x2; // inclusive
};

} // namespace

void GrowSoftRegion(const BYTE* pixels, int width, int height, int x, int y, int threshold, BYTE* mask,
                    bool antialias, const BYTE* seedColor)
{
    if (!pixels || !mask || width <= 0 || height <= 0)
        return;
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    if (threshold == 0)
        threshold = 1;

    // One table lookup per channel difference instead of a division per pixel.
    BYTE table[256];
    for (int d = 0; d < 256; ++d)
        table[d] = SoftSimilarity(d, threshold, antialias);
    const std::size_t stride = std::size_t(width) * 3;
    const BYTE* seedPixel = pixels + std::size_t(y) * stride + std::size_t(x) * 3;
    // With a given colour the seed pixel itself may fail the test; then nothing is taken.
    const int s0 = seedColor ? seedColor[0] : seedPixel[0];
    const int s1 = seedColor ? seedColor[1] : seedPixel[1];
    const int s2 = seedColor ? seedColor[2] : seedPixel[2];
    auto similarity = [&](const BYTE* p) -> BYTE {
        int d = std::abs(p[0] - s0);
        const int d1 = std::abs(p[1] - s1);
        const int d2 = std::abs(p[2] - s2);
        if (d1 > d)
            d = d1;
        if (d2 > d)
            d = d2;
        return table[d];
    };

    std::vector<Span> pending;
    pending.push_back({y, x, x});
    while (!pending.empty()) {
        const Span span = pending.back();
        pending.pop_back();
        const BYTE* row = pixels + std::size_t(span.y) * stride;
        BYTE* mrow = mask + std::size_t(span.y) * std::size_t(width);
        int i = span.x1;
        while (i <= span.x2) {
            // Skipping pixels already taken is what makes the search end, as neighbouring rows
            // keep queuing each other.
            if (mrow[i] != 0) {
                ++i;
                continue;
            }
            const BYTE v = similarity(row + std::size_t(i) * 3);
            if (v == 0) {
                ++i;
                continue;
            }
            // A run of non-zero similarity through i: walk both ways.
            mrow[i] = v;
            int start = i - 1;
            while (start >= 0 && mrow[start] == 0) {
                const BYTE w = similarity(row + std::size_t(start) * 3);
                if (w == 0)
                    break;
                mrow[start] = w;
                --start;
            }
            int end = i + 1;
            while (end < width && mrow[end] == 0) {
                const BYTE w = similarity(row + std::size_t(end) * 3);
                if (w == 0)
                    break;
                mrow[end] = w;
                ++end;
            }
            // Columns start+1 .. end-1 are taken; their neighbours above and below are next.
            if (span.y > 0)
                pending.push_back({span.y - 1, start + 1, end - 1});
            // Both rows are queued whichever one this span came from, because the run may have
            // spread past its parent's ends and touch new pixels there.
            if (span.y + 1 < height)
                pending.push_back({span.y + 1, start + 1, end - 1});
            // Column end is the image edge, a taken pixel or one that does not match, so the scan
            // can step over it.
            i = end + 1;
        }
    }
}
