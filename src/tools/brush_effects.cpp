/*
 * Computes the altered picture that an effect brush paints with, one function per effect.
 * ComputeBrushEffect rejects bad arguments, brings size and intensity into range and hands over to
 * the function for the kind; the functions rely on those ranges and check nothing themselves. Each
 * reads W and writes the whole of E, both packed rows of three bytes per pixel without padding.
 * The two buffers must not overlap, since many effects read pixels away from the one they write.
 * Random effects build their own generator from a seed, so equal input gives an equal picture.
 */
#include "tools/brush_effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/random.h"

namespace {

BYTE Clamp255(int v) { return static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Byte offset of a pixel's first channel; add 0 to 2 for the channel. Widening before the
// multiplication keeps large pictures from overflowing int.
std::size_t Px(int x, int y, int w) { return (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3; }

// Three draws only: the sum's mean is -0.866, not 0, and the effects rely on that bias.
double Gauss3(RandomGenerator& rng)
{
    const int r1 = rng.Next() & 0x7FFF, r2 = rng.Next() & 0x7FFF, r3 = rng.Next() & 0x7FFF;
    // With 15-bit draws the result runs from about -3.46 to 1.73.
    return (r1 + r2 + r3) * 5.28596089837e-05 - 3.46410161514;
}

void Grey(const BYTE* W, int w, int h, BYTE* E)
{
    const std::size_t n = std::size_t(w) * std::size_t(h);
    for (std::size_t i = 0; i < n; ++i) {
        // The weights add up to 256, so the shift maps 255 back to 255 and the sum needs no clamp.
        const BYTE y = static_cast<BYTE>((77 * W[i * 3] + 150 * W[i * 3 + 1] + 29 * W[i * 3 + 2]) >> 8);
        E[i * 3] = E[i * 3 + 1] = E[i * 3 + 2] = y;
    }
}

// Shows the picture through tiles of s pixels, each a view shrunk by two around the tile's centre.
// cx is that centre and kx the distance from it: with s = 4, output columns 2 to 5 read columns 0,
// 2, 4 and 6. s must be at least 2, because with half = 0 the counters would never reach the step
// to the next tile.
void GlassTile(const BYTE* W, int w, int h, int s, BYTE* E)
{
    const int half = s / 2, rest = s % 2;
    int cy = 0, ky = 0;
    for (int y = 0; y < h; ++y) {
        const int sy = std::clamp(cy + 2 * ky, 0, h - 1);
        if (++ky == half) {
            cy += s;
            ky = -(half + rest);
        }
        int cx = 0, kx = 0;
        for (int x = 0; x < w; ++x) {
            const int sx = cx + 2 * kx;
            // A column outside the picture falls back to the pixel's own column, while rows are
            // clamped to the edge instead.
            std::memcpy(E + Px(x, y, w), W + Px(sx >= 0 && sx < w ? sx : x, sy, w), 3);
            if (++kx == half) {
                cx += s;
                kx = -(half + rest);
            }
        }
    }
}

void RowShift(const BYTE* W, int w, int h, int s, std::uint32_t seed, BYTE* E)
{
    RandomGenerator rng(seed);
    const int n = s + 1;
    for (int y = 0; y < h; ++y) {
        // One draw per row, so the row moves as a whole. With s = 4 a non-negative draw gives
        // shifts of -2 to 2.
        const int o = rng.Next() % n - n / 2;
        for (int x = 0; x < w; ++x) {
            const int sx = ((x + o) % w + w) % w; // wraps even when the shift exceeds the width
            std::memcpy(E + Px(x, y, w), W + Px(sx, y, w), 3);
        }
    }
}

void Scatter(const BYTE* W, int w, int h, int s, std::uint32_t seed, BYTE* E)
{
    RandomGenerator rng(seed);
    const int n = static_cast<int>(s + 1.0), half = n / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Three draws per pixel in this order; adding, dropping or swapping one changes the
            // picture a seed gives.
            const int dx = rng.Next() % n - half;
            const int dy = rng.Next() % n - half;
            const int a = rng.Next() % 6 - 3;
            // a is an angle in whole radians. The sine scales only the horizontal offset and the
            // cosine only the vertical one, so a = 0 moves the source purely up or down.
            const int sx = static_cast<int>(std::floor(std::sin(double(a)) * dx) + x);
            const int sy = static_cast<int>(std::floor(std::cos(double(a)) * dy) + y);
            const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
            std::memcpy(E + Px(x, y, w), W + (inside ? Px(sx, sy, w) : Px(x, y, w)), 3);
        }
}

void Pixelate(const BYTE* W, int w, int h, int s, BYTE* E)
{
    for (int by = 0; by < h; by += s)
        for (int bx = 0; bx < w; bx += s) {
            // Blocks at the right and bottom edges are cut short, and count below is their true
            // area: with w = 10 and s = 4 the last block averages columns 8 and 9 only. It is
            // never zero, as bx < w and by < h.
            const int ex = std::min(bx + s, w), ey = std::min(by + s, h);
            long long sum[3] = {0, 0, 0};
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += W[Px(x, y, w) + std::size_t(c)];
            const long long count = (long long)(ex - bx) * (ey - by);
            const BYTE mean[3] = {BYTE(sum[0] / count), BYTE(sum[1] / count), BYTE(sum[2] / count)};
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x)
                    std::memcpy(E + Px(x, y, w), mean, 3);
        }
}

void Canvas(const BYTE* W, int w, int h, BYTE* E)
{
    const signed char* t = CanvasTexture();
    for (int y = 0; y < h; ++y) {
        const signed char* row = t + (y % 128) * 128;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                E[Px(x, y, w) + std::size_t(c)] = Clamp255(W[Px(x, y, w) + std::size_t(c)] + row[x % 128]);
    }
}

void Noise(const BYTE* W, int w, int h, int k, BYTE* E)
{
    const double f = k / 100.0;
    const std::size_t n = std::size_t(w) * std::size_t(h) * 3;
    // Zero strength would add 0 to each byte, so a plain copy gives the same result without the
    // draws.
    if (f == 0) {
        std::memcpy(E, W, n);
        return;
    }
    RandomGenerator rng(0); // every stroke gets the same noise
    // n counts bytes, not pixels, so each channel gets its own draw and the noise is coloured. At
    // full strength the offset runs from -439 to 219.
    for (std::size_t i = 0; i < n; ++i)
        E[i] = Clamp255(W[i] + static_cast<int>(Gauss3(rng) * f * 127));
}

void Tiles(const BYTE* W, int w, int h, int s, BYTE* E)
{
    for (int y = 0; y < h; ++y) {
        // Takes the last row of each strip of s rows: with s = 16, y = 0 gives 15.16, so row 15,
        // and y = 1 gives row 31. The 0.01 keeps rounding error from dropping the product below
        // the whole number. The remainder starts the next small copy of the picture.
        const int sy = static_cast<int>(s * (y + 1 - 1.0 / s + 0.01)) % h;
        for (int x = 0; x < w; ++x)
            std::memcpy(E + Px(x, y, w), W + Px(int((long long)x * s % w), sy, w), 3);
    }
}

void Colorize(const BYTE* W, int w, int h, COLORREF fg, BYTE* E)
{
    int a[256], b[256], c[256];
    for (int i = 0; i < 256; ++i) {
        // Each weighted part is cut to a whole number on its own, so white sums to 76 + 150 + 28 =
        // 254 and the products below stay within a byte.
        a[i] = static_cast<int>(0.3 * i);
        b[i] = static_cast<int>(0.59 * i);
        c[i] = static_cast<int>(0.11 * i);
    }
    const int fr = GetRValue(fg), fgg = GetGValue(fg), fb = GetBValue(fg);
    const std::size_t n = std::size_t(w) * std::size_t(h);
    for (std::size_t i = 0; i < n; ++i) {
        const int l = a[W[i * 3]] + b[W[i * 3 + 1]] + c[W[i * 3 + 2]];
        E[i * 3] = BYTE(fr * l / 255);
        E[i * 3 + 1] = BYTE(fgg * l / 255);
        E[i * 3 + 2] = BYTE(fb * l / 255);
    }
}

// Replaces a channel by a middle value of the dark values (under 100) in its 3 x 3 neighbourhood,
// so dark detail spreads into brighter pixels beside it. The top and bottom rows keep the copy
// made first, which is why only the columns need clipping below.
void DarkMedian(const BYTE* W, int w, int h, BYTE* E)
{
    std::memcpy(E, W, std::size_t(w) * std::size_t(h) * 3);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                int v[9], n = 0;
                for (int yy = y - 1; yy <= y + 1; ++yy)
                    for (int xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx) {
                        const int value = W[Px(xx, yy, w) + std::size_t(ch)];
                        if (value < 100)
                            v[n++] = value;
                    }
                // The odd case reads v[n / 2 + 1], which one value would not fill. Three values
                // 10, 20, 40 give (20 + 40) / 2 = 30; two values 10, 20 give 20.
                if (n < 2)
                    continue;
                for (int i = 1; i < n; ++i) // at most nine values: insertion sort
                    for (int j = i; j > 0 && v[j - 1] > v[j]; --j)
                        std::swap(v[j - 1], v[j]);
                // The odd and even cases are the other way round from a median; kept as the effect looks.
                E[Px(x, y, w) + std::size_t(ch)] = BYTE(n % 2 ? (v[n / 2] + v[n / 2 + 1]) >> 1 : v[n / 2]);
            }
}

void Fibres(const BYTE* W, int w, int h, std::uint32_t seed, BYTE* E)
{
    static const int kWeave[4][4] = {{2, 1, 0, 1}, {1, 0, -1, 0}, {0, -1, -2, -1}, {1, 0, -1, 0}};
    constexpr int depth = 20, detail = 20;
    RandomGenerator rng(seed);
    // Rows are visited 0, 4, 8 and so on, then 1, 5, 9. This order decides which draws land on
    // which row, so plain top-to-bottom order would change the picture for a given seed.
    for (int pass = 0; pass < 4; ++pass)
        for (int y = pass; y < h; y += 4)
            for (int x = 0; x < w; ++x) {
                // One draw serves all three channels, which keeps the grain grey. It adds -69 to
                // 34, on top of a weave of -40 to 40.
                const int n = static_cast<int>(Gauss3(rng) * detail);
                const int p = depth * kWeave[y % 4][x % 4];
                for (int c = 0; c < 3; ++c)
                    E[Px(x, y, w) + std::size_t(c)] = Clamp255(p + n + W[Px(x, y, w) + std::size_t(c)]);
            }
}

void OldPhoto(const BYTE* W, int w, int h, int k, BYTE* E)
{
    double S[256], M[256];
    for (int i = 0; i < 256; ++i) {
        S[i] = 1.075 - 1.0 / ((255 - i) / 16.0 + 1.0);
        const double d = (i - 127) / 127.0;
        M[i] = (1.0 - d * d) * 0.667;
    }
    // Builds a tone table for strength f: 1 and above uses M, strongest in the midtones, and
    // anything lower uses S, which fades towards white. With k = 50, grey 127 becomes 160 in red
    // and 79 in blue; with k = 0 both tables leave the value alone.
    auto lookup = [&](double f, BYTE* table) {
        for (int i = 0; i < 256; ++i)
            table[i] = Clamp255(i + static_cast<int>(f * (f < 1 ? S[i] : M[i])));
    };
    BYTE red[256], blue[256];
    lookup(k, red);
    lookup(-k, blue);
    const std::size_t n = std::size_t(w) * std::size_t(h);
    for (std::size_t i = 0; i < n; ++i) {
        const BYTE* p = W + i * 3;
        const int l = (std::max({p[0], p[1], p[2]}) + std::min({p[0], p[1], p[2]})) / 2;
        // Darkens and flattens the lightness first: 0 becomes 39 and 255 becomes 198.
        const BYTE v = Clamp255(((l * 90 / 100 - 128) * 70 / 100) + 128);
        E[i * 3] = red[v];
        E[i * 3 + 1] = v;
        E[i * 3 + 2] = blue[v];
    }
}

// The canvas: smoothed noise from a fixed seed over a 128 x 128 tile (so
// it repeats only at 128), centred on 0 and held to -75..75. The first row
// starts with a fixed run so the table can be recognised.
std::array<signed char, 128 * 128> MakeCanvas()
{
    constexpr int N = 128;
    RandomGenerator rng(0x43414E56u);
    std::vector<double> r(N * N);
    for (double& v : r)
        v = rng.Next() / 32767.0 - 0.5;
    std::vector<double> s(N * N);
    double sum = 0;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // A weave-like grain: more weight along the rows than down the columns.
            double v = 0;
            // Neighbours wrap round the tile, so the smoothed grain has no seam where it repeats.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    v += r[((y + dy + N) % N) * N + (x + dx + N) % N] * (dy == 0 ? 2.0 : 1.0);
            s[y * N + x] = v;
            sum += v;
        }
    const double mean = sum / (N * N);
    std::array<signed char, N * N> t{};
    // The clamp comes before the cast because the scaled value may not fit a signed char.
    for (int i = 0; i < N * N; ++i)
        t[i] = static_cast<signed char>(std::clamp(static_cast<int>(std::lround((s[i] - mean) * 30.0)), -75, 75));
    static const signed char kStart[8] = {0, 5, -3, -13, 13, 10, -11, 6};
    std::copy_n(kStart, 8, t.begin());
    return t;
}

} // namespace

const signed char* CanvasTexture()
{
    // Built on the first call and kept until the program ends, so callers may hold the pointer but
    // must not free it.
    static const std::array<signed char, 128 * 128> table = MakeCanvas();
    return table.data();
}

// The kind numbers have gaps, so they are listed rather than tested as a range. A kind added here
// also needs a case in ComputeBrushEffect, or that returns true with E unfilled.
bool IsEffectKind(int kind)
{
    switch (kind) {
    case EFFECT_GREY: case EFFECT_GLASS_TILE: case EFFECT_ROW_SHIFT: case EFFECT_SCATTER: case EFFECT_PIXELATE:
    case EFFECT_CANVAS: case EFFECT_NOISE: case EFFECT_TILES: case EFFECT_COLORIZE: case EFFECT_DARK_MEDIAN:
    case EFFECT_FIBRES: case EFFECT_OLD_PHOTO: return true;
    default: return false;
    }
}

bool ComputeBrushEffect(int kind, const BYTE* W, int w, int h, const EffectParams& p, BYTE* E)
{
    if (!IsEffectKind(kind) || !W || !E || w <= 0 || h <= 0)
        return false;
    // At least 1: Pixelate steps by s and would never advance with 0, and Tiles divides by it.
    const int s = std::max(1, p.size);
    const int k = std::clamp(p.intensity, 0, 100);
    switch (kind) {
    case EFFECT_GREY: Grey(W, w, h, E); break;
    case EFFECT_GLASS_TILE: GlassTile(W, w, h, std::max(2, s), E); break;
    case EFFECT_ROW_SHIFT: RowShift(W, w, h, s, p.timeSeed, E); break;
    case EFFECT_SCATTER: Scatter(W, w, h, s, p.timeSeed, E); break;
    case EFFECT_PIXELATE: Pixelate(W, w, h, s, E); break;
    case EFFECT_CANVAS: Canvas(W, w, h, E); break;
    case EFFECT_NOISE: Noise(W, w, h, k, E); break;
    case EFFECT_TILES: Tiles(W, w, h, s, E); break;
    case EFFECT_COLORIZE: Colorize(W, w, h, p.foreground, E); break;
    case EFFECT_DARK_MEDIAN: DarkMedian(W, w, h, E); break;
    case EFFECT_FIBRES: Fibres(W, w, h, p.timeSeed, E); break;
    case EFFECT_OLD_PHOTO: OldPhoto(W, w, h, k, E); break;
    }
    return true;
}
