// Shared pieces of the bitmap and file-format tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/codecs.h"
#include "../crafted_files.h"
#include "../scratch_folder.h"

namespace codec_test {

namespace fs = std::filesystem;
using crafted::Bytes;

// The picture a file of that extension holding the bytes opens as, at its stored depth.
inline int Load(const Bytes& b, const std::string& ext, Bitmap& out, ImageFileInfo* info = nullptr)
{
    return LoadBitmapMemory(b.data(), b.size(), ext, out, info, 0);
}

inline Bytes ReadBytes(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

inline bool HaveConvert()
{
    static const bool have = std::system("command -v convert-im6.q16 >/dev/null 2>&1") == 0;
    return have;
}

// Same size and the same colour at every pixel, whatever the depths.
inline bool SamePixels(const Bitmap& a, const Bitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixelColor(y, x) != b.GetPixelColor(y, x))
                return false;
    return true;
}

} // namespace codec_test
