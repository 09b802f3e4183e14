/*
 * Finds a path's extension by comparing the positions of its last dot and last slash.
 */
#include "image/file_helpers.h"

std::string GetFileExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    // In "/a/my.pics/scan" the last dot lies before the name.
    if (dot == std::string::npos || dot < nameStart)
        return " ";
    return path.substr(dot + 1);
}
