// Writes the default brush sets into a folder: gen_brushes OUTDIR.
#include <filesystem>
#include <iostream>

#include "models/brush_shapes.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: gen_brushes OUTDIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Stops at the first set that cannot be written and returns 1; sets written before it stay in
    // the folder, so a failed run can leave only some of them.
    for (const BrushSetFile& set : DefaultBrushSets()) {
        const std::string path = (dir / set.name).string();
        if (WriteBrushSet(path, set.tips) != BrushSetStatus::Ok) {
            std::cerr << "gen_brushes: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
