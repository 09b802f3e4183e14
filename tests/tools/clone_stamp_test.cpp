/*
 * Drives the clone stamp through a fake host with presses, moves and releases, then checks the
 * pixels, the undo list and the messages left behind. A Ctrl+click places the shared source point;
 * a stroke then copies at a fixed offset from that point and puts the point back at its release.
 * Most images carry their column number in red, so a copied pixel names the column it came from.
 */
#include "retouch_fixture.h"
#include "../image/image_fixtures.h"

#include "image/undo.h"
#include "tools/clone_stamp.h"

using namespace retouch;

namespace {

// Columns coloured by x, so a copied pixel tells where it came from.
COLORREF Column(int x, int y) { return RGB(x, 200 - y, 7); }

// The 5 pixel square tip makes even a one-point stroke paint its neighbours, so a press at (100,
// 50) can also be checked at (101, 51).
class StampTest : public BrushTest {
protected:
    void SetUp() override
    {
        BrushTest::SetUp();
        UseTip(MakeSquareTip(5));
    }
};

} // namespace

TEST_F(StampTest, CtrlClickSetsTheSourceAndEachStrokeStartsThere)
{
    CPaintImage img;
    DrawImage(img, 200, 60, Column);
    host.image = &img;
    CStampTool stamp;
    const std::size_t steps = img.m_undoList.size();
    const Bitmap before = img.m_bmpDisplay;
    Drag(stamp, {{20, 30}}, CStampTool::kCtrlClick);
    EXPECT_EQ(g_ptCloneSource(), CPoint(20, 30));
    EXPECT_EQ(img.m_undoList.size(), steps); // nothing recorded
    EXPECT_EQ(img.m_bmpDisplay, before);
    EXPECT_TRUE(host.messages.empty());

    // A stroke 100 pixels to the right copies from 100 pixels to the left.
    Drag(stamp, {{120, 30}, {160, 30}});
    EXPECT_EQ(img.m_undoList.size(), steps + 1);
    EXPECT_EQ(img.m_undoList.front()->nCode, UNDO_STAMP);
    // The offset is fixed at the press: 20 - 120 = -100, so these three samples come from columns
    // 20, 40 and 60.
    for (int x : {120, 140, 160})
        EXPECT_EQ(PixelAt(img.m_bmpDisplay, x, 30), Column(x - 100, 30)) << x;
    EXPECT_EQ(g_ptCloneSource(), CPoint(20, 30)); // back to its place
    EXPECT_FALSE(host.overlay.Has("clone-source"));

    // A second stroke elsewhere again begins at the Ctrl+clicked point.
    Drag(stamp, {{100, 50}});
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 100, 50), Column(20, 30));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 101, 51), Column(21, 31));
}

TEST_F(StampTest, WithoutASourceOnlyTheMessageAndCtrlShiftIsNoCtrlClick)
{
    CPaintImage img;
    DrawImage(img, 60, 60, Column);
    host.image = &img;
    CStampTool stamp;
    const std::size_t steps = img.m_undoList.size();
    const Bitmap before = img.m_bmpDisplay;
    // With Shift held as well this is an ordinary stroke, so like the plain one below it finds no
    // source and only brings up the message.
    Drag(stamp, {{30, 30}, {40, 30}}, MK_LBUTTON | MK_CONTROL | MK_SHIFT);
    Drag(stamp, {{30, 30}, {40, 30}});
    ASSERT_EQ(host.messages.size(), 2u); // one at each press
    EXPECT_NE(host.messages[0].find("Ctrl"), std::string::npos);
    EXPECT_EQ(img.m_undoList.size(), steps);
    EXPECT_EQ(img.m_bmpDisplay, before);
    EXPECT_FALSE(host.capture);
}

TEST_F(StampTest, ADragThatBeganAsCtrlClickMovesTheSourceAndPaintsNothing)
{
    CPaintImage img;
    DrawImage(img, 100, 60, Column);
    host.image = &img;
    CStampTool stamp;
    const Bitmap before = img.m_bmpDisplay;
    stamp.OnLButtonDown(&host, CStampTool::kCtrlClick, {10, 10});
    EXPECT_TRUE(host.overlay.Has("clone-source"));
    stamp.OnMouseMove(&host, CStampTool::kCtrlClick, {30, 40});
    // The source follows the pointer, so the release point counts and not the press at (10, 10).
    stamp.OnLButtonUp(&host, MK_CONTROL, {30, 40});
    EXPECT_EQ(img.m_bmpDisplay, before);
    EXPECT_EQ(g_ptCloneSource(), CPoint(30, 40));
    EXPECT_FALSE(host.overlay.Has("clone-source"));
    EXPECT_FALSE(host.capture);
}

TEST_F(StampTest, AStrokeCrossingItsSourceCopiesThePreStrokePixels)
{
    CPaintImage img;
    DrawImage(img, 100, 20, Column);
    host.image = &img;
    options.values["Stamp/Space"] = 10;
    CStampTool stamp;
    Drag(stamp, {{10, 10}}, CStampTool::kCtrlClick);
    // Offset -4: each dab reads pixels the previous dabs already painted over.
    Drag(stamp, {{14, 10}, {60, 10}});
    // At x = 17 the source is column 13, which the first dab around 14 has already repainted from
    // column 9. Reading the live image would give red 9 here; the pre-stroke pixels give 13.
    for (int x = 14; x <= 60; x += 3)
        EXPECT_EQ(PixelAt(img.m_bmpDisplay, x, 10), Column(x - 4, 10)) << x;
}

TEST_F(StampTest, InsideASelectionOnlyTheSelectedSourceIsClonedThroughItsMask)
{
    CPaintImage img;
    DrawImage(img, 80, 40, Column);
    image_test::SelectAndLift(img, CRect(30, 0, 80, 40)); // the left 30 columns are not selected
    for (int y = 0; y < 40; ++y)
        img.m_pMask[y * 80 + 45] = 128; // one soft column
    host.image = &img;
    CStampTool stamp;
    Drag(stamp, {{20, 20}}, CStampTool::kCtrlClick);
    Drag(stamp, {{60, 20}}, MK_LBUTTON); // the source at 20 is unselected: nothing
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 60, 20), Column(60, 20));
    Drag(stamp, {{45, 10}}, CStampTool::kCtrlClick);
    Drag(stamp, {{65, 10}}, MK_LBUTTON);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 64, 10), Column(44, 10));
    // The offset is -20, so column 65 reads the soft column 45: 65 + (45 - 65) x 128 / 255 is
    // about 55. Column 64 reads 44, which is fully selected, and is copied whole.
    const int soft = GetRValue(PixelAt(img.m_bmpDisplay, 65, 10));
    EXPECT_GT(soft, 45); // halfway between 65 and 45
    EXPECT_LT(soft, 65);
}

TEST_F(StampTest, OverlappingDabsNeverExceedTheOpacity)
{
    CPaintImage img;
    DrawImage(img, 100, 30, [](int x, int) { return x < 20 ? RGB(0, 0, 0) : RGB(255, 255, 255); });
    host.image = &img;
    options.values["Stamp/Opacity"] = 50;
    options.values["Stamp/Space"] = 5;
    UseTip(MakeSquareTip(9));
    CStampTool stamp;
    Drag(stamp, {{10, 15}}, CStampTool::kCtrlClick);
    // The path passes over column 60 several times within one stroke. Black at 50 % over white
    // must stay near 127; dabs that built on each other would reach about 64 at the second pass.
    Drag(stamp, {{60, 15}, {62, 15}, {60, 15}, {61, 15}});
    const int v = GetRValue(PixelAt(img.m_bmpDisplay, 60, 15));
    EXPECT_GE(v, 126);
    EXPECT_LE(v, 129);
    // A second stroke builds on the first.
    Drag(stamp, {{60, 15}});
    // A new stroke starts from the 127 left by the first, and half of that is about 64.
    EXPECT_LT(GetRValue(PixelAt(img.m_bmpDisplay, 60, 15)), 70);
}
