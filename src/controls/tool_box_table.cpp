#include "controls/tool_box_table.h"

#include <map>

#include "res/menus/command_ids.h"

const UINT kToolBoxCommands[14] = {
    ID_TOOL_RECT_SELECT,
    ID_TOOL_MOVE,
    ID_TOOL_CROP,
    ID_TOOL_SEL_RESIZE,
    ID_TOOL_ZOOM,
    ID_TOOL_EYEDROPPER,
    ID_TOOL_TEXT,
    ID_TOOL_PENCIL,
    ID_TOOL_STAMP,
    ID_TOOL_GRADIENT,
    ID_TOOL_BLUR,
    ID_TOOL_LIGHTEN,
    ID_TOOL_GRAY_BRUSH,
    ID_TOOL_SPREAD_BRUSH,
};

const FlyoutButton kToolBoxFlyouts[10] = {{0, 258}, {3, 269}, {4, 312},  {7, 314},  {8, 271},
                                          {9, 316}, {10, 260}, {11, 262}, {12, 264}, {13, 266}};

const std::vector<UINT>& FlyoutGroupCommands(UINT resource)
{
    static const std::map<UINT, std::vector<UINT>> groups = {
        {258,
         {ID_TOOL_RECT_SELECT, ID_TOOL_ELLIPSE_SELECT, ID_TOOL_LASSO_SELECT, ID_TOOL_POLYGON_SELECT, ID_TOOL_MAGIC_WAND}},
        {269,
         {ID_TOOL_SEL_RESIZE, ID_TOOL_SEL_ROTATE, ID_TOOL_SEL_SKEW_H, ID_TOOL_SEL_SKEW_V, ID_TOOL_SEL_DISTORT}},
        {312, {ID_TOOL_ZOOM, ID_TOOL_HAND}},
        {314, {ID_TOOL_PENCIL, ID_TOOL_BRUSH, ID_TOOL_ERASER, ID_TOOL_AIRBRUSH}},
        {271, {ID_TOOL_STAMP, ID_TOOL_PHOTO_BRUSH}},
        {316, {ID_TOOL_GRADIENT, ID_TOOL_BUCKET}},
        {260, {ID_TOOL_BLUR, ID_TOOL_SHARPEN, ID_TOOL_SMUDGE}},
        {262, {ID_TOOL_LIGHTEN, ID_TOOL_DARKEN}},
        {264,
         {ID_TOOL_GRAY_BRUSH, ID_TOOL_COLORIZE_BRUSH, ID_TOOL_OLD_PHOTO_BRUSH, ID_TOOL_NOISE_BRUSH, ID_TOOL_COLOR_FILTER_BRUSH}},
        {266,
         {ID_TOOL_SPREAD_BRUSH, ID_TOOL_SHIFT_BRUSH, ID_TOOL_TEXTURE_BRUSH, ID_TOOL_FIBERS_BRUSH, ID_TOOL_TILE_BRUSH, ID_TOOL_GLASS_TILE_BRUSH, ID_TOOL_PIXELATE_BRUSH}},
    };
    static const std::vector<UINT> none;
    const auto it = groups.find(resource);
    return it == groups.end() ? none : it->second;
}

ToolId ToolIdOfCommand(UINT command)
{
    switch (command) {
    case ID_TOOL_RECT_SELECT: return TOOL_RECT_SELECT;
    case ID_TOOL_ELLIPSE_SELECT: return TOOL_ELLIPSE_SELECT;
    case ID_TOOL_LASSO_SELECT: return TOOL_LASSO_SELECT;
    case ID_TOOL_POLYGON_SELECT: return TOOL_POLYGON_SELECT;
    case ID_TOOL_MAGIC_WAND: return TOOL_MAGIC_WAND;
    case ID_TOOL_MOVE: return TOOL_MOVE;
    case ID_TOOL_CROP: return TOOL_CROP;
    case ID_TOOL_PENCIL: return TOOL_PENCIL;
    case ID_TOOL_BRUSH: return TOOL_BRUSH;
    case ID_TOOL_ERASER: return TOOL_ERASER;
    case ID_TOOL_AIRBRUSH: return TOOL_AIRBRUSH;
    case ID_TOOL_STAMP: return TOOL_STAMP;
    case ID_TOOL_PHOTO_BRUSH: return TOOL_PHOTO_BRUSH;
    case ID_TOOL_GRADIENT: return TOOL_GRADIENT;
    case ID_TOOL_BUCKET: return TOOL_BUCKET;
    case ID_TOOL_BLUR: return TOOL_BLUR;
    case ID_TOOL_SHARPEN: return TOOL_SHARPEN;
    case ID_TOOL_SMUDGE: return TOOL_SMUDGE;
    case ID_TOOL_LIGHTEN: return TOOL_LIGHTEN;
    case ID_TOOL_DARKEN: return TOOL_DARKEN;
    case ID_TOOL_GRAY_BRUSH: case ID_TOOL_COLORIZE_BRUSH: case ID_TOOL_OLD_PHOTO_BRUSH: case ID_TOOL_NOISE_BRUSH: case ID_TOOL_COLOR_FILTER_BRUSH: return TOOL_COLOR_EFFECT;
    case ID_TOOL_SPREAD_BRUSH: case ID_TOOL_SHIFT_BRUSH: case ID_TOOL_TEXTURE_BRUSH: case ID_TOOL_FIBERS_BRUSH: case ID_TOOL_TILE_BRUSH: case ID_TOOL_GLASS_TILE_BRUSH: case ID_TOOL_PIXELATE_BRUSH: return TOOL_DISTORT_BRUSH;
    case ID_TOOL_SEL_RESIZE: return TOOL_SEL_RESIZE;
    case ID_TOOL_SEL_ROTATE: return TOOL_SEL_ROTATE;
    case ID_TOOL_SEL_SKEW_H: return TOOL_SEL_SKEW_H;
    case ID_TOOL_SEL_SKEW_V: return TOOL_SEL_SKEW_V;
    case ID_TOOL_SEL_DISTORT: return TOOL_SEL_DISTORT;
    case ID_TOOL_HAND: return TOOL_HAND;
    case ID_TOOL_ZOOM: return TOOL_ZOOM;
    case ID_TOOL_EYEDROPPER: return TOOL_EYEDROPPER;
    case ID_TOOL_TEXT: return TOOL_TEXT;
    default: return -1;
    }
}

CPoint FlyoutPosition(int index, const CRect& button, bool floating, bool dockedRight, int screenWidth)
{
    const int w = button.Width();
    const int k = index == 3 ? 15 : index == 8 ? 2 : 0;
    if (k) {
        const bool narrow = floating && screenWidth < button.right + k * w;
        if (narrow || (!floating && dockedRight))
            return CPoint(button.left - k * w - 7, button.top - 3);
    }
    return CPoint(button.right, button.top - 3);
}
