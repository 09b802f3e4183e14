#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "wait_for.h"

#include "controls/tip_ctrl.h"

namespace {

TEST(TipText, PagesSplitAtCarriageReturns)
{
    struct { const char* text; bool second; const char* page; bool pages; } cases[] = {
        {"Plain\nline two", false, "Plain\nline two", false},
        {"Title\rDescription", false, "Title  ", true},
        {"Title\rDescription", true, "  Description", true},
        {"A\rB\rC", true, "  B", true},
    };
    for (const auto& c : cases) {
        bool pages = !c.pages;
        EXPECT_EQ(TipPageText(QString::fromUtf8(c.text), c.second, &pages), QString::fromUtf8(c.page)) << c.text;
        EXPECT_EQ(pages, c.pages);
    }
}

TEST(TipText, PlacementKeepsTheTipOnTheScreen)
{
    const CRect screen(0, 0, 1000, 800);
    struct { CPoint pt; CSize size; CRect expected; } cases[] = {
        {{100, 120}, {80, 20}, {100, 120, 180, 140}},
        {{960, 120}, {80, 20}, {920, 120, 1000, 140}},   // shifted left to fit
        {{960, 120}, {1200, 20}, {0, 120, 1200, 140}},   // never before the left edge
        {{100, 790}, {80, 20}, {100, 750, 180, 770}},    // above the tool, whose top is 770
        {{100, 780}, {80, 20}, {100, 780, 180, 800}},    // exactly on the bottom edge
    };
    for (const auto& c : cases) EXPECT_EQ(PlaceTipRectIn(c.pt, c.size, screen, 770), c.expected);
}

class TipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.resize(400, 200);
        one = new QPushButton("one", &owner);
        one->setGeometry(10, 10, 80, 30);
        two = new QPushButton("two", &owner);
        two->setGeometry(200, 10, 80, 30);
        two->setEnabled(false);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        ASSERT_TRUE(tip.Create(&owner));
        tip.AddTool(one, QStringLiteral("Title\rThe longer description"));
        tip.AddTool(two, QStringLiteral("Disabled\nstill shows"));
    }
    void TearDown() override { QTest::mouseMove(&owner, QPoint(399, 199)); }
    QWidget owner;
    QPushButton* one = nullptr;
    QPushButton* two = nullptr;
    CTipCtrl tip;
};

TEST_F(TipTest, ShowsAfterRestBelowTheCursorAndTurnsPages)
{
    // Not before the initial delay of 500 ms: a probe due sooner than its
    // earliest moment (a coarse timer may fire 5% early) is taken first,
    // however late busy cores let the event loop come to either.
    const QPoint at(30, 20);
    bool probed = false, shownAtProbe = true;
    QTimer::singleShot(450, Qt::PreciseTimer, [&] {
        probed = true;
        shownAtProbe = tip.isVisible();
    });
    QTest::mouseMove(&owner, at);
    ASSERT_SOON(tip.isVisible(), 60000);
    EXPECT_TRUE(probed) << "the tip came before the probe";
    EXPECT_FALSE(shownAtProbe);
    EXPECT_EQ(tip.geometry().topLeft(), owner.mapToGlobal(at) + QPoint(0, 20));
    EXPECT_FALSE(tip.isActiveWindow());
    EXPECT_TRUE(tip.HasPages());
    EXPECT_EQ(tip.CurrentText(), "Title  ");

    // A click on the tip shows the other page at the same place, and back.
    const QPoint corner = tip.geometry().topLeft();
    QTest::mouseClick(&tip, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(tip.IsSecondPage());
    EXPECT_EQ(tip.CurrentText(), "  The longer description");
    EXPECT_EQ(tip.geometry().topLeft(), corner);
    EXPECT_TRUE(tip.isVisible());
    tip.grab();
    QTest::mouseClick(&tip, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(tip.IsSecondPage());

    // A key hides it.
    QTest::keyClick(one, Qt::Key_A);
    EXPECT_FALSE(tip.isVisible());
}

TEST_F(TipTest, TimelineOfHidingAndRestarting)
{
    tip.SetDelayTimes(40, 20, 200);
    QTest::mouseMove(&owner, QPoint(30, 20));
    ASSERT_SOON(tip.isVisible(), 60000);
    // Taken down after the display time, and not shown again while the
    // cursor stays on the control.
    ASSERT_SOON(!tip.isVisible(), 60000);
    QTest::mouseMove(&owner, QPoint(32, 21));
    QTest::qWait(150);
    EXPECT_FALSE(tip.isVisible());

    // Leaving every control and coming back starts the delay again.
    QTest::mouseMove(&owner, QPoint(150, 150));
    QTest::mouseMove(&owner, QPoint(30, 20));
    ASSERT_SOON(tip.isVisible(), 60000);

    // Straight onto another (disabled) control: the first tip goes, the
    // second comes after the delay.
    QTest::mouseMove(&owner, QPoint(220, 20));
    EXPECT_FALSE(tip.isVisible());
    ASSERT_SOON(tip.isVisible(), 60000);
    EXPECT_EQ(tip.CurrentTool()->window, two);
    EXPECT_FALSE(tip.HasPages());

    // A press hides it; one on the tip itself does not.
    QTest::mouseMove(&owner, QPoint(150, 150));
    QTest::mouseMove(&owner, QPoint(230, 22));
    ASSERT_SOON(tip.isVisible(), 60000);
    QTest::mousePress(&owner, Qt::RightButton, {}, QPoint(150, 150));
    QTest::mouseRelease(&owner, Qt::RightButton, {}, QPoint(150, 150));
    EXPECT_FALSE(tip.isVisible());
}

TEST_F(TipTest, CursorOnTheTipKeepsItBeyondTheDisplayTime)
{
    tip.SetDelayTimes(40, 20, 150);
    QTest::mouseMove(&owner, QPoint(30, 20));
    ASSERT_SOON(tip.isVisible(), 60000);
    QTest::mouseMove(&tip, QPoint(5, 5));
    QTest::qWait(400);
    EXPECT_TRUE(tip.isVisible());
    QTest::mouseMove(&owner, QPoint(150, 150));
    ASSERT_SOON(!tip.isVisible(), 60000);
}

TEST_F(TipTest, SizeIsWidestLinePlusTwoBlanksAndMargins)
{
    const QFontMetrics fm(tip.GetTipFont());
    const QRect r = tip.CalcTipRect(QStringLiteral("short\na much longer line"));
    EXPECT_EQ(r.width(), fm.horizontalAdvance(QStringLiteral("a much longer line  ")) + 5);
    EXPECT_EQ(r.height(), 2 * fm.height() + fm.leading() + 5);
}

} // namespace
