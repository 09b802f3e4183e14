// The one place that takes a file name apart.
#pragma once

#include <string>

// The text after the last '.' of the file-name part of path (folders are not
// searched, so "/a/my.pics/scan" has none); " " when the name has no '.',
// "" when it ends in one.
std::string GetFileExtension(const std::string& path);

// The extension in lower case (ASCII), "" when the name has none.
std::string LowerFileExtension(const std::string& path);
