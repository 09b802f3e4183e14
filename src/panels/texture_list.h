// The pictures of the "Textures" folder: which files are listed and where a
// picture goes in its square thumbnail cell. Shared by the texture pages.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

// The paths (folder + "/" + name) of the folder's files whose extension, in
// any letter case, is exactly "bmp", "jpg" or "tif", in the order the folder
// returns them. A missing folder gives an empty list.
std::vector<std::string> ListTextureFiles(const std::string& folder);

// Where a w x h picture is drawn in a cell x cell thumbnail: centred at its
// own size when both sides are smaller than the cell; otherwise fitted by
// its longer side (or stretched over the cell when it has fewer pixels than
// the cell), one pixel in from the sides and two from the top and bottom.
CRect TextureThumbRect(int w, int h, int cell);
