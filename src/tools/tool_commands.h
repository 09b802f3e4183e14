// What each tool command does, for the view that runs it and the tool box
// that checks its button: the tool it makes current, the option panel it
// shows, the picture on that panel's tool button, what happens to the brush
// box, and for the effect brushes the effect kind and the art panel's captions.
#pragma once

#include "platform/wintypes.h"
#include "res/menus/command_ids.h"
#include "tools/paint_tool.h"

enum class OptionPanel {
    None,
    RectSelect,
    EllipseSelect,
    Lasso,
    PolygonSelect,
    MagicWand,
    Move,
    Crop,
    View,
    Zoom,
    Empty,
    Pencil,
    PaintBrush,
    Eraser,
    AirBrush,
    Stamp,
    Tube,
    Gradient,
    Bucket,
    Convolve,
    Smudge,
    Dodge,
    ArtBrush,
};

enum class BrushBoxAction { Unchanged, Hide, ShowLibrary, ShowPicture };

struct ToolCommand {
    UINT command;
    ToolId tool;
    OptionPanel panel;
    int picture; // bitmap id for the panel's tool button, 0 for none
    BrushBoxAction brushBox;
    // Effect brushes only (effectKind < 0 for the others).
    int effectKind;
    UINT nameId;      // art panel's first caption
    UINT captionId;   // art panel's second caption, 0 for none
    bool captionShown; // second caption and its value box visible
};

// The command of id, or null when id is no tool command of the view.
const ToolCommand* FindToolCommand(UINT id);
// Every tool command (29 general ones, then the 12 effect brushes).
const ToolCommand* ToolCommands(int* count);
