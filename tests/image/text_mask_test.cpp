// Text as a selection: line splitting, the box clipped to the image, the
// coverage weights with and without anti-aliasing, and the refusals that
// record nothing.
#include <gtest/gtest.h>

#include <set>

#include "image/paint_image.h"
#include "image/text_mask.h"
#include "image/undo.h"
#include "image_fixtures.h"

namespace {

using namespace image_test;

// Samples from rows of '#' (covered) and '.'.
TextSamples Samples(const std::vector<std::string>& rows, int f)
{
    TextSamples s;
    s.width = int(rows[0].size());
    s.height = int(rows.size());
    s.factor = f;
    for (const std::string& r : rows)
        for (char c : r)
            s.covered.push_back(c == '#' ? 1 : 0);
    return s;
}

} // namespace

TEST(TextMask, SplitsAtLineFeeds)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitTextPieces("AB\r\nC"), (V{"AB\r", "C"}));
    EXPECT_EQ(SplitTextPieces("A\r\n\r\nB"), (V{"A\r", "\r", "B"})); // a blank line keeps its place
    EXPECT_EQ(SplitTextPieces("A\r\n"), (V{"A\r"}));
    EXPECT_EQ(SplitTextPieces("A\n\nB\n"), (V{"A", "B"}));
    EXPECT_TRUE(SplitTextPieces("").empty());
}

TEST(TextMask, WithoutAntialiasingTheMaskIsTheGlyphs)
{
    CPaintImage img;
    MakePattern(img, 8, 6);
    img.StartHistory(UNDO_NEW_IMAGE);
    FillMask(img, 0, 0, 8, 6, 255); // an earlier selection goes
    const TextSamples s = Samples({"#.#", ".#.", "##."}, 1);
    ASSERT_TRUE(InsertTextSelection(img, 2, 1, s));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool in = x >= 2 && x < 5 && y >= 1 && y < 4;
            const BYTE want = in && s.covered[(y - 1) * 3 + (x - 2)] ? 255 : 0;
            EXPECT_EQ(img.m_pMask[y * 8 + x], want) << x << "," << y;
        }
    EXPECT_EQ(img.m_rcFloat, CRect(2, 1, 5, 4));
    EXPECT_TRUE(img.HasFloatingSelection());
    EXPECT_FALSE(img.FloatDetached());
    EXPECT_EQ(img.GetHistoryCodes().back(), UNDO_TEXT_MASK);
    EXPECT_IMAGE_COHERENT(img);
    ASSERT_TRUE(UndoLastStep(&img));
    EXPECT_EQ(MaskBytes(img), std::vector<BYTE>(48, 255));
}

TEST(TextMask, AntialiasingAveragesThreeByThree)
{
    CPaintImage img;
    MakePattern(img, 8, 8);
    // 7 x 6 samples: a box of 2 x 2 pixels (the seventh column is cut off),
    // pixels covering 9, 0, 4 and 1 samples.
    const TextSamples s = Samples({"###...#", "###...#", "###...#", "##.#...", "##.....", ".......",}, 3);
    ASSERT_TRUE(InsertTextSelection(img, 1, 1, s));
    EXPECT_EQ(img.m_rcFloat, CRect(1, 1, 3, 3));
    EXPECT_EQ(img.m_pMask[1 * 8 + 1], 255);
    EXPECT_EQ(img.m_pMask[1 * 8 + 2], 0);
    EXPECT_EQ(img.m_pMask[2 * 8 + 1], 113);
    EXPECT_EQ(img.m_pMask[2 * 8 + 2], 28);
    std::set<int> values;
    for (int k = 0; k <= 9; ++k)
        values.insert(CoverageWeight(k, 3));
    EXPECT_EQ(values, (std::set<int>{0, 28, 56, 85, 113, 141, 170, 198, 226, 255}));
}

TEST(TextMask, BoxIsClippedOnEverySideAndEmptyBoxesAreRefused)
{
    const TextSamples s = Samples({"####", "####"}, 1);
    EXPECT_EQ(TextBoxInImage(8, 5, s, 10, 6), CRect(8, 5, 10, 6));
    EXPECT_EQ(TextBoxInImage(-2, -1, s, 10, 6), CRect(0, 0, 2, 1));
    EXPECT_TRUE(TextBoxInImage(10, 0, s, 10, 6).IsRectEmpty());
    EXPECT_TRUE(TextBoxInImage(-4, 0, s, 10, 6).IsRectEmpty());

    CPaintImage img;
    MakePattern(img, 10, 6);
    img.StartHistory(UNDO_NEW_IMAGE);
    FillMask(img, 0, 0, 3, 3, 255);
    const std::vector<BYTE> mask = MaskBytes(img);
    EXPECT_FALSE(InsertTextSelection(img, 10, 2, s));
    EXPECT_FALSE(InsertTextSelection(img, 2, 2, TextSamples{}));
    EXPECT_EQ(img.GetHistoryCodes().size(), 1u);
    EXPECT_EQ(MaskBytes(img), mask);

    // A click left of the image keeps the glyph columns that fall inside.
    const TextSamples t = Samples({"#.#."}, 1);
    ASSERT_TRUE(InsertTextSelection(img, -1, 0, t));
    EXPECT_EQ(img.m_pMask[0], 0);
    EXPECT_EQ(img.m_pMask[1], 255);
    EXPECT_EQ(img.m_pMask[2], 0);
    EXPECT_EQ(img.m_rcFloat, CRect(0, 0, 3, 1));
    EXPECT_IMAGE_COHERENT(img);
}
