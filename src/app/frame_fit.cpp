/*
 * Works out window sizes and places by plain arithmetic with a lower limit, touching no window
 * itself.
 */
#include "app/frame_fit.h"

#include <algorithm>

namespace {
// Below this a document window cannot show its title and buttons.
constexpr int kMinViewport = 32;
} // namespace

CSize FitFrameSize(CSize zoomed, CSize decoration, CPoint framePos, CSize freeArea)
{
    // Example: a free width of 800, a frame at x 100 and a decoration of 20 leave 680, so an image
    // zoomed to 1000 gives 680 + 20 = 700.
    const int availW = freeArea.cx - std::max(0, framePos.x) - decoration.cx;
    const int availH = freeArea.cy - std::max(0, framePos.y) - decoration.cy;
    const int w = std::max(kMinViewport, std::min(zoomed.cx, availW));
    const int h = std::max(kMinViewport, std::min(zoomed.cy, availH));
    return CSize(decoration.cx + w, decoration.cy + h);
}

CRect FitOnScreenRect(CSize freeArea)
{
    const int w = std::max(100, freeArea.cx - 10);
    const int h = std::max(100, freeArea.cy - 10);
    return CRect(5, 5, 5 + w, 5 + h);
}
