/*
 * Computes brush tips from formulas instead of reading them from a file. Each generator fills a
 * square, row by row, with one coverage byte a pixel, from 0 for none to 255 for full, and TipOf
 * wraps it as a BrushTip. DefaultBrushSets calls the generators with fixed sizes and groups the
 * tips under file names; it only builds them in memory.
 */
#include "models/brush_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Rounds to the nearest byte, so 0.5 gives 128. The clamp comes before the cast, which would
// otherwise wrap values out of range.
BYTE CoverageByte(double v) { return static_cast<BYTE>(std::clamp(std::lround(v * 255.0), 0L, 255L)); }

BrushTip TipOf(int w, int h, std::vector<BYTE> coverage)
{
    BrushTip tip = BrushTip::FromRecord(20, 100, w, h, std::move(coverage));
    return tip;
}

// Coverage of a pixel whose centre lies at distance d from an edge at
// distance r: 1 inside, 0 outside, a linear ramp over one pixel.
double EdgeCoverage(double d, double r) { return std::clamp(r - d + 0.5, 0.0, 1.0); }

} // namespace

BrushTip MakeRoundTip(int diameter, double hardness)
{
    const int n = std::max(1, diameter);
    const double c = n / 2.0, r = n / 2.0;
    const double inner = std::clamp(hardness, 0.0, 1.0) * r;
    std::vector<BYTE> cov(std::size_t(n) * std::size_t(n));
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            double v;
            // Full hardness must take this branch, as r - inner would be 0 in the fall-off below.
            // Tiny tips take it to stay visible: at diameter 2 each pixel centre is 0.707 from the
            // middle and gets 202, where a fall-off from hardness 0 would give 53.
            if (hardness >= 1.0 || n <= 2) {
                v = EdgeCoverage(d, r);
            } else if (d <= inner) {
                v = 1.0;
            } else {
                // Smooth fall-off from the hard core to nothing at the rim.
                const double t = std::clamp((d - inner) / (r - inner), 0.0, 1.0);
                // The slope is zero at both ends of the ramp, so neither the core nor the rim
                // shows a hard ring. Halfway, t = 0.5 gives 0.5.
                v = 1.0 - t * t * (3.0 - 2.0 * t);
            }
            cov[std::size_t(y) * std::size_t(n) + std::size_t(x)] = CoverageByte(v);
        }
    }
    return TipOf(n, n, std::move(cov));
}

BrushTip MakeEllipseTip(int width, int height, double angleDegrees, double softness)
{
    // The longer dimension sets the side, so the ellipse fits at any angle.
    const int n = std::max({1, width, height});
    // Half-axes of at least 0.5 keep the divisions below away from zero.
    const double a = std::max(0.5, width / 2.0), b = std::max(0.5, height / 2.0);
    const double t = angleDegrees * std::numbers::pi / 180.0;
    const double cs = std::cos(t), sn = std::sin(t);
    const double c = n / 2.0;
    std::vector<BYTE> cov(std::size_t(n) * std::size_t(n));
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double dx = x + 0.5 - c, dy = y + 0.5 - c;
            // Turns the pixel's offset into the ellipse's own axes and scales it by the half-axes.
            const double u = (dx * cs + dy * sn) / a, v = (-dx * sn + dy * cs) / b;
            const double rho = std::sqrt(u * u + v * v); // 1 on the rim
            // The ramp is at least about one pixel wide across the shorter half-axis. For a 13 x 3
            // tip with softness 0.1, 1 / 1.5 = 0.67 wins.
            const double edge = std::max(softness, 1.0 / std::min(a, b));
            const double k = std::clamp((1.0 - rho) / edge + 0.5, 0.0, 1.0);
            cov[std::size_t(y) * std::size_t(n) + std::size_t(x)] = CoverageByte(k);
        }
    }
    return TipOf(n, n, std::move(cov));
}

BrushTip MakeSquareTip(int side)
{
    const int n = std::max(1, side);
    return TipOf(n, n, std::vector<BYTE>(std::size_t(n) * std::size_t(n), BYTE(255)));
}

BrushTip MakeStarTip(int diameter)
{
    const int n = std::max(3, diameter);
    const double c = n / 2.0, outer = n / 2.0 - 0.5, inner = outer * 0.42;
    // Ten corners alternating between the outer and inner radius.
    double px[10], py[10];
    for (int i = 0; i < 10; ++i) {
        // Corner 0 points towards row 0, and the others follow in steps of 36 degrees.
        const double ang = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double r = (i % 2 == 0) ? outer : inner;
        px[i] = c + r * std::cos(ang);
        py[i] = c + r * std::sin(ang);
    }
    std::vector<BYTE> cov(std::size_t(n) * std::size_t(n));
    const int ss = 4; // 4 x 4 samples a pixel
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            int hits = 0;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    const double qx = x + (sx + 0.5) / ss, qy = y + (sy + 0.5) / ss;
                    bool in = false;
                    // Even-odd test: each edge crossed to the right of the sample flips in. j
                    // trails i, starting at 9, which closes the outline. The first condition also
                    // rules out level edges, so the division is never by zero.
                    for (int i = 0, j = 9; i < 10; j = i++) {
                        if ((py[i] > qy) != (py[j] > qy) &&
                            qx < (px[j] - px[i]) * (qy - py[i]) / (py[j] - py[i]) + px[i])
                            in = !in;
                    }
                    hits += in;
                }
            }
            // 8 hits of 16 give 127, and all 16 give 255.
            cov[std::size_t(y) * std::size_t(n) + std::size_t(x)] = static_cast<BYTE>(hits * 255 / (ss * ss));
        }
    }
    return TipOf(n, n, std::move(cov));
}

// Scatters soft-edged discs over the tip. The draws from next() are separate statements in a fixed
// order, angle, radius, then size; reordering them changes the pattern for a given seed.
BrushTip MakeSpeckleTip(int diameter, int specks, unsigned seed)
{
    const int n = std::max(4, diameter);
    std::vector<double> acc(std::size_t(n) * std::size_t(n), 0.0);
    unsigned state = seed;
    auto next = [&state] { // small LCG: the same pattern on every machine
        state = state * 1103515245u + 12345u;
        return ((state >> 16) & 0x7FFF) / 32767.0;
    };
    const double c = n / 2.0;
    for (int s = 0; s < specks; ++s) {
        const double ang = next() * 2 * std::numbers::pi;
        // The square root spreads the specks evenly over the disc's area; without it they would
        // crowd the centre.
        const double rad = std::sqrt(next()) * (n / 2.0 - 2.0);
        const double sx = c + rad * std::cos(ang), sy = c + rad * std::sin(ang);
        const double sr = 0.8 + next() * n / 16.0;
        // Visits only the box around the speck, cut to the tip's bounds, so a speck near the rim
        // cannot write outside acc.
        for (int y = std::max(0, int(sy - sr - 1)); y < std::min(n, int(sy + sr + 2)); ++y)
            for (int x = std::max(0, int(sx - sr - 1)); x < std::min(n, int(sx + sr + 2)); ++x) {
                const double d = std::hypot(x + 0.5 - sx, y + 0.5 - sy);
                double& a = acc[std::size_t(y) * std::size_t(n) + std::size_t(x)];
                // Taking the maximum merges overlapping specks without pushing coverage above 1.
                a = std::max(a, EdgeCoverage(d, sr));
            }
    }
    std::vector<BYTE> cov(acc.size());
    for (std::size_t i = 0; i < acc.size(); ++i)
        cov[i] = CoverageByte(acc[i]);
    return TipOf(n, n, std::move(cov));
}

std::vector<BrushSetFile> DefaultBrushSets()
{
    std::vector<BrushSetFile> sets;
    BrushSetFile basic{"Basic.pbr", {}};
    // Tip order matters: StartUp picks the fourth tip of the first set by name. Among these three
    // sets that is the hard round tip of diameter 9.
    for (int d : {1, 3, 5, 9, 13, 19, 27})
        basic.tips.push_back(MakeRoundTip(d, 1.0));
    for (int d : {5, 9, 13, 17, 21, 27, 35, 45, 65, 100, 200, 300})
        basic.tips.push_back(MakeRoundTip(d, 0.0));
    sets.push_back(std::move(basic));

    BrushSetFile calli{"Calligraphy.pbr", {}};
    for (int size : {7, 13, 21, 35})
        for (double angle : {45.0, -45.0})
            calli.tips.push_back(MakeEllipseTip(size, std::max(2, size / 4), angle, 0.1));
    for (int size : {13, 27})
        calli.tips.push_back(MakeEllipseTip(size, size / 2, 0.0, 0.6));
    sets.push_back(std::move(calli));

    BrushSetFile special{"Special.pbr", {}};
    for (int side : {4, 9, 16})
        special.tips.push_back(MakeSquareTip(side));
    for (int d : {17, 33, 55})
        special.tips.push_back(MakeStarTip(d));
    for (int d : {25, 45, 70})
        special.tips.push_back(MakeSpeckleTip(d, d / 2, unsigned(d)));
    sets.push_back(std::move(special));
    return sets;
}
