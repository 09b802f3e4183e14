/*
 * Computes zoom steps, zoom text, scroll positions and the conversions between client and image
 * points from arguments alone, with no state kept between calls. ImageOrigin supplies the origin
 * that both point conversions take, so they need the same zoom as it had. ZoomAtPointScroll
 * expects the zoom after the step, not the one before it.
 */
#include "view/zoom_math.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace zoom_math {

// Each axis is centred on its own: 100 image pixels at zoom 0.5 in a client 200 wide start at (200
// - 50) / 2 = 75. An axis that is larger than the client starts at 0.
CPoint ImageOrigin(int imageWidth, int imageHeight, float zoom, int cw, int ch)
{
    const int zw = int(float(imageWidth) * zoom);
    const int zh = int(float(imageHeight) * zoom);
    return {cw >= zw ? (cw - zw) / 2 : 0, ch >= zh ? (ch - zh) / 2 : 0};
}

CPoint ClientToImage(CPoint p, CPoint scroll, CPoint origin, float zoom)
{
    // Truncation makes a point just left of or above the image come out as 0: at zoom 2, one
    // client pixel outside gives -0.5, hence 0.
    return {int(float(p.x + scroll.x - origin.x) / zoom), int(float(p.y + scroll.y - origin.y) / zoom)};
}

CPoint ImageToClient(CPoint p, CPoint scroll, CPoint origin, float zoom)
{
    return {int(float(p.x) * zoom) - scroll.x + origin.x, int(float(p.y) * zoom) - scroll.y + origin.y};
}

static float WholeAboveOne(float z) { return z >= 1.0f ? std::trunc(z) : z; }

float ZoomIn(float z)
{
    if (z >= 0.125f && z < 0.25f)
        z *= 2.0f;
    else if (z >= 0.25f && z < 1.0f)
        z += 0.25f;
    else if (z >= 1.0f && z <= 9.0f)
        z += 1.0f;
    else if (z > 9.0f && z <= 32.0f)
        z += 2.0f;
    if (z > kMaxZoom)
        z = kMaxZoom;
    return WholeAboveOne(z);
}

float ZoomOut(float z)
{
    if (z >= 10.0f && z <= 32.0f)
        z -= 2.0f;
    else if (z > 1.0f && z < 10.0f)
        z -= 1.0f;
    else if (z > 0.25f && z <= 1.0f)
        z -= 0.25f;
    else if (z >= 0.0625f && z <= 0.25f)
        z /= 2.0f;
    // Written as a negation so that a NaN also ends at the minimum.
    if (!(z >= kMinZoom))
        z = kMinZoom;
    return WholeAboveOne(z);
}

float ZoomAtPointStep(bool zoomIn, float z)
{
    const float whole = std::trunc(z);
    float n = z;
    if (z > 1.0f)
        n = zoomIn ? z + 1.0f : z - 1.0f;
    else if (z == 1.0f)
        n = zoomIn ? 2.0f : 0.75f;
    else if (z > 0.25f)
        n = zoomIn ? z + 0.25f : z - 0.25f;
    else if (z >= 0.125f)
        n = zoomIn ? z * 2.0f : z / 2.0f;
    // A step past the maximum falls back to the old zoom's whole part: 31.5 + 1 is too large, so
    // the result is 31.
    if (!(n >= kMinZoom))
        n = kMinZoom;
    else if (n > kMaxZoom)
        n = whole;
    return WholeAboveOne(n);
}

float ClampFitZoom(float z) { return z >= kMinZoom ? z : kMinZoom; }

int ZoomPercent(float z)
{
    const float percent = z * 100.0f;
    const double rounded = std::floor(double(percent) + 0.5);
    // Far beyond the zoom limits; keeps the conversion defined.
    return rounded >= 1e9 ? 1000000000 : rounded <= -1e9 ? -1000000000 : int(rounded);
}

std::string ZoomText(float z)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%5d %%", ZoomPercent(z));
    return buf;
}

int ScaleScrollPos(int newTotal, int oldPos, int oldTotal)
{
    if (oldTotal == 0)
        return oldPos;
    // The product is formed in 64 bits because two large int values could overflow before the
    // division.
    return int(std::int64_t(newTotal) * oldPos / oldTotal);
}

CPoint ZoomAtPointScroll(bool zoomIn, CPoint p, int w, int h, int cw, int ch, float z, bool fitFrame,
                         CSize frameSize)
{
    const double cx = double(w) * z / 2 - cw / 2.0;
    const double cy = double(h) * z / 2 - ch / 2.0;
    const int Cx = int(cx), Cy = int(cy);
    // Offset from the point to the image centre, in image pixels. With w = 100, cw = 200, z = 4
    // and p.x = 75, Cx is 100 and Dx is -25, so x becomes 200; the point, at 300 when zoomed, then
    // lies at client 100, the middle.
    const int Dx = int(w / 2.0 - p.x), Dy = int(h / 2.0 - p.y);
    const double zw = double(w) * z, zh = double(h) * z;
    if (!fitFrame) {
        return {zw <= cw ? Cx : int(Cx - Dx * double(z)), zh <= ch ? Cy : int(Cy - Dy * double(z))};
    }
    int x = int(Cx - Dx * double(z));
    int y = int(Cy - Dy * double(z));
    if (zoomIn) {
        if (zh <= frameSize.cy)
            y = 0;
        if (zw <= frameSize.cx)
            x = 0;
    } else {
        if (zh <= frameSize.cy)
            y = Cy;
        if (zw <= frameSize.cx)
            x = Cx;
    }
    return {x, y};
}

} // namespace zoom_math
