/*
 * Finds the palette entry closest to a colour by a linear search and stores such matches for the
 * foreground and background, as they stand at the call.
 */
#include "image/global_colors.h"


COLORREF NearestPaletteColor(const RGBQUAD* palette, int count, COLORREF color)
{
    if (!palette || count <= 0)
        return color;
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    const RGBQUAD* best = nullptr;
    int bestDist = 0;
    for (int i = 0; i < count; ++i) {
        const RGBQUAD& q = palette[i];
        const int dr = q.rgbRed - r, dg = q.rgbGreen - g, db = q.rgbBlue - b;
        const int d = dr * dr + dg * dg + db * db;
        // The null test admits the first entry at any distance, so best is set before the return
        // reads it.
        if (!best || d < bestDist) {
            best = &q;
            bestDist = d;
        }
    }
    return RGB(best->rgbRed, best->rgbGreen, best->rgbBlue);
}

void RefreshMatchedColors(const RGBQUAD* palette, int count)
{
    g_crForegroundMatched() = NearestPaletteColor(palette, count, g_crForeground());
    g_crBackgroundMatched() = NearestPaletteColor(palette, count, g_crBackground());
}
