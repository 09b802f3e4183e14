// Reading the screen through Qt. On X11 the root window is read; Wayland
// without a portal gives no pixels, which ScreenReadable() reports.
#pragma once

#include <QImage>
#include <QRect>

#include "platform/bitmap.h"

// Whether this desktop lets a program read the screen.
bool ScreenReadable();
// The whole primary screen (its geometry in *where, global coordinates); a
// null image when it cannot be read.
QImage GrabWholeScreen(QRect* where = nullptr);
// The part of the screen at rect (global coordinates), clipped to it.
QImage GrabScreenRect(const QRect& rect);
// The mouse cursor's picture as the display server draws it, over white; a
// null image where the server does not tell (not X11).
QImage GrabCursorImage();
// A picture as a 24-bit bitmap (empty for a null image).
Bitmap CaptureImageToBitmap(const QImage& image);
