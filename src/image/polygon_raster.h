// Turns a closed polygon (one or more polylines of double points) into a
// coverage mask of one byte a pixel: 255 inside, 0 outside and, with 3 x 3
// supersampling, fractional values along the edges. Even-odd fill. The
// polygon and lasso selection tools build their masks with it.
#pragma once

#include <vector>

#include "platform/wintypes.h"

struct PolyPoint {
    double x = 0;
    double y = 0;
};

class CPolygonRaster {
public:
    // width x height pixels, factor 3 (anti-aliased) or 1; a size of 0 or
    // less gives an empty raster whose mask is empty.
    void Init(int width, int height, int samples);
    // Adds p[0..n-1]; joined to the previous polyline's last point.
    void AddPolyline(int n, const PolyPoint* p);
    void AddPolyline(const std::vector<PolyPoint>& points)
    {
        AddPolyline(static_cast<int>(points.size()), points.data());
    }
    // An edge in sub-sample units (already scaled by the factor); ends
    // outside the raster are clamped onto its border.
    void AddEdge(int x1, int y1, int x2, int y2);
    // Keeps the sub-scanline's crossings ascending.
    void InsertCrossing(int subLine, int x);
    // Closes the polygon and returns width x height coverage bytes.
    std::vector<BYTE> Render();

    int m_nMaskWidth = 0;
    int m_nMaskHeight = 0;
    std::vector<std::vector<int>> m_pCrossings; // per sub-scanline, ascending
    int m_nSamples = 1;
    BOOL m_bHaveFirst = FALSE;
    PolyPoint m_ptFirst;
    BOOL m_bHaveLast = FALSE;
    PolyPoint m_ptLast;

private:
    void AddPixelEdge(const PolyPoint& a, const PolyPoint& b);
};
