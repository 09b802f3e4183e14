#include <gtest/gtest.h>

#include <vector>

#include "image/polygon_raster.h"

namespace {

std::vector<BYTE> Rasterise(const std::vector<std::vector<PolyPoint>>& lines, int samples, int w = 10, int h = 10)
{
    CPolygonRaster r;
    r.Init(w, h, samples);
    for (const auto& line : lines)
        r.AddPolyline(line);
    return r.Render();
}

// Rows of a mask as text: '#' 255, '.' 0, else the value.
int At(const std::vector<BYTE>& m, int x, int y, int w = 10) { return m[static_cast<std::size_t>(y * w + x)]; }

} // namespace

TEST(PolygonRaster, SquareWithAndWithoutSupersampling)
{
    const std::vector<PolyPoint> square{{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    const std::vector<BYTE> hard = Rasterise({square}, 1);
    const std::vector<BYTE> soft = Rasterise({square}, 3);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool col = x >= 2 && x <= 5;
            EXPECT_EQ(At(hard, x, y), col && y >= 3 && y <= 6 ? 255 : 0) << x << "," << y;
            int expected = 0;
            if (col && y >= 3 && y <= 5)
                expected = 255;
            else if (col && y == 2)
                expected = 170;
            else if (col && y == 6)
                expected = 85;
            EXPECT_EQ(At(soft, x, y), expected) << x << "," << y;
        }
    }
    // Coordinates are truncated to whole pixels first: 2.9 acts as 2.
    EXPECT_EQ(Rasterise({{{2.9, 2.9}, {6.5, 2.0}, {6.99, 6.1}, {2.0, 6.7}}}, 3), soft);
}

TEST(PolygonRaster, SlantedEdgeIsPartlyCovered)
{
    const std::vector<BYTE> m = Rasterise({{{2, 2}, {7, 2}, {2, 7}}}, 3);
    EXPECT_EQ(At(m, 3, 3), 255); // well inside
    EXPECT_EQ(At(m, 8, 8), 0);
    // Along the slanted edge the pixels are partly covered.
    int partial = 0;
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x)
            if (At(m, x, y) != 0 && At(m, x, y) != 255) {
                ++partial;
                EXPECT_TRUE(At(m, x, y) == 170 || At(m, x, y) == 85) << x << "," << y << "=" << At(m, x, y);
            }
    EXPECT_GT(partial, 4);
}

TEST(PolygonRaster, PolylinesAreJoinedAndClosed)
{
    const std::vector<BYTE> whole = Rasterise({{{2, 2}, {6, 2}, {6, 6}, {2, 6}}}, 1);
    EXPECT_EQ(Rasterise({{{2, 2}, {6, 2}}, {{6, 6}, {2, 6}}}, 1), whole);
    // A polygon already closed by its last point gives the same mask.
    EXPECT_EQ(Rasterise({{{2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}}}, 1), whole);
}

TEST(PolygonRaster, SelfIntersectingPolygonUsesEvenOdd)
{
    // A bow tie: the two triangles are filled, nothing else.
    const std::vector<BYTE> m = Rasterise({{{1, 1}, {9, 9}, {9, 1}, {1, 9}}}, 1);
    EXPECT_EQ(At(m, 5, 2), 0);   // above the crossing, between the lobes' diagonals
    EXPECT_EQ(At(m, 2, 5), 255); // left lobe
    EXPECT_EQ(At(m, 8, 5), 255); // right lobe
    EXPECT_EQ(At(m, 5, 8), 0);
}

TEST(PolygonRaster, OutsidePointsOddCrossingsAndBadSizesAreSafe)
{
    // Clamped onto the border; the last column and row stay uncovered.
    const std::vector<BYTE> m = Rasterise({{{-50, -50}, {60, -50}, {60, 60}, {-50, 60}}}, 3);
    EXPECT_EQ(At(m, 5, 5), 255);
    EXPECT_LT(At(m, 9, 5), 255);

    CPolygonRaster r;
    r.Init(4, 4, 1);
    r.InsertCrossing(2, 1); // a lone crossing: no pair, no span
    r.InsertCrossing(99, 1); // outside the raster: ignored
    const std::vector<BYTE> lone = r.Render();
    for (BYTE b : lone)
        EXPECT_EQ(b, 0);

    CPolygonRaster empty;
    empty.Init(0, -3, 3);
    empty.AddPolyline({{1, 1}, {5, 5}, {1, 5}});
    EXPECT_TRUE(empty.Render().empty());
}
