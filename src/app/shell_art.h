// Pictures of the shell: the application icon (from the art) and the
// splash picture, drawn in code around it (394 x 315).
#pragma once

#include <QIcon>
#include <QPixmap>

namespace shell_art {

QIcon AppIcon();
QPixmap SplashPicture();

} // namespace shell_art
