// Pictures of the shell, drawn in code: the main toolbar's 13 button images,
// the tool box's button images, the application icon and the splash picture.
// Sizes: toolbar images 24 x 24 (large) and 16 x 16 (small); tool-box images
// 24 x 23; application icon 16, 32, 48 and 256 px; splash picture 394 x 315.
#pragma once

#include <QIcon>
#include <QPixmap>

#include "platform/wintypes.h"

namespace shell_art {

constexpr int kToolbarImages = 13;
// Image index 0..12 of the main toolbar (new, open, save, cut, copy, paste,
// undo, redo, print, scan, open album, add to album, about). Hot images are
// drawn a little brighter.
QPixmap MainToolbarImage(int index, int size, bool hot = false);
QIcon MainToolbarIcon(int index);

// The picture of a tool command (1001, 1002, ...); flyout adds the small
// black corner triangle that marks a button with a group.
QPixmap ToolImage(UINT command, bool flyout);

QIcon AppIcon();
QPixmap SplashPicture();

} // namespace shell_art
