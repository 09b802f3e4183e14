#include <gtest/gtest.h>

#include "filters/filter_call.h"
#include "image/app_state.h"
#include "filter_scene.h"

using namespace ftest;

namespace {

// Each pixel names its own place: red = column, green = row.
Rgb Place(int x, int y) { return {x, y, 7}; }

} // namespace

TEST(Curtain, MirrorsEveryOtherLineAndUndoesItself)
{
    for (int dir : {0, 1}) {
        Scene s(7, 6, Place);
        s.image.Curtain(&s.preview, &s.source, 0, 0, 7, 6, dir, 1);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 7; ++x) {
                Rgb want = Place(x, y);
                if (dir == 0 && y % 2 == 0)
                    want = Place(6 - x, y);
                if (dir == 1 && x % 2 == 0)
                    want = Place(x, 5 - y);
                ASSERT_EQ(At(s.Out(), x, y), want) << dir << " " << x << "," << y;
            }
        // Twice is the identity; the preview is a cut-out of the applied result.
        Scene again(7, 6, Place);
        again.source.Copy(s.Out());
        again.image.Curtain(&again.preview, &again.source, 0, 0, 7, 6, dir, 1);
        EXPECT_TRUE(again.Out() == again.image.m_bmpBase);
        Scene cut(7, 6, Place);
        cut.image.Curtain(&cut.preview, &cut.source, 2, 1, 3, 4, dir, 0);
        for (int y = 1; y < 5; ++y)
            for (int x = 2; x < 5; ++x)
                EXPECT_EQ(At(cut.preview, x, y), At(s.Out(), x, y));
    }
    Scene other(4, 4, Place);
    other.image.Curtain(&other.preview, &other.source, 0, 0, 4, 4, 2, 1);
    EXPECT_TRUE(other.Out() == other.source);
    // Apply reads the dialog's source bitmap, not the bitmap it writes.
    Scene src(4, 4, Place);
    src.image.m_bmpDisplay.Fill(RGB(9, 9, 9));
    src.image.Curtain(&src.preview, &src.source, 0, 0, 4, 4, 0, 1);
    EXPECT_EQ(At(src.Out(), 0, 0), Place(3, 0));
}

TEST(GlassTile, SourceColumnsAndRows)
{
    auto columns = [](int w, int tile) {
        Scene s(w, 1, Place);
        s.image.GlassTile(&s.preview, &s.source, 0, 0, w, 1, tile, 2, 1);
        std::vector<int> cols;
        for (int x = 0; x < w; ++x)
            cols.push_back(At(s.Out(), x, 0).r);
        return cols;
    };
    EXPECT_EQ(columns(8, 2), (std::vector<int>{0, 0, 2, 2, 4, 4, 6, 6}));
    // Size 1: the left half shows every second column, the right half keeps its own.
    EXPECT_EQ(columns(8, 1), (std::vector<int>{0, 2, 4, 6, 4, 5, 6, 7}));
    // Size 3: the first tile holds one column; then each spans its centre - 2
    // .. centre and shows centre + 2d (left of the area: column 0).
    EXPECT_EQ(columns(8, 3), (std::vector<int>{0, 0, 1, 3, 2, 4, 6, 5}));

    // Rows, size 1: row r shows row 2r; the lower half repeats the last row.
    Scene s(1, 6, Place);
    s.image.GlassTile(&s.preview, &s.source, 0, 0, 1, 6, 2, 1, 1);
    std::vector<int> rows;
    for (int y = 0; y < 6; ++y)
        rows.push_back(At(s.Out(), 0, y).g);
    EXPECT_EQ(rows, (std::vector<int>{0, 2, 4, 5, 5, 5}));
}

TEST(GlassTile, PreviewGridStartsAtTheWindowCorner)
{
    Scene s(12, 3, Place);
    s.image.GlassTile(&s.preview, &s.source, 3, 0, 6, 3, 2, 2, 0);
    for (int x = 3; x < 9; ++x)
        EXPECT_EQ(At(s.preview, x, 0).r, 3 + ((x - 3) & ~1)) << x;
    EXPECT_EQ(At(s.preview, 2, 0).r, 2);
}

TEST(Cubism, FillOfOneSquare)
{
    CPaintImage::TilePolygon poly;
    CPaintImage::AddTileVertex(poly, 1, 1);
    CPaintImage::AddTileVertex(poly, 5, 1);
    CPaintImage::AddTileVertex(poly, 5, 5);
    CPaintImage::AddTileVertex(poly, 1, 5);
    std::vector<BYTE> buf(8 * 8 * 3, 0);
    const BYTE white[3] = {255, 255, 255};
    CPaintImage::FillTilePolygon(poly, white, buf.data(), 8, 8);
    // Opacity stays at 20 % over the first fifth, then rises along the first edge.
    const int row[8] = {0, 51, 63, 127, 191, 0, 0, 0};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(buf[(y * 8 + x) * 3], (y >= 1 && y <= 4) ? row[x] : 0) << x << "," << y;
    // A thirteenth vertex is ignored.
    for (int i = 0; i < 9; ++i)
        CPaintImage::AddTileVertex(poly, 0, 0);
    EXPECT_EQ(poly.nCount, 12);
}

TEST(Cubism, DrawsFromTheSharedGeneratorAndNeverDividesByZero)
{
    auto run = [](int tile, std::uint32_t seed) {
        Scene s(23, 17, RandomPixels(8, 23));
        PaintSrand(seed);
        s.image.Cubism(&s.preview, &s.source, 0, 0, 23, 17, tile, 1);
        return std::make_pair(Bitmap(s.Out()), GlobalRandom().State());
    };
    const auto a = run(5, 77), b = run(5, 77);
    EXPECT_TRUE(a.first == b.first);
    // 5 x 4 cells plus one row and column: N = 30 tiles, 15 draws each.
    EXPECT_EQ(a.second, filters::AdvanceRandomState(77, 15 * 30));
    // A tile larger than the area gives four squares; 0 counts as 1.
    EXPECT_EQ(run(100, 3).second, filters::AdvanceRandomState(3, 15 * 4));
    EXPECT_EQ(run(0, 3).second, filters::AdvanceRandomState(3, 15 * 24 * 18));
    // Tile size 1 on an image smaller than two tiles stays inside it.
    Scene tiny(2, 1, Flat({255, 255, 255}));
    tiny.image.Cubism(&tiny.preview, &tiny.source, 0, 0, 2, 1, 1, 1);
}

TEST(ChannelShift, ChannelsMoveAndUncoveredPartsAreZero)
{
    Scene s(12, 6, Place);
    s.image.ChannelShift(&s.preview, &s.source, 0, 0, 12, 6, 5, 0, 0, 0, 0, 0, 1);
    for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(At(s.Out(), x, 2).r, x < 5 ? 0 : x - 5);
        EXPECT_EQ(At(s.Out(), x, 2).g, 2);
    }
    // The preview takes shifted channels from outside its window: a cut-out.
    Scene p(12, 6, Place);
    p.image.ChannelShift(&p.preview, &p.source, 6, 1, 4, 3, 5, 0, 0, 0, 0, 0, 0);
    for (int x = 6; x < 10; ++x)
        EXPECT_EQ(At(p.preview, x, 2), At(s.Out(), x, 2));

    Scene tall(3, 400, Flat({1, 2, 3}));
    tall.image.ChannelShift(&tall.preview, &tall.source, 0, 0, 3, 400, 0, 0, 0, 0, 0, -500, 1);
    EXPECT_EQ(At(tall.Out(), 1, 0), (Rgb{1, 2, 0}));
    EXPECT_EQ(At(tall.Out(), 1, 399), (Rgb{1, 2, 0}));
}

TEST(PaperTile, PiecesOverTheBackground)
{
    ScopedAppState state;
    state->crBackground = RGB(10, 20, 30);
    const Rgb bg{10, 20, 30};
    // Space 2 of 20 moves nothing: the image, with background strips beyond the grid.
    Scene still(95, 60, Place);
    still.image.PaperTile(&still.preview, &still.source, 0, 0, 95, 60, 20, 2, 1);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 95; ++x)
            ASSERT_EQ(At(still.Out(), x, y), x >= 80 ? bg : Place(x, y)) << x << "," << y;

    Scene a(95, 60, Place), b(95, 60, Place);
    a.image.PaperTile(&a.preview, &a.source, 0, 0, 95, 60, 20, 25, 1);
    b.image.PaperTile(&b.preview, &b.source, 10, 5, 50, 40, 20, 25, 0);
    int background = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 95; ++x) {
            const Rgb p = At(a.Out(), x, y);
            background += p == bg;
            if (!(p == bg)) { // every other pixel comes from a piece moved at most 5
                EXPECT_LE(std::abs(p.r - x), 5);
                EXPECT_LE(std::abs(p.g - y), 5);
            }
            if (x >= 10 && x < 60 && y >= 5 && y < 45) {
                ASSERT_EQ(At(b.preview, x, y), p); // the preview is the applied window
            }
        }
    EXPECT_GT(background, 15 * 60 / 2);
    // Size 0 from a stored setting counts as 1.
    Scene tiny(5, 4, Place);
    tiny.image.PaperTile(&tiny.preview, &tiny.source, 0, 0, 5, 4, 0, 0, 1);
    EXPECT_TRUE(tiny.Out() == tiny.source);
}

TEST(EmptyEffects, ChangeNothing)
{
    Scene s(5, 5, Place);
    s.image.ReduceColors(&s.preview, &s.source, 0, 0, 5, 5, 16, 1);
    s.image.ReduceColors(&s.preview, &s.source, 0, 0, 5, 5, 16, 0);
    s.image.Oilify(&s.preview, 0, 0, 5, 5, 3, 0);
    s.image.Pixelize(&s.preview, 0, 0, 5, 5, 2, 2, 0);
    s.image.Smooth(&s.preview, 0, 0, 5, 5, 3, 0);
    EXPECT_TRUE(s.Out() == s.source);
    EXPECT_TRUE(s.preview == s.source);
}

TEST(FilterContract, FloatingSelectionPreviewBlendsAndApplyWritesTheFloat)
{
    Scene s(6, 4, Place);
    // A 3 x 2 floating selection; the whole-image mask selects only column 1.
    s.image.m_bmpFloat.Create(3, 2, 24);
    s.image.m_bmpFloat.Fill(RGB(200, 100, 50));
    s.image.m_nFloatWidth = 3;
    s.image.m_nFloatHeight = 2;
    s.image.m_pFloatMask.Allocate(3, 2, 255);
    s.image.m_pMask.Allocate(6, 4);
    for (int y = 0; y < 4; ++y)
        s.image.m_pMask[y * 6 + 1] = 255;
    s.image.m_bmpBase.Fill(RGB(1, 2, 3));
    s.image.Curtain(&s.preview, &s.source, 0, 0, 6, 4, 0, 0);
    EXPECT_EQ(At(s.preview, 1, 0), Place(4, 0)); // selected: filtered
    EXPECT_EQ(At(s.preview, 2, 0), (Rgb{1, 2, 3})); // not selected: the base
    s.image.ChannelShift(&s.preview, &s.source, 0, 0, 6, 4, 1, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(At(s.image.m_bmpFloat, 0, 0), (Rgb{0, 100, 50}));
    EXPECT_EQ(At(s.image.m_bmpFloat, 2, 1), (Rgb{200, 100, 50}));
    EXPECT_TRUE(s.Out() == s.source); // the image itself waits for the merge
}
