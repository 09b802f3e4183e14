/*
 * Runs a colour value through two levels stages and samples the result at all 256 byte values,
 * giving one lookup table per colour. The same levels also travel as a flat array of doubles,
 * whose write and read order must match. Further helpers convert between gamma and a thumb
 * position on a logarithmic scale, keep the input levels ordered, and count and scale histograms.
 */
#include "filters/levels_model.h"

#include <algorithm>
#include <cmath>

#include "platform/bitmap.h"

namespace filters {

double LevelsTransfer(const LevelsChannels& channels, int t, double x)
{
    for (int j : {t + 1, 0}) {
        const LevelsChannel& c = channels[static_cast<std::size_t>(j)];
        // Equal input levels would divide by zero; the bare difference acts as a threshold
        // instead: at 100/100, byte 200 gives 100, far past white, and byte 50 gives -50.
        if (c.dInWhite != c.dInBlack)
            x = (255.0 * x - c.dInBlack) / (c.dInWhite - c.dInBlack);
        else
            x = 255.0 * x - c.dInBlack;
        // A negative base with a fractional exponent gives NaN, so values below black are raised
        // by magnitude and get their sign back.
        if (c.dGamma != 0.0)
            x = x >= 0 ? std::pow(x, 1.0 / c.dGamma) : -std::pow(-x, 1.0 / c.dGamma);
        if (c.dOutWhite >= c.dOutBlack)
            x = x * (c.dOutWhite - c.dOutBlack) + c.dOutBlack;
        else
            x = c.dOutBlack - x * (c.dOutBlack - c.dOutWhite);
        x = x / 255.0;
    }
    return x;
}

LevelsTableSet BuildLevelsTables(const LevelsChannels& channels)
{
    LevelsTableSet tables{};
    for (int t = 0; t < 3; ++t) {
        for (int v = 0; v < 256; ++v) {
            const double e = std::trunc(255.0 * LevelsTransfer(channels, t, v / 255.0));
            // Typed output levels are unbounded: clamp before converting, and
            // a NaN (0 x infinity) counts as black.
            std::uint8_t out = 0;
            if (e >= 255.0)
                out = 255;
            else if (e > 0.0)
                out = static_cast<std::uint8_t>(e);
            tables[static_cast<std::size_t>(t)][static_cast<std::size_t>(v)] = out;
        }
    }
    return tables;
}

void LevelsToValues(const LevelsChannels& channels, double* values)
{
    for (const LevelsChannel& c : channels) {
        *values++ = c.dInBlack;
        *values++ = c.dGamma;
        *values++ = c.dInWhite;
        *values++ = c.dOutBlack;
        *values++ = c.dOutWhite;
    }
}

LevelsChannels LevelsFromValues(const double* values)
{
    LevelsChannels channels;
    for (LevelsChannel& c : channels) {
        c.dInBlack = *values++;
        c.dGamma = *values++;
        c.dInWhite = *values++;
        c.dOutBlack = *values++;
        c.dOutWhite = *values++;
    }
    return channels;
}

int GammaThumbPosition(double black, double white, double gamma)
{
    const double h = (white - black) / 2.0;
    const double c = black + h;
    // Gamma 1 sits at the centre, 10 at black and 0.1 at white: for 0..255, gamma 10 gives
    // trunc(-127.5 + 127.5 + 0.5) = 0.
    const double p = std::trunc(h * std::log10(1.0 / gamma) + c + 0.5);
    if (!std::isfinite(p))
        return static_cast<int>(std::clamp(c, -1e9, 1e9));
    return static_cast<int>(std::clamp(p, -1e9, 1e9));
}

double GammaFromThumb(int black, int white, int thumb, double gamma)
{
    const double h = (white - black) / 2.0;
    if (h == 0.0)
        return gamma;
    const double c = black + h;
    return 1.0 / std::pow(10.0, (thumb - c) / h);
}

void BoundLevels(LevelsChannel& levels)
{
    // White is cut to 0..255 before it limits black, and then black limits white, so both clamps
    // get ordered bounds: black 200 with white 100 becomes 100 and 100.
    levels.dInBlack = std::clamp(levels.dInBlack, 0.0, std::clamp(levels.dInWhite, 0.0, 255.0));
    levels.dGamma = std::clamp(levels.dGamma, 0.1, 10.0);
    levels.dInWhite = std::clamp(levels.dInWhite, levels.dInBlack, 255.0);
}

Histograms CountHistograms(const Bitmap& bitmap)
{
    Histograms h{};
    if (!bitmap.IsAllocated() || bitmap.GetBitsPerPixel() != 24)
        return h;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const std::uint8_t* row = bitmap.RowPtr(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x, row += 3) {
            ++h[2][row[0]];
            ++h[1][row[1]];
            ++h[0][row[2]];
        }
    }
    return h;
}

int HistogramHeight(std::int64_t count, std::int64_t max, int height)
{
    // Multiplying first keeps the fraction: 1 of 3 at height 100 gives 33, not 0.
    return max > 0 ? static_cast<int>(count * height / max) : 0;
}

} // namespace filters
