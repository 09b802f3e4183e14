/*
 * Checks the region growing that turns a seed pixel and a tolerance into a soft mask of 0 to 255.
 * The similarity function is tested alone by a table, then the grower on a hand-made picture, on
 * random pictures compared with a plain queue-based search, and on one very long path. Pixels are
 * three bytes each, packed row after row, and a mask has one byte per pixel. Each test hands in a
 * zeroed mask, and pixels outside the region are expected to stay 0.
 */
#include <gtest/gtest.h>

#include <queue>
#include <random>
#include <vector>

#include "tools/region_grower.h"

namespace {

// Breadth-first reference: the 4-connected component of non-zero similarity.
std::vector<BYTE> ReferenceRegion(const std::vector<BYTE>& px, int w, int h, int x, int y, int t)
{
    std::vector<BYTE> mask(std::size_t(w) * h, 0);
    if (t == 0)
        t = 1;
    const BYTE* seed = &px[(std::size_t(y) * w + x) * 3];
    auto sim = [&](int i, int j) {
        const BYTE* p = &px[(std::size_t(j) * w + i) * 3];
        // The distance is the largest channel difference, not the sum, so a single channel far
        // from the seed is enough to shut a pixel out.
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::abs(p[c] - seed[c]));
        return SoftSimilarity(d, t, true);
    };
    std::vector<bool> seen(mask.size(), false);
    std::queue<std::pair<int, int>> q;
    q.push({x, y});
    // Marked when queued rather than when taken out, so a pixel with several neighbours in the
    // region enters the queue once.
    seen[std::size_t(y) * w + x] = true;
    while (!q.empty()) {
        auto [i, j] = q.front();
        q.pop();
        const BYTE v = sim(i, j);
        // A pixel of zero similarity ends the search here, while a partly similar one is written
        // and still spreads to its neighbours.
        if (!v)
            continue;
        mask[std::size_t(j) * w + i] = v;
        const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            const int a = i + dx[k], b = j + dy[k];
            if (a >= 0 && b >= 0 && a < w && b < h && !seen[std::size_t(b) * w + a]) {
                seen[std::size_t(b) * w + a] = true;
                q.push({a, b});
            }
        }
    }
    return mask;
}

} // namespace

TEST(RegionGrower, SimilarityTable)
{
    // With aa set, a = 1.5 - d / t is doubled, scaled to 255 and held within 0 to 255: d = 7, t =
    // 6 gives 1/3 and so 170, and d = 9 gives 0. Without it the answer is 255 up to d = t and 0
    // beyond.
    struct Case {
        int d, t;
        bool aa;
        int expected;
    } cases[] = {
        {6, 6, true, 255}, {7, 6, true, 170}, {8, 6, true, 85}, {9, 6, true, 0}, {0, 6, true, 255},
        {5, 4, true, 128}, // a = 1.5 - 1.25 = 0.25
        {1, 1, true, 255}, {2, 1, true, 0},  {0, -1, true, 0}, {0, -5, false, 0}, {6, 6, false, 255},
        {7, 6, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoftSimilarity(c.d, c.t, c.aa), c.expected) << c.d << " " << c.t << " " << c.aa;
}

TEST(RegionGrower, FourConnectedSoftRegion)
{
    // Two grey areas that touch only at a corner, and a soft step inside the first.
    const int w = 6, h = 4;
    std::vector<BYTE> px(w * h * 3, 0);
    auto set = [&](int x, int y, BYTE v) {
        for (int c = 0; c < 3; ++c)
            px[(y * w + x) * 3 + c] = v;
    };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            set(x, y, 100);
    set(2, 1, 107); // d = 7 -> 170
    for (int y = 2; y < 4; ++y)
        for (int x = 3; x < 6; ++x)
            set(x, y, 100);

    std::vector<BYTE> mask(w * h, 0);
    GrowSoftRegion(px.data(), w, h, 0, 0, 6, mask.data());
    const std::vector<BYTE> expected = {
        255, 255, 255, 0, 0, 0, //
        255, 255, 170, 0, 0, 0, //
        0,   0,   0,   0, 0, 0, //
        0,   0,   0,   0, 0, 0,
    };
    EXPECT_EQ(mask, expected);

    // Tolerance 0 counts as 1; a negative one selects nothing; a seed outside selects nothing.
    std::vector<BYTE> m0(w * h, 0);
    GrowSoftRegion(px.data(), w, h, 5, 3, 0, m0.data());
    EXPECT_EQ(m0[3 * w + 5], 255);
    EXPECT_EQ(m0[0], 0);
    // The seeds x = 6 and y = 4 equal the width and the height, the first positions outside.
    for (auto [x, y, t] : {std::tuple{0, 0, -1}, std::tuple{-1, 0, 6}, std::tuple{6, 0, 6}, std::tuple{0, 4, 6}}) {
        std::vector<BYTE> m(w * h, 0);
        GrowSoftRegion(px.data(), w, h, x, y, t, m.data());
        EXPECT_EQ(m, std::vector<BYTE>(w * h, 0)) << x << "," << y << " t " << t;
    }
}

TEST(RegionGrower, MatchesBreadthFirstReferenceOnNoise)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 30; ++round) {
        const int w = 1 + int(rng() % 40), h = 1 + int(rng() % 40);
        std::vector<BYTE> px(std::size_t(w) * h * 3);
        // Few levels, so regions are large and winding.
        for (BYTE& b : px)
            b = BYTE(100 + (rng() % 4) * 4);
        // The levels are 4 apart, so differences are 0, 4, 8 or 12. Tolerances 0 to 2 take equal
        // pixels only, since 4 / 2 is past 1.5, while 9 lets even 12 in softly.
        const int t = int(rng() % 10);
        const int x = int(rng() % w), y = int(rng() % h);
        std::vector<BYTE> mask(std::size_t(w) * h, 0);
        GrowSoftRegion(px.data(), w, h, x, y, t, mask.data());
        EXPECT_EQ(mask, ReferenceRegion(px, w, h, x, y, t)) << "round " << round;
    }
}

TEST(RegionGrower, DeepSerpentineNeedsNoCallStack)
{
    // A one-pixel path winding through every other row and column: a
    // recursive grower would nest once per pixel of it.
    const int w = 2001, h = 2001;
    std::vector<BYTE> px(std::size_t(w) * h * 3, 0);
    std::size_t pathPixels = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Even rows are full, and the odd rows join them by one pixel, at the right for y = 1,
            // 5, ... and at the left for y = 3, 7, ... The path so runs from (0, 0) to (2000,
            // 2000) over 1001 x 2001 + 1000 = 2004001 pixels.
            bool on = (y % 2 == 0) || (y % 4 == 1 ? x == w - 1 : x == 0);
            if (on) {
                ++pathPixels;
                for (int c = 0; c < 3; ++c)
                    px[(std::size_t(y) * w + x) * 3 + c] = 255;
            }
        }
    }
    std::vector<BYTE> mask(std::size_t(w) * h, 0);
    GrowSoftRegion(px.data(), w, h, 0, 0, 1, mask.data());
    std::size_t taken = 0;
    for (BYTE b : mask)
        taken += b == 255;
    EXPECT_EQ(taken, pathPixels);
    EXPECT_EQ(mask[std::size_t(h - 1) * w + (w - 1)], 255);
}
