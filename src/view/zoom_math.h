// The view's zoom ladder, zoom text and coordinate rules, free of widgets so
// they can be checked on tables. Truncation is toward zero throughout.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace zoom_math {

constexpr float kMinZoom = 0.125f;
constexpr float kMaxZoom = 32.0f;

// Where the zoomed image's top-left lies in a client area of cw x ch.
CPoint ImageOrigin(int imageWidth, int imageHeight, float zoom, int cw, int ch);

// Client <-> image with scroll position S and image origin O.
CPoint ClientToImage(CPoint p, CPoint scroll, CPoint origin, float zoom);
CPoint ImageToClient(CPoint p, CPoint scroll, CPoint origin, float zoom);

// The zoom commands' ladder.
float ZoomIn(float z);
float ZoomOut(float z);
// The zoom tool's step.
float ZoomAtPointStep(bool zoomIn, float z);
// A fit zoom from a tiny window could be zero or negative; keep it usable.
float ClampFitZoom(float z);

// The zoom in whole percent: z x 100 in single precision, an exact half
// rounded up. The caption and the zoom text both show this number.
int ZoomPercent(float z);
// "%5.f %" of the percent: 0.125 -> "   13 %".
std::string ZoomText(float z);

// A scroll position that keeps its proportion when the total size changes.
int ScaleScrollPos(int newTotal, int oldPos, int oldTotal);

// Scroll target of the zoom tool's click: image point p under the click,
// image w x h, client cw x ch, new zoom z. With fitFrame the child frame
// follows the image (resize box set and not maximized): then frameSize is the
// frame's last fitted outer size.
CPoint ZoomAtPointScroll(bool zoomIn, CPoint p, int w, int h, int cw, int ch, float z, bool fitFrame,
                         CSize frameSize);

} // namespace zoom_math
