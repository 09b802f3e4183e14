// The brush curve editor's model: up to 17 control points joined by a
// Catmull-Rom spline, rasterised into a 256-entry coverage table, and the
// press / drag / release rules by which the user moves the points.
#pragma once

#include <array>

struct CurvePoint {
    int x = -1; // -1: a free slot
    int y = -1;
};

class BrushCurveModel {
public:
    static constexpr int kSlots = 17;

    BrushCurveModel() { Reset(); }

    // Identity table, slots 0 = (0, 0) and 16 = (255, 255).
    void Reset();
    // Graph coordinates (0..255 across, 0..255 down from the top); they are
    // clamped. The point designated is (x, 255 - y).
    void Press(int x, int y);
    void Move(int x, int y);
    void Release();
    bool IsDragging() const { return m_bDragging; }
    int GrabbedSlot() const { return m_nGrabPoint; }

    // Rebuilds the table from the used slots in slot order.
    void CalculateCurve();

    std::array<int, 256> m_pCurve{};
    std::array<CurvePoint, kSlots> m_ptCurve{};
    int m_nGrabPoint = -1;
    int m_nLeftmost = -1;
    int m_nRightmost = 256;
    bool m_bDragging = false;

private:
    void PlotSegment(const CurvePoint& p1, const CurvePoint& p2, const CurvePoint& p3, const CurvePoint& p4);
};
