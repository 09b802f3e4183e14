// The one place where the tool objects are made, in registry order. Each
// line names the tool's class; a tool not built yet stands as the base
// class with its id until its own class replaces the line.
#include "tools/brush_tools.h"
#include "tools/bucket_tool.h"
#include "tools/gradient_tool.h"
#include "tools/paint_tool.h"
#include "tools/clone_stamp.h"
#include "tools/effect_brushes.h"
#include "tools/retouch_brushes.h"
#include "tools/spray_brushes.h"
#include "tools/view_tools.h"

namespace {

struct StandardTools {
    CPaintTool rectSelect{TOOL_RECT_SELECT};       // CRectSelectTool
    CPaintTool ellipseSelect{TOOL_ELLIPSE_SELECT}; // CEllipseSelectTool
    CPaintTool lassoSelect{TOOL_LASSO_SELECT};     // CLassoSelectTool
    CPaintTool polygonSelect{TOOL_POLYGON_SELECT}; // CPolygonSelectTool
    CPaintTool move{TOOL_MOVE};                    // CMoveTool
    CPaintTool magicWand{TOOL_MAGIC_WAND};         // CMagicWandTool
    CPaintTool crop{TOOL_CROP};                    // CCropTool
    CPencilTool pencil;
    CBrushTool brush;
    CEraserTool eraser;
    CAirbrushTool airbrush;
    CStampTool stamp;
    CPhotoBrushTool photoBrush;
    CColorEffectBrushTool colorEffect;
    CDistortBrushTool distortBrush;
    CBlurTool blur;
    CSharpenTool sharpen;
    CLightenTool lighten;
    CDarkenTool darken;
    CSmudgeTool smudge;
    CGradientTool gradient;
    CPaintBucketTool bucket;
    CPaintTool selResize{TOOL_SEL_RESIZE};         // CSelResizeTool
    CPaintTool selRotate{TOOL_SEL_ROTATE};         // CSelRotateTool
    CPaintTool selSkewH{TOOL_SEL_SKEW_H};          // CSelSkewHTool
    CPaintTool selSkewV{TOOL_SEL_SKEW_V};          // CSelSkewVTool
    CPaintTool selDistort{TOOL_SEL_DISTORT};       // CSelDistortTool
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
