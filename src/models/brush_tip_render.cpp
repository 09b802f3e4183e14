/*
 * Draws an elliptical brush tip into a byte mask and reports its half axes. RenderTip clamps its
 * parameters, sizes the mask, tabulates coverage against distance, then looks up each pixel's
 * distance from the centre. The fall-off is evaluated only for the table, not per pixel.
 */
#include "models/brush_tip_render.h"

#include <algorithm>
#include <cmath>

TipParams TipParams::Clamped() const
{
    TipParams p = *this;
    if (!(p.size >= 0.1)) p.size = 0.1; // also NaN
    p.size = std::min(p.size, 100.0);
    p.hardness = std::clamp(p.hardness, 0, 100);
    p.angle = std::clamp(p.angle, 0, 180);
    p.roundness = std::clamp(p.roundness, 1, 20);
    return p;
}

double TipFalloff(double f)
{
    // The parabolas meet at 0.5 with equal slopes where f is -0.5 or 0.5. Beyond -1 and 1 the
    // result rises again, so RenderTip cuts off d > r itself.
    if (f < -0.5) return 2 * (-1 - f) * (-1 - f);
    if (f < 0.5) return 1 - 2 * f * f;
    return 2 * (1 - f) * (1 - f);
}

RenderedTip RenderTip(const TipParams& in)
{
    const TipParams p = in.Clamped();
    const double r = p.size;
    const double hardness = p.hardness / 100.0;
    const double ratio = p.roundness;
    const double angle = p.angle * 6.28 / 360.0; // the editor's own factor, not 2 pi
    const double s = std::sin(angle), c = std::cos(angle);
    const double R = std::ceil(r);

    const double tx = std::max(std::fabs(R * c - R * s / ratio), std::fabs(R * s / ratio + R * c));
    const double ty = std::max(std::fabs(R * s + R * c / ratio), std::fabs(R * s - R * c / ratio));
    // Each half extent is the smaller of the turned box and the circle: size 10, roundness 2,
    // angle 0 gives 10 and 5, a 21 x 11 mask.
    const int wh = int(r > tx ? std::ceil(tx) : std::ceil(r));
    const int hh = int(r > ty ? std::ceil(ty) : std::ceil(r));

    RenderedTip t;
    t.xAxis[0] = c * r;
    t.xAxis[1] = -s * r;
    t.yAxis[0] = s * r / ratio;
    t.yAxis[1] = c * r / ratio;
    t.width = 2 * wh + 1;
    t.height = 2 * hh + 1;
    t.mask.assign(std::size_t(t.width) * std::size_t(t.height), 0);

    // Hardness 0 gives e = 1 and half coverage at half the radius; hardness 80 gives e = 5 and
    // half coverage at about 0.87 of it.
    const double e = (1 - hardness < 0.000001) ? 1000000.0 : 1 / (1 - hardness);
    auto value = [&](double d) { return d > r ? 0.0 : TipFalloff(std::pow(d / r, e)); };

    // Fall-off table in fifths of a pixel: a running sum of five samples.
    const double cr = std::ceil(r + 1);
    const std::size_t n = std::size_t((std::ceil(std::sqrt(2 * cr * cr)) + 1) * 5);
    std::vector<int> table(n, 0);
    double b[5];
    double sum = 0, d = 0;
    for (int k = 0; k < 5; ++k) {
        d = std::fabs((k + 0.5) / 5 - 0.5);
        b[k] = value(d);
        sum += b[k];
    }
    for (std::size_t i = 0; i < n && (d < r || sum > 0.00001); ++i, d += 0.2) {
        sum -= b[i % 5];
        b[i % 5] = value(d);
        sum += b[i % 5];
        // Five full samples sum to 5, and 5 x 51 is 255. Entry 20 averages the samples from 3.6 to
        // 4.4 pixels, around distance 4.
        table[i] = int(std::floor(sum * 51.0 + 0.5));
    }

    for (int y = 0; y <= hh; ++y) {
        for (int x = -wh; x <= wh; ++x) {
            const double u = x * c - y * s;
            const double w = (y * c + x * s) * ratio;
            const double dist = std::sqrt(u * u + w * w);
            int a = 0;
            if (dist < r + 1) {
                const std::size_t idx = std::size_t(std::floor(dist * 5 + 0.5));
                a = idx < n ? std::clamp(table[idx], 0, 255) : 0;
            }
            // A half turn maps the tip onto itself, so one distance fills two opposite pixels.
            t.mask[std::size_t(hh + y) * std::size_t(t.width) + std::size_t(wh + x)] = BYTE(a);
            t.mask[std::size_t(hh - y) * std::size_t(t.width) + std::size_t(wh - x)] = BYTE(a);
        }
    }
    return t;
}
