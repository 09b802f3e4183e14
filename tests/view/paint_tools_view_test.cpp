/*
 * Checks that a pencil stroke cut short before its button release is still committed as one whole
 * undo step. The fixture leaves every test in the middle of a stroke, and each test then ends the
 * press in its own way: a tool command, the Space key or hiding the view. The shared check looks
 * at the tool, the view, the bitmaps and the undo list, and finally undoes the stroke, so it has
 * to be the last call in a test.
 */
#include <gtest/gtest.h>

#include "image/global_colors.h"
#include "image/undo.h"
#include "models/brush_library.h"
#include "models/brush_shapes.h"
#include "platform/virtual_keys.h"
#include "tools/brush_tools.h"
#include "view_test_support.h"
#include "models/model_state.h"

namespace {

// A pencil press in a view, then something ends it before the release.
class PressEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nCurrentTool() = TOOL_PENCIL;
        g_crForeground() = RGB(0, 0, 0);
        BrushLibrary& lib = TheBrushLibrary();
        lib.m_listTips = {MakeSquareTip(3)};
        lib.m_nCurrentTip = 0;
        lib.BuildCurrentDab();
        image = MakeImage(doc, 40, 40);
        view = MakeView(doc, 40, 40);
        // Counted before the press, so that the stroke has to account for exactly one more step.
        steps = image->m_undoList.size();
        view->OnLButtonDown(MK_LBUTTON, {5, 20});
        view->OnMouseMove(MK_LBUTTON, {35, 20});
        view->Overlay().Set(OverlayKey::kTool, OverlayItem::MakeRect({1, 1, 9, 9}));
        ASSERT_TRUE(view->HasCapture());
        ASSERT_FALSE(image->m_bmpBase == image->m_bmpDisplay); // painted, not yet committed
    }
    // The view goes first, while the document and hooks it was working with still exist.
    void TearDown() override { view.reset(); }
    void ExpectCommitted()
    {
        auto* pencil = static_cast<CStrokeTool*>(FindTool(TOOL_PENCIL));
        EXPECT_FALSE(pencil->m_bStroking);
        EXPECT_EQ(pencil->m_pStroke, nullptr);
        EXPECT_FALSE(view->HasCapture());
        EXPECT_FALSE(view->Overlay().Has(OverlayKey::kTool));
        EXPECT_EQ(image->m_undoList.size(), steps + 1);
        EXPECT_EQ(image->m_bmpBase, image->m_bmpDisplay);
        EXPECT_EQ(image->m_bmpBase.GetPixelColor(20, 20), RGB(0, 0, 0));
        // The undo step holds the whole stroke.
        ASSERT_TRUE(UndoLastStep(image));
        // The pixel lies in the middle of the stroke from x = 5 to 35, so its pattern colour
        // returns only if that part is undone too.
        EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(20, 20), PatternColor(20, 20));
    }

    ScopedAppState appState;
    ScopedModelState modelState;
    CPaintDoc doc;
    RecordingHooks hooks;
    CPaintImage* image = nullptr;
    std::unique_ptr<CPaintView> view;
    std::size_t steps = 0;
};

} // namespace

TEST_F(PressEndTest, AToolCommandMidPressCommitsTheStroke)
{
    ASSERT_TRUE(view->OnCommand(ID_TOOL_RECT_SELECT));
    EXPECT_EQ(g_nCurrentTool(), TOOL_RECT_SELECT);
    ExpectCommitted();
}

TEST_F(PressEndTest, SpaceMidPressCommitsTheStroke)
{
    view->OnKeyDown(VK_SPACE, 1, 0);
    EXPECT_EQ(g_nCurrentTool(), TOOL_HAND);
    view->OnKeyUp(VK_SPACE, 1, 0);
    EXPECT_EQ(g_nCurrentTool(), TOOL_PENCIL);
    ExpectCommitted();
}

TEST_F(PressEndTest, ClosingTheWindowMidPressCommitsTheStroke)
{
    // Hiding stands in for closing; the current tool must stay the pencil.
    view->hide();
    EXPECT_EQ(g_nCurrentTool(), TOOL_PENCIL);
    ExpectCommitted();
}
