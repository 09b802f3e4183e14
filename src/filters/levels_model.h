// The levels dialog's arithmetic: four channels of five levels (master, red,
// green, blue), the transfer they make, the three byte tables the levels
// filter maps through, and the gamma thumb's place between black and white.
#pragma once

#include <array>
#include <cstdint>

class Bitmap;

namespace filters {

struct LevelsChannel {
    double dInBlack = 0;
    double dGamma = 1.0;
    double dInWhite = 255;
    double dOutBlack = 0;
    double dOutWhite = 255;
};

// Index 0 the master channel (all colours), 1..3 red, green, blue.
using LevelsChannels = std::array<LevelsChannel, 4>;

// Colour t (0 red, 1 green, 2 blue) at x in 0..1 through its own channel, then
// the master one.
double LevelsTransfer(const LevelsChannels& channels, int t, double x);

// tables[t][v] = 255 x transfer, cut to 0..255 (also for infinite or NaN
// results of unbounded output levels).
using LevelsTableSet = std::array<std::array<std::uint8_t, 256>, 3>;
LevelsTableSet BuildLevelsTables(const LevelsChannels& channels);

// The five levels of every channel flattened (channel by channel, in the
// order of LevelsChannel) and back: how the levels filter takes its values.
constexpr int kLevelsValueCount = 20;
void LevelsToValues(const LevelsChannels& channels, double* values);
LevelsChannels LevelsFromValues(const double* values);

// The gamma thumb's position for gamma between black and white thumbs, and
// the gamma a thumb position stands for; the gamma is kept when black equals
// white.
int GammaThumbPosition(double black, double white, double gamma);
double GammaFromThumb(int black, int white, int thumb, double gamma);

// Bounds the shown levels as typed: black to 0..white, gamma to 0.1..10,
// white to black..255; the output levels stay as typed.
void BoundLevels(LevelsChannel& levels);

// Per component value counts of a 24-bit bitmap: [0] red, [1] green, [2] blue.
using Histograms = std::array<std::array<std::int64_t, 256>, 3>;
Histograms CountHistograms(const Bitmap& bitmap);
// The height of bin count in a box `height` high: count x height / max, 0
// when the maximum is 0.
int HistogramHeight(std::int64_t count, std::int64_t max, int height);

} // namespace filters
