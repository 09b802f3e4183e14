/*
 * Converts single colours between RGB and the HSL and HSV models, overwriting the three arguments
 * in place. The integer forms put all components on 0..255, hue included, so a full circle is 255
 * and one sixth of it 42.5. The double forms take hue and saturation as 0..1 and leave value on
 * the scale of the input. HSL triples are ordered hue, lightness, saturation. The functions share
 * no state, and truncation means an integer round trip can lose a unit.
 */
#include "image/color_models.h"

#include <algorithm>

// Every integer part truncates toward zero; intermediate values are doubles.

void RgbToHsl(int* pr, int* pg, int* pb)
{
    const double r = *pr, g = *pg, b = *pb;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double l = (mx + mn) / 2.0;
    double hue = 0.0;
    double sat = 0.0;
    if (mx != mn) {
        const double d = mx - mn;
        // Neither divisor can be zero: here mx > mn, and in the light half mx + mn is at most 509.
        // For (200, 100, 50) l is 125 and the saturation 255 * 150 / 250 = 153.
        sat = l < 128.0 ? 255.0 * d / (mx + mn) : 255.0 * d / (511.0 - mx - mn);
        if (r == mx)
            hue = (g - b) / d;
        else if (g == mx)
            hue = 2.0 + (b - r) / d;
        else
            hue = 4.0 + (r - g) / d;
        // Scales sectors to the 255 circle. Reds leaning to blue come out negative and wrap: (255,
        // 0, 128) gives -21.3, stored as 233.
        hue *= 42.5;
        if (hue < 0.0)
            hue += 255.0;
        else if (hue > 255.0)
            hue -= 255.0;
    }
    *pr = static_cast<int>(hue);
    *pg = static_cast<int>(l);
    *pb = static_cast<int>(sat);
}

// Gives one channel from a hue shifted by up to 85 either way, hence the single wrap. The value
// climbs from low to high over the first sixth, stays high to 127.5, falls until 170 and then
// stays low. With low 0 and high 1, hue 21.25 gives 127.
int HslChannelValue(double low, double high, double hue)
{
    if (hue > 255.0)
        hue -= 255.0;
    else if (hue < 0.0)
        hue += 255.0;
    double v;
    if (hue < 42.5)
        v = low + (high - low) * hue / 42.5;
    else if (hue < 127.5)
        v = high;
    else if (hue < 170.0)
        v = low + (high - low) * (170.0 - hue) / 42.5;
    else
        v = low;
    return static_cast<int>(v * 255.0);
}

void HslToRgb(int* ph, int* pl, int* ps)
{
    const double hue = *ph, l = *pl, s = *ps;
    // Without saturation all channels equal the lightness, which *pl already holds.
    if (s == 0.0) {
        *ph = *pl;
        *ps = *pl;
        return;
    }
    // m2 is the largest channel and m1 the smallest, as fractions lying evenly about l / 255. For
    // (14, 125, 153) they are 0.784 and 0.196, and green comes back as 99.
    const double m2 = l < 128.0 ? l * (255.0 + s) / 65025.0 : (l + s - l * s / 255.0) / 255.0;
    const double m1 = l / 127.5 - m2;
    const int r = HslChannelValue(m1, m2, hue + 85.0);
    const int g = HslChannelValue(m1, m2, hue);
    const int b = HslChannelValue(m1, m2, hue - 85.0);
    *ph = r;
    *pl = g;
    *ps = b;
}

// Matches the lightness RgbToHsl stores, without the hue work: 255 and 0 give 127.
int RgbLightness(int r, int g, int b)
{
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    return static_cast<int>((mx + mn) / 2.0);
}

void RgbToHsv(int* pr, int* pg, int* pb)
{
    const double r = *pr, g = *pg, b = *pb;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double value = mx;
    // Black has no maximum to divide by and gets saturation 0. (200, 100, 50) gives 191.25, stored
    // as 191.
    const double sat = mx != 0.0 ? (mx - mn) * 255.0 / mx : 0.0;
    double hue = 0.0;
    if (sat != 0.0) {
        const double d = mx - mn;
        // The comparison is exact because mx is a copy of one channel. When two channels tie for
        // the maximum, either branch leads to the same hue after wrapping.
        if (r == mx)
            hue = (g - b) / d;
        else if (g == mx)
            hue = 2.0 + (b - r) / d;
        else
            hue = 4.0 + (r - g) / d;
        hue *= 42.5;
        if (hue < 0.0)
            hue += 255.0;
        if (hue > 255.0)
            hue -= 255.0;
    }
    *pr = static_cast<int>(hue);
    *pg = static_cast<int>(sat);
    *pb = static_cast<int>(value);
}

void HsvToRgb(int* ph, int* ps, int* pv)
{
    // Grey: all three become the value, and *pv already is.
    if (*ps == 0) {
        *ph = *pv;
        *ps = *pv;
        return;
    }
    const double h = *ph * 6.0 / 255.0;
    const double s = *ps / 255.0;
    const double v = *pv / 255.0;
    // Splits the hue into a sector and the fraction f within it. Hue is expected in 0..255; a
    // negative one is not wrapped.
    int i = static_cast<int>(h);
    const double f = h - i;
    // Hue 255 lands on sector 6, the same colour as sector 0.
    if (i >= 6)
        i = 0;
    const int V = static_cast<int>(v * 255.0);
    const int P = static_cast<int>((1.0 - s) * v * 255.0);
    const int Q = static_cast<int>((1.0 - s * f) * v * 255.0);
    // T rises through the even sectors while Q falls through the odd ones. For (14, 191, 200) f is
    // 0.329, so P is 50 and T 99.
    const int T = static_cast<int>((1.0 - (1.0 - f) * s) * v * 255.0);
    int r, g, b;
    switch (i) {
    case 0: r = V; g = T; b = P; break;
    case 1: r = Q; g = V; b = P; break;
    case 2: r = P; g = V; b = T; break;
    case 3: r = P; g = Q; b = V; break;
    case 4: r = T; g = P; b = V; break;
    default: r = V; g = P; b = Q; break;
    }
    *ph = r;
    *ps = g;
    *pv = b;
}

void RgbToHsvDouble(double* pr, double* pg, double* pb)
{
    const double r = *pr, g = *pg, b = *pb;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double sat = mx != 0.0 ? (mx - mn) / mx : 0.0;
    double hue = 0.0;
    if (sat != 0.0) {
        const double d = mx - mn;
        if (r == mx)
            hue = (g - b) / d;
        else if (g == mx)
            hue = 2.0 + (b - r) / d;
        else
            hue = 4.0 + (r - g) / d;
        // Sectors become a 0..1 circle; magenta's -1/6 wraps to 5/6.
        hue /= 6.0;
        if (hue < 0.0)
            hue += 1.0;
        else if (hue > 1.0)
            hue -= 1.0;
    }
    *pr = hue;
    *pg = sat;
    *pb = mx;
}

void HsvToRgbDouble(double* ph, double* ps, double* pv)
{
    const double s = *ps, v = *pv;
    if (s == 0.0) {
        *ph = v;
        *ps = v;
        return;
    }
    double h = *ph * 6.0;
    // Hue 1.0 is the same colour as 0 and is reset before the split, so it lands in sector 0 with
    // fraction 0.
    if (h == 6.0)
        h = 0.0;
    const int i = static_cast<int>(h);
    const double f = h - i;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    double r, g, b;
    switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
    *ph = r;
    *ps = g;
    *pv = b;
}
