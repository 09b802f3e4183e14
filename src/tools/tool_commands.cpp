/*
 * Maps a tool command id to a constant row holding the tool id, the option panel, the brush box
 * action and the values for effect brushes. One function finds a single row by its command, the
 * other hands out the whole table for a caller to walk. Both return pointers into the same static
 * array, so nothing is allocated or freed and a row can be kept for as long as the program runs.
 */
#include "string_ids.h"
#include "tools/tool_commands.h"

#include <iterator>

namespace {

using P = OptionPanel;
using B = BrushBoxAction;

// Rows are filled by position, and several neighbouring columns are plain integers, so two swapped
// values would still compile. Command ids are unique here but tool ids are not: the colour effect
// and distortion tools each serve several commands, told apart by the kind, which is -1 in rows
// whose tool has a single command.
const ToolCommand kToolCommands[] = {
    {ID_TOOL_RECT_SELECT, TOOL_RECT_SELECT, P::RectSelect, 334, B::Hide, -1, 0, 0, false},
    {ID_TOOL_ELLIPSE_SELECT, TOOL_ELLIPSE_SELECT, P::EllipseSelect, 333, B::Hide, -1, 0, 0, false},
    {ID_TOOL_LASSO_SELECT, TOOL_LASSO_SELECT, P::Lasso, 335, B::Hide, -1, 0, 0, false},
    {ID_TOOL_POLYGON_SELECT, TOOL_POLYGON_SELECT, P::PolygonSelect, 336, B::Hide, -1, 0, 0, false},
    {ID_TOOL_MAGIC_WAND, TOOL_MAGIC_WAND, P::MagicWand, 337, B::Hide, -1, 0, 0, false},
    {ID_TOOL_MOVE, TOOL_MOVE, P::Move, 0, B::Hide, -1, 0, 0, false},
    {ID_TOOL_CROP, TOOL_CROP, P::Crop, 0, B::Hide, -1, 0, 0, false},
    {ID_TOOL_HAND, TOOL_HAND, P::View, 0, B::Hide, -1, 0, 0, false},
    {ID_TOOL_ZOOM, TOOL_ZOOM, P::Zoom, 0, B::Hide, -1, 0, 0, false},
    {ID_TOOL_EYEDROPPER, TOOL_EYEDROPPER, P::Empty, 352, B::Hide, -1, 0, 0, false},
    {ID_TOOL_SEL_RESIZE, TOOL_SEL_RESIZE, P::Empty, 346, B::Unchanged, -1, 0, 0, false},
    {ID_TOOL_SEL_ROTATE, TOOL_SEL_ROTATE, P::Empty, 348, B::Unchanged, -1, 0, 0, false},
    {ID_TOOL_SEL_SKEW_H, TOOL_SEL_SKEW_H, P::Empty, 349, B::Unchanged, -1, 0, 0, false},
    {ID_TOOL_SEL_SKEW_V, TOOL_SEL_SKEW_V, P::Empty, 350, B::Unchanged, -1, 0, 0, false},
    {ID_TOOL_SEL_DISTORT, TOOL_SEL_DISTORT, P::Empty, 351, B::Unchanged, -1, 0, 0, false},
    {ID_TOOL_TEXT, TOOL_TEXT, P::Empty, 353, B::Hide, -1, 0, 0, false},
    {ID_TOOL_PENCIL, TOOL_PENCIL, P::Pencil, 0, B::ShowLibrary, -1, 0, 0, false},
    {ID_TOOL_BRUSH, TOOL_BRUSH, P::PaintBrush, 0, B::ShowLibrary, -1, 0, 0, false},
    {ID_TOOL_ERASER, TOOL_ERASER, P::Eraser, 0, B::ShowLibrary, -1, 0, 0, false},
    {ID_TOOL_AIRBRUSH, TOOL_AIRBRUSH, P::AirBrush, 221, B::ShowLibrary, -1, 0, 0, false},
    {ID_TOOL_STAMP, TOOL_STAMP, P::Stamp, 0, B::ShowLibrary, -1, 0, 0, false},
    {ID_TOOL_PHOTO_BRUSH, TOOL_PHOTO_BRUSH, P::Tube, 0, B::ShowPicture, -1, 0, 0, false},
    {ID_TOOL_GRADIENT, TOOL_GRADIENT, P::Gradient, 0, B::Hide, -1, 0, 0, false},
    {ID_TOOL_BUCKET, TOOL_BUCKET, P::Bucket, 0, B::Hide, -1, 0, 0, false},
    {ID_TOOL_BLUR, TOOL_BLUR, P::Convolve, 276, B::ShowLibrary, -1, 0, 0, false},
    {ID_TOOL_SHARPEN, TOOL_SHARPEN, P::Convolve, 383, B::ShowLibrary, -1, 0, 0, false},
    {ID_TOOL_SMUDGE, TOOL_SMUDGE, P::Smudge, 0, B::ShowLibrary, -1, 0, 0, false},
    {ID_TOOL_LIGHTEN, TOOL_LIGHTEN, P::Dodge, 325, B::ShowLibrary, -1, 0, 0, false},
    {ID_TOOL_DARKEN, TOOL_DARKEN, P::Dodge, 340, B::Unchanged, -1, 0, 0, false},
    // Effect and distortion brushes: one tool object each, the kind tells the engine what to paint.
    {ID_TOOL_GRAY_BRUSH, TOOL_COLOR_EFFECT, P::ArtBrush, 0, B::ShowLibrary, 6, IDS_GRAYSCALE_BRUSH, 0, false},
    {ID_TOOL_COLORIZE_BRUSH, TOOL_COLOR_EFFECT, P::ArtBrush, 0, B::ShowLibrary, 23, IDS_COLORIZE_BRUSH,
     IDS_INTENSITY_LABEL, false},
    {ID_TOOL_OLD_PHOTO_BRUSH, TOOL_COLOR_EFFECT, P::ArtBrush, 0, B::ShowLibrary, 26, IDS_OLD_PHOTO, IDS_INTENSITY_LABEL,
     true},
    {ID_TOOL_NOISE_BRUSH, TOOL_COLOR_EFFECT, P::ArtBrush, 0, B::ShowLibrary, 19, IDS_NOISE, IDS_INTENSITY_LABEL, true},
    {ID_TOOL_COLOR_FILTER_BRUSH, TOOL_COLOR_EFFECT, P::ArtBrush, 0, B::ShowLibrary, 24, IDS_COLOR_FILTER_BRUSH,
     IDS_INTENSITY_LABEL, false},
    {ID_TOOL_SPREAD_BRUSH, TOOL_DISTORT_BRUSH, P::ArtBrush, 0, B::ShowLibrary, 11, IDS_SPREAD_BRUSH,
     IDS_BRUSH_SIZE_LABEL, true},
    {ID_TOOL_SHIFT_BRUSH, TOOL_DISTORT_BRUSH, P::ArtBrush, 0, B::ShowLibrary, 9, IDS_SHIFT_BRUSH, IDS_INTENSITY_LABEL,
     true},
    {ID_TOOL_TEXTURE_BRUSH, TOOL_DISTORT_BRUSH, P::ArtBrush, 0, B::ShowLibrary, 18, IDS_TEXTURE_BRUSH,
     IDS_INTENSITY_LABEL, true},
    {ID_TOOL_FIBERS_BRUSH, TOOL_DISTORT_BRUSH, P::ArtBrush, 0, B::ShowLibrary, 25, IDS_FIBERS, IDS_INTENSITY_LABEL,
     true},
    {ID_TOOL_TILE_BRUSH, TOOL_DISTORT_BRUSH, P::ArtBrush, 0, B::ShowLibrary, 22, IDS_TILE_BRUSH, IDS_INTENSITY_LABEL,
     true},
    {ID_TOOL_GLASS_TILE_BRUSH, TOOL_DISTORT_BRUSH, P::ArtBrush, 0, B::ShowLibrary, 7, IDS_GLASS_TILE,
     IDS_BRUSH_SIZE_LABEL, true},
    {ID_TOOL_PIXELATE_BRUSH, TOOL_DISTORT_BRUSH, P::ArtBrush, 0, B::ShowLibrary, 13, IDS_PIXELATE, IDS_BRUSH_SIZE_LABEL,
     true},
};

} // namespace

// Searches by command because a tool id alone would be ambiguous. For example, ID_TOOL_NOISE_BRUSH
// yields the row with TOOL_COLOR_EFFECT and kind 19, while ID_TOOL_GRAY_BRUSH yields the same tool
// with kind 6.
const ToolCommand* FindToolCommand(UINT id)
{
    // The first match wins, so a second row with the same command would never be reached.
    for (const ToolCommand& c : kToolCommands)
        if (c.command == id)
            return &c;
    // An id without a row gives null, so a caller must test the result before reading it.
    return nullptr;
}

// Gives the first row and, through count, the number of rows. The table has no end marker, so a
// caller that walks it needs the count.
const ToolCommand* ToolCommands(int* count)
{
    // A null count is accepted. The size comes from the array itself, so a new row needs no change
    // here.
    if (count)
        *count = int(std::size(kToolCommands));
    return kToolCommands;
}
