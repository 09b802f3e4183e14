/*
 * Lights a picture as though it were laid over a relief. RenderTextureFill has ResizeTexture make
 * a 24-bit copy of the texture and ComputeTextureLight turn the angles into an integer vector,
 * then gives every output pixel a shade from the slope of the surrounding heights. Three rows of
 * heights rotate down the picture, so each texture row is converted once per picture row. Both
 * bitmap functions build their result in a local bitmap and move it to out last, which leaves out
 * untouched on failure.
 */
#include "filters/texture_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace filters {

namespace {

// Grey value of one BGR pixel, the height of the relief.
int Height(const std::uint8_t* bgr) { return (77 * bgr[0] + 150 * bgr[1] + 29 * bgr[2]) / 256; }

} // namespace

// The vector is scaled to a length of about 255. The default values (135, 55, depth 10) give lx
// -103, ly 103, lz 208 and nz 153.
TextureLight ComputeTextureLight(double azimuth, double elevation, int depth)
{
    const double a = 3.14 * azimuth / 180.0;
    const double e = 3.14 * elevation / 180.0;
    TextureLight light;
    light.lx = static_cast<int>(std::cos(a) * std::cos(e) * 255.0);
    light.ly = static_cast<int>(std::sin(a) * std::cos(e) * 255.0);
    light.lz = static_cast<int>(std::sin(e) * 255.0);
    // nz is the fixed upward part of every surface normal: a greater depth makes it smaller, so
    // slopes weigh more (153 at depth 10, 23 at 64).
    light.nz = 1530 / std::max(depth, 1);
    light.dCompensation = std::sin(e);
    return light;
}

bool ResizeTexture(const Bitmap& texture, int resize, Bitmap& out)
{
    if (!texture.IsAllocated())
        return false;
    // Resize 100 halves the size. The division truncates, so a texture one pixel wide ends up at 0
    // and is refused below.
    const long long w = static_cast<long long>(resize) * texture.GetWidth() / 200;
    const long long h = static_cast<long long>(resize) * texture.GetHeight() / 200;
    if (w <= 0 || h <= 0 || w * h > Bitmap::kMaxPixels)
        return false;
    Bitmap sized;
    if (sized.Copy(texture) != BITMAP_SUCCESS)
        return false;
    if (sized.GetBitsPerPixel() != 24 && sized.ColorRes(24) != BITMAP_SUCCESS)
        return false;
    // Nearest neighbour: a relief map's steps are its own texture's pixels.
    if (sized.Size(static_cast<int>(w), static_cast<int>(h), SIZE_NORMAL) != BITMAP_SUCCESS)
        return false;
    out = std::move(sized);
    return true;
}

bool RenderTextureFill(const Bitmap& source, const Bitmap& texture, const TextureFillValues& values, Bitmap& out)
{
    if (!source.IsAllocated() || source.GetBitsPerPixel() != 24)
        return false;
    Bitmap tex;
    if (!ResizeTexture(texture, values.nResize, tex))
        return false;
    const int w = source.GetWidth();
    const int h = source.GetHeight();
    const int tw = tex.GetWidth();
    const int th = tex.GetHeight();

    const TextureLight light = ComputeTextureLight(values.dAzimuth, values.dElevation, values.nDepth);
    const long long nz2 = static_cast<long long>(light.nz) * light.nz;
    const long long nzlz = static_cast<long long>(light.nz) * light.lz;
    // A flat spot's normal points straight up, so its shade is simply lz.
    const int background = light.lz;
    const int ambient = values.nAmbient + 100;

    // Heights of one relief row: the texture tiled from the top-left corner.
    std::vector<int> heights[3];
    auto fillRow = [&](std::vector<int>& row, int y) {
        row.resize(static_cast<std::size_t>(w));
        const std::uint8_t* t = tex.RowPtr(y % th);
        for (int x = 0; x < w; ++x)
            row[static_cast<std::size_t>(x)] = Height(t + 3 * (x % tw));
    };
    Bitmap result;
    if (result.Create(w, h, 24) != BITMAP_SUCCESS)
        return false;
    std::vector<int>* prev = &heights[0];
    std::vector<int>* cur = &heights[1];
    std::vector<int>* next = &heights[2];
    // Neighbours wrap at the picture's edges: the row above row 0 is the last one. The modulo
    // covers a picture of a single row.
    fillRow(*prev, h - 1);
    fillRow(*cur, 0);
    fillRow(*next, 1 % h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = source.RowPtr(y);
        std::uint8_t* dst = result.RowPtr(y);
        const std::vector<int>& p = *prev;
        const std::vector<int>& c = *cur;
        const std::vector<int>& n = *next;
        for (int x = 0; x < w; ++x) {
            const std::size_t x1 = static_cast<std::size_t>((x - 1 + w) % w);
            const std::size_t x2 = static_cast<std::size_t>(x);
            const std::size_t x3 = static_cast<std::size_t>((x + 1) % w);
            // Height differences, left column minus right and lower row minus upper.
            const int nx = p[x1] + c[x1] + n[x1] - p[x3] - c[x3] - n[x3];
            const int ny = n[x1] + n[x2] + n[x3] - p[x1] - p[x2] - p[x3];
            int shade;
            if (nx == 0 && ny == 0) {
                shade = background;
            } else {
                const long long dot = static_cast<long long>(nx) * light.lx + static_cast<long long>(ny) * light.ly + nzlz;
                // The slope faces away from the light and gets the ambient part only.
                if (dot < 0) {
                    shade = static_cast<int>(ambient * light.dCompensation);
                } else {
                    // The root cannot be 0 here, since nx or ny is not 0.
                    const int s = static_cast<int>(
                        static_cast<double>(dot) /
                        std::sqrt(static_cast<double>(nx) * nx + static_cast<double>(ny) * ny + static_cast<double>(nz2)));
                    // Ambient light only fills slopes darker than flat ground. With the defaults,
                    // s = 100 gives t = 108.8 and a shade of 155.
                    double t = 255.0 * light.dCompensation - s;
                    if (t < 0)
                        t = 0;
                    shade = static_cast<int>(s + ambient * t / 255.0);
                }
            }
            // A large ambient term lifts the shade past 255: saturate.
            for (int k = 0; k < 3; ++k) {
                const int v = src[3 * x + k] * shade / 255;
                dst[3 * x + k] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
            }
        }
        // After both swaps next points to the oldest row, which is refilled with row y + 2.
        std::swap(prev, cur); // prev takes cur
        std::swap(cur, next); // cur takes next
        fillRow(*next, (y + 2) % h);
    }
    out = std::move(result);
    return true;
}

} // namespace filters
