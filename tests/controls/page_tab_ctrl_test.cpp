/*
 * Drives a tab control in a shown window with mouse events sent to its tab strip, then reads back
 * the selection, the page visibility and the label colours. The fixture gives each of its tests a
 * fresh control with three pages, so no selection or hover carries over. The ownership test stands
 * apart from it, because there the page has to outlive the control.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "controls/page_tab_ctrl.h"

namespace {

class PageTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tabs.resize(300, 200);
        for (int i = 0; i < 3; ++i) {
            pages[i] = new QWidget(&tabs);
            pages[i]->resize(100, 50);
        }
        tabs.AddPage(pages[0], QStringLiteral("힌트"), 0);
        tabs.AddPage(pages[1], QStringLiteral("따라하기"), 1);
        tabs.AddPage(pages[2], QStringLiteral("색상"), 2);
        tabs.SetSelectedTextColor(0xFF0000);
        tabs.SetHotTextColor(0xFFFFFF);
        tabs.show();
        // A fatal failure here makes gtest skip the test body, so no test sends mouse events to an
        // unexposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    }
    // In the tab bar's own coordinates, so it fits only events sent to TabBar().
    QPoint TabCentre(int i) { return tabs.TabBar()->tabRect(i).center(); }
    CPageTabCtrl tabs;
    QWidget* pages[3] = {};
};

TEST_F(PageTabTest, OnlyTheSelectedPageShowsAtItsOffset)
{
    // Hidden pages are placed too, not just the selected one.
    for (QWidget* p : pages) EXPECT_EQ(p->pos(), QPoint(4, 24));
    EXPECT_TRUE(pages[0]->isVisible());
    EXPECT_FALSE(pages[1]->isVisible());
    EXPECT_FALSE(pages[2]->isVisible());

    QTest::mouseClick(tabs.TabBar(), Qt::LeftButton, {}, TabCentre(1));
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_FALSE(pages[0]->isVisible());
    EXPECT_TRUE(pages[1]->isVisible());
    EXPECT_EQ(pages[1]->pos(), QPoint(4, 24));

    // Tab 1 is selected by now, so a click that is refused must leave 1 in place.
    tabs.EnableTab(2, false);
    QTest::mouseClick(tabs.TabBar(), Qt::LeftButton, {}, TabCentre(2));
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_FALSE(pages[2]->isVisible());
}

TEST_F(PageTabTest, LabelColoursFollowSelectionAndHover)
{
    EXPECT_EQ(tabs.LabelColor(0), QColor(0, 0, 255)); // the COLORREF 0xFF0000 is blue
    const QColor normal = tabs.palette().color(QPalette::ButtonText);
    EXPECT_EQ(tabs.LabelColor(1), normal);
    QTest::mouseMove(tabs.TabBar(), TabCentre(1));
    EXPECT_EQ(tabs.HotTab(), 1);
    EXPECT_EQ(tabs.LabelColor(1), QColor(255, 255, 255));
    EXPECT_EQ(tabs.LabelColor(2), normal);
    // Runs the painting code while a label is hot; the picture itself is not compared.
    tabs.TabBar()->grab();
    // Off the strip the hot label returns to normal at once.
    QTest::mouseMove(&tabs, QPoint(150, 150));
    EXPECT_EQ(tabs.HotTab(), -1);
    EXPECT_EQ(tabs.LabelColor(1), normal);
}

TEST(PageTabOwnership, PagesOutliveTheControl)
{
    // On the stack and outside the inner block, so the control is destroyed first.
    QWidget page;
    {
        CPageTabCtrl tabs;
        tabs.AddPage(&page, QStringLiteral("one"), 0);
        EXPECT_EQ(page.parentWidget(), &tabs);
    }
    EXPECT_EQ(page.parentWidget(), nullptr); // handed back, not deleted
}

} // namespace
