/*
 * Pins down the value rules of the platform layer that other code relies on: colour packing,
 * rectangle edges, the random sequence, and the ids and texts of the string table.
 */
#include <gtest/gtest.h>

#include "platform/random.h"
#include "platform/string_table.h"
#include "platform/wintypes.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"

TEST(WinTypes, ColorRefKeepsRedInTheLowByte)
{
    COLORREF c = RGB(1, 2, 3);
    EXPECT_EQ(c, 0x030201u);
    EXPECT_EQ(GetRValue(c), 1);
    EXPECT_EQ(GetGValue(c), 2);
    EXPECT_EQ(GetBValue(c), 3);
    // Each component keeps only its low byte: 300 - 256 = 44, -1 becomes 255 and 256 becomes 0.
    EXPECT_EQ(RGB(300, -1, 256), RGB(44, 255, 0));
}

TEST(WinTypes, RectExcludesRightAndBottom)
{
    CRect r(2, 3, 6, 10);
    EXPECT_EQ(r.Width(), 4);
    EXPECT_EQ(r.Height(), 7);
    EXPECT_TRUE(r.PtInRect({2, 3}));
    EXPECT_FALSE(r.PtInRect({6, 5}));
    EXPECT_FALSE(r.PtInRect({5, 10}));
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
    EXPECT_TRUE(CRect(6, 0, 2, 4).IsRectEmpty());

    CRect i;
    // The two share only the edge x = 4, which the left one excludes, so they do not meet and the
    // result is reset to null.
    EXPECT_FALSE(i.IntersectRect(CRect(0, 0, 4, 4), CRect(4, 0, 8, 4)));
    EXPECT_TRUE(i.IsRectNull());
    EXPECT_TRUE(i.IntersectRect(CRect(0, 0, 4, 4), CRect(2, -1, 8, 3)));
    EXPECT_EQ(i, CRect(2, 0, 4, 3));

    CRect u;
    // An empty operand is ignored; counted as a point at the origin it would stretch the union to
    // (0, 0, 2, 2).
    EXPECT_TRUE(u.UnionRect(CRect(), CRect(1, 1, 2, 2)));
    EXPECT_EQ(u, CRect(1, 1, 2, 2));

    CRect n(6, 9, 2, 3);
    n.NormalizeRect();
    EXPECT_EQ(n, CRect(2, 3, 6, 9));
}

TEST(Random, MatchesTheClassicSequence)
{
    // srand(1): the first values of the classic 15-bit generator.
    RandomGenerator g(1);
    EXPECT_EQ(g.Next(), 41);
    EXPECT_EQ(g.Next(), 18467);
    EXPECT_EQ(g.Next(), 6334);
    EXPECT_EQ(g.Next(), 26500);
    RandomGenerator h(12345);
    for (int i = 0; i < 10000; ++i) {
        int v = h.Next();
        // ASSERT ends the test at the first value out of range, instead of reporting up to 10000
        // failures.
        ASSERT_GE(v, 0);
        ASSERT_LE(v, RandomGenerator::kMax);
    }
}

TEST(StringTable, KnowsTheProductName)
{
    EXPECT_EQ(LoadStringRes(IDS_APP_NAME), "벨루믹스");
    EXPECT_TRUE(LoadStringRes(999999).empty());
}

// The generated names stand for their rows: the same number and text, and a
// command's prompt keeps the command's id.
TEST(StringTable, NamesMatchTheirRows)
{
    struct Row {
        UINT id;
        UINT number;
        const char* text;
    } rows[] = {
        {IDS_OK, 10009, "확인"},
        {IDS_HORIZONTAL_DIRECTION, 10104, "수평 방향(&H)"},
        {IDS_VERTICAL_DIRECTION, 10105, "수직 방향(&V)"},
        {IDS_VERTICAL, 10182, "수직(&V)"},
        {IDS_OUT_OF_MEMORY, 61003, "메모리가 부족하여 작업을 마치지 못했습니다."},
        {IDS_PROMPT_FILE_NEW, ID_FILE_NEW, "새로운 이미지를 만듭니다.\n새 이미지"},
    };
    // The literal number catches a renumbered name, and loading by the name catches a text moved
    // to another row.
    for (const Row& r : rows) {
        EXPECT_EQ(r.id, r.number) << r.text;
        EXPECT_EQ(LoadStringRes(r.id), r.text) << r.number;
    }
}
