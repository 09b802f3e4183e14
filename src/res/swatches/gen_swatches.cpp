// Writes the default swatch library, "Default.pal", from the built-in swatch
// table into the folder given on the command line.
#include <cstdio>
#include <filesystem>
#include <string>

#include "models/color_palette.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    const std::string path = std::string(argv[1]) + "/Default.pal";
    if (!WriteSwatchLibrary(path, BuiltInSwatches())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
