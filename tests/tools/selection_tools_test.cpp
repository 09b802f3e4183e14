#include <gtest/gtest.h>

#include <algorithm>

#include "../image/image_fixtures.h"
#include "selection_fixture.h"
#include "tools/mask_ops.h"
#include "tools/selection_tools.h"

namespace {

void Drag(CPaintTool& tool, FakeToolHost& host, CPoint from, CPoint to)
{
    tool.OnLButtonDown(&host, MK_LBUTTON, from);
    tool.OnMouseMove(&host, MK_LBUTTON, {(from.x + to.x) / 2, (from.y + to.y) / 2});
    tool.OnMouseMove(&host, MK_LBUTTON, to);
    tool.OnLButtonUp(&host, 0, to);
}

int Count(const std::vector<BYTE>& m, BYTE v) { return int(std::count(m.begin(), m.end(), v)); }

} // namespace

TEST(RectSelect, ClickDeselectsAndDragSelectsAtZoom)
{
    SelectionFixture f;
    CRectSelectTool tool;
    f.host.zoom = 2;
    f.host.origin = {10, 10};
    // Client (14, 14) .. (24, 20) is image (2, 2) .. (7, 5).
    Drag(tool, f.host, {14, 14}, {24, 20});
    EXPECT_EQ(f.NewestCode(), UNDO_SELECT_RECT);
    EXPECT_EQ(Count(f.Mask(), 255), 5 * 3);
    EXPECT_EQ(f.MaskAt(2, 2), 255);
    EXPECT_EQ(f.MaskAt(7, 5), 0);
    ASSERT_TRUE(f.image.HasFloatingSelection());
    EXPECT_EQ(f.image.m_rcFloat, CRect(2, 2, 7, 5));
    EXPECT_TRUE(f.Flags(1, 0, 1));
    EXPECT_EQ(f.image.CheckInvariants(), "");
    EXPECT_FALSE(f.host.overlay.Has(OverlayKey::kTool)); // the band is gone after the release

    // A click outside the selection, without a drag, ends it.
    Drag(tool, f.host, {40, 40}, {40, 40});
    EXPECT_EQ(f.NewestCode(), UNDO_SELECT_NONE);
    EXPECT_EQ(Count(f.Mask(), 0), 20 * 16);
    EXPECT_FALSE(f.image.HasFloatingSelection());
    EXPECT_TRUE(f.Flags(0, 0, 0));

    // A drag past the image's edges is clamped to them.
    Drag(tool, f.host, {30, 30}, {500, 500});
    EXPECT_EQ(f.image.m_rcFloat, CRect(10, 10, 20, 16));
}

TEST(RectSelect, FixedSizeStartsAtTheClickAndIsPushedInside)
{
    SelectionFixture f;
    f.options.values["Floater/Style"] = 1;
    f.options.values["Floater/Width"] = 4;
    f.options.values["Floater/Height"] = 3;
    CRectSelectTool tool;
    f.host.zoom = 2;
    tool.OnLButtonDown(&f.host, MK_LBUTTON, {2, 4});
    tool.OnLButtonUp(&f.host, 0, {2, 4});
    EXPECT_EQ(f.image.m_rcFloat, CRect(1, 2, 5, 5));
    // Near the bottom-right corner the rectangle ends at the image's edge.
    tool.OnLButtonDown(&f.host, MK_LBUTTON, {38, 30});
    tool.OnLButtonUp(&f.host, 0, {38, 30});
    EXPECT_EQ(f.image.m_rcFloat, CRect(16, 13, 20, 16));
}

TEST(RectSelect, ModesWithShiftAndCtrl)
{
    struct Case {
        UINT key; // 0: the panel's own mode
        int mode;
        BYTE inside, overlap, outside; // new shape only, both, old only
    } cases[] = {
        {0, 1, 255, 255, 0},
        {VK_SHIFT, 2, 255, 255, 200}, // add saturates
        {VK_CONTROL, 3, 0, 0, 200},   // subtract clamps at 0
        {0, 4, 0, 200, 0},            // intersect: the minimum
    };
    for (const Case& c : cases) {
        SelectionFixture f;
        f.SetMask(0, 0, 6, 6, 200);
        f.options.values["Floater/Mode"] = c.key ? 1 : c.mode;
        CRectSelectTool tool;
        if (c.key)
            tool.OnKeyDown(c.key, 1, 0);
        EXPECT_EQ(CSelectTool::Mode(), c.mode);
        Drag(tool, f.host, {10, 10}, {4, 4});
        EXPECT_EQ(f.MaskAt(8, 8), c.inside) << c.mode;
        EXPECT_EQ(f.MaskAt(5, 5), c.overlap) << c.mode;
        EXPECT_EQ(f.MaskAt(1, 1), c.outside) << c.mode;
        if (c.key) {
            tool.OnKeyUp(c.key, 1, 0);
            EXPECT_EQ(CSelectTool::Mode(), 1);
        }
    }
}

// A mode that Shift or Ctrl sets lasts while the key is held, with every
// selection tool: it shows on the panel but never becomes the panel's choice,
// which counts again, whatever it was, once the key is up.
TEST(SelectTools, ModifierModeLastsWhileTheKeyIsHeld)
{
    CRectSelectTool rect;
    CEllipseSelectTool ellipse;
    CLassoSelectTool lasso;
    CPolygonSelectTool polygon;
    CMagicWandTool wand;
    CSelectTool* tools[] = {&rect, &ellipse, &lasso, &polygon, &wand};
    for (CSelectTool* tool : tools) {
        for (const int chosen : {1, 4}) {
            SCOPED_TRACE(testing::Message() << tool->m_nToolId << " chosen " << chosen);
            SelectionFixture f;
            std::vector<int> shown;
            f.options.shown = &shown;
            f.options.values["Floater/Mode"] = chosen;
            tool->OnKeyDown(VK_CONTROL, 1, 0);
            tool->OnKeyDown(VK_CONTROL, 1, 0x4000); // auto-repeat
            EXPECT_EQ(CSelectTool::Mode(), 3);
            tool->OnKeyDown(VK_SHIFT, 1, 0); // the later key counts
            EXPECT_EQ(CSelectTool::Mode(), 2);
            tool->OnKeyUp(VK_SHIFT, 1, 0); // Ctrl is still down
            EXPECT_EQ(CSelectTool::Mode(), 3);
            tool->OnKeyUp(VK_CONTROL, 1, 0);
            EXPECT_EQ(CSelectTool::Mode(), chosen);
            EXPECT_EQ(f.options.values["Floater/Mode"], chosen) << "never stored";
            EXPECT_EQ(shown, (std::vector<int>{3, 2, 3, chosen}));
            // A key-up of a key not held (it went down elsewhere) changes nothing.
            tool->OnKeyUp(VK_CONTROL, 1, 0);
            EXPECT_EQ(shown.size(), 4u);
        }
    }
}

TEST(RectSelect, EmptyResultLeavesNoFloatingSelection)
{
    SelectionFixture f;
    CRectSelectTool tool;
    Drag(tool, f.host, {2, 2}, {6, 6});
    ASSERT_TRUE(f.image.HasFloatingSelection());
    const std::size_t steps = f.Steps();
    f.options.values["Floater/Mode"] = 3;
    Drag(tool, f.host, {0, 0}, {10, 10}); // subtract all of it
    EXPECT_EQ(f.Steps(), steps + 1);
    EXPECT_FALSE(f.image.HasFloatingSelection());
    EXPECT_TRUE(f.Flags(0, 0, 0));
    f.options.values["Floater/Mode"] = 4;
    Drag(tool, f.host, {12, 12}, {14, 14}); // intersect with nothing
    EXPECT_FALSE(f.image.HasFloatingSelection());
    EXPECT_EQ(f.image.CheckInvariants(), "");
}

TEST(RectSelect, DragInsideMovesTheOutlineByTheZoomedOffset)
{
    SelectionFixture f;
    f.host.zoom = 2;
    f.options.values["Floater/Feather"] = 2;
    f.SetMask(2, 2, 6, 6, 255);
    f.host.outline = {{4, 4, 12, 4}};
    CRectSelectTool tool;
    tool.OnLButtonDown(&f.host, MK_LBUTTON, {8, 8});
    tool.OnMouseMove(&f.host, MK_LBUTTON, {28, 14});
    ASSERT_TRUE(f.host.overlay.Has(OverlayKey::kTool));
    EXPECT_EQ(f.host.overlay.Get(OverlayKey::kTool)->front().points[0], CPoint(24, 10)); // the outline follows
    tool.OnLButtonUp(&f.host, 0, {28, 14});
    EXPECT_EQ(f.NewestCode(), UNDO_SELECT_MOVE);
    EXPECT_EQ(f.MaskAt(12, 5), 255); // moved by (10, 3)
    EXPECT_EQ(f.MaskAt(11, 4), 0);
    // The lifted region reaches the feather radius further, clamped to the image.
    EXPECT_EQ(f.image.m_rcFloat, CRect(10, 3, 18, 11));
    EXPECT_TRUE(f.Flags(1, 0, 1));
    // Undo takes the selection back.
    ASSERT_TRUE(UndoLastStep(&f.image));
    EXPECT_EQ(f.MaskAt(2, 2), 255);
    EXPECT_EQ(f.MaskAt(12, 5), 0);
}

TEST(EllipseSelect, MaskGoldenValues)
{
    const int W = 12, H = 10;
    std::vector<BYTE> m(W * H, 0);
    FillEllipseMask(m.data(), W, H, 1, 1, 8, 6);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int mx = 1 + 8 - 1 - (x - 1), my = 1 + 6 - 1 - (y - 1);
            if (mx >= 0 && mx < W && my >= 0 && my < H) {
                EXPECT_EQ(m[y * W + x], m[y * W + mx]) << x << "," << y; // left-right symmetric
                EXPECT_EQ(m[y * W + x], m[my * W + x]) << x << "," << y; // top-bottom symmetric
            }
        }
    EXPECT_EQ(m[4 * W + 4], 255); // inside
    EXPECT_EQ(m[0], 0);           // outside the box
    EXPECT_EQ(m[1 * W + 1], 0);   // the box's corner lies outside the ellipse
    const BYTE edge = m[1 * W + 3]; // the top edge is anti-aliased
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);

    std::vector<BYTE> none(W * H, 0);
    FillEllipseMask(none.data(), W, H, 2, 2, 0, 5);
    FillEllipseMask(none.data(), W, H, 2, 2, 5, 0);
    EXPECT_EQ(none, std::vector<BYTE>(W * H, 0));

    std::vector<BYTE> one(W * H, 0);
    FillEllipseMask(one.data(), W, H, 3, 3, 1, 1);
    EXPECT_EQ(one[3 * W + 3], 74); // a partly covered pixel: trunc((1.5 - sqrt 0.5) x 255)
    EXPECT_EQ(Count(one, 0), W * H - 1);

    // Cut by the edges: only rows and columns inside are written, as far as they go.
    std::vector<BYTE> cut(W * H, 0);
    FillEllipseMask(cut.data(), W, H, -4, -3, 8, 6);
    std::vector<BYTE> whole(20 * 20, 0);
    FillEllipseMask(whole.data(), 20, 20, 6, 7, 8, 6);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(cut[y * W + x], whole[(y + 10) * 20 + x + 10]) << x << "," << y;
}

TEST(LassoSelect, AddModeUnionWithAntialiasedEdges)
{
    SelectionFixture f(30, 30);
    f.SetMask(0, 0, 5, 5, 255);
    f.options.values["Floater/Mode"] = 2;
    CLassoSelectTool tool;
    tool.OnLButtonDown(&f.host, MK_LBUTTON, {10, 10});
    for (CPoint p : {CPoint{20, 10}, CPoint{20, 20}, CPoint{10, 20}})
        tool.OnMouseMove(&f.host, MK_LBUTTON, p);
    tool.OnLButtonUp(&f.host, 0, {10, 20});
    EXPECT_EQ(f.NewestCode(), UNDO_SELECT_LASSO);
    EXPECT_EQ(f.MaskAt(2, 2), 255); // the old part stays
    EXPECT_EQ(f.MaskAt(15, 15), 255);
    EXPECT_EQ(f.MaskAt(25, 25), 0);
    // Every coverage value is a whole number of the 9 sub-samples.
    for (BYTE v : f.Mask()) {
        bool ninth = false;
        for (int k = 0; k <= 9; ++k)
            ninth = ninth || v == k * 255 / 9;
        EXPECT_TRUE(ninth) << int(v);
    }
    EXPECT_EQ(f.image.m_rcFloat.left, 0);
    EXPECT_GE(f.image.m_rcFloat.right, 20);
}

TEST(LassoSelect, PathStopsAt1500PointsAndAClickInsideMovesByZero)
{
    SelectionFixture f(40, 40);
    CLassoSelectTool tool;
    tool.OnLButtonDown(&f.host, MK_LBUTTON, {5, 5});
    for (int i = 1; i < 1600; ++i) {
        const CPoint p = i < 500 ? CPoint{35, 5} : i < 1000 ? CPoint{35, 35} : i < 1500 ? CPoint{5, 35} : CPoint{39, 39};
        tool.OnMouseMove(&f.host, MK_LBUTTON, p);
    }
    EXPECT_EQ(tool.m_points.size(), 1500u);
    tool.OnLButtonUp(&f.host, 0, {39, 39});
    ASSERT_TRUE(f.image.HasFloatingSelection());
    EXPECT_EQ(f.MaskAt(20, 20), 255);
    EXPECT_EQ(f.MaskAt(36, 37), 0); // a point past the 1500th would have reached here
    const std::vector<BYTE> before = f.Mask();

    // A press inside in mode 1 released in place: "선택영역 이동" by zero, lifted again.
    tool.OnLButtonDown(&f.host, MK_LBUTTON, {20, 20});
    ASSERT_EQ(tool.m_bPressedInSelection, 1);
    tool.OnLButtonUp(&f.host, 0, {20, 20});
    EXPECT_EQ(f.NewestCode(), UNDO_SELECT_MOVE);
    EXPECT_EQ(f.Mask(), before);
    EXPECT_TRUE(f.image.HasFloatingSelection());
    EXPECT_TRUE(f.Flags(1, 0, 1));
}

TEST(PolygonSelect, VerticesThenDoubleClickCloseOneStep)
{
    SelectionFixture f(30, 30);
    f.SetMask(25, 25, 30, 30, 255);
    ImageStateBreaker::SetSelectionOn(f.image, TRUE);
    CPolygonSelectTool tool;
    const std::size_t steps = f.Steps();
    for (CPoint p : {CPoint{2, 2}, CPoint{22, 2}, CPoint{2, 22}}) {
        tool.OnLButtonDown(&f.host, MK_LBUTTON, p);
        tool.OnLButtonUp(&f.host, 0, p);
    }
    // Vertices outside the selection in mode 1 cost one deselect step, not one each.
    EXPECT_EQ(f.Steps(), steps + 1);
    EXPECT_EQ(f.NewestCode(), UNDO_SELECT_NONE);
    EXPECT_EQ(tool.m_vertices.size(), 4u); // the first press and its release give two
    tool.OnLButtonDblClk(&f.host, MK_LBUTTON, {2, 22});
    tool.OnLButtonUp(&f.host, 0, {2, 22}); // the double-click's own release adds nothing
    EXPECT_EQ(f.Steps(), steps + 2);
    EXPECT_EQ(f.NewestCode(), UNDO_SELECT_POLYGON);
    EXPECT_EQ(f.MaskAt(5, 5), 255);
    EXPECT_EQ(f.MaskAt(20, 20), 0);
    EXPECT_EQ(f.MaskAt(27, 27), 0);
    EXPECT_EQ(tool.m_nStarted, 0);

    // A double-click with no polygon, or on a view without an image, does nothing.
    tool.OnLButtonDblClk(&f.host, MK_LBUTTON, {5, 5});
    FakeToolHost empty;
    tool.OnLButtonDblClk(&empty, MK_LBUTTON, {5, 5});
    EXPECT_EQ(f.Steps(), steps + 2);

    // A press inside and a release in place do nothing.
    tool.OnLButtonDown(&f.host, MK_LBUTTON, {5, 5});
    tool.OnLButtonUp(&f.host, 0, {5, 5});
    EXPECT_EQ(f.Steps(), steps + 2);
    EXPECT_TRUE(f.image.HasFloatingSelection());
}

// The overlay inverts what it draws, so an edge drawn twice vanishes: every
// placed edge and the one being placed must be drawn exactly once.
TEST(PolygonSelect, EachEdgeIsDrawnOnce)
{
    SelectionFixture f(40, 40);
    CPolygonSelectTool tool;
    const auto edges = [&] {
        std::vector<std::pair<CPoint, CPoint>> out;
        if (const auto* items = f.host.overlay.Get(OverlayKey::kTool))
            for (const OverlayItem& item : *items)
                for (std::size_t i = 1; i < item.points.size(); ++i)
                    out.emplace_back(item.points[i - 1], item.points[i]);
        return out;
    };
    using Edges = std::vector<std::pair<CPoint, CPoint>>;
    const CPoint a{2, 2}, b{30, 4}, c{20, 30}, d{6, 25};
    tool.OnLButtonDown(&f.host, MK_LBUTTON, a);
    tool.OnMouseMove(&f.host, MK_LBUTTON, b);
    EXPECT_EQ(edges(), (Edges{{a, b}}));
    tool.OnLButtonUp(&f.host, 0, b);
    EXPECT_EQ(edges(), (Edges{{a, b}}));
    tool.OnLButtonDown(&f.host, MK_LBUTTON, c);
    EXPECT_EQ(edges(), (Edges{{a, b}, {b, c}}));
    tool.OnMouseMove(&f.host, MK_LBUTTON, d);
    EXPECT_EQ(edges(), (Edges{{a, b}, {b, d}}));
    tool.OnLButtonUp(&f.host, 0, d);
    EXPECT_EQ(edges(), (Edges{{a, b}, {b, d}}));
}

TEST(MagicWand, FeatherAndMarginAreTheTolerance)
{
    SelectionFixture f(30, 30);
    // A flat square of one colour on a very different ground.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const BYTE v = (x >= 10 && x < 20 && y >= 10 && y < 20) ? 50 : 250;
            BYTE* p = f.image.m_bmpDisplay.RowPtr(y) + x * 3;
            p[0] = p[1] = p[2] = v;
        }
    f.options.values["Floater/Tolerance"] = 3;
    CMagicWandTool wand;
    wand.OnLButtonDown(&f.host, MK_LBUTTON, {15, 15});
    EXPECT_EQ(f.host.waitDepth, 1);
    wand.OnLButtonUp(&f.host, 0, {15, 15});
    EXPECT_EQ(f.host.waitDepth, 0);
    EXPECT_EQ(f.NewestCode(), UNDO_SELECT_WAND);
    std::vector<BYTE> expected(30 * 30, 0);
    for (int y = 10; y < 20; ++y)
        std::fill_n(expected.begin() + y * 30 + 10, 10, 255);
    FeatherMask(expected.data(), 30, 30, 3);
    EXPECT_EQ(f.Mask(), expected);
    int x1, y1, x2, y2;
    ASSERT_TRUE(f.image.GetMaskBounds(x1, y1, x2, y2));
    EXPECT_EQ(f.image.m_rcFloat, CRect(x1 - 3, y1 - 3, x2 + 3, y2 + 3));
    EXPECT_TRUE(wand.m_region.empty()); // nothing kept after the release

    // A click inside in mode 1 released in place keeps the selection lifted.
    const std::size_t steps = f.Steps();
    wand.OnLButtonDown(&f.host, MK_LBUTTON, {15, 15});
    wand.OnLButtonUp(&f.host, 0, {15, 15});
    EXPECT_EQ(f.Steps(), steps);
    EXPECT_TRUE(f.image.HasFloatingSelection());
    EXPECT_TRUE(f.Flags(1, 0, 1));
    EXPECT_EQ(f.Mask(), expected);

    // Ctrl-click subtracts the ground; Shift-click adds it back.
    wand.OnKeyDown(VK_CONTROL, 1, 0);
    wand.OnLButtonDown(&f.host, MK_LBUTTON, {0, 0});
    wand.OnLButtonUp(&f.host, 0, {0, 0});
    EXPECT_EQ(f.MaskAt(0, 0), 0);
    EXPECT_LT(f.MaskAt(10, 10), expected[10 * 30 + 10]);
    wand.OnKeyDown(VK_SHIFT, 1, 0);
    wand.OnLButtonDown(&f.host, MK_LBUTTON, {0, 0});
    wand.OnLButtonUp(&f.host, 0, {0, 0});
    EXPECT_EQ(f.MaskAt(0, 0), 255);
    wand.OnKeyUp(VK_SHIFT, 1, 0);
    wand.OnKeyUp(VK_CONTROL, 1, 0);
    EXPECT_EQ(CSelectTool::Mode(), 1);
}

TEST(MagicWand, NegativeToleranceAndNoImageAreHarmless)
{
    SelectionFixture f;
    f.options.values["Floater/Tolerance"] = -5;
    CMagicWandTool wand;
    wand.OnLButtonDown(&f.host, MK_LBUTTON, {3, 3});
    wand.OnLButtonUp(&f.host, 0, {3, 3});
    EXPECT_FALSE(f.image.HasFloatingSelection());
    EXPECT_EQ(f.image.CheckInvariants(), "");
    FakeToolHost empty;
    wand.OnLButtonDown(&empty, MK_LBUTTON, {3, 3});
    wand.OnLButtonUp(&empty, 0, {3, 3});
    EXPECT_EQ(empty.waitDepth, 0);
    EXPECT_FALSE(empty.capture);
}
