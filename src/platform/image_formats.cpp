/*
 * Answers lookups over one constant table of image formats: by extension, by Save dialog index, or
 * as a whole span for listing. The lookups scan the rows from the top and return pointers into the
 * table, which has static storage, so callers may keep them and must not free them.
 */
#include "platform/image_formats.h"

#include "platform/codecs.h"

namespace {

// Save indexes 2 to 10 each occur once, not in row order; rows with 0 have a null saveName. Keep
// each extension in a single row, since the first match wins.
constexpr ImageFormatRow kRows[] = {
    {FILE_BMP, "BMP FILE", "bmp rle", 3, "BMP - Windows Bitmap", 24, 0},
    {FILE_CLP, "Windows Clipboard", "clp", 0, nullptr, 0, 0},
    {FILE_CUT, "Dr. Halo", "cut", 6, "CUT - Dr. Halo", 8, 0},
    {FILE_DIB, "DIB FILE", "dib", 0, nullptr, 0, 0},
    {FILE_DCX, "DCX FILE", "dcx", 0, nullptr, 0, 0},
    {FILE_EPS, "EPS FILE", "eps epsf epsi", 0, nullptr, 0, 0},
    {FILE_GIF, "GIF FILE", "gif", 0, nullptr, 0, 0},
    {FILE_ICO, "ICON FILE", "ico", 0, nullptr, 0, 0},
    {FILE_JPEG, "JPEG", "jpg jpeg jpe jfif", 2, "JPG - JPEG Bitmaps", 24, 30},
    {FILE_MAC, "MacPaint", "pntg mac pnt", 0, nullptr, 0, 0},
    {FILE_MSP, "MS Paint", "msp", 0, nullptr, 0, 0},
    {FILE_PCD, "Photo CD", "pcd", 0, nullptr, 0, 0},
    {FILE_PCX, "Paintbrush", "pcx", 10, "PCX - PaintBrush", 24, 0},
    {FILE_PCT, "Mac PICT", "pct pict pic", 7, "PICT - Mac PICT", 24, 0},
    {FILE_PNG, "PNG", "png", 0, nullptr, 0, 0},
    {FILE_PSD, "PhotoShop FILE", "psd", 4, "PSD - Adobe Photoshop", 24, 0},
    {FILE_SGI, "SGI", "sgi rgb bw", 8, "SGI - Silicon graphics", 24, 0},
    {FILE_TGA, "TGA", "tga", 0, nullptr, 0, 0},
    {FILE_TIF, "TIFF FILE", "tif tiff", 5, "TIF - TIFF Bitmap", 24, 0},
    {FILE_WMF, "Metafile", "wmf", 0, nullptr, 0, 0},
    {FILE_WPG, "WordPerfect Metafile", "wpg", 9, "WPG - WordPerfect Metafile", 8, 0},
};

bool SameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII A to Z only, whatever the locale; other bytes must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

// The views point into the table's string literals, so they outlive the vector.
std::vector<std::string_view> ImageFormatRow::Extensions() const
{
    std::vector<std::string_view> out;
    std::string_view rest = extensions;
    while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        out.push_back(rest.substr(0, blank));
        // "tif tiff" gives "tif", then "tiff" with no blank left. npos + 1 would wrap to 0 and
        // repeat the last piece forever, hence the test.
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    return out;
}

std::span<const ImageFormatRow> ImageFormats() { return kRows; }

const ImageFormatRow* ImageFormatOfExtension(std::string_view ext)
{
    if (ext.empty())
        return nullptr;
    // (Nothing allocated: asked of every file a folder lists.)
    for (const ImageFormatRow& row : kRows) {
        std::string_view rest = row.extensions;
        while (!rest.empty()) {
            const std::size_t blank = rest.find(' ');
            if (SameLetters(rest.substr(0, blank), ext))
                return &row;
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        }
    }
    return nullptr;
}

const ImageFormatRow* SavedImageFormat(int saveIndex)
{
    // Without the test for 0, asking for index 0 would return the clipboard row, the first that is
    // only read.
    for (const ImageFormatRow& row : kRows)
        if (row.saveIndex != 0 && row.saveIndex == saveIndex)
            return &row;
    return nullptr;
}
