// Filters that draw random numbers: add noise, scatter, pixel shift and
// fibres. Each call draws from its own generator in the order the formulas
// give, so a fixed seed gives the same pixels.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "filters/filter_call.h"

using filters::FilterCall;

namespace {
using Byte = std::uint8_t;
}

// Draws from the generator that GlobalRandom() returns, so the values depend on whatever else has
// drawn from it. Fibers uses the overload below with its own call's generator instead.
double CPaintImage::GaussRandom() { return filters::GaussFrom(GlobalRandom()); }

double CPaintImage::GaussRandom(RandomGenerator& rng) { return filters::GaussFrom(rng); }

// With bIndependent 1, each channel gets its own Gaussian value scaled by its own amount. With 0,
// one value scaled by dRed serves the whole pixel, and dGreen and dBlue only decide whether their
// channels take it. Any other value draws nothing and adds zero.
void CPaintImage::AddNoise(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                           double dRed, double dGreen, double dBlue, int bIndependent, BOOL bApply)
{
    // Apply mode changes the displayed image (or the floating selection) row
    // by row in place.
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply, filters::ApplyInput::Display,
                    FilterCall::Input::RowByRow);
    filters::CallRandom random(bApply != 0, 0);
    if (!call.Valid())
        return;
    const bool independent = bIndependent == 1, shared = bIndependent == 0;
    // GaussFrom is counted as four draws, so three calls per pixel make 12 and one makes 4. The
    // counts must match what the loop takes, or the pixels would depend on how the rows are split
    // into bands.
    const int perPixel = independent ? 12 : (shared ? 4 : 0);
    const int w = call.AreaWidth(), h = call.AreaHeight();
    const std::uint32_t start = random.Gen().State();
    // Every pixel takes a fixed number of draws, so each band of rows can jump
    // ahead to its own part of the one sequence.
    filters::ParallelRows(h, std::int64_t(w) * (4 * perPixel + 3), [&](int r0, int r1) {
        // The product is formed in 64 bits, so large areas do not overflow int. With independent
        // noise, w = 100 and r0 = 10, the band skips 12 * 100 * 10 = 12000 draws.
        RandomGenerator gen(filters::AdvanceRandomState(start, std::uint64_t(perPixel) * w * r0));
        std::vector<Byte> row(static_cast<std::size_t>(3) * w);
        const double amount[3] = {dRed, dGreen, dBlue};
        for (int r = r0; r < r1; ++r) {
            std::memcpy(row.data(), call.AreaRow(r), row.size());
            for (int x = 0; x < w; ++x) {
                Byte* p = &row[std::size_t(3) * x];
                int n = 0;
                if (shared)
                    n = static_cast<int>(filters::GaussFrom(gen) * dRed * 127.0);
                for (int ch = 0; ch < 3; ++ch) { // red, green, blue
                    // The draw is made even for a channel whose amount is zero; skipping it would
                    // break the fixed count per pixel.
                    if (independent)
                        n = static_cast<int>(filters::GaussFrom(gen) * amount[ch] * 127.0);
                    if (amount[ch] > 0) {
                        Byte& v = p[2 - ch];
                        v = ClampToByte(v + n);
                    }
                }
            }
            call.WriteRow(r, row.data());
        }
    });
    // The bands drew from generators of their own, so the call's generator is moved here to where
    // a single pass over all h rows would have left it.
    random.Gen().Seed(filters::AdvanceRandomState(start, std::uint64_t(perPixel) * w * h));
}

// Swaps each pixel in turn with a random one at most nAmountX columns and nAmountY rows away.
// Later pixels see the earlier swaps, so the scan order is part of the result.
void CPaintImage::Spread(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                         int nAmountX, int nAmountY, BOOL bApply)
{
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (!call.Valid())
        return;
    // A negative amount would aim outside the area.
    const int ax = std::max(0, nAmountX), ay = std::max(0, nAmountY);
    const int cols = call.AreaWidth(), rows = call.AreaHeight();
    const std::size_t stride = std::size_t(3) * cols;
    // Exchanges never leave the area, so the exchange buffer holds only it.
    std::vector<Byte> exch(stride * rows);
    for (int r = 0; r < rows; ++r)
        std::memcpy(&exch[stride * r], call.AreaRow(r), stride);
    std::vector<Byte> result(stride * rows);
    filters::CallRandom random(call.Apply());
    // Picks a position in the window around v, cut off at the area's edges. For v = 5, amount = 2
    // and count = 10 the window is 3 to 7: a remainder of 0 gives 3, and 4094 gives 6.99, cut to
    // 6.
    auto pick = [&random](int v, int amount, int count) {
        const int lo = std::max(0, v - amount);
        const int hi = std::min(count - 1, v + amount);
        return static_cast<int>((random.Next() % 4095) / 4095.0 * (hi - lo) + lo);
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // The column is drawn before the row; exchanging the two lines would change the pixels
            // for a given seed.
            const int xs = pick(c, ax, cols);
            const int ys = pick(r, ay, rows);
            Byte* a = &exch[stride * ys + 3 * std::size_t(xs)];
            Byte* b = &exch[stride * r + 3 * std::size_t(c)];
            for (int ch = 0; ch < 3; ++ch)
                std::swap(a[ch], b[ch]);
            // The output is taken at once, because a later pixel may swap this position again. A
            // source pixel can therefore appear more than once in the result.
            std::memcpy(&result[stride * r + 3 * std::size_t(c)], b, 3);
        }
    }
    for (int r = 0; r < rows; ++r)
        call.WriteRow(r, &result[stride * r]);
}

// Type 1 moves each column up or down by its own offset; other types move each row sideways.
// Pixels pushed over one edge come back at the opposite one.
void CPaintImage::PixelShift(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                             int nAmount, int nType, BOOL bApply)
{
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    filters::CallRandom random(bApply != 0, filters::ClockSeed());
    if (!call.Valid())
        return;
    const int m = std::max(0, nAmount) + 1; // a negative amount would take a remainder by zero or less
    // Centres the offsets on zero: an amount of 4 gives m = 5 and offsets -2 to 2, while 5 gives m
    // = 6 and -3 to 2.
    const int half = m / 2;
    const int cols = call.AreaWidth(), rows = call.AreaHeight();
    // The remainder of a negative number is negative or zero in C++, so n is added back: -23 with
    // n = 10 gives -3, then 7.
    auto wrap = [](int v, int n) {
        v %= n;
        return v < 0 ? v + n : v;
    };
    std::vector<Byte> out(static_cast<std::size_t>(3) * cols);
    if (nType == 1) {
        std::vector<int> offs(static_cast<std::size_t>(cols));
        for (int c = 0; c < cols; ++c)
            offs[c] = random.Next() % m - half;
        // An offset can point to a row already written, so AreaRow must still give the unshifted
        // pixels after WriteRow.
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c)
                std::memcpy(&out[std::size_t(3) * c], call.AreaRow(wrap(r + offs[c], rows)) + 3 * c, 3);
            call.WriteRow(r, out.data());
        }
    } else {
        for (int r = 0; r < rows; ++r) {
            const int off = random.Next() % m - half;
            const Byte* src = call.AreaRow(r);
            for (int c = 0; c < cols; ++c)
                std::memcpy(&out[std::size_t(3) * c], src + 3 * wrap(c + off, cols), 3);
            call.WriteRow(r, out.data());
        }
    }
}

namespace {

// Indexed by mode, row % 4 and column % 4. An entry is multiplied by nDepth, so -2 at depth 10
// darkens by 20 before noise and gamma.
const int kFibrePatterns[9][4][4] = {
    {{2, 1, 0, 1}, {1, 0, -1, 0}, {0, -1, -2, -1}, {1, 0, -1, 0}},
    {{-1, 0, 1, 2}, {0, 1, 2, 1}, {1, 2, 1, 0}, {2, 1, 0, -1}},
    {{2, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 2, 1}, {1, 0, 1, 0}},
    {{-1, 0, 1, 2}, {0, 0, 1, 2}, {1, 1, 1, 2}, {2, 2, 2, 2}},
    {{2, 2, 2, 2}, {2, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 0, 0}},
    {{2, 2, 2, 2}, {1, 1, 1, 1}, {-1, -1, -1, -1}, {0, 0, 0, 0}},
    {{-1, 0, 1, 2}, {-1, 0, 1, 2}, {-1, 0, 1, 2}, {-1, 0, 1, 2}},
    {{1, 0, 1, 2}, {0, 1, 2, 1}, {1, 2, 1, 0}, {2, 1, 0, 1}},
    {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
};

} // namespace

void CPaintImage::Fibers(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nDepth,
                         int nDetail, int nMode, double dGamma, BOOL bApply)
{
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    // A negative exponent counts as 0 and one that is not a number as 1, as in
    // the Gamma filter (pow(0, negative) is infinite).
    if (std::isnan(dGamma))
        dGamma = 1.0;
    else if (dGamma < 0.0)
        dGamma = 0.0;
    Byte gamma[256];
    // The table truncates: with gamma 2, level 128 becomes 64. Gamma 0 turns every level, 0
    // included, into 255.
    for (int i = 0; i < 256; ++i)
        gamma[i] = static_cast<Byte>(static_cast<int>(std::min(std::pow(i / 255.0, dGamma), 1.0) * 255.0));
    filters::CallRandom random(bApply != 0, filters::ClockSeed());
    if (!call.Valid())
        return;
    const auto& pattern = kFibrePatterns[(nMode >= 0 && nMode <= 8) ? nMode : 0];
    const int cols = call.AreaWidth(), rows = call.AreaHeight();
    const std::size_t stride = std::size_t(3) * cols;
    std::vector<Byte> result(stride * rows);
    // Rows are visited as 0, 4, 8, then 1, 5, 9 and so on, which fixes the row each draw goes to.
    // The result is buffered and written from top to bottom afterwards.
    for (int k = 0; k < 4; ++k) {
        for (int r = k; r < rows; r += 4) {
            const Byte* src = call.AreaRow(r);
            Byte* dst = &result[stride * r];
            for (int c = 0; c < cols; ++c) {
                const int g = static_cast<int>(GaussRandom(random.Gen()) * nDetail);
                // One sum serves all three channels, so the fibres shift brightness equally until
                // clamping and gamma.
                const int add = nDepth * pattern[k][c % 4] + g;
                for (int ch = 0; ch < 3; ++ch)
                    dst[3 * c + ch] = gamma[ClampToByte(src[3 * c + ch] + add)];
            }
        }
    }
    for (int r = 0; r < rows; ++r)
        call.WriteRow(r, &result[stride * r]);
}
