/*
 * Converts polygon outlines to coverage through scanline crossings. AddPolyline turns consecutive
 * points into edges, AddPixelEdge scales them to sub-sample units, and AddEdge walks down the
 * sub-scanlines, storing where the edge crosses them in m_pCrossings. Render adds the closing edge
 * and fills between pairs of crossings. Init comes first: it sizes the crossing lists and forgets
 * the points that would join a new polyline to an older one.
 */
#include "image/polygon_raster.h"

#include <algorithm>

void CPolygonRaster::Init(int width, int height, int samples)
{
    m_nSamples = samples == 3 ? 3 : 1;
    m_nMaskWidth = std::max(0, width);
    m_nMaskHeight = std::max(0, height);
    // One list per sub-scanline, so 10 rows at factor 3 give 30; assigning empty lists also drops
    // the crossings of an earlier polygon.
    m_pCrossings.assign(static_cast<std::size_t>(m_nMaskHeight) * static_cast<std::size_t>(m_nSamples), {});
    m_bHaveFirst = FALSE;
    m_bHaveLast = FALSE;
    m_ptFirst = m_ptLast = PolyPoint();
}

void CPolygonRaster::AddPixelEdge(const PolyPoint& a, const PolyPoint& b)
{
    // Whole pixels first (truncated toward zero), then sub-samples.
    auto scaled = [this](double v) {
        const double t = v < -1e8 ? -1e8 : (v > 1e8 ? 1e8 : v); // keep the int arithmetic defined
        // Truncating before scaling puts the ends on whole pixels: 10.7 at factor 3 gives 30, not
        // 32.
        return static_cast<int>(t) * m_nSamples;
    };
    AddEdge(scaled(a.x), scaled(a.y), scaled(b.x), scaled(b.y));
}

void CPolygonRaster::AddPolyline(int n, const PolyPoint* p)
{
    if (n <= 0 || !p)
        return;
    if (!m_bHaveFirst) {
        m_ptFirst = p[0];
        m_bHaveFirst = TRUE;
    }
    if (m_bHaveLast)
        AddPixelEdge(m_ptLast, p[0]);
    for (int i = 0; i + 1 < n; ++i)
        AddPixelEdge(p[i], p[i + 1]);
    m_ptLast = p[n - 1];
    m_bHaveLast = TRUE;
}

void CPolygonRaster::InsertCrossing(int subLine, int x)
{
    if (subLine < 0 || subLine >= static_cast<int>(m_pCrossings.size()))
        return;
    std::vector<int>& list = m_pCrossings[static_cast<std::size_t>(subLine)];
    // Equal values are kept, since Render pairs crossings by position and a dropped duplicate
    // would shift every later pair.
    list.insert(std::upper_bound(list.begin(), list.end(), x), x);
}

void CPolygonRaster::AddEdge(int x1, int y1, int x2, int y2)
{
    const int W = m_nMaskWidth * m_nSamples;
    const int H = m_nMaskHeight * m_nSamples;
    if (W <= 0 || H <= 0)
        return;
    x1 = std::clamp(x1, 0, W - 1);
    x2 = std::clamp(x2, 0, W - 1);
    y1 = std::clamp(y1, 0, H - 1);
    y2 = std::clamp(y2, 0, H - 1);
    // Even-odd fill ignores an edge's direction, so edges are turned to run downward for the loop
    // below.
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y1 < y2) {
        // Single precision on purpose: the crossings are those of float steps.
        const float k = static_cast<float>(x2 - x1) / static_cast<float>(y2 - y1);
        // Half a step in, to sample the middle of each sub-scanline: (0, 0) to (6, 3) has k = 2
        // and stores 1, 3 and 5. Line y2 is left out, so a vertex between two descending edges is
        // counted once.
        float x = static_cast<float>(x1) + 0.5f * k;
        for (int y = y1; y < y2; ++y) {
            InsertCrossing(y, static_cast<int>(x + 0.5f));
            x += k;
        }
    } else {
        // Both ends go in, which leaves the parity of the list unchanged: (2, 5) to (7, 5) adds 2
        // and 7 to list 5.
        InsertCrossing(y1, x1);
        InsertCrossing(y1, x2);
    }
}

std::vector<BYTE> CPolygonRaster::Render()
{
    if (m_bHaveFirst && m_bHaveLast && (m_ptFirst.x != m_ptLast.x || m_ptFirst.y != m_ptLast.y))
        AddPixelEdge(m_ptLast, m_ptFirst);
    // Closed once: a second Render must not add the closing edge again.
    m_bHaveLast = FALSE;

    const int w = m_nMaskWidth;
    const int h = m_nMaskHeight;
    std::vector<BYTE> mask(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    if (w <= 0 || h <= 0)
        return mask;
    const int s = m_nSamples;
    const int W = w * s;

    if (s == 1) {
        for (int y = 0; y < h; ++y) {
            BYTE* row = mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            const std::vector<int>& list = m_pCrossings[static_cast<std::size_t>(y)];
            // Pairs only: an unpaired last crossing is ignored.
            for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
                const int a = std::max(0, list[i]);
                const int b = std::min(W, list[i + 1]);
                for (int x = a; x < b; ++x)
                    row[x] = static_cast<BYTE>(std::min(255, row[x] + 255));
            }
        }
        return mask;
    }

    // The accumulator of a pixel row is kept as differences (+255 where a
    // span starts, -255 where it ends) and summed once per row: the same
    // totals as adding 255 over every span, without touching each entry.
    std::vector<int> diff(static_cast<std::size_t>(W) + 1);
    // A pixel sums s * s entries: covered on one of three sub-lines it gets 3 * 255 / 9 = 85, on
    // all three 2295 / 9 = 255.
    const int area = s * s;
    for (int y = 0; y < h; ++y) {
        std::fill(diff.begin(), diff.end(), 0);
        for (int sub = 0; sub < s; ++sub) {
            const std::vector<int>& list = m_pCrossings[static_cast<std::size_t>(y * s + sub)];
            for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
                const int a = std::max(0, list[i]);
                const int b = std::min(W, list[i + 1]);
                if (a < b) {
                    diff[static_cast<std::size_t>(a)] += 255;
                    // b can equal W, which is why diff has one entry more than the row has
                    // sub-samples.
                    diff[static_cast<std::size_t>(b)] -= 255;
                }
            }
        }
        BYTE* row = mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        int acc = 0;
        const int* d = diff.data();
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int k = 0; k < s; ++k) {
                acc += *d++;
                sum += acc;
            }
            row[x] = static_cast<BYTE>(sum / area);
        }
    }
    return mask;
}
