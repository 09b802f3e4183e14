// A gradient: a named colour ramp over the positions 0..1, made of segments
// laid end to end. Each segment blends from its left colour and opacity to
// its right ones, bent by a movable midpoint. The gradient tool, its option
// panel and the gradient editor all share this one model.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

struct GradientSegment {
    double left = 0.0, middle = 0.5, right = 1.0;
    double r0 = 0.0, g0 = 0.0, b0 = 0.0, a0 = 1.0; // colour at the left end
    double r1 = 1.0, g1 = 1.0, b1 = 1.0, a1 = 1.0; // colour at the right end

    // Blend factor 0..1 at p inside a segment of width 1 whose midpoint is m:
    // 0 at the left end, 0.5 at the midpoint, 1 at the right end.
    static double MidpointFactor(double m, double p);
};

struct Gradient {
    // Bytes as stored in the file (code page 949); DisplayName gives UTF-8.
    std::string name;
    // Left to right; a segment's neighbours are the ones beside it here.
    std::vector<GradientSegment> segments;

    int Count() const { return static_cast<int>(segments.size()); }
    // The segment holding pos (clamped to 0..1); at a shared boundary the
    // left one. -1 when no segment covers pos (gaps, misordered positions,
    // no segment). The walk never turns back, so it always ends.
    int SegmentAt(double pos) const;
    int LastSegment() const { return Count() - 1; }
    // The four channels at pos, each as stored (normally 0..1). A position no
    // segment covers takes the colour of the nearest segment end; a gradient
    // without segments is taken as the default segment.
    void ColorAt(double pos, double* r, double* g, double* b, double* a) const;
    // The editing handle nearest pos: kind 1 a boundary, named by the segment
    // to its right (-1 for the right end); kind 2 the midpoint of segment.
    // Ties: the midpoint beats the left boundary, the right boundary beats
    // the midpoint.
    void NearestHandle(double pos, int* segment, int* kind) const;

    std::string DisplayName() const;
    void SetDisplayName(const std::string& utf8);

    // One default segment: opaque black to opaque white.
    static std::shared_ptr<Gradient> MakeDefault(const std::string& name = std::string());
    // One segment from colour a to colour b, both opaque.
    static std::shared_ptr<Gradient> MakeTwoColor(COLORREF a, COLORREF b, const std::string& name = std::string());
};

using GradientList = std::vector<std::shared_ptr<Gradient>>;

// The strip the editor shows: the gradient from p0 to p1 over w columns
// (w >= 2) and h rows, composited over a checkerboard of c x c squares of
// greys 102 and 153 (dark top-left). rgb: w x h x 3 bytes, red first.
void RenderGradientStrip(const Gradient& gradient, int w, int h, int c, double p0, double p1, BYTE* rgb);
