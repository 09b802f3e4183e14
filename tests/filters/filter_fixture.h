// Small images drawn in the tests, set up by hand on CPaintImage.
#pragma once

#include <cstring>
#include <functional>
#include <vector>

#include "image/paint_image.h"
#include "platform/bitmap.h"

namespace filtertest {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline void PrintTo(const Rgb& c, std::ostream* os) { *os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

inline Rgb At(const Bitmap& bmp, int x, int y)
{
    const BYTE* p = bmp.RowPtr(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

inline void Set(Bitmap& bmp, int x, int y, Rgb c)
{
    BYTE* p = bmp.RowPtr(y) + 3 * x;
    p[0] = static_cast<BYTE>(c.b);
    p[1] = static_cast<BYTE>(c.g);
    p[2] = static_cast<BYTE>(c.r);
}

inline Bitmap Make(int w, int h, const std::function<Rgb(int x, int y)>& fn)
{
    Bitmap bmp;
    bmp.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Set(bmp, x, y, fn(x, y));
    return bmp;
}

inline Bitmap Grey(int w, int h, const std::function<int(int x, int y)>& fn)
{
    return Make(w, h, [&](int x, int y) {
        const int v = fn(x, y);
        return Rgb{v, v, v};
    });
}

// A deterministic busy picture.
inline Bitmap Noise(int w, int h, unsigned seed = 7)
{
    unsigned s = seed;
    return Make(w, h, [&](int, int) {
        auto next = [&] {
            s = s * 1103515245u + 12345u;
            return static_cast<int>((s >> 16) & 0xFF);
        };
        const int r = next();
        const int g = next();
        return Rgb{r, g, next()};
    });
}

// The image without a selection: display and base hold pic.
inline void Load(CPaintImage& img, const Bitmap& pic)
{
    Bitmap copy;
    copy.Copy(pic);
    img.SetDisplayBitmap(std::move(copy));
}

// Lifts a floating selection of fw x fh pixels (content flt, own mask fmask)
// at (fx, fy), which may lie partly outside the image. The whole-image mask
// gets wholeMask where the selection lies.
inline void Float(CPaintImage& img, int fx, int fy, const Bitmap& flt, BYTE fmask, BYTE wholeMask = 255)
{
    const int fw = flt.GetWidth();
    const int fh = flt.GetHeight();
    img.m_bmpFloat.Copy(flt);
    img.m_nFloatX = fx;
    img.m_nFloatY = fy;
    img.m_nFloatWidth = fw;
    img.m_nFloatHeight = fh;
    img.m_pFloatMask.Allocate(fw, fh, fmask);
    img.m_rcFloat = CRect(std::max(fx, 0), std::max(fy, 0), std::min(fx + fw, img.m_nWidth),
                          std::min(fy + fh, img.m_nHeight));
    for (int y = img.m_rcFloat.top; y < img.m_rcFloat.bottom; ++y)
        for (int x = img.m_rcFloat.left; x < img.m_rcFloat.right; ++x)
            img.m_pMask[y * img.m_nWidth + x] = wholeMask;
}

} // namespace filtertest
