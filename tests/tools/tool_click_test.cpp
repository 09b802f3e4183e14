// One click of each tool: a click that leaves the picture, its selection and
// its floating piece as they were records nothing, so the History keeps its
// rows (the redo row too) and the document is not marked changed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "image/paint_image.h"
#include "image/undo.h"
#include "retouch_fixture.h"
#include "tools/brush_tools.h"
#include "tools/bucket_tool.h"
#include "tools/clone_stamp.h"
#include "tools/effect_brushes.h"
#include "tools/gradient_tool.h"
#include "tools/move_crop_tools.h"
#include "tools/retouch_brushes.h"
#include "tools/selection_tools.h"
#include "tools/spray_brushes.h"
#include "tools/transform_tools.h"
#include "tools/view_tools.h"
#include "../image/image_fixtures.h"
#include "../image/kept_history.h"

namespace {

using ToolClick = retouch::BrushTest;

// The picture as the user sees and keeps it, without its History.
bool SamePicture(const image_test::ImageSnapshot& s, const CPaintImage& img)
{
    const image_test::ImageSnapshot now(img);
    return now.display == s.display && now.base == s.base && now.mask == s.mask && now.floating == s.floating &&
           now.floatMask == s.floatMask && (s.floatMask.empty() || now.floatBox == s.floatBox) &&
           now.flags[0] == s.flags[0] && now.flags[1] == s.flags[1] && now.flags[2] == s.flags[2] &&
           now.width == s.width && now.height == s.height && now.bits == s.bits && now.mode == s.mode;
}

} // namespace

// Each tool, clicked with nothing selected, outside a selection and inside
// it, on a picture with a redo row: a click that changes the picture is one
// step that undoes to the picture from before; one that changes nothing
// keeps every row. The selection tools' click with nothing selected is the
// case users meet first (the program starts with the rectangle tool).
TEST_F(ToolClick, AClickThatChangesNothingRecordsNothing)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<CPaintTool>()> make;
        bool frame; // the transform tools work in their frame
    } tools[] = {
        {"rectangle", [] { return std::make_unique<CRectSelectTool>(); }, false},
        {"ellipse", [] { return std::make_unique<CEllipseSelectTool>(); }, false},
        {"lasso", [] { return std::make_unique<CLassoSelectTool>(); }, false},
        {"polygon", [] { return std::make_unique<CPolygonSelectTool>(); }, false},
        {"move", [] { return std::make_unique<CMoveTool>(); }, false},
        {"magic wand", [] { return std::make_unique<CMagicWandTool>(); }, false},
        {"crop", [] { return std::make_unique<CCropTool>(); }, false},
        {"pencil", [] { return std::make_unique<CPencilTool>(); }, false},
        {"brush", [] { return std::make_unique<CBrushTool>(); }, false},
        {"eraser", [] { return std::make_unique<CEraserTool>(); }, false},
        {"airbrush", [] { return std::make_unique<CAirbrushTool>(); }, false},
        {"stamp", [] { return std::make_unique<CStampTool>(); }, false},
        {"photo brush", [] { return std::make_unique<CPhotoBrushTool>(); }, false},
        {"colour effect", [] { return std::make_unique<CColorEffectBrushTool>(); }, false},
        {"distort brush", [] { return std::make_unique<CDistortBrushTool>(); }, false},
        {"blur", [] { return std::make_unique<CBlurTool>(); }, false},
        {"sharpen", [] { return std::make_unique<CSharpenTool>(); }, false},
        {"lighten", [] { return std::make_unique<CLightenTool>(); }, false},
        {"darken", [] { return std::make_unique<CDarkenTool>(); }, false},
        {"smudge", [] { return std::make_unique<CSmudgeTool>(); }, false},
        {"gradient", [] { return std::make_unique<CGradientTool>(); }, false},
        {"bucket", [] { return std::make_unique<CPaintBucketTool>(); }, false},
        {"resize", [] { return std::make_unique<CSelResizeTool>(); }, true},
        {"rotate", [] { return std::make_unique<CSelRotateTool>(); }, true},
        {"skew h", [] { return std::make_unique<CSelSkewHTool>(); }, true},
        {"skew v", [] { return std::make_unique<CSelSkewVTool>(); }, true},
        {"distort", [] { return std::make_unique<CSelDistortTool>(); }, true},
        {"eyedropper", [] { return std::make_unique<CEyedropperTool>(); }, false},
        {"text", [] { return std::make_unique<CTextTool>(); }, false},
        {"zoom", [] { return std::make_unique<CZoomTool>(); }, false},
        {"hand", [] { return std::make_unique<CHandTool>(); }, false},
    };
    const CRect box(2, 2, 7, 6);
    const struct {
        const char* name;
        bool selected;
        CPoint click;
    } states[] = {{"nothing selected", false, {9, 7}}, {"outside the selection", true, {9, 7}},
                  {"inside the selection", true, {4, 4}}};
    int unchanged = 0;
    for (const auto& t : tools) {
        for (const auto& s : states) {
            SCOPED_TRACE(testing::Message() << t.name << ", " << s.name);
            CPaintImage img;
            ASSERT_NO_FATAL_FAILURE(image_test::MakeKeptHistory(img, image_test::KeptHistory::Redo, [&](CPaintImage& i) {
                if (s.selected)
                    image_test::SelectAndLift(i, box);
            }));
            ASSERT_FALSE(img.m_redoList.empty());
            retouch::Host view;
            view.image = &img;
            std::unique_ptr<CPaintTool> tool = t.make();
            if (t.frame && s.selected) {
                ASSERT_TRUE(SetUpTransformFrame(view, img));
            }
            const image_test::ImageSnapshot before(img);
            tool->OnLButtonDown(&view, MK_LBUTTON, s.click);
            tool->OnLButtonUp(&view, 0, s.click);
            tool->Deactivate();
            EXPECT_IMAGE_COHERENT(img);
            if (SamePicture(before, img)) {
                ++unchanged;
                EXPECT_EQ(img.GetHistoryCodes(), before.history);
                EXPECT_EQ(img.m_nHistoryIndex, before.index);
                EXPECT_EQ(img.m_redoList.size(), 1u) << "the redo row stays";
            } else if (img.GetHistoryCodes() != before.history) {
                EXPECT_TRUE(img.m_redoList.empty());
                EXPECT_TRUE(UndoLastStep(&img));
                EXPECT_TRUE(img.m_bmpDisplay == before.display);
            }
        }
    }
    // The walk reaches the clicks that change nothing: the selection tools'
    // with nothing selected among them.
    EXPECT_GE(unchanged, 3);
}
