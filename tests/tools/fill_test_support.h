// Shared by the fill tool tests: option values a test sets, small images and
// a lifted selection.
#pragma once

#include <map>
#include <string>

#include "fake_tool_options.h"
#include "image/paint_image.h"
#include "tools/tool_options.h"

namespace fill_test {

using FakeOptions = FakeToolOptions;

inline COLORREF PixelAt(const Bitmap& bmp, int x, int y)
{
    const BYTE* p = bmp.RowPtr(y) + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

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

// Lifts a rectangle as a selection tool does, its mask from the image mask.
inline void Lift(CPaintImage& img, int x, int y, int w, int h)
{
    img.LiftBox(CRect(x, y, x + w, y + h));
}

} // namespace fill_test
