// Plain true-colour pictures the tests start from, and their pixels read back.
#pragma once

#include "platform/bitmap.h"

namespace test_bitmaps {

inline Bitmap Solid(int w, int h, COLORREF c)
{
    Bitmap b;
    b.Create(w, h, 24);
    b.Fill(c);
    return b;
}

inline Bitmap Grey(int w, int h, int level) { return Solid(w, h, RGB(level, level, level)); }

// The colour of pixel (x, y), whatever the depth.
inline COLORREF PixelAt(const Bitmap& b, int x, int y) { return b.GetPixelColor(y, x); }

} // namespace test_bitmaps
