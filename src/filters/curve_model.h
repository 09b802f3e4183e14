// The curves dialog's model: four tone curves (composite, red, green, blue)
// as 256-entry tables, each with 17 control-point slots joined by a
// Catmull-Rom spline in smooth mode or drawn free-hand, the rules for
// grabbing and dragging points, and the three byte tables a pixel maps
// through (its channel's curve first, then the composite one).
#pragma once

#include <array>
#include <cstdint>

class Bitmap;

namespace filters {

class CurveModel {
public:
    static constexpr int kCurves = 4;
    static constexpr int kSlots = 17;

    CurveModel() { ResetAll(); }

    void ResetAll();
    // The curve back to the identity: slot 0 (0, 0), slot 16 (255, 255).
    void ResetCurve(int curve);

    int Channel() const { return m_nChannel; }
    void SetChannel(int channel);
    bool IsFreeHand() const { return m_nCurveType == 1; }
    // Smooth mode resamples the current curve at 0, 32, ..., 224, 255 into
    // the even slots; free-hand keeps the table as it is.
    void SetSmooth();
    void SetFreeHand();

    // Graph coordinates (0..255 each, y 0 at the top); the caller clamps.
    void Press(int x, int y);
    void Drag(int x, int y);
    void Release();
    bool IsGrabbing() const { return m_nGrab != -1; }

    // The spline through the current curve's used slots (smooth mode only).
    void CalculateCurve();

    const std::array<int, 256>& Table(int curve) const { return m_nTable[static_cast<std::size_t>(curve)]; }
    std::array<int, 256>& Table(int curve) { return m_nTable[static_cast<std::size_t>(curve)]; }
    // Slot s of the curve: (x, y), or (-1, -1) when free.
    const std::array<int, 2>& Point(int curve, int slot) const { return m_nPoints[static_cast<std::size_t>(curve)][static_cast<std::size_t>(slot)]; }
    void SetPoint(int curve, int slot, int x, int y) { m_nPoints[static_cast<std::size_t>(curve)][static_cast<std::size_t>(slot)] = {x, y}; }

    using Luts = std::array<std::array<std::uint8_t, 256>, 3>; // red, green, blue
    Luts BuildLuts() const;

private:
    double LookupValue(int c, double v) const;
    void PlotSegment(const int* p1, const int* p2, const int* p3, const int* p4);

    std::array<std::array<int, 256>, kCurves> m_nTable{};
    std::array<std::array<std::array<int, 2>, kSlots>, kCurves> m_nPoints{};
    int m_nChannel = 0;
    int m_nCurveType = 0;
    int m_nGrab = -1;
    int m_nLastY = 0;
    int m_nLeftmost = -1;
    int m_nRightmost = 256;
};

// Maps every pixel of rows (BGR) through the tables: n pixels from bgr.
void MapPixelsRgb(std::uint8_t* bgr, int n, const std::array<std::uint8_t, 256>& red,
                  const std::array<std::uint8_t, 256>& green, const std::array<std::uint8_t, 256>& blue);

} // namespace filters
