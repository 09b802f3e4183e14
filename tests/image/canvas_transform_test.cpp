// Rotating and flipping the canvas: the pixel mappings on a 3 x 2 picture,
// sizes after quarter turns with Undo, and a floating selection that ends.
#include <gtest/gtest.h>

#include <string>

#include "image/canvas_transform.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "image_fixtures.h"

namespace {

using namespace image_test;

// Pixels named by letters: the red byte holds the letter.
Bitmap Letters(const std::vector<std::string>& rows)
{
    Bitmap b;
    b.Create(int(rows[0].size()), int(rows.size()), 24);
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            b.PutPixelColor(y, x, RGB(BYTE(rows[y][x]), 7, 9));
    return b;
}

std::vector<std::string> Read(const Bitmap& b)
{
    std::vector<std::string> rows;
    for (int y = 0; y < b.GetHeight(); ++y) {
        std::string r;
        for (int x = 0; x < b.GetWidth(); ++x)
            r += char(GetRValue(b.GetPixelColor(y, x)));
        rows.push_back(r);
    }
    return rows;
}

using Rows = std::vector<std::string>;

} // namespace

TEST(CanvasTransform, MappingsOfEachCommand)
{
    const Bitmap abc = Letters({"ABC", "DEF"});
    const struct {
        CanvasOp op;
        Rows want;
    } cases[] = {
        {CanvasOp::RotateLeft, {"CF", "BE", "AD"}},
        {CanvasOp::RotateRight, {"DA", "EB", "FC"}},
        {CanvasOp::Rotate180, {"FED", "CBA"}},
        {CanvasOp::FlipHorz, {"CBA", "FED"}},
        {CanvasOp::FlipVert, {"DEF", "ABC"}},
    };
    for (const auto& c : cases) {
        Bitmap out;
        ASSERT_EQ(TransformBitmap(abc, out, c.op), BITMAP_SUCCESS);
        EXPECT_EQ(Read(out), c.want) << int(c.op);
    }
}

TEST(CanvasTransform, LargeQuarterTurnsMatchThePixelRule)
{
    // Sizes that are not multiples of the tile, on more than one band.
    Bitmap src;
    src.Create(157, 93, 24);
    for (int y = 0; y < 93; ++y)
        for (int x = 0; x < 157; ++x)
            src.PutPixelColor(y, x, RGB(x, y, (x * 7 + y) & 255));
    Bitmap left, right, back;
    ASSERT_EQ(TransformBitmap(src, left, CanvasOp::RotateLeft), BITMAP_SUCCESS);
    ASSERT_EQ(TransformBitmap(src, right, CanvasOp::RotateRight), BITMAP_SUCCESS);
    ASSERT_EQ(left.GetWidth(), 93);
    ASSERT_EQ(left.GetHeight(), 157);
    for (int r = 0; r < 157; ++r)
        for (int c = 0; c < 93; ++c) {
            ASSERT_EQ(left.GetPixelColor(r, c), src.GetPixelColor(c, 157 - 1 - r));
            ASSERT_EQ(right.GetPixelColor(r, c), src.GetPixelColor(93 - 1 - c, r));
        }
    // The buffer of a result of the right shape is reused.
    ASSERT_EQ(TransformBitmap(left, back, CanvasOp::RotateRight), BITMAP_SUCCESS);
    EXPECT_TRUE(back == src);
}

TEST(CanvasTransform, FourTurnsComeBackAndFourUndosRestoreEachSize)
{
    CPaintImage img;
    MakePattern(img, 5, 3);
    img.StartHistory(2);
    const Bitmap start = img.m_bmpDisplay;
    std::vector<std::pair<int, int>> sizes;
    for (int i = 0; i < 4; ++i) {
        sizes.push_back({img.m_nWidth, img.m_nHeight});
        ASSERT_TRUE(TransformCanvas(img, CanvasOp::RotateRight));
        EXPECT_IMAGE_COHERENT(img);
        EXPECT_EQ(img.GetHistoryCodes().back(), 43);
    }
    EXPECT_TRUE(img.m_bmpDisplay == start);
    for (int i = 3; i >= 0; --i) {
        ASSERT_TRUE(UndoLastStep(&img));
        EXPECT_EQ(img.m_nWidth, sizes[i].first);
        EXPECT_EQ(img.m_nHeight, sizes[i].second);
        EXPECT_IMAGE_COHERENT(img);
    }
    EXPECT_TRUE(img.m_bmpDisplay == start);
}

TEST(CanvasTransform, MovedFloatingSelectionStaysWhereShownAndEnds)
{
    CPaintImage img;
    MakePattern(img, 6, 4);
    img.StartHistory(2);
    // A 2 x 2 selection moved to (3, 1): the displayed image shows it there.
    FillMask(img, 0, 0, 2, 2, 255);
    img.ExtractSelection(0, 0, 2, 2);
    img.m_rcFloat = CRect(3, 1, 5, 3);
    img.m_nFloatX = 3;
    img.m_nFloatY = 1;
    img.m_nFloatWidth = img.m_nFloatHeight = 2;
    img.m_bSelection = img.m_bSelectionActive = img.m_bFloatDetached = TRUE;
    img.CompositeSelection(3, 1, 2, 2, 100);
    Bitmap shown = img.m_bmpDisplay;
    ASSERT_TRUE(TransformCanvas(img, CanvasOp::FlipHorz));
    Bitmap want;
    TransformBitmap(shown, want, CanvasOp::FlipHorz);
    EXPECT_TRUE(img.m_bmpDisplay == want);
    EXPECT_TRUE(img.m_bmpBase == want);
    EXPECT_FALSE(img.HasFloatingSelection());
    EXPECT_FALSE(img.m_bSelection);
    EXPECT_EQ(MaskBytes(img), std::vector<BYTE>(24, 0));
    EXPECT_IMAGE_COHERENT(img);
}

TEST(CanvasTransform, RefusesWithoutPixels)
{
    CPaintImage img;
    EXPECT_FALSE(TransformCanvas(img, CanvasOp::Rotate180));
    Bitmap none, out;
    EXPECT_NE(TransformBitmap(none, out, CanvasOp::FlipVert), BITMAP_SUCCESS);
}
