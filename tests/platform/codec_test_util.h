// Shared pieces of the file-format tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/bitmap.h"

namespace codec_test {

namespace fs = std::filesystem;

// A folder for this run's files, removed when the test program ends.
inline fs::path ScratchFolder(const std::string& tag)
{
    struct ScratchDir {
        fs::path path;
        ~ScratchDir()
        {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static const ScratchDir dir{[&] {
        fs::path d = fs::temp_directory_path() / (tag + "-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }()};
    return dir.path;
}

inline std::vector<std::uint8_t> ReadBytes(const fs::path& p)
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
