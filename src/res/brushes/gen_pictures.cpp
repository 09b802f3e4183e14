// Writes the picture brushes of "BrushPicture" into a folder: gen_pictures OUTDIR.
// Every picture is drawn here in code: flowers turning, bubbles of three
// colours, a star and a leaf (wider than tall) swaying.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <numbers>

#include "models/picture_brush.h"

namespace {

// Components run from 0 to 1, and the colour is not multiplied by alpha; Draw does the weighting.
struct Rgba {
    double r, g, b, a;
};

// A frame drawn by shade(u, v, frame) over the unit square, 4 x 4 supersampled.
PictureBrush Draw(int frames, int w, int h, const std::function<Rgba(double, double, int)>& shade)
{
    PictureBrush p;
    p.nFrames = frames;
    p.nWidth = w;
    p.nHeight = h;
    // The axes are set to half the width and half the height; the other components keep the values
    // PictureBrush gives them.
    p.xAxis[0] = w / 2.0;
    p.yAxis[1] = h / 2.0;
    for (int f = 0; f < frames; ++f) {
        std::vector<BYTE> mask(std::size_t(w) * h), color(std::size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double r = 0, g = 0, b = 0, a = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        // The samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel in each
                        // direction.
                        const Rgba c = shade((x + (sx + 0.5) / 4) / w, (y + (sy + 0.5) / 4) / h, f);
                        // Weighting by alpha keeps clear samples, which are black, from darkening
                        // the rim. With 8 of 16 samples opaque red, the mask is 128 and the red is
                        // still 255.
                        r += c.r * c.a;
                        g += c.g * c.a;
                        b += c.b * c.a;
                        a += c.a;
                    }
                const std::size_t i = std::size_t(y) * w + x;
                mask[i] = BYTE(std::lround(a / 16 * 255));
                // A fully clear pixel has no weight to divide by and is stored as black.
                const double k = a > 0 ? 255.0 / a : 0;
                // The clamp is needed because a shade may exceed 1, as the green of the leaf's
                // vein does.
                color[i * 3] = BYTE(std::clamp(std::lround(r * k), 0L, 255L));
                color[i * 3 + 1] = BYTE(std::clamp(std::lround(g * k), 0L, 255L));
                color[i * 3 + 2] = BYTE(std::clamp(std::lround(b * k), 0L, 255L));
            }
        p.ppMask.push_back(std::move(mask));
        p.ppColor.push_back(std::move(color));
    }
    return p;
}

Rgba Flower(double u, double v, int f)
{
    // Each frame turns the flower by 18 degrees. The five petals repeat every 72, so four frames
    // make a full cycle and the last leads smoothly back to the first.
    const double x = u - 0.5, y = v - 0.5, r = std::hypot(x, y), t = std::atan2(y, x) + f * std::numbers::pi / 10;
    // The rim varies from 0.11 to 0.45, so the yellow centre of radius 0.1 always fits inside it.
    const double petal = 0.28 + 0.17 * std::cos(5 * t);
    if (r < 0.1)
        return {0.95, 0.8, 0.1, 1};
    if (r > petal)
        return {0, 0, 0, 0};
    const double hue = f / 4.0;
    return {0.9 - 0.3 * hue, 0.3 + 0.2 * hue, 0.5 + 0.4 * hue, 1 - 0.3 * r / petal};
}

Rgba Bubble(double u, double v, int f)
{
    const double x = u - 0.5, y = v - 0.5, r = std::hypot(x, y);
    if (r > 0.45)
        return {0, 0, 0, 0};
    // A highlight off centre, toward smaller u and v, fading to nothing at a distance of 0.25.
    const double light = std::max(0.0, 1 - std::hypot(x + 0.15, y + 0.15) * 4);
    // The zero alphas here are not used; the return below sets its own, from 0.35 in the middle to
    // 1 at the rim.
    const Rgba base[3] = {{0.2, 0.5, 1, 0}, {0.2, 0.9, 0.4, 0}, {0.7, 0.3, 0.9, 0}};
    const Rgba c = base[f % 3];
    return {c.r + (1 - c.r) * light, c.g + (1 - c.g) * light, c.b + (1 - c.b) * light, 0.35 + 0.65 * r / 0.45};
}

Rgba Star(double u, double v, int)
{
    const double x = u - 0.5, y = v - 0.5, r = std::hypot(x, y), t = std::atan2(y, x) - std::numbers::pi / 2;
    // The absolute cosine peaks every 72 degrees, giving five points that reach 0.45 from a body
    // of radius 0.2; the cube narrows them.
    const double edge = 0.2 + 0.25 * std::pow(std::abs(std::cos(2.5 * t)), 3);
    return r <= edge ? Rgba{1, 0.85 - r, 0.1, 1} : Rgba{0, 0, 0, 0};
}

Rgba Leaf(double u, double v, int f)
{
    // Frame 2 is the level one: the five frames sway from -0.24 to 0.24 radians, so the count
    // passed to Draw must stay 5 to keep it even.
    const double angle = (f - 2) * 0.12;
    const double x0 = (u - 0.5) * 1.4, y0 = (v - 0.5);
    const double x = x0 * std::cos(angle) + y0 * std::sin(angle), y = -x0 * std::sin(angle) + y0 * std::cos(angle);
    // Past the tips at 0.65 the root's argument would be negative; the max turns it into zero
    // width.
    const double half = 0.42 * std::sqrt(std::max(0.0, 1 - (x / 0.65) * (x / 0.65)));
    if (std::abs(y) > half)
        return {0, 0, 0, 0};
    const double vein = std::abs(y) < 0.02 ? 0.25 : 0;
    return {0.2 + vein, 0.55 + 0.25 * (x + 0.65) + vein, 0.15 + vein, 1};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: gen_pictures OUTDIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // All pictures are drawn before the first is written. The frame counts belong to their shades:
    // Bubble, for one, has three colours to go through.
    const struct {
        const char* name;
        PictureBrush picture;
    } pictures[] = {
        {"01 flower.pbp", Draw(4, 64, 64, Flower)},
        {"02 bubble.pbp", Draw(3, 40, 40, Bubble)},
        {"03 star.pbp", Draw(1, 48, 48, Star)},
        {"04 leaf.pbp", Draw(5, 64, 40, Leaf)},
    };
    for (const auto& p : pictures) {
        const std::string path = (dir / p.name).string();
        if (!WritePictureBrush(path, p.picture)) {
            std::cerr << "gen_pictures: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
