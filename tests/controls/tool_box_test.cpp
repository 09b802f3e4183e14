// The tool box driven with real mouse events on its button strip: clicks,
// press-and-hold fly-outs, choosing from a fly-out, and the check marks.
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "controls/tool_art.h"
#include "controls/tool_box_bar.h"
#include "controls/tool_box_table.h"
#include "res/menus/command_ids.h"
#include "tools/paint_tool.h"

namespace {

class ToolBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.LoadToolBar(254);
        for (const FlyoutButton& f : kToolBoxFlyouts)
            box.AddFlyout(f.button, f.resource);
        box.hasActiveView = [this] { return viewOpen; };
        box.sendToView = [this](UINT id) {
            sent.push_back(id);
            g_nCurrentTool() = ToolIdOfCommand(id); // the view switches the tool
        };
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }

    QPoint Centre(int button) const { return box.ButtonRect(button).center(); }
    void Press(int button) { QTest::mousePress(box.Strip(), Qt::LeftButton, {}, Centre(button)); }
    void MoveTo(QWidget* w, QPoint p)
    {
        QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
    }
    // A point over a fly-out button, in the strip's coordinates.
    QPoint OverFlyout(int index) const
    {
        CToolFlyoutBar* f = box.OpenFlyout();
        return box.Strip()->mapFromGlobal(f->mapToGlobal(f->ButtonRect(index).center()));
    }

    ScopedAppState appState;
    CToolBoxBar box;
    bool viewOpen = true;
    std::vector<UINT> sent;
};

TEST_F(ToolBoxTest, ShortClickSendsTheButtonsCommand)
{
    QTest::mouseClick(box.Strip(), Qt::LeftButton, {}, Centre(7));
    EXPECT_EQ(sent, std::vector<UINT>{ID_TOOL_PENCIL});
    EXPECT_FALSE(box.IsTimerRunning());
    EXPECT_EQ(box.OpenFlyout(), nullptr);
    box.UpdateCheckMarks();
    for (int i = 0; i < box.ButtonCount(); ++i)
        EXPECT_EQ(box.IsButtonChecked(i), i == 7) << i;
}

TEST_F(ToolBoxTest, HoldOpensTheGroupAndReleaseOnEllipseChoosesIt)
{
    Press(0);
    EXPECT_TRUE(box.IsTimerRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.OpenFlyout() != nullptr; }, 2000)); // 400 ms timer
    CToolFlyoutBar* f = box.OpenFlyout();
    ASSERT_EQ(f->ButtonCount(), 5);
    EXPECT_EQ(f->ButtonText(1), QStringLiteral("타원형 선택 도구"));
    EXPECT_EQ(f->pos(), box.Strip()->mapToGlobal(box.ButtonRect(0).topRight() + QPoint(1, -3)));

    // Moving across presses one button at a time.
    for (int i : {0, 2, 1}) {
        MoveTo(box.Strip(), OverFlyout(i));
        for (int j = 0; j < f->ButtonCount(); ++j)
            EXPECT_EQ(f->IsButtonPressed(j), j == i) << i << " " << j;
    }
    const QImage ellipse = f->ButtonImage(1);
    QTest::mouseRelease(box.Strip(), Qt::LeftButton, {}, OverFlyout(1));
    EXPECT_EQ(box.OpenFlyout(), nullptr);
    EXPECT_EQ(sent, std::vector<UINT>{ID_TOOL_ELLIPSE_SELECT});
    EXPECT_EQ(box.ButtonCommand(0), UINT(ID_TOOL_ELLIPSE_SELECT));
    EXPECT_EQ(box.m_flyouts[0].command, UINT(ID_TOOL_ELLIPSE_SELECT));
    QImage expected = ellipse;
    MarkFlyoutTriangle(expected);
    EXPECT_EQ(box.ButtonImage(0), expected);
    EXPECT_EQ(expected.pixel(23, 22), qRgb(0, 0, 0)); // the triangle's corner
    box.UpdateCheckMarks();
    EXPECT_TRUE(box.IsButtonChecked(0));

    // A later short click chooses the ellipse again, and the group still opens.
    QTest::mouseClick(box.Strip(), Qt::LeftButton, {}, Centre(0));
    EXPECT_EQ(sent.back(), UINT(ID_TOOL_ELLIPSE_SELECT));
    Press(0);
    EXPECT_TRUE(box.IsTimerRunning());
    QTest::mouseRelease(box.Strip(), Qt::LeftButton, {}, Centre(0));
}

TEST_F(ToolBoxTest, ReleaseOutsideTheFlyoutChangesNothing)
{
    Press(7);
    box.OnTimer(1);
    ASSERT_NE(box.OpenFlyout(), nullptr);
    EXPECT_EQ(box.OpenFlyout()->ButtonCount(), 4);
    MoveTo(box.Strip(), OverFlyout(2));
    const QPoint away = box.Strip()->mapFromGlobal(box.OpenFlyout()->mapToGlobal(QPoint(-40, 400)));
    MoveTo(box.Strip(), away);
    QTest::mouseRelease(box.Strip(), Qt::LeftButton, {}, away);
    EXPECT_EQ(box.OpenFlyout(), nullptr);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(box.ButtonCommand(7), UINT(ID_TOOL_PENCIL));
}

TEST_F(ToolBoxTest, WithoutAViewPressesAreIgnored)
{
    box.UpdateCheckMarks();
    const bool checked0 = box.IsButtonChecked(0);
    viewOpen = false;
    g_nCurrentTool() = TOOL_PENCIL;
    Press(0);
    EXPECT_FALSE(box.IsTimerRunning());
    QTest::mouseRelease(box.Strip(), Qt::LeftButton, {}, Centre(0));
    EXPECT_TRUE(sent.empty());
    box.UpdateCheckMarks();
    EXPECT_EQ(box.IsButtonChecked(0), checked0);
    EXPECT_FALSE(box.IsButtonChecked(7));
}

TEST_F(ToolBoxTest, OnlyTheGroupButtonsStartTheFlyoutTimer)
{
    for (int i = 0; i < 14; ++i) {
        Press(i);
        const bool group = !(i == 1 || i == 2 || i == 5 || i == 6);
        EXPECT_EQ(box.IsTimerRunning(), group) << i;
        QTest::mouseRelease(box.Strip(), Qt::LeftButton, {}, Centre(i));
    }
    EXPECT_EQ(sent.size(), 14u);
}

TEST(ToolBoxTable, FlyoutPlacement)
{
    const CRect b(0, 100, 31, 129); // w = 31
    struct {
        int index;
        bool floating, right;
        int screen;
        CPoint expected;
    } cases[] = {
        {0, false, false, 1024, {31, 97}},              // right of the button, 3 above
        {3, false, false, 200, {31, 97}},               // docked left: always right
        {3, false, true, 2000, {0 - 15 * 31 - 7, 97}},  // docked right: left
        {8, false, true, 2000, {0 - 2 * 31 - 7, 97}},
        {3, true, false, 400, {0 - 15 * 31 - 7, 97}},   // floating, screen narrower than 31 + 465
        {3, true, false, 600, {31, 97}},
        {8, true, false, 80, {0 - 2 * 31 - 7, 97}},
        {9, true, true, 10, {31, 97}},                  // other buttons never open left
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlyoutPosition(c.index, b, c.floating, c.right, c.screen), c.expected) << c.index << " " << c.screen;
}

TEST(ToolBoxTable, EveryGroupCommandChecksItsTool)
{
    // Each command of every group names a tool, and no two groups share a command.
    std::vector<UINT> seen;
    for (const FlyoutButton& f : kToolBoxFlyouts) {
        const auto& group = FlyoutGroupCommands(f.resource);
        ASSERT_FALSE(group.empty()) << f.resource;
        EXPECT_EQ(group.front(), kToolBoxCommands[f.button]);
        for (UINT c : group) {
            EXPECT_NE(ToolIdOfCommand(c), -1) << c;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), c), 0) << c;
            seen.push_back(c);
        }
    }
    EXPECT_EQ(seen.size() + 4, 41u); // with move, crop, eyedropper and text: 41 commands
    EXPECT_EQ(ToolIdOfCommand(ID_TOOL_SPONGE), -1);  // the sponge has no button
}

} // namespace

TEST(ToolArt, EveryToolHasAPicture)
{
    // Each tool command draws something at the button size; the fly-out mark is black in the corner.
    for (const commands::Named& n : commands::kAll) {
        if (std::string_view(n.name).substr(0, 8) != "ID_TOOL_" || n.id == ID_TOOL_SPONGE)
            continue;
        SCOPED_TRACE(n.name);
        QImage picture = ToolPicture(n.id);
        ASSERT_EQ(picture.size(), QSize(24, 23));
        int inked = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                inked += qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_GT(inked, 20); // a picture, not an empty cell
        MarkFlyoutTriangle(picture);
        EXPECT_EQ(picture.pixel(22, 21), qRgb(0, 0, 0));
    }
}
