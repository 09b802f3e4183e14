/*
 * Keeps the tool box's fixed data in constant tables and answers lookups on them, with no state
 * that changes once built. A button's position in the command table is the key that ties the parts
 * together: the fly-out pairs and the placement function both count buttons that way. A pair's
 * resource number then leads to the group's commands.
 */
#include "controls/tool_box_table.h"

#include <map>

#include "res/menus/command_ids.h"
#include "tools/tool_commands.h"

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

// A group's first command is the button's own entry in kToolBoxCommands: button 8 is
// ID_TOOL_STAMP, and group 271 starts with it. Keep both tables in step.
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
    // One shared empty list, so the returned reference stays valid for an unknown resource too.
    static const std::vector<UINT> none;
    const auto it = groups.find(resource);
    return it == groups.end() ? none : it->second;
}

ToolId ToolIdOfCommand(UINT command)
{
    const ToolCommand* c = FindToolCommand(command);
    return c ? c->tool : -1;
}

CPoint FlyoutPosition(int index, const CRect& button, bool floating, bool dockedRight, int screenWidth)
{
    const int w = button.Width();
    // k is the room needed, in button widths; 0 means no leftward case. For a floating button 8
    // spanning 976 to 1000 on a 1024 screen, 1000 + 2 * 24 = 1048 does not fit, so x becomes 976 -
    // 48 - 7 = 921.
    const int k = index == 3 ? 15 : index == 8 ? 2 : 0;
    if (k) {
        const bool narrow = floating && screenWidth < button.right + k * w;
        if (narrow || (!floating && dockedRight))
            return CPoint(button.left - k * w - 7, button.top - 3);
    }
    return CPoint(button.right, button.top - 3);
}
