// Small drawn images for the tool tests, and their pixels read back.
#pragma once

#include <cstdlib>

#include "image/paint_image.h"
#include "../test_bitmaps.h"

namespace tool_test {

using test_bitmaps::PixelAt;

// Sets one pixel of the displayed and the base bitmap.
inline void SetPixel(CPaintImage& img, int x, int y, COLORREF c)
{
    BYTE* p = img.m_bmpDisplay.RowPtr(y) + 3 * x;
    p[0] = GetBValue(c);
    p[1] = GetGValue(c);
    p[2] = GetRValue(c);
    p = img.m_bmpBase.RowPtr(y) + 3 * x;
    p[0] = GetBValue(c);
    p[1] = GetGValue(c);
    p[2] = GetRValue(c);
}

inline void FillImage(CPaintImage& img, int w, int h, COLORREF c)
{
    img.Create(w, h, 0, 2);
    img.m_bmpDisplay.Fill(c);
    img.m_bmpBase = img.m_bmpDisplay;
}

// Each pixel coloured by f(x, y).
template <class F>
void DrawImage(CPaintImage& img, int w, int h, F f)
{
    FillImage(img, w, h, RGB(0, 0, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.m_bmpDisplay.PutPixelColor(y, x, f(x, y));
    img.m_bmpBase = img.m_bmpDisplay;
}

// How much the red channel changes between neighbours along row y from x1
// to x2: what a blur lowers.
inline int Roughness(const Bitmap& bmp, int x1, int x2, int y)
{
    int sum = 0;
    for (int x = x1; x < x2; ++x)
        sum += std::abs(int(GetRValue(bmp.GetPixelColor(y, x))) - int(GetRValue(bmp.GetPixelColor(y, x + 1))));
    return sum;
}

} // namespace tool_test
