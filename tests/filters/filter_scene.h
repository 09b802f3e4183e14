// Small drawn images for the filter tests.
#pragma once

#include <cstdint>
#include <functional>

#include "filter_fixture.h"
#include "image/paint_image.h"

namespace ftest {

using filtertest::At;
using filtertest::Rgb;
using filtertest::Set;

// The image with its displayed and base bitmaps drawn by f(x, y), and the
// dialog's two bitmaps (preview and source) as copies of it.
struct Scene {
    CPaintImage image;
    Bitmap preview;
    Bitmap source;

    Scene(int w, int h, const std::function<Rgb(int, int)>& f)
    {
        image.m_bmpDisplay.Create(w, h, 24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Set(image.m_bmpDisplay, x, y, f(x, y));
        image.m_bmpBase.Copy(image.m_bmpDisplay);
        image.m_nWidth = w;
        image.m_nHeight = h;
        preview.Copy(image.m_bmpDisplay);
        source.Copy(image.m_bmpDisplay);
    }
    int W() const { return image.m_nWidth; }
    int H() const { return image.m_nHeight; }
    const Bitmap& Out() const { return image.m_bmpDisplay; }
};

inline std::function<Rgb(int, int)> Flat(Rgb c)
{
    return [c](int, int) { return c; };
}

// Random pixels, the same for a seed.
inline std::function<Rgb(int, int)> RandomPixels(unsigned seed, int w)
{
    return [seed, w](int x, int y) {
        std::uint64_t z = (std::uint64_t(seed) << 32) + std::uint64_t(y) * std::uint64_t(w) + std::uint64_t(x);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return Rgb{int(z & 255), int((z >> 8) & 255), int((z >> 16) & 255)};
    };
}

inline int Channel(const Bitmap& bmp, int x, int y, int c) // c: byte index 0 blue .. 2 red
{
    return bmp.RowPtr(y)[3 * x + c];
}

} // namespace ftest
