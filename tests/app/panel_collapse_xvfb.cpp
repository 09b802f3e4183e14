// The collapse button of the floating colour box, brush box and image
// browser, clicked with the real mouse (xdotool) under openbox: the first
// click collapses the panel to its caption, the next gives its height back,
// and the arrow points up while the panel is open and down while collapsed.
#include <QImage>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "../real_paint.h"
#include "app/browser_bar.h"
#include "app/paint_app.h"
#include "panels/brush_bar_qt.h"
#include "models/brush_library.h"
#include "panels/color_bar_qt.h"

namespace {

using realpaint::WaitUntil;

enum class Arrow { Up, Down, Unclear };

QRect CollapseButton(CSizingControlBarG& bar)
{
    QWidget* band = bar.titleBarWidget();
    const auto lay = CSizingControlBarG::CalcCaptionLayout(QRect(0, 0, band->width(), band->height()),
                                                           CSizingControlBarG::Side::Floating);
    return QRect(band->mapToGlobal(lay.collapseOrigin), QSize(11, 11));
}

// The triangle as the screen shows it: its first and last rows of ink, the
// wide one is its base.
Arrow ArrowOnScreen(CSizingControlBarG& bar)
{
    const QRect r = CollapseButton(bar);
    const QImage shot = bar.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    std::vector<int> rows;
    for (int y = 1; y < shot.height() - 1; ++y) {
        int ink = 0;
        for (int x = 1; x < shot.width() - 1; ++x)
            ink += qGray(shot.pixel(x, y)) < 100;
        if (ink)
            rows.push_back(ink);
    }
    if (rows.size() < 2 || rows.front() == rows.back())
        return Arrow::Unclear;
    return rows.front() < rows.back() ? Arrow::Up : Arrow::Down;
}

void ClickCollapse(CSizingControlBarG& bar)
{
    const QPoint c = CollapseButton(bar).center();
    realpaint::ClickAt(c.x(), c.y());
}

// Clicks the button four times: collapsed, open, collapsed, open.
void CollapseAndExpand(CSizingControlBarG& bar, int natural)
{
    ASSERT_TRUE(realpaint::ShowTopLevel(bar, {200, 150}));
    ASSERT_TRUE(WaitUntil([&] { return bar.height() == natural; })) << bar.height();
    ASSERT_TRUE(WaitUntil([&] { return ArrowOnScreen(bar) == Arrow::Up; }));
    const int width = bar.width();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ClickCollapse(bar);
        ASSERT_TRUE(WaitUntil([&] { return bar.height() == CSizingControlBarG::kCollapsedHeight; }))
            << "one click collapses; height " << bar.height();
        EXPECT_TRUE(bar.IsCollapsed());
        EXPECT_TRUE(WaitUntil([&] { return ArrowOnScreen(bar) == Arrow::Down; }));
        ClickCollapse(bar);
        ASSERT_TRUE(WaitUntil([&] { return bar.height() == natural; })) << bar.height();
        EXPECT_FALSE(bar.IsCollapsed());
        EXPECT_EQ(bar.width(), width);
        EXPECT_TRUE(WaitUntil([&] { return ArrowOnScreen(bar) == Arrow::Up; }));
    }
}

class PanelCollapse : public realpaint::WindowManagerTest {};

TEST_F(PanelCollapse, ColourBoxCollapsesOnTheFirstClick)
{
    CColorBar box(nullptr);
    box.setWindowTitle(QStringLiteral("색상 상자"));
    box.resize(198, 144);
    CollapseAndExpand(box, 144);
}

TEST_F(PanelCollapse, BrushBoxCollapsesOnTheFirstClickWithEitherPage)
{
    BrushLibrary lib;
    CBrushBar box(lib, nullptr);
    box.setWindowTitle(QStringLiteral("브러시 상자"));
    box.ShowLibraryPage(true);
    box.resize(198, BrushBoxNaturalHeight(true));
    CollapseAndExpand(box, BrushBoxNaturalHeight(true));
    box.ShowLibraryPage(false);
    box.resize(198, 162);
    CollapseAndExpand(box, 162);
}

TEST_F(PanelCollapse, ImageBrowserCollapsesAndOpensToTheCellHeight)
{
    CBrowserBar browser(nullptr);
    browser.setWindowTitle(QStringLiteral("이미지 탐색 상자"));
    // The first floating height (150) is not the one the cells give; an open
    // browser collapses all the same, and opens to cell height + 72.
    browser.resize(720, 150);
    ASSERT_TRUE(realpaint::ShowTopLevel(browser, {200, 150}));
    ASSERT_TRUE(WaitUntil([&] { return browser.height() == 150; }));
    ClickCollapse(browser);
    ASSERT_TRUE(WaitUntil([&] { return browser.height() == CSizingControlBarG::kCollapsedHeight; })) << browser.height();
    EXPECT_TRUE(WaitUntil([&] { return ArrowOnScreen(browser) == Arrow::Down; }));
    const int savedCells = theApp.m_settings.m_nThumbHeight;
    theApp.m_settings.m_nThumbHeight = 90;
    ClickCollapse(browser);
    ASSERT_TRUE(WaitUntil([&] { return browser.height() == 90 + 72; })) << browser.height();
    EXPECT_TRUE(WaitUntil([&] { return ArrowOnScreen(browser) == Arrow::Up; }));
    CollapseAndExpand(browser, 90 + 72);
    theApp.m_settings.m_nThumbHeight = savedCells;
}

} // namespace
