// The one place where the tool objects are made, in registry order. Each
// line names the tool's class; a tool not built yet stands as the base
// class with its id until its own class replaces the line.
#include "tools/brush_tools.h"
#include "tools/bucket_tool.h"
#include "tools/gradient_tool.h"
#include "tools/paint_tool.h"
#include "tools/move_crop_tools.h"
#include "tools/selection_tools.h"
#include "tools/transform_tools.h"
#include "tools/view_tools.h"

namespace {

struct StandardTools {
    CRectSelectTool rectSelect;
    CEllipseSelectTool ellipseSelect;
    CLassoSelectTool lassoSelect;
    CPolygonSelectTool polygonSelect;
    CMoveTool move;
    CMagicWandTool magicWand;
    CCropTool crop;
    CPencilTool pencil;
    CBrushTool brush;
    CEraserTool eraser;
    CPaintTool airbrush{TOOL_AIRBRUSH};            // CAirbrushTool
    CPaintTool stamp{TOOL_STAMP};                  // CStampTool
    CPaintTool photoBrush{TOOL_PHOTO_BRUSH};       // CPhotoBrushTool
    CPaintTool colorEffect{TOOL_COLOR_EFFECT};     // CColorEffectBrushTool
    CPaintTool distortBrush{TOOL_DISTORT_BRUSH};   // CDistortBrushTool
    CPaintTool blur{TOOL_BLUR};                    // CBlurTool
    CPaintTool sharpen{TOOL_SHARPEN};              // CSharpenTool
    CPaintTool lighten{TOOL_LIGHTEN};              // CLightenTool
    CPaintTool darken{TOOL_DARKEN};                // CDarkenTool
    CPaintTool smudge{TOOL_SMUDGE};                // CSmudgeTool
    CGradientTool gradient;
    CPaintBucketTool bucket;
    CSelResizeTool selResize;
    CSelRotateTool selRotate;
    CSelSkewHTool selSkewH;
    CSelSkewVTool selSkewV;
    CSelDistortTool selDistort;
    CEyedropperTool eyedropper;
    CTextTool text;
    CZoomTool zoom;
    CHandTool hand;
};

} // namespace

void CreateStandardTools()
{
    static StandardTools tools;
    (void)tools;
}
