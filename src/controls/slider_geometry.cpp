#include "controls/slider_geometry.h"

#include <algorithm>
#include <cmath>

#include <Qt>

int SliderGeometry::ThumbX(int pos) const
{
    const int track = Track();
    const long long range = Range();
    if (range <= 0 || track <= 0) return margin;
    const double k = static_cast<double>(track) / static_cast<double>(range);
    double v = pos * k - minimum * k;
    v = std::clamp(v, -1e9, 1e9);
    return static_cast<int>(std::trunc(v)) + margin;
}

bool SliderGeometry::PosFromX(int x, int* pos) const
{
    const int track = Track();
    const long long range = Range();
    if (range <= 0 || track <= 0) return false;
    const int thumbX = x - (thumbWidth / 2 + margin);
    const double v = std::trunc(thumbX * (static_cast<double>(range) / track));
    const double p = std::clamp(static_cast<double>(minimum) + v, static_cast<double>(minimum),
                                static_cast<double>(maximum));
    *pos = static_cast<int>(p);
    return true;
}

int SliderKeyStep(int key, int pos, int minimum, int maximum, int line, int page, int* newPos)
{
    long long p = pos;
    int code;
    switch (key) {
    case Qt::Key_PageUp: p -= page; code = TB_PAGEUP; break;
    case Qt::Key_PageDown: p += page; code = TB_PAGEDOWN; break;
    case Qt::Key_End: p = maximum; code = TB_BOTTOM; break;
    case Qt::Key_Home: p = minimum; code = TB_TOP; break;
    case Qt::Key_Left:
    case Qt::Key_Up: p -= line; code = TB_LINEUP; break;
    case Qt::Key_Right:
    case Qt::Key_Down: p += line; code = TB_LINEDOWN; break;
    default: return -1;
    }
    *newPos = static_cast<int>(std::clamp<long long>(p, minimum, std::max(minimum, maximum)));
    return code;
}

bool IsSliderTrackKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Home:
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

int MultiSliderGammaX(int black, int white, double gamma, int current)
{
    if (!(gamma > 0.0) || !std::isfinite(gamma)) return current;
    const double h = (white - black) / 2.0;
    double g = std::trunc(h * std::log10(1.0 / gamma) + black + h + 0.5);
    g = std::clamp(g, static_cast<double>(std::min(black, white)), static_cast<double>(std::max(black, white)));
    return static_cast<int>(g);
}
