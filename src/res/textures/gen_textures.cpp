// Writes the pattern textures (colour, tileable 128 x 128 pictures) into a
// folder: gen_textures OUTDIR. The colour mixer's pattern and the texture
// fill read them from "Textures".
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <numbers>

#include "platform/bitmap.h"
#include "platform/codecs.h"
#include "tile_noise.h"

namespace {

// Tile edge in pixels. The pattern steps below (32, 16 and 8 pixels) and the noise cell counts all
// divide it, so opposite edges of a texture meet without a seam. A new pattern needs a period that
// divides 128 as well.
constexpr int kSize = 128;

struct Rgb {
    double r, g, b;
};

double Noise(double x, double y, int cells, unsigned seed) { return TileNoise(x, y, cells, seed, kSize); }

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

struct Texture {
    const char* name;
    std::function<Rgb(int, int)> color; // channels 0..1
};

const Texture kTextures[] = {
    {"bricks.bmp",
     [](int x, int y) {
         // 32 x 16 bricks in running bond with 2-pixel mortar.
         const int row = y / 16;
         // Odd rows shift by half a brick: x = 20 in row 1 gives (20 + 16) % 32 = 4. The tile
         // holds 8 rows, an even number, so the shift still alternates across the top and bottom
         // seam.
         const int bx = (x + (row % 2) * 16) % 32;
         const bool mortar = y % 16 < 2 || bx < 2;
         const double n = Noise(x, y, 16, 1);
         return mortar ? Mix({0.78, 0.76, 0.72}, {0.6, 0.58, 0.55}, n)
                       : Mix({0.62, 0.24, 0.16}, {0.48, 0.18, 0.12}, 0.5 * n + 0.5 * TileLattice(x / 32, row, 4, 2));
     }},
    {"canvas.bmp",
     [](int x, int y) {
         const double warp = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * x / 8.0);
         const double weft = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * y / 8.0);
         // Squares of 8 pixels take turns shading along x and along y, which reads as threads
         // passing over and under each other. The sum below stays within 0.66 and 0.99.
         const bool over = ((x / 8) + (y / 8)) % 2 == 0;
         const double v = 0.7 + 0.25 * (over ? warp : weft) + 0.08 * (Noise(x, y, 32, 3) - 0.5);
         return Mix({0.55, 0.5, 0.4}, {0.93, 0.9, 0.82}, std::clamp(v, 0.0, 1.0));
     }},
    {"marble.bmp",
     [](int x, int y) {
         const double turbulence = Noise(x, y, 4, 4) + 0.5 * Noise(x, y, 8, 5) + 0.25 * Noise(x, y, 16, 6);
         // The absolute value folds the sine into creases at its zero crossings, and the power
         // below lifts the rest (0.1 becomes about 0.4), so only thin dark veins remain.
         const double vein = std::abs(std::sin(2 * std::numbers::pi * (x + y) / kSize + 3.0 * turbulence));
         return Mix({0.35, 0.38, 0.42}, {0.95, 0.95, 0.93}, std::pow(vein, 0.4));
     }},
    {"wood.tif",
     [](int x, int y) {
         // Eight bands down the tile, each displaced by the noise by up to 0.9 of its 16 pixels.
         const double grain = std::sin(2 * std::numbers::pi * (y / 16.0 + 0.9 * Noise(x, y, 4, 7)));
         return Mix({0.45, 0.27, 0.12}, {0.76, 0.55, 0.32}, 0.5 + 0.5 * grain);
     }},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: gen_textures OUTDIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const Texture& t : kTextures) {
        Bitmap bmp;
        if (bmp.Create(kSize, kSize, 24) != BITMAP_SUCCESS)
            return 1;
        for (int y = 0; y < kSize; ++y) {
            std::uint8_t* row = bmp.RowPtr(y);
            for (int x = 0; x < kSize; ++x) {
                const Rgb c = t.color(x, y);
                // A 24-bit row stores blue first, then green, then red. Clamping before the
                // rounding keeps the result within a byte.
                row[3 * x] = std::uint8_t(std::lround(255 * std::clamp(c.b, 0.0, 1.0)));
                row[3 * x + 1] = std::uint8_t(std::lround(255 * std::clamp(c.g, 0.0, 1.0)));
                row[3 * x + 2] = std::uint8_t(std::lround(255 * std::clamp(c.r, 0.0, 1.0)));
            }
        }
        const std::string path = (dir / t.name).string();
        // The extension in the table picks the file format, so the name and the contents agree.
        const int format = std::filesystem::path(t.name).extension() == ".tif" ? FILE_TIF : FILE_BMP;
        if (SaveBitmapFile(path, bmp, format, 24, 0) != BITMAP_SUCCESS) {
            std::cerr << "gen_textures: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
