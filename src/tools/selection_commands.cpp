#include "tools/selection_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "image/paint_image.h"
#include "image/undo.h"
#include "tools/mask_ops.h"
#include "tools/selection_tools.h"

namespace {

bool Usable(const CPaintImage& image)
{
    return image.m_nWidth > 0 && image.m_nHeight > 0 && image.m_bmpDisplay.IsAllocated();
}

// Records code, then changes the mask with op and lifts the result.
template <class Op>
BOOL MaskCommand(CPaintImage& image, int code, Op&& op)
{
    if (!Usable(image))
        return FALSE;
    return RunRecorded(
               image,
               [&] {
                   if (!image.m_pMask.Fits(image.m_nWidth, image.m_nHeight))
                       image.ResetMask();
                   if (!SaveUndoSelection(&image, code))
                       throw std::bad_alloc();
               },
               [&] {
                   op(image.m_pMask.get(), image.m_nWidth, image.m_nHeight);
                   image.InvalidateMaskBounds();
                   LiftSelection(image);
               })
               ? TRUE
               : FALSE;
}

} // namespace

BOOL LiftSelection(CPaintImage& image)
{
    image.PutDownFloating();
    image.InvalidateMaskBounds();
    // An empty result (also a feather that rounded a tiny selection away)
    // ends the selection instead of lifting a box with nothing in it.
    return LiftMaskBox(image, 0);
}

BOOL SelectAllImage(CPaintImage& image)
{
    return MaskCommand(image, UNDO_SELECT_ALL,
                       [](BYTE* m, int w, int h) { std::memset(m, 255, std::size_t(w) * h); });
}

BOOL InverseSelection(CPaintImage& image)
{
    return MaskCommand(image, UNDO_SELECT_INVERSE, [](BYTE* m, int w, int h) {
        for (std::size_t i = 0, n = std::size_t(w) * h; i < n; ++i)
            m[i] = static_cast<BYTE>(255 - m[i]);
    });
}

BOOL FeatherSelection(CPaintImage& image, double radius)
{
    return MaskCommand(image, UNDO_SELECT_FEATHER, [radius](BYTE* m, int w, int h) { FeatherMask(m, w, h, radius); });
}

BOOL BorderSelection(CPaintImage& image, int width, std::string* message)
{
    if (width < 0) {
        if (message)
            *message = "border_region: negative radius specified.";
        return FALSE;
    }
    return MaskCommand(image, UNDO_SELECT_BORDER, [width](BYTE* m, int w, int h) {
        if (width == 0)
            std::memset(m, 0, std::size_t(w) * h);
        else
            BorderMask(m, w, h, width);
    });
}

BOOL ExpandSelection(CPaintImage& image, int radius)
{
    return MaskCommand(image, UNDO_SELECT_EXPAND, [radius](BYTE* m, int w, int h) { ExpandMask(m, w, h, radius); });
}

BOOL ContractSelection(CPaintImage& image, int radius)
{
    return MaskCommand(image, UNDO_SELECT_CONTRACT,
                       [radius](BYTE* m, int w, int h) { ContractMask(m, w, h, radius); });
}

// ------------------------------------------------------------------ mask routines

std::vector<int> ComputeBorderProfile(int r)
{
    std::vector<int> circ(std::size_t(2 * r + 1));
    for (int i = 0; i <= 2 * r; ++i) {
        double d = 0;
        if (i > r)
            d = (i - r) - 0.5;
        else if (i < r)
            d = (r - i) - 0.5;
        circ[std::size_t(i)] = static_cast<int>(std::sqrt(double(r) * r - d * d));
    }
    return circ;
}

void ComputeTransition(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* c, int n)
{
    auto off = [](BYTE v) { return v < 128; };
    if (n == 1) {
        out[0] = (b[0] > 127 && (off(a[0]) || off(c[0]))) ? 255 : 0;
        return;
    }
    for (int x = 0; x < n; ++x) {
        if (b[x] < 128) {
            out[x] = 0;
            continue;
        }
        bool edge = off(a[x]) || off(c[x]);
        if (x > 0)
            edge = edge || off(a[x - 1]) || off(b[x - 1]) || off(c[x - 1]);
        if (x + 1 < n)
            edge = edge || off(a[x + 1]) || off(b[x + 1]) || off(c[x + 1]);
        out[x] = edge ? 255 : 0;
    }
}

namespace {

// The extreme (maximum or minimum) over the round window of radius r;
// outside the image counts as the neutral value. Per column the extremes
// of 2k + 1 rows around the current row are kept for every k, so each row
// costs one update of those and one scan across the window.
template <bool Max>
void WindowExtreme(BYTE* mask, int w, int h, int r)
{
    if (r <= 0 || w <= 0 || h <= 0)
        return;
    const BYTE neutral = Max ? 0 : 255;
    const BYTE saturated = Max ? 255 : 0;
    auto better = [](BYTE a, BYTE b) { return Max ? (a > b) : (a < b); };
    auto ext = [&](BYTE a, BYTE b) { return better(a, b) ? a : b; };
    const std::vector<int> circ = ComputeBorderProfile(r);
    const int k = r + 1;
    // col[(x + r) * k + j]: the extreme of rows y - j .. y + j at column x;
    // the r columns on either side stay neutral.
    std::vector<BYTE> col(std::size_t(w + 2 * r) * k, neutral);
    std::vector<BYTE> out(static_cast<std::size_t>(w));
    auto src = [&](int row, int x) -> BYTE {
        return row >= 0 && row < h ? mask[std::size_t(row) * w + x] : neutral;
    };
    // As if row -1 had just been done: rows 0 .. j - 1 for every j.
    for (int x = 0; x < w; ++x) {
        BYTE* c = &col[std::size_t(x + r) * k];
        c[0] = neutral;
        for (int j = 1; j <= r; ++j)
            c[j] = ext(c[j - 1], src(j - 1, x));
    }
    for (int y = 0; y < h; ++y) {
        // Rows at y and below are still the originals here.
        for (int x = 0; x < w; ++x) {
            BYTE* c = &col[std::size_t(x + r) * k];
            for (int i = r; i >= 1; --i)
                c[i] = ext(c[i - 1], ext(src(y + i - 1, x), src(y + i, x)));
            c[0] = src(y, x);
        }
        auto at = [&](int x, int i) { return col[std::size_t(x + i + r) * k + std::size_t(circ[std::size_t(i + r)])]; };
        int lastIndex = -1;
        BYTE last = neutral;
        for (int x = 0; x < w; ++x) {
            --lastIndex;
            if (lastIndex >= 0) {
                // The extreme found last is still inside the window: only the
                // columns from it rightwards can beat it.
                if (last != saturated) {
                    last = neutral;
                    for (int i = r; i >= 0; --i) {
                        const BYTE v = at(x, i);
                        if (better(v, last) || (i == r && v == last)) {
                            last = v;
                            lastIndex = i;
                        }
                    }
                }
            } else {
                lastIndex = r;
                last = at(x, r);
                for (int i = r - 1; i >= -r; --i) {
                    const BYTE v = at(x, i);
                    if (better(v, last)) {
                        last = v;
                        lastIndex = i;
                    }
                }
            }
            out[std::size_t(x)] = last;
        }
        std::memcpy(mask + std::size_t(y) * w, out.data(), std::size_t(w));
    }
}

} // namespace

void ExpandMask(BYTE* mask, int width, int height, int r) { WindowExtreme<true>(mask, width, height, r); }

void ContractMask(BYTE* mask, int width, int height, int r)
{
    if (width <= 0 || height <= 0 || r <= 0)
        return;
    // The selection also shrinks away from the image's edges.
    std::memset(mask, 0, std::size_t(width));
    std::memset(mask + std::size_t(height - 1) * width, 0, std::size_t(width));
    for (int y = 0; y < height; ++y) {
        mask[std::size_t(y) * width] = 0;
        mask[std::size_t(y) * width + width - 1] = 0;
    }
    WindowExtreme<false>(mask, width, height, r);
}

void BorderMask(BYTE* mask, int w, int h, int r)
{
    if (w <= 0 || h <= 0 || r <= 0)
        return;
    // Edge pixels: selected with an unselected 8-neighbour; the rows above
    // the first and below the last repeat them.
    std::vector<BYTE> edge(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const BYTE* a = mask + std::size_t(std::max(0, y - 1)) * w;
        const BYTE* b = mask + std::size_t(y) * w;
        const BYTE* c = mask + std::size_t(std::min(h - 1, y + 1)) * w;
        ComputeTransition(edge.data() + std::size_t(y) * w, a, b, c, w);
    }
    if (r == 1) {
        std::memcpy(mask, edge.data(), edge.size());
        return;
    }
    // density[(j + r) * (2r + 1) + (i + r)] for column offset i and row offset j.
    const int n = 2 * r + 1;
    std::vector<BYTE> density(std::size_t(n) * n);
    for (int j = -r; j <= r; ++j) {
        for (int i = -r; i <= r; ++i) {
            const double dx = i != 0 ? std::abs(i) - 0.5 : 0.0, dy = j != 0 ? std::abs(j) - 0.5 : 0.0;
            const double q = dy * dy / (double(r) * r) + dx * dx / (double(r) * r);
            density[std::size_t(j + r) * n + std::size_t(i + r)] =
                q < 1.0 ? static_cast<BYTE>(static_cast<int>(255 * (1 - std::sqrt(q)))) : 0;
        }
    }
    // Per column, the row distance to the nearest edge pixel (r + 1: none near).
    const int far = r + 1;
    std::vector<std::uint8_t> dist(std::size_t(w) * h);
    for (int x = 0; x < w; ++x) {
        int d = far;
        for (int y = 0; y < h; ++y) {
            d = edge[std::size_t(y) * w + x] ? 0 : std::min(far, d + 1);
            dist[std::size_t(y) * w + x] = static_cast<std::uint8_t>(std::min(d, 255));
        }
        d = far;
        for (int y = h - 1; y >= 0; --y) {
            d = edge[std::size_t(y) * w + x] ? 0 : std::min(far, d + 1);
            std::uint8_t& v = dist[std::size_t(y) * w + x];
            v = static_cast<std::uint8_t>(std::min<int>(v, d));
        }
    }
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* drow = dist.data() + std::size_t(y) * w;
        BYTE* out = mask + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            int best = 0;
            const int i1 = std::max(-r, -x), i2 = std::min(r, w - 1 - x);
            for (int i = i1; i <= i2 && best < 255; ++i) {
                const int d = drow[x + i];
                if (d <= r)
                    best = std::max<int>(best, density[std::size_t(d + r) * n + std::size_t(i + r)]);
            }
            out[x] = static_cast<BYTE>(best);
        }
    }
}
