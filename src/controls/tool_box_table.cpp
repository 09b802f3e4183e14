#include "controls/tool_box_table.h"

#include <map>

const UINT kToolBoxCommands[14] = {1001, 1002, 1004, 30051, 337, 1024, 1026, 1005, 1009, 1011, 1013, 1015, 1050, 1055};

const FlyoutButton kToolBoxFlyouts[10] = {{0, 258}, {3, 269}, {4, 312},  {7, 314},  {8, 271},
                                          {9, 316}, {10, 260}, {11, 262}, {12, 264}, {13, 266}};

const std::vector<UINT>& FlyoutGroupCommands(UINT resource)
{
    static const std::map<UINT, std::vector<UINT>> groups = {
        {258, {1001, 1122, 1123, 1124, 1003}},
        {269, {30051, 30052, 30053, 30054, 30055}},
        {312, {337, 1025}},
        {314, {1005, 1006, 1007, 1008}},
        {271, {1009, 1094}},
        {316, {1011, 1012}},
        {260, {1013, 1014, 1017}},
        {262, {1015, 1016}},
        {264, {1050, 1067, 1071, 1063, 1068}},
        {266, {1055, 1053, 1062, 1070, 1066, 1051, 1057}},
    };
    static const std::vector<UINT> none;
    const auto it = groups.find(resource);
    return it == groups.end() ? none : it->second;
}

ToolId ToolIdOfCommand(UINT command)
{
    switch (command) {
    case 1001: return TOOL_RECT_SELECT;
    case 1122: return TOOL_ELLIPSE_SELECT;
    case 1123: return TOOL_LASSO_SELECT;
    case 1124: return TOOL_POLYGON_SELECT;
    case 1003: return TOOL_MAGIC_WAND;
    case 1002: return TOOL_MOVE;
    case 1004: return TOOL_CROP;
    case 1005: return TOOL_PENCIL;
    case 1006: return TOOL_BRUSH;
    case 1007: return TOOL_ERASER;
    case 1008: return TOOL_AIRBRUSH;
    case 1009: return TOOL_STAMP;
    case 1094: return TOOL_PHOTO_BRUSH;
    case 1011: return TOOL_GRADIENT;
    case 1012: return TOOL_BUCKET;
    case 1013: return TOOL_BLUR;
    case 1014: return TOOL_SHARPEN;
    case 1017: return TOOL_SMUDGE;
    case 1015: return TOOL_LIGHTEN;
    case 1016: return TOOL_DARKEN;
    case 1050: case 1067: case 1071: case 1063: case 1068: return TOOL_COLOR_EFFECT;
    case 1055: case 1053: case 1062: case 1070: case 1066: case 1051: case 1057: return TOOL_DISTORT_BRUSH;
    case 30051: return TOOL_SEL_RESIZE;
    case 30052: return TOOL_SEL_ROTATE;
    case 30053: return TOOL_SEL_SKEW_H;
    case 30054: return TOOL_SEL_SKEW_V;
    case 30055: return TOOL_SEL_DISTORT;
    case 1025: return TOOL_HAND;
    case 337: return TOOL_ZOOM;
    case 1024: return TOOL_EYEDROPPER;
    case 1026: return TOOL_TEXT;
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
