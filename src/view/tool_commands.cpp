/*
 * Holds one fixed table that ties a command id to a tool, its option panel and what happens to the
 * brush box, along with further numbers for the tool. FindToolCommand() looks up a single row by
 * id, and ToolCommands() hands out the whole table for walking. Both return pointers into the same
 * constant array, so rows stay valid for the life of the program and must not be freed.
 */
#include "view/tool_commands.h"

#include <iterator>

namespace {

using P = OptionPanel;
using B = BrushBoxAction;

// Ids must stay unique, since the lookup stops at the first match; row order does not affect it.
// The sixth value is -1 for a tool with a single command and tells apart the rows that share
// TOOL_COLOR_EFFECT or TOOL_DISTORT_BRUSH. It can't be computed from the id: 1068 has 24, yet 1070
// has 25.
const ToolCommand kCommands[] = {
    {1001, TOOL_RECT_SELECT, P::RectSelect, 334, B::Hide, -1, 0, 0, false},
    {1122, TOOL_ELLIPSE_SELECT, P::EllipseSelect, 333, B::Hide, -1, 0, 0, false},
    {1123, TOOL_LASSO_SELECT, P::Lasso, 335, B::Hide, -1, 0, 0, false},
    {1124, TOOL_POLYGON_SELECT, P::PolygonSelect, 336, B::Hide, -1, 0, 0, false},
    {1003, TOOL_MAGIC_WAND, P::MagicWand, 337, B::Hide, -1, 0, 0, false},
    {1002, TOOL_MOVE, P::Move, 0, B::Hide, -1, 0, 0, false},
    {1004, TOOL_CROP, P::Crop, 0, B::Hide, -1, 0, 0, false},
    {1025, TOOL_HAND, P::View, 0, B::Hide, -1, 0, 0, false},
    {337, TOOL_ZOOM, P::Zoom, 0, B::Hide, -1, 0, 0, false},
    {1024, TOOL_EYEDROPPER, P::Empty, 352, B::Hide, -1, 0, 0, false},
    {1026, TOOL_TEXT, P::Empty, 353, B::Hide, -1, 0, 0, false},
    {1005, TOOL_PENCIL, P::Pencil, 0, B::ShowLibrary, -1, 0, 0, false},
    {1006, TOOL_BRUSH, P::PaintBrush, 0, B::ShowLibrary, -1, 0, 0, false},
    {1007, TOOL_ERASER, P::Eraser, 0, B::ShowLibrary, -1, 0, 0, false},
    {1008, TOOL_AIRBRUSH, P::AirBrush, 221, B::ShowLibrary, -1, 0, 0, false},
    {1009, TOOL_STAMP, P::Stamp, 0, B::ShowLibrary, -1, 0, 0, false},
    {1094, TOOL_PHOTO_BRUSH, P::Tube, 0, B::ShowPicture, -1, 0, 0, false},
    {1011, TOOL_GRADIENT, P::Gradient, 0, B::Hide, -1, 0, 0, false},
    {1012, TOOL_BUCKET, P::Bucket, 0, B::Hide, -1, 0, 0, false},
    {1013, TOOL_BLUR, P::Convolve, 276, B::ShowLibrary, -1, 0, 0, false},
    {1014, TOOL_SHARPEN, P::Convolve, 383, B::ShowLibrary, -1, 0, 0, false},
    {1017, TOOL_SMUDGE, P::Smudge, 0, B::ShowLibrary, -1, 0, 0, false},
    {1015, TOOL_LIGHTEN, P::Dodge, 325, B::ShowLibrary, -1, 0, 0, false},
    {1016, TOOL_DARKEN, P::Dodge, 340, B::Unchanged, -1, 0, 0, false},
    // Effect and distortion brushes: one tool object each, the kind tells the engine what to paint.
    {1050, TOOL_COLOR_EFFECT, P::ArtBrush, 0, B::ShowLibrary, 6, 10084, 0, false},
    {1067, TOOL_COLOR_EFFECT, P::ArtBrush, 0, B::ShowLibrary, 23, 10132, 10087, false},
    {1071, TOOL_COLOR_EFFECT, P::ArtBrush, 0, B::ShowLibrary, 26, 10027, 10087, true},
    {1063, TOOL_COLOR_EFFECT, P::ArtBrush, 0, B::ShowLibrary, 19, 10040, 10087, true},
    {1068, TOOL_COLOR_EFFECT, P::ArtBrush, 0, B::ShowLibrary, 24, 10133, 10087, false},
    {1055, TOOL_DISTORT_BRUSH, P::ArtBrush, 0, B::ShowLibrary, 11, 10091, 10085, true},
    {1053, TOOL_DISTORT_BRUSH, P::ArtBrush, 0, B::ShowLibrary, 9, 10088, 10087, true},
    {1062, TOOL_DISTORT_BRUSH, P::ArtBrush, 0, B::ShowLibrary, 18, 10127, 10087, true},
    {1070, TOOL_DISTORT_BRUSH, P::ArtBrush, 0, B::ShowLibrary, 25, 10096, 10087, true},
    {1066, TOOL_DISTORT_BRUSH, P::ArtBrush, 0, B::ShowLibrary, 22, 10131, 10087, true},
    {1051, TOOL_DISTORT_BRUSH, P::ArtBrush, 0, B::ShowLibrary, 7, 10030, 10085, true},
    {1057, TOOL_DISTORT_BRUSH, P::ArtBrush, 0, B::ShowLibrary, 13, 10092, 10085, true},
};

} // namespace

const ToolCommand* FindToolCommand(UINT id)
{
    // Bound by reference so that the address returned is the table row's own; a copy's would
    // dangle.
    for (const ToolCommand& c : kCommands)
        if (c.command == id)
            return &c;
    // Null means the id has no row here, so test the result before use.
    return nullptr;
}

const ToolCommand* ToolCommands(int* count)
{
    // Null is accepted when the caller does not want the number of rows.
    if (count)
        *count = int(std::size(kCommands));
    return kCommands;
}
