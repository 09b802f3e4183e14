/*
 * Cuts the extension out of a path by searching back for the last '.' and '/'.
 */
#include "platform/file_name.h"

#include <cctype>

std::string GetFileExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    // In "/a/my.pics/scan" the last dot is at 5, before nameStart 11, so it belongs to a folder.
    if (dot == std::string::npos || dot < nameStart)
        return " ";
    return path.substr(dot + 1);
}

std::string LowerFileExtension(const std::string& path)
{
    std::string ext = GetFileExtension(path);
    if (ext == " ")
        return std::string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}
