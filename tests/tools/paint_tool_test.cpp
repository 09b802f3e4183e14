/*
 * Checks the tool registry, the base tool's mouse handling, the view overlay and the clamping of
 * mouse points. The registry tests look tools up by id in a program-wide list, which a scoped
 * override can shadow for a time. Mouse events go to a fake host that records capture and supplies
 * origin, scroll and zoom. The overlay keeps its items by owner key and reports the area to
 * repaint through a callback.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "image/paint_image.h"
#include "tools/paint_tool.h"
#include "tools/view_overlay.h"
#include "fake_tool_host.h"

namespace {

// The order matters and is not numeric: 0x40 comes before 0x30, and 0x260 to 0x280 come before
// 0x140.
const ToolId kAllTools[] = {0x10,  0x20,  0x40,  0x30,  0x50,  0x60,  0x70,  0x80,  0x90,  0x100, 0x110,
                            0x120, 0x260, 0x270, 0x280, 0x140, 0x150, 0x160, 0x170, 0x180, 0x190, 0x200,
                            0x210, 0x220, 0x230, 0x240, 0x250, 0x400, 0x500, 0x600, 0x700};

} // namespace

TEST(ToolRegistry, EveryIdHasOneToolInConstructionOrder)
{
    EXPECT_EQ(g_nCurrentTool(), 0x10); // start state, no Activate
    for (ToolId id : kAllTools) {
        CPaintTool* tool = FindTool(id);
        ASSERT_NE(tool, nullptr) << std::hex << id;
        EXPECT_EQ(tool->m_nToolId, id);
        EXPECT_EQ(tool->m_pImage, nullptr);
    }
    for (ToolId id : {0x130, 0, -1, 0x800})
        EXPECT_EQ(FindTool(id), nullptr) << std::hex << id;
    // Comparing the whole list also catches an extra or repeated tool, which looking up each id
    // would miss.
    std::vector<ToolId> order;
    for (CPaintTool* t : g_toolList())
        order.push_back(t->m_nToolId);
    EXPECT_EQ(order, std::vector<ToolId>(std::begin(kAllTools), std::end(kAllTools)));
}

TEST(ToolRegistry, BaseToolCapturesOnPressAndReleasesOnlyItsCapture)
{
    FakeToolHost host;
    CPaintTool base(0x7F0); // the base behaviour, whatever the registered tools override
    CPaintTool* tool = &base;
    // Set beforehand so that the press is seen to clear it.
    tool->m_bPressedInSelection = 1;
    tool->OnLButtonDown(&host, 1, {3, 4});
    EXPECT_TRUE(host.capture);
    EXPECT_EQ(tool->m_bPressedInSelection, 0);
    tool->OnLButtonUp(&host, 0, {3, 4});
    EXPECT_FALSE(host.capture);
    tool->OnLButtonUp(&host, 0, {3, 4}); // no capture held: nothing released
    EXPECT_EQ(host.releases, 1);
    EXPECT_EQ(tool->OnSetCursor(&host, HTCLIENT), FALSE);
}

TEST(ToolRegistry, OverrideStandsInFrontWhileAlive)
{
    CPaintTool* standard = FindTool(0x90);
    {
        CPaintTool standIn(0x90);
        // Declared after standIn, so it is destroyed first and the override ends before its tool
        // does.
        ScopedToolOverride use(standIn);
        EXPECT_EQ(FindTool(0x90), &standIn);
    }
    EXPECT_EQ(FindTool(0x90), standard);
    EXPECT_EQ(std::count_if(g_toolList().begin(), g_toolList().end(), [](CPaintTool* t) { return t->m_nToolId == 0x90; }), 1);
}

TEST(ViewOverlay, ReportsOldAndNewAreaOnEachChange)
{
    ViewOverlay overlay;
    std::vector<CRect> dirty;
    overlay.onChanged = [&](const CRect& r) { dirty.push_back(r); };
    overlay.Set(OverlayKey::kTool, OverlayItem::MakeRect({10, 10, 20, 20}));
    overlay.Set(OverlayKey::kTool, OverlayItem::MakeRect({30, 30, 40, 40})); // moved: both areas repaint
    overlay.Clear(OverlayKey::kTool);
    overlay.Clear(OverlayKey::kTool); // nothing there: no repaint
    ASSERT_EQ(dirty.size(), 3u);
    EXPECT_EQ(dirty[0], CRect(9, 9, 21, 21));
    // The union of the old area 9..21 and the new 29..41, each rectangle being grown by one pixel
    // per side.
    EXPECT_EQ(dirty[1], CRect(9, 9, 41, 41));
    EXPECT_EQ(dirty[2], CRect(29, 29, 41, 41));
    EXPECT_TRUE(overlay.IsEmpty());

    overlay.Add(OverlayKey::kCrop, OverlayItem::MakeLine({0, 0}, {5, 0}));
    overlay.Add(OverlayKey::kCrop, OverlayItem::MakePolygon({{1, 1}, {8, 2}, {4, 9}}));
    EXPECT_EQ(overlay.Get(OverlayKey::kCrop)->size(), 2u);
    // The points span 0..8 by 0..9. Far edges are exclusive, so with one pixel of growth they are
    // 8 + 1 + 1 = 10 and 9 + 1 + 1 = 11.
    EXPECT_EQ(overlay.Bounds(), CRect(-1, -1, 10, 11));
    overlay.Set(OverlayKey::kCrop, std::vector<OverlayItem>{}); // an empty set clears the owner
    EXPECT_FALSE(overlay.Has(OverlayKey::kCrop));
}

TEST(ToolRegistry, PaintingToolsClampThePointToTheShownImage)
{
    CPaintImage image;
    image.m_bmpDisplay.Create(10, 5, 24);
    FakeToolHost host;
    host.image = &image;
    host.origin = {100, 75};
    host.zoom = 1.5f; // the image covers client 100..115 x 75..82.5
    struct {
        CPoint in, out;
    } cases[] = {{{50, 50}, {100, 75}}, {{200, 200}, {115, 82}}, {{105, 80}, {105, 80}}, {{116, 60}, {115, 75}}};
    // The far edges are 100 + 10 x 1.5 = 115 and 75 + 5 x 1.5 = 82.5, cut to 82; a point on the
    // edge itself is a valid result.
    for (const auto& c : cases)
        EXPECT_EQ(CPaintTool::ClampToImage(&host, c.in), c.out) << c.in.x << "," << c.in.y;
    host.origin = {0, 0};
    host.scroll = {30, 0}; // scrolled: the image's left edge lies left of the client area
    EXPECT_EQ(CPaintTool::ClampToImage(&host, {-40, 2}), CPoint(-30, 2));
    host.image = nullptr; // no image: the point stays
    EXPECT_EQ(CPaintTool::ClampToImage(&host, {-40, 2}), CPoint(-40, 2));
}
