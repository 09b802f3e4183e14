// Small true-colour pictures the tests start from, and their pixels read back.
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

// A true-colour picture whose neighbouring pixels all differ, so any pixel
// moved, lost or shared by mistake shows.
inline Bitmap Ramp(int w, int h)
{
    Bitmap b;
    b.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.PutPixelColor(y, x, RGB(x & 255, y & 255, (x + y) & 255));
    return b;
}

// Fills a true-colour bitmap with busy bytes in lo .. lo + span - 1, the same
// for a seed, so every filter has something to change.
inline void FillNoise(Bitmap& b, unsigned seed, int lo = 30, int span = 191)
{
    unsigned s = seed;
    for (int y = 0; y < b.GetHeight(); ++y) {
        BYTE* row = b.RowPtr(y);
        for (int i = 0; i < 3 * b.GetWidth(); ++i) {
            s = s * 1103515245u + 12345u;
            row[i] = BYTE(lo + (s >> 16) % unsigned(span));
        }
    }
}

// The colour of pixel (x, y), whatever the depth.
inline COLORREF PixelAt(const Bitmap& b, int x, int y) { return b.GetPixelColor(y, x); }

} // namespace test_bitmaps
