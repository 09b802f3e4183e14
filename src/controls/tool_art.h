// Pictures of the editing tools, drawn in code: the tool box's and the
// fly-outs' 24 x 23 button images, the option panels' 23 x 22 tool icons
// and the selection panel's 19 x 19 mode buttons.
#pragma once

#include <QImage>

#include "platform/wintypes.h"

// The picture of a tool command (1001, 1122, ... 30055) on a transparent
// background; a neutral mark for an unknown command.
QImage ToolPicture(UINT command);

// Adds the black corner triangle that marks a button with a fly-out group:
// (w - 4, h - 1), (w - 1, h - 1), (w - 1, h - 4).
void MarkFlyoutTriangle(QImage& image);

// The option panels' bitmaps by resource id (panel icons, mode buttons) on
// the light grey that loading maps to the button face; null for other ids.
QImage ToolArtBitmap(UINT bitmapId);
