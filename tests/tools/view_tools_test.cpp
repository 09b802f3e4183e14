// The eyedropper, text, hand and zoom tools against a fake view.
#include <gtest/gtest.h>

#include "fake_tool_host.h"
#include "test_images.h"
#include "image/global_colors.h"
#include "tools/color_pick.h"
#include "tools/view_tools.h"

using namespace tool_test;

namespace {

struct RecordingTarget : ColorPickTarget {
    int target = 0;
    std::vector<COLORREF> shown;
    std::vector<bool> boxes;
    int edits = 0;
    int GetColorTarget() const override { return target; }
    void ShowColor(COLORREF c) override
    {
        ColorPickTarget::ShowColor(c);
        shown.push_back(c);
    }
    void DrawColorBoxes(bool bgOnTop) override { boxes.push_back(bgOnTop); }
    void RepaintValueEdits() override { ++edits; }
};

class ViewToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetColorPickTarget(&target);
        appState->crForeground = RGB(0, 0, 0);
        appState->crBackground = RGB(255, 255, 255);
        FillImage(img, 20, 10, RGB(0, 0, 255));
        SetPixel(img, 3, 4, RGB(255, 0, 0));
        host.image = &img;
        host.origin = {50, 40};
    }
    void TearDown() override { SetColorPickTarget(nullptr); }
    ScopedAppState appState;
    RecordingTarget target;
    CPaintImage img;
    FakeToolHost host;
    CEyedropperTool dropper;
};

TEST_F(ViewToolsTest, EyedropperSetsTheTargetColour)
{
    dropper.OnLButtonDown(&host, MK_LBUTTON, {53, 44});
    EXPECT_EQ(g_crForeground(), RGB(255, 0, 0)); // red bytes: B 0, G 0, R 255
    EXPECT_EQ(target.boxes, std::vector<bool>{false});
    EXPECT_TRUE(host.capture);
    EXPECT_EQ(host.cursors.back(), 901);
    dropper.OnLButtonUp(&host, 0, {53, 44});
    EXPECT_FALSE(host.capture);
    EXPECT_TRUE(dropper.m_pPixels.empty());

    // Background as the target: the background changes and its box goes on top.
    target.target = 1;
    dropper.OnLButtonDown(&host, MK_LBUTTON, {60, 41});
    EXPECT_EQ(g_crBackground(), RGB(0, 0, 255));
    EXPECT_EQ(g_crForeground(), RGB(255, 0, 0));
    EXPECT_EQ(target.boxes.back(), true);
    // The drag keeps picking and repaints the value edits; outside the image nothing.
    dropper.OnMouseMove(&host, MK_LBUTTON, {53, 44});
    EXPECT_EQ(g_crBackground(), RGB(255, 0, 0));
    EXPECT_EQ(target.edits, 1);
    const auto picks = target.shown.size();
    dropper.OnMouseMove(&host, MK_LBUTTON, {20, 20});
    dropper.OnMouseMove(&host, MK_LBUTTON, {70, 44}); // x = 20: just past the right edge
    dropper.OnMouseMove(&host, 0, {53, 44});          // no button: no pick
    EXPECT_EQ(target.shown.size(), picks);
    // Released without the capture (lost meanwhile): the copy is freed anyway.
    host.capture = false;
    dropper.OnLButtonUp(&host, 0, {53, 44});
    EXPECT_TRUE(dropper.m_pPixels.empty());
    EXPECT_EQ(dropper.m_bPicking, 0);
}

TEST_F(ViewToolsTest, EyedropperPicksOnlyInsideAFloatingSelection)
{
    // A lifted rectangle whose mask is 0 everywhere: its pixels still count.
    img.LiftBox(CRect(2, 2, 7, 7));
    ASSERT_TRUE(img.HasFloatingSelection());
    BYTE* p = img.m_bmpFloat.RowPtr(0) + 3 * 0; // image (2, 2)
    p[0] = 0, p[1] = 200, p[2] = 0;
    dropper.OnLButtonDown(&host, MK_LBUTTON, {52, 42});
    EXPECT_EQ(g_crForeground(), RGB(0, 200, 0));
    dropper.OnMouseMove(&host, MK_LBUTTON, {58, 48}); // image (8, 8): outside the rectangle
    EXPECT_EQ(target.shown.size(), 1u);
    dropper.OnLButtonUp(&host, 0, {58, 48});

    // A press outside the rectangle arms the tool but picks nothing.
    dropper.OnLButtonDown(&host, MK_LBUTTON, {60, 41});
    EXPECT_EQ(target.shown.size(), 1u);
    EXPECT_EQ(dropper.m_bPicking, 1);
    dropper.OnLButtonUp(&host, 0, {60, 41});

    // No image: nothing at all.
    FakeToolHost empty;
    dropper.OnLButtonDown(&empty, MK_LBUTTON, {1, 1});
    EXPECT_EQ(dropper.m_bPicking, 0);
    EXPECT_FALSE(empty.capture);
}

TEST_F(ViewToolsTest, HandScrollsWithThePointerWithinTheBars)
{
    CHandTool hand;
    host.scroll = {50, 50};
    hand.OnLButtonDown(&host, MK_LBUTTON, {100, 100});
    EXPECT_EQ(host.cursors.back(), 334);
    EXPECT_EQ(host.marqueeSuspends, 1);
    hand.OnMouseMove(&host, MK_LBUTTON, {130, 90});
    EXPECT_EQ(host.scroll, CPoint(20, 60));
    hand.OnMouseMove(&host, MK_LBUTTON, {200, 90}); // held at 0
    EXPECT_EQ(host.scroll, CPoint(0, 60));
    EXPECT_EQ(host.rulerRefreshes, 2);
    hand.OnLButtonUp(&host, 0, {200, 90});
    EXPECT_FALSE(host.capture);
    EXPECT_EQ(host.marqueeResumes, 1);
    hand.OnMouseMove(&host, 0, {300, 300}); // no capture: no scroll
    EXPECT_EQ(host.scroll, CPoint(0, 60));

    // Without scroll bars nothing scrolls, but the view and rulers still refresh.
    host.horzBar = host.vertBar = false;
    hand.OnLButtonDown(&host, MK_LBUTTON, {10, 10});
    hand.OnMouseMove(&host, MK_LBUTTON, {40, 40});
    EXPECT_EQ(host.scroll, CPoint(0, 60));
    EXPECT_EQ(host.rulerRefreshes, 3);
    hand.OnLButtonUp(&host, 0, {40, 40});
}

// Every drag of the hand gives the selection outline back exactly once,
// however it ends: the capture gone before the release, the tool switched
// away mid-drag (Space let go), or a second press without a release.
TEST_F(ViewToolsTest, HandGivesTheOutlineBackHoweverTheDragEnds)
{
    enum class End { CaptureLost, Deactivated, PressedAgain };
    for (const End end : {End::CaptureLost, End::Deactivated, End::PressedAgain}) {
        SCOPED_TRACE(int(end));
        FakeToolHost view;
        view.image = host.image;
        CHandTool hand;
        hand.OnLButtonDown(&view, MK_LBUTTON, {10, 10});
        ASSERT_EQ(view.marqueeSuspends, 1);
        switch (end) {
        case End::CaptureLost:
            view.capture = false;
            hand.OnLButtonUp(&view, 0, {10, 10});
            break;
        case End::Deactivated: hand.Deactivate(); break;
        case End::PressedAgain:
            hand.OnLButtonDown(&view, MK_LBUTTON, {12, 12});
            hand.OnLButtonUp(&view, 0, {12, 12});
            break;
        }
        EXPECT_EQ(view.marqueeResumes, view.marqueeSuspends);
        // Nothing more to give back afterwards.
        hand.OnLButtonUp(&view, 0, {10, 10});
        hand.Deactivate();
        EXPECT_EQ(view.marqueeResumes, view.marqueeSuspends);
    }
}

TEST_F(ViewToolsTest, ZoomOnReleaseTextOnPressCursorsInsideOnly)
{
    CZoomTool zoom;
    zoom.OnLButtonDown(&host, MK_LBUTTON, {60, 45});
    EXPECT_TRUE(host.zooms.empty());
    zoom.OnLButtonUp(&host, 0, {60, 45});
    zoom.OnRButtonDown(&host, MK_RBUTTON, {61, 46});
    EXPECT_EQ(host.zooms.size(), 1u);
    zoom.OnRButtonUp(&host, 0, {61, 46});
    ASSERT_EQ(host.zooms.size(), 2u);
    EXPECT_EQ(host.zooms[0], (std::pair<BOOL, CPoint>{TRUE, {60, 45}}));
    EXPECT_EQ(host.zooms[1], (std::pair<BOOL, CPoint>{FALSE, {61, 46}}));
    EXPECT_FALSE(host.capture);

    CTextTool text;
    text.OnLButtonDown(&host, MK_LBUTTON, {70, 48});
    text.OnMouseMove(&host, MK_LBUTTON, {80, 48});
    text.OnLButtonUp(&host, 0, {80, 48});
    EXPECT_EQ(host.textPoints, std::vector<CPoint>{CPoint(70, 48)});
    EXPECT_FALSE(host.capture);

    CHandTool hand;
    const struct {
        CPaintTool* tool;
        int cursor;
    } cursors[] = {{&dropper, 902}, {&text, 246}, {&hand, 904}, {&zoom, 818}};
    for (const auto& c : cursors) {
        host.cursorInClient = true;
        EXPECT_EQ(c.tool->OnSetCursor(&host, HTCLIENT), TRUE);
        EXPECT_EQ(host.cursors.back(), c.cursor);
        host.cursorInClient = false;
        EXPECT_EQ(c.tool->OnSetCursor(&host, HTCLIENT), FALSE);
    }
}

} // namespace
