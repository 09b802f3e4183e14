// Point filters: each output channel depends only on its input pixel.
// Brightness/contrast, gamma, colorize, threshold, posterize, solarize,
// levels and old photo. Without a floating selection they map the displayed
// bitmap in place.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "filters/filter_support.h"
#include "image/paint_image.h"

using filters::ApplyInput;
using filters::BeginFilterPass;

namespace {

using Table = BYTE[256];

// Maps byte 0 (blue), 1 (green) and 2 (red) of every pixel through its table.
void MapChannels(const filters::FilterPass& pass, const Table& blue, const Table& green, const Table& red)
{
    // Each table entry is the finished output byte, so the cost per pixel is three lookups
    // whatever formula filled the tables.
    filters::ApplyRowMapper(pass, [&](BYTE* row, int n) {
        for (int j = 0; j < n; ++j, row += 3) {
            row[0] = blue[row[0]];
            row[1] = green[row[1]];
            row[2] = red[row[2]];
        }
    });
}

void MapAll(const filters::FilterPass& pass, const Table& table) { MapChannels(pass, table, table, table); }

// A double turned into an int without undefined behaviour: NaN gives
// fallback, values beyond the int range the nearest end.
int SafeTrunc(double v, int fallback = 0)
{
    if (std::isnan(v))
        return fallback;
    // The clamp has to come before the cast, because casting a double outside the int range is
    // undefined. Both limits are exact as doubles.
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

} // namespace

// Brightness scales a value from 0, then contrast stretches the result around 128; 0 for both
// changes nothing.
void CPaintImage::BrightnessContrast(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                                     int nBrightness, int nContrast, BOOL bApply)
{
    const auto pass = BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply, ApplyInput::Display);
    if (pass.IsEmpty())
        return;
    // The formula depends on the value alone, so it is evaluated once per value.
    const std::int64_t b = static_cast<std::int64_t>(nBrightness) + 100;
    const std::int64_t k = static_cast<std::int64_t>(nContrast) + 100;
    Table table;
    for (int c = 0; c < 256; ++c) {
        // With brightness 20 and contrast 50, c = 100 becomes t = 120, then u = -8 * 150 / 100 +
        // 128 = 116. t is not clamped in between, so a value pushed past 255 can still be brought
        // back by a negative contrast.
        const std::int64_t t = c * b / 100;
        const std::int64_t u = (t - 128) * k / 100 + 128;
        table[c] = static_cast<BYTE>(u >= 255 ? 255 : (u <= 0 ? 0 : u));
    }
    MapAll(pass, table);
}

void CPaintImage::Gamma(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, double dGamma,
                        BOOL bApply)
{
    const auto pass = BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply, ApplyInput::Display);
    if (pass.IsEmpty())
        return;
    // pow(0, negative) has no finite value: a negative exponent counts as 0,
    // a value that is not a number as 1 (no change).
    if (std::isnan(dGamma))
        dGamma = 1.0;
    else if (dGamma < 0.0)
        dGamma = 0.0;
    Table table;
    // Works on values scaled to 0..1: gamma 2 takes 128 to 64, and exponents below 1 brighten. Any
    // positive finite exponent keeps 0 and 255 in place, while exponent 0 turns every entry into
    // 255, as pow(0, 0) is 1.
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<BYTE>(std::clamp(SafeTrunc(std::pow(i / 255.0, dGamma) * 255.0), 0, 255));
    MapAll(pass, table);
}

// Each channel moves towards its target by its own percentage: amount 0 keeps the channel, 100
// replaces it with the target.
void CPaintImage::Colorize(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                           int nAmountRed, int nAmountGreen, int nAmountBlue, int nTargetRed, int nTargetGreen,
                           int nTargetBlue, BOOL bApply)
{
    const auto pass = BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply, ApplyInput::Display);
    if (pass.IsEmpty())
        return;
    // In range (amounts 0..100, targets 0..255) the mix stays in 0..255; the
    // clamp only keeps out-of-range values from wrapping.
    auto build = [](Table& table, int amount, int target) {
        // Multiplied in 64 bits, as two large ints could overflow. For amount 25 and target 200
        // this is 5000, and c = 100 becomes (7500 + 5000) / 100 = 125.
        const double ta = static_cast<double>(static_cast<std::int64_t>(target) * amount);
        for (int c = 0; c < 256; ++c)
            table[c] = static_cast<BYTE>(std::clamp(SafeTrunc((c * (100.0 - amount) + ta) / 100.0), 0, 255));
    };
    Table red, green, blue;
    build(red, nAmountRed, nTargetRed);
    build(green, nAmountGreen, nTargetGreen);
    build(blue, nAmountBlue, nTargetBlue);
    // MapChannels takes the tables in the pixel's byte order, blue first.
    MapChannels(pass, blue, green, red);
}

void CPaintImage::Threshold(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nLevel,
                            BOOL bApply)
{
    const auto pass = BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply, ApplyInput::Display);
    filters::ApplyRowMapper(pass, [nLevel](BYTE* row, int n) {
        for (int j = 0; j < n; ++j, row += 3) {
            // The brightest channel decides, so a pure blue of 255 turns white at any level up to
            // 255. The result depends on all three bytes together, which is why no per-channel
            // table is used here. A level of 0 or less makes everything white, one above 255
            // everything black.
            const BYTE v = std::max({row[0], row[1], row[2]}) >= nLevel ? 255 : 0;
            row[0] = row[1] = row[2] = v;
        }
    });
}

void CPaintImage::Posterize(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                            int nLevels, BOOL bApply)
{
    const auto pass = BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply, ApplyInput::Display);
    if (pass.IsEmpty())
        return;
    // At least two levels, so steps is never 0 in the division below.
    const double steps = static_cast<double>(std::max(nLevels, 2)) - 1.0;
    Table table;
    for (int v = 0; v < 256; ++v) {
        // q is the index of the nearest level, and q / steps spreads the levels evenly over
        // 0..255. With three levels, 100 gives q = 1 and becomes 127; the outer levels are exactly
        // 0 and 255.
        const double q = std::floor(steps * (v / 255.0) + 0.5);
        table[v] = static_cast<BYTE>(static_cast<int>(q / steps * 255.0));
    }
    MapAll(pass, table);
}

void CPaintImage::Solarize(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                           int nThreshold, BOOL bApply)
{
    const auto pass = BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply, ApplyInput::Display);
    if (pass.IsEmpty())
        return;
    // The threshold is a percentage of 255: 50 gives 127, so 127 stays as it is while 200 becomes
    // 55. At 100 no value lies above it and nothing is inverted.
    const std::int64_t t = static_cast<std::int64_t>(nThreshold) * 255 / 100;
    Table table;
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<BYTE>(c > t ? 255 - c : c);
    MapAll(pass, table);
}

void CPaintImage::Levels(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                         const LevelsTables* ppTables, BOOL bApply)
{
    // All three tables are required; one missing table leaves before a filter pass is begun.
    if (ppTables == nullptr || ppTables->pTable[0] == nullptr || ppTables->pTable[1] == nullptr ||
        ppTables->pTable[2] == nullptr)
        return;
    const auto pass = BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply, ApplyInput::Display);
    // The tables come in the order red, green, blue, but a pixel starts with blue, so the lookups
    // below cross over.
    const BYTE* red = ppTables->pTable[0];
    const BYTE* green = ppTables->pTable[1];
    const BYTE* blue = ppTables->pTable[2];
    filters::ApplyRowMapper(pass, [=](BYTE* row, int n) {
        for (int j = 0; j < n; ++j, row += 3) {
            row[0] = blue[row[0]];
            row[1] = green[row[1]];
            row[2] = red[row[2]];
        }
    });
}

// Turns the picture grey with reduced contrast, then tints it by moving red and blue in opposite
// directions. A positive intensity warms, a negative one cools and 0 leaves plain grey.
void CPaintImage::OldPhoto(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                           int nIntensity, BOOL bApply)
{
    const auto pass = BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply, ApplyInput::Display);
    if (pass.IsEmpty())
        return;
    double shadow[256];
    double middle[256];
    for (int i = 0; i < 256; ++i) {
        // shadow is filled backwards: it is strongest for dark values, about 1.02 at 0, and falls
        // to 0.075 at 255. middle peaks at 127 with 0.667 and is close to 0 at both ends.
        shadow[255 - i] = 1.075 - 1 / (i / 16.0 + 1.0);
        const double d = (i - 127.0) / 127.0;
        middle[i] = 0.667 * (1 - d * d);
    }
    const double p = nIntensity;
    // The channel being raised follows middle, the one being lowered follows shadow. At intensity
    // 20, grey 127 gets red 140 and blue 108.
    const double* redCurve = p > 0 ? middle : shadow;
    const double* blueCurve = -p > 0 ? middle : shadow;
    Table red, blue;
    for (int i = 0; i < 256; ++i) {
        red[i] = static_cast<BYTE>(std::clamp(i + SafeTrunc(std::clamp(p * redCurve[i], -512.0, 512.0)), 0, 255));
        blue[i] = static_cast<BYTE>(std::clamp(i + SafeTrunc(std::clamp(-p * blueCurve[i], -512.0, 512.0)), 0, 255));
    }
    filters::ApplyRowMapper(pass, [&](BYTE* row, int n) {
        for (int j = 0; j < n; ++j, row += 3) {
            const int lightness = (std::max({row[0], row[1], row[2]}) + std::min({row[0], row[1], row[2]})) / 2;
            // Darkens to 90 per cent, then pulls towards 128 by 70 per cent: lightness 200 gives
            // 164. Black becomes 39 and white 198, which leaves room for the tint at both ends.
            const int g = std::clamp((lightness * 90 / 100 - 128) * 70 / 100 + 128, 0, 255);
            row[0] = blue[g];
            row[1] = static_cast<BYTE>(g);
            row[2] = red[g];
        }
    });
}
