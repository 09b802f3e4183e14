// Small file helpers shared by the image load, the view's file drop and the
// clipboard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The text after the last '.' of the file-name part of path (folders are not
// searched, so "/a/my.pics/scan" has none); " " when the name has no '.',
// "" when it ends in one.
std::string GetFileExtension(const std::string& path);
