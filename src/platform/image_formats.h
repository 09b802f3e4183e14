// The image file formats the program knows, in one table: the extensions
// each answers to, whether the Open dialog lists it, whether a save writes
// it and how. The Open dialog's types, the Save dialog's types, the names a
// save accepts and the detection of a file's format all read it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ImageFormatRow {
    int format;             // FILE_*: what the codecs read, and the code a save writes with
    const char* openName;   // its entry among the Open dialog's types
    const char* extensions; // those it answers to, blank-separated; a save adds the first
    // The Save dialog's entry: its index there (2..10, in that order; 0 for
    // a format only read), its name, and the depth and quality written.
    int saveIndex;
    const char* saveName;
    int saveBits;
    int saveQuality;

    std::vector<std::string_view> Extensions() const;
    std::string_view SaveExtension() const
    {
        const std::string_view all = extensions;
        return all.substr(0, all.find(' '));
    }
};

// Every row, in the Open dialog's order.
std::span<const ImageFormatRow> ImageFormats();

// The row whose extensions hold ext (no dot, any letter case); null for none.
const ImageFormatRow* ImageFormatOfExtension(std::string_view ext);

// The row saved at index 2..10 of the Save dialog; null outside.
const ImageFormatRow* SavedImageFormat(int saveIndex);
constexpr int kFirstSaveIndex = 2;
constexpr int kLastSaveIndex = 10;
