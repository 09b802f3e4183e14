/*
 * Checks the models behind the brush editors without opening a window. Tips are rendered from
 * size, hardness, angle and roundness and judged by their mask and axes. The curve is driven as a
 * mouse would drive it, with press, move and release, and its table of 256 values is read
 * afterwards. The grid tests turn positions into item numbers, fit pictures into cells, list image
 * files and take a texture from a bitmap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "models/brush_curve.h"
#include "models/brush_tip.h"
#include "models/brush_tip_render.h"
#include "models/thumb_grid.h"
#include "platform/bitmap.h"
#include "../scratch_folder.h"

TEST(TipRender, WorkedSizesAndAxes)
{
    // The parameters are size, hardness, angle and roundness. The x axis is as long as size, and
    // roundness divides the y axis: 10 / 20 = 0.5. A reach of 10 gives 2 * 10 + 1 = 21 pixels,
    // while 0.1 and 0.5 still take 3.
    struct Case {
        TipParams p;
        int w, h;
        double xAxis[2], yAxis[2];
    } cases[] = {
        {{0.1, 20, 0, 1}, 3, 3, {0.1, 0}, {0, 0.1}},    // the editor's defaults
        {{10, 20, 0, 20}, 21, 3, {10, 0}, {0, 0.5}},    // squeezed flat
        {{10, 50, 0, 1}, 21, 21, {10, 0}, {0, 10}},
        {{10, 50, 137, 1}, 21, 21, {0, 0}, {0, 0}},     // any angle of a round tip: same size
    };
    for (const Case& c : cases) {
        const RenderedTip t = RenderTip(c.p);
        EXPECT_EQ(t.width, c.w) << c.p.size << " " << c.p.roundness;
        EXPECT_EQ(t.height, c.h);
        // The turned tip is checked for its size alone, and its axis entries above are not read.
        if (c.p.angle == 0) {
            EXPECT_NEAR(t.xAxis[0], c.xAxis[0], 1e-9);
            EXPECT_NEAR(t.yAxis[1], c.yAxis[1], 1e-9);
            EXPECT_NEAR(t.xAxis[1], 0, 1e-9);
        }
    }
    // The 3 x 3 default: only the centre holds paint.
    const RenderedTip d = RenderTip({});
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(d.mask[std::size_t(i)] > 0, i == 4) << i;
}

TEST(TipRender, SweepStaysInsideItsTableAndIsPointSymmetric)
{
    for (double size : {0.1, 0.5, 1.0, 2.5, 7.3, 33.0, 100.0})
        for (int hardness : {0, 50, 99, 100})
            for (int roundness : {1, 7, 20})
                for (int angle : {0, 45, 90, 180}) {
                    const RenderedTip t = RenderTip({size, hardness, angle, roundness});
                    ASSERT_EQ(t.mask.size(), std::size_t(t.width) * std::size_t(t.height));
                    ASSERT_EQ(t.width % 2, 1);
                    // The largest size tried is 100, which gives 2 * 100 + 1 = 201. The odd width
                    // leaves one column in the centre.
                    ASSERT_LE(t.width, 201);
                    // Entries i and size - 1 - i lie half a turn apart around the centre pixel.
                    for (std::size_t i = 0; i < t.mask.size(); ++i)
                        ASSERT_EQ(t.mask[i], t.mask[t.mask.size() - 1 - i]);
                    // the centre is the strongest pixel
                    const BYTE centre = t.mask[t.mask.size() / 2];
                    EXPECT_EQ(centre, *std::max_element(t.mask.begin(), t.mask.end()));
                }
    // Out-of-range input is held to the ranges, never divides by zero.
    const RenderedTip z = RenderTip({0, 500, -4, 0});
    EXPECT_EQ(z.width, 3);
}

TEST(BrushCurve, IdentityResetAndSinglePoint)
{
    BrushCurveModel m;
    m.CalculateCurve();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(m.m_pCurve[std::size_t(i)], i);
    // a press 9 or more from both points makes slot (x + 8) / 16
    m.Press(100, 255 - 180);
    // (100 + 8) / 16 is 6 in whole numbers. The mouse y grows downwards, so the pressed 75 is
    // stored as 255 - 75 = 180.
    EXPECT_EQ(m.GrabbedSlot(), 6);
    EXPECT_EQ(m.m_ptCurve[6].x, 100);
    EXPECT_EQ(m.m_ptCurve[6].y, 180);
    m.Release();
    // pressing within 8 of a point grabs it
    m.Press(105, 0);
    // 105 is 5 away from 100 in x, and the distance in y does not count.
    EXPECT_EQ(m.GrabbedSlot(), 6);
    // dragging onto the neighbour removes the point, coming back restores it
    m.Move(255, 0);
    // An x of -1 marks an empty slot.
    EXPECT_EQ(m.m_ptCurve[6].x, -1);
    m.Move(120, 55);
    // The point comes back in the slot of its new x, (120 + 8) / 16 = 8, and not in slot 6.
    EXPECT_EQ(m.m_ptCurve[(120 + 8) / 16].x, 120);
    m.Release();
    m.Reset();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(m.m_pCurve[std::size_t(i)], i);
}

TEST(BrushCurve, LastPointCannotBeRemovedAndGivesAFlatTable)
{
    BrushCurveModel m;
    m.Press(0, 0);  // grabs slot 0
    m.Move(255, 0); // onto slot 16's x: removed
    m.Release();
    m.Press(255, 255 - 64); // slot 16 alone now
    m.Move(300, 255 - 64);  // clamped, limits -1 and 256: it stays
    m.Release();
    int used = 0;
    for (const CurvePoint& p : m.m_ptCurve)
        used += p.x >= 0;
    EXPECT_EQ(used, 1);
    // A single point sets the whole table to its height: pressed at 191, stored as 64.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(m.m_pCurve[std::size_t(i)], 64);
}

TEST(BrushCurve, RandomPointsStayInRangeAndTheByteMapEqualsTheTable)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        BrushCurveModel m;
        for (int k = 0; k < 6; ++k) {
            // Coordinates run from -20 to 279, past both ends of 0..255. The fixed seed repeats
            // the same points in every run.
            m.Press(int(rng() % 300) - 20, int(rng() % 300) - 20);
            m.Move(int(rng() % 300) - 20, int(rng() % 300) - 20);
            m.Release();
        }
        int table[256];
        for (int i = 0; i < 256; ++i) {
            ASSERT_GE(m.m_pCurve[std::size_t(i)], 0);
            ASSERT_LE(m.m_pCurve[std::size_t(i)], 255);
            table[i] = m.m_pCurve[std::size_t(i)];
        }
        BYTE map[256];
        CurveByteMap(table, map);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(map[i], table[i]) << i; // entry 255 included
    }
}

TEST(ThumbGrid, GalleryColumnsAndHits)
{
    EXPECT_EQ(brush_gallery::Columns(195, 16), 5);
    EXPECT_EQ(brush_gallery::Columns(20, 16), 1); // never zero columns
    EXPECT_EQ(brush_gallery::HitTest({175, 5}, 5, 12), -1); // column 5
    // x 40 is column 1 and y 40 is row 1, so 1 * 5 + 1 = 6. With y 80 in row 2 the result is 11,
    // the last of 12 tips.
    EXPECT_EQ(brush_gallery::HitTest({40, 40}, 5, 12), 6);
    EXPECT_EQ(brush_gallery::HitTest({40, 80}, 5, 12), 11);
    EXPECT_EQ(brush_gallery::HitTest({80, 80}, 5, 12), -1); // after the last tip
}

TEST(ThumbGrid, CellsFitAndHitBoxes)
{
    // A small picture keeps its size around the point (17, 17): for 20 x 10 the left is 17 - 10 =
    // 7 and the top 17 - 5 = 12.
    struct {
        int w, h;
        CRect expected;
    } fits[] = {
        {20, 10, CRect(7, 12, 27, 22)},  // own size, centred
        {100, 50, CRect(1, 10, 33, 23)}, // n = 17, top 8, inset
        {50, 100, CRect(9, 2, 24, 32)},
        {40, 20, CRect(1, 2, 33, 32)},   // neither rule: the whole cell, inset
    };
    for (const auto& f : fits)
        EXPECT_EQ(ThumbFitRect(f.w, f.h), f.expected) << f.w << "x" << f.h;

    ThumbGridGeometry g;
    g.columns = ThumbGridGeometry::ColumnsFor(100, g.Pitch());
    EXPECT_EQ(g.Pitch(), CSize(39, 39));
    EXPECT_EQ(g.columns, 2);
    EXPECT_EQ(g.ImageOrigin(0), CPoint(7, 2));
    // One pitch further right: 7 + 39 = 46.
    EXPECT_EQ(g.ImageOrigin(1).x, 46);
    // x 3 lies in the margin before the first image, which starts at 7.
    EXPECT_EQ(g.HitTest({3, 10}, 3), -1);
    EXPECT_EQ(g.HitTest({7, 2}, 3), 0);
    EXPECT_EQ(g.HitTest({50, 10}, 3), 1);
    // Row 1, column 1 of two columns is index 1 * 2 + 1 = 3, and three items end at index 2.
    EXPECT_EQ(g.HitTest({50, 50}, 3), -1); // item 3 does not exist
    EXPECT_EQ(ThumbGridGeometry::ColumnsFor(10, g.Pitch()), 1);
}

TEST(ThumbGrid, ListsOnlyTextureFilesAndTakesTheRedChannel)
{
    const auto dir = scratch::Folder() / "thumbs";
    std::filesystem::create_directories(dir);
    // The files hold one byte and no picture, so the listing must go by the extension, in either
    // case, and leave out d.png and e.
    for (const char* n : {"A.BMP", "b.Jpg", "c.tif", "d.png", "e"})
        std::ofstream(dir / n) << "x";
    const auto files = ListImageFiles(dir.string(), {"bmp", "jpg", "tif"});
    ASSERT_EQ(files.size(), 3u);
    // The list comes back in name order, with A.BMP first and c.tif last.
    EXPECT_EQ(std::filesystem::path(files[0]).filename(), "A.BMP");
    EXPECT_EQ(std::filesystem::path(files[2]).filename(), "c.tif");
    EXPECT_TRUE(ListImageFiles((dir / "missing").string(), {"bmp"}).empty());
    std::filesystem::remove_all(dir);

    Bitmap bmp;
    ASSERT_EQ(bmp.Create(2, 1, 24), BITMAP_SUCCESS);
    BYTE* row = bmp.RowPtr(0);
    row[0] = 1, row[1] = 2, row[2] = 200; // blue, green, red
    row[3] = 9, row[4] = 9, row[5] = 17;
    // The third byte of each pixel is taken, which gives 200 and 17, one value per pixel.
    const auto tex = TextureFromBitmap(bmp);
    ASSERT_TRUE(tex);
    EXPECT_EQ(*tex, (std::vector<BYTE>{200, 17}));
    // A bitmap without pixels yields no texture at all, not an empty one.
    EXPECT_FALSE(TextureFromBitmap(Bitmap()));
}
