// Writes the brush textures (grey, tileable 96 x 96 pictures) into a folder:
// gen_brush_textures OUTDIR. The first is plain white, so strokes start untextured.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <numbers>

#include "platform/bitmap.h"
#include "platform/codecs.h"
#include "../textures/tile_noise.h"

namespace {

// The patterns repeat without a seam only while their periods divide this size, as 6, 12 and 24
// do.
constexpr int kSize = 96;

double Noise(double x, double y, int cells, unsigned seed) { return TileNoise(x, y, cells, seed, kSize); }

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

struct Texture {
    const char* name;
    std::function<double(int, int)> value; // 0 no paint .. 1 full paint
};

const Texture kTextures[] = {
    {"01-plain.bmp", [](int, int) { return 1.0; }},
    {"02-canvas.bmp",
     [](int x, int y) {
         // A 6-pixel wave fits 16 times into 96, so the last column runs on into the first.
         const double warp = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * x / 6.0);
         const double weft = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * y / 6.0);
         // Alternates which thread lies on top in 6-pixel squares. With 16 squares a side, an even
         // number, the alternation also holds across the tile's edge.
         const bool over = ((x / 6) + (y / 6)) % 2 == 0;
         return Clamp01(0.55 + 0.4 * (over ? warp : weft) + 0.1 * (Noise(x, y, 24, 1) - 0.5));
     }},
    {"03-paper.bmp",
     [](int x, int y) {
         // Coarse noise gives the broad unevenness and fine noise the tooth; separate seeds keep
         // the two from lining up.
         return Clamp01(0.45 + 0.35 * Noise(x, y, 12, 2) + 0.25 * Noise(x, y, 48, 3));
     }},
    {"04-sand.bmp",
     [](int x, int y) { return TileLattice(x, y, kSize, 4) < 0.55 ? 1.0 : 0.25 + 0.5 * TileLattice(x, y, kSize, 5); }},
    {"05-wood.bmp",
     [](int x, int y) {
         // Eight bands of 12 pixels run across the height, and the low-frequency noise shifts
         // their phase to bend them.
         const double grain = std::sin(2 * std::numbers::pi * (y / 12.0 + 0.8 * Noise(x, y, 4, 6)));
         return Clamp01(0.6 + 0.35 * grain);
     }},
    {"06-cells.bmp",
     [](int x, int y) {
         // distance to the nearest of a few points per 24-pixel cell, wrapped
         double best = 1e9;
         // The tile has 4 x 4 cells of 24 pixels; the ring of extra cells around them lets edge
         // pixels find points that lie past the border.
         for (int cy = -1; cy <= 4; ++cy)
             for (int cx = -1; cx <= 4; ++cx) {
                 const double px = cx * 24 + 24 * TileLattice(cx, cy, 4, 7);
                 const double py = cy * 24 + 24 * TileLattice(cx, cy, 4, 8);
                 best = std::min(best, std::hypot(x - px, y - py));
             }
         // The value is 0.3 at a point and reaches full paint 9.8 pixels away (0.7 * 14), so the
         // points show as dark spots.
         return Clamp01(0.3 + best / 14.0);
     }},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: gen_brush_textures OUTDIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // With an error code this does not throw; a folder that cannot be used shows up as the write
    // failure below.
    std::filesystem::create_directories(dir, ec);
    for (const Texture& t : kTextures) {
        Bitmap bmp;
        if (bmp.Create(kSize, kSize, 24) != BITMAP_SUCCESS)
            return 1;
        for (int y = 0; y < kSize; ++y) {
            std::uint8_t* row = bmp.RowPtr(y);
            for (int x = 0; x < kSize; ++x) {
                // Clamped before the cast, since a value above 1 would wrap round in a byte: 1.0
                // gives 255, 0.5 gives 128.
                const std::uint8_t v = std::uint8_t(std::lround(255 * Clamp01(t.value(x, y))));
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
            }
        }
        const std::string path = (dir / t.name).string();
        if (SaveBitmapFile(path, bmp, FILE_BMP, 24, 0) != BITMAP_SUCCESS) {
            std::cerr << "gen_brush_textures: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
