// The folders the program's data lie in ("Brushes", "Swatch Libraries",
// "Gradients", "Textures", "BrushPicture", "BrushTexture", help files), all
// below the program's own folder, never the current directory. The Qt side
// sets the root at start-up (data_paths_qt.h); tests set a folder of theirs.
#pragma once

#include <string>

// The root, with no trailing '/'; empty until set.
const std::string& DataRootDir();
void SetDataRootDir(const std::string& dir);

// root + "/" + name for one of the fixed folder or file names above. The
// name must be a plain relative name without ".." (an empty result otherwise).
std::string DataPath(const std::string& name);
