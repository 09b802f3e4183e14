// Digital-camera enhancement: tone tables and saturation, an edge-keeping
// blur in place, then sharpening, over the computed area.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "filters/filters2_common.h"

using filters2::FilterCall;

namespace {
using Byte = std::uint8_t;

// Hue, lightness and saturation on 0..255 scales (the image model's
// conversion; kept here until it is shared).
void ToHsl(int& r, int& g, int& b)
{
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2.0;
    double h = 0.0, s = 0.0;
    if (mx != mn) {
        const double d = mx - mn;
        s = l < 128 ? 255.0 * d / (mx + mn) : 255.0 * d / (511 - mx - mn);
        if (r == mx)
            h = 42.5 * ((g - b) / d);
        else if (g == mx)
            h = 42.5 * (2 + (b - r) / d);
        else
            h = 42.5 * (4 + (r - g) / d);
        if (h < 0)
            h += 255;
        if (h > 255)
            h -= 255;
    }
    r = static_cast<int>(h);
    g = static_cast<int>(l);
    b = static_cast<int>(s);
}

void FromHsl(int& h, int& l, int& s)
{
    if (s == 0) {
        h = s = l;
        return;
    }
    const double m2 = l < 128 ? l * (255.0 + s) / 65025 : (l + s - l * s / 255.0) / 255;
    const double m1 = l / 127.5 - m2;
    auto channel = [&](double hh) {
        if (hh > 255)
            hh -= 255;
        if (hh < 0)
            hh += 255;
        double v;
        if (hh < 42.5)
            v = m1 + (m2 - m1) * hh / 42.5;
        else if (hh < 127.5)
            v = m2;
        else if (hh < 170)
            v = m1 + (m2 - m1) * (170 - hh) / 42.5;
        else
            v = m1;
        return static_cast<int>(255 * v);
    };
    const int hue = h;
    const int r = channel(hue + 85), g = channel(hue), b = channel(hue - 85);
    h = r;
    l = g;
    s = b;
}

} // namespace

double CPaintImage::BrightnessContrastCurve(double v, double b, double c)
{
    if (b < 0)
        v = v * (1 + b);
    else
        v = v + (1 - v) * b;
    double m = v > 0.5 ? 1 - v : v;
    if (m < 0)
        m = 0;
    if (c < 0) {
        m = 0.5 * std::pow(2 * m, 1 + c);
    } else {
        const double p = c == 1.0 ? 127.0 : 1 / (1 - c);
        m = 0.5 * std::pow(2 * m, p);
    }
    return v > 0.5 ? 1 - m : m;
}

void CPaintImage::CameraEnhance(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                                int nBrightness, int nQuality, int nSaturation, int nSharpness, int nSpeckRemoval,
                                int nNoiseStrength, int bApply)
{
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (!call.Valid())
        return;

    // Stage 1: tables.
    Byte gamma[256], contrast[256], saturation[256];
    const double g = (nBrightness + 5.0) / 10.0;
    for (int i = 0; i < 256; ++i) {
        gamma[i] = static_cast<Byte>(static_cast<int>(std::pow(i / 255.0, g) * 255.0));
        contrast[i] = static_cast<Byte>(
            static_cast<int>(BrightnessContrastCurve(i / 255.0, 10 / 255.0, nQuality / 127.0) * 255.0));
        saturation[i] = filters2::ClampByte((i * (nSaturation + 255)) / 255);
    }
    // A sharpness of 100 or more would divide by zero or less.
    const int f = std::max(1, 100 - nSharpness);
    int pos[256], neg[256];
    for (int i = 0; i < 256; ++i) {
        pos[i] = (800 * i) / f;
        neg[i] = (pos[i] + 4 - 8 * i) >> 3;
    }
    int n = 1;
    const std::vector<double> weights = filters2::SelectiveWeights(nSpeckRemoval, n);

    const int w = call.AreaWidth(), h = call.AreaHeight();
    const std::size_t stride = std::size_t(3) * w;
    std::vector<Byte> work(stride * h);
    for (int r = 0; r < h; ++r)
        std::memcpy(&work[stride * r], call.AreaRow(r), stride);

    // Stage 2: colour, pixel by pixel (rows are independent).
    filters2::ParallelRows(h, std::int64_t(w) * 40, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            Byte* p = &work[stride * r];
            for (int x = 0; x < w; ++x, p += 3) {
                int red = gamma[p[2]], green = gamma[p[1]], blue = gamma[p[0]];
                ToHsl(red, green, blue);
                blue = saturation[blue];
                FromHsl(red, green, blue);
                p[2] = contrast[red];
                p[1] = contrast[green];
                p[0] = contrast[blue];
            }
        }
    });

    // Stage 3: the selective blur works in place, so later pixels see the
    // blurred values of earlier ones; it runs in order on one thread.
    if (nSpeckRemoval != 0) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Byte res[3];
                filters2::SelectiveMean(work.data(), std::ptrdiff_t(stride), w, h, x, y, n, weights.data(),
                                        nNoiseStrength, res);
                std::memcpy(&work[stride * y + 3 * std::size_t(x)], res, 3);
            }
        }
    }

    // Stage 4: sharpen every row with a row above and below; first and last
    // pixels of a row, and the first and last rows, stay as they are.
    filters2::ParallelRows(h, std::int64_t(w) * 30, [&](int r0, int r1) {
        std::vector<Byte> out(stride);
        for (int y = r0; y < r1; ++y) {
            const Byte* mid = &work[stride * y];
            if (y == 0 || y == h - 1 || h < 3) {
                std::memcpy(out.data(), mid, stride);
            } else {
                const Byte* up = mid - stride;
                const Byte* down = mid + stride;
                std::memcpy(out.data(), mid, 3);
                std::memcpy(&out[stride - 3], mid + stride - 3, 3);
                for (int b = 3; b < int(stride) - 3; ++b) {
                    const int p = pos[mid[b]] - neg[up[b - 3]] - neg[up[b]] - neg[up[b + 3]] - neg[mid[b - 3]] -
                                  neg[mid[b + 3]] - neg[down[b - 3]] - neg[down[b]] - neg[down[b + 3]];
                    out[b] = filters2::ClampByte((p + 4) >> 3);
                }
            }
            call.WriteRow(y, out.data());
        }
    });
}
