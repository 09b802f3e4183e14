// The one place where the tool objects are made, in registry order.
#include "tools/brush_tools.h"
#include "tools/bucket_tool.h"
#include "tools/gradient_tool.h"
#include "tools/paint_tool.h"
#include "tools/clone_stamp.h"
#include "tools/effect_brushes.h"
#include "tools/move_crop_tools.h"
#include "tools/retouch_brushes.h"
#include "tools/selection_tools.h"
#include "tools/spray_brushes.h"
#include "tools/transform_tools.h"
#include "tools/view_tools.h"

namespace {

// Members are constructed in declaration order, from rectSelect to hand, and destroyed in reverse,
// so this order is the order in which the tools are made. Moving a line changes it: magicWand, for
// example, comes after move and not beside the other selection tools.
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
    // A function-local static is built on the first call, so no tool exists before then. Further
    // calls make no second set, and the tools live until the program exits.
    static StandardTools tools;
    (void)tools;
}
