/*
 * Picks picture files out of a folder by extension, without entering subfolders, and separately
 * works out in whole pixels where a picture goes in its thumbnail cell.
 */
#include "panels/texture_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

std::vector<std::string> ListTextureFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    // With an error code passed in, a folder that cannot be opened is reported through ec instead
    // of an exception.
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        return files;
    for (const std::filesystem::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos)
            continue;
        std::string ext = name.substr(dot + 1);
        // The unsigned char parameter matters: std::tolower is undefined for negative values,
        // which plain char can hold for non-ASCII bytes.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == "bmp" || ext == "jpg" || ext == "tif")
            files.push_back(folder + "/" + name);
    }
    return files;
}

CRect TextureThumbRect(int w, int h, int cell)
{
    if (w < cell && h < cell) {
        const int left = (cell - w) / 2;
        const int top = (cell - h) / 2;
        return CRect(left, top, left + w, top + h);
    }
    int left = 0, top = 0, width = cell, height = cell;
    // Widened before multiplying, since the pixel count of a large picture can overflow int.
    const long long area = static_cast<long long>(w) * h;
    const long long cellArea = static_cast<long long>(cell) * cell;
    if (w <= h && area >= cellArea) {
        // A 100 x 200 picture in a 50 cell gets width 100 * 50 / 200 = 25 and left 12, so the
        // result is (13, 2, 36, 48).
        width = static_cast<int>(static_cast<long long>(w) * cell / h);
        left = (cell - width) / 2;
    } else if (w > h && area >= cellArea) {
        height = static_cast<int>(static_cast<long long>(h) * cell / w);
        top = (cell - height) / 2;
    }
    return CRect(left + 1, top + 2, left + width - 1, top + height - 2);
}
