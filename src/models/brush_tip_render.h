// A brush tip made from four parameters (radius, hardness, angle, roundness):
// a point-symmetric coverage spot whose edge falls off by the hardness.
#pragma once

#include <vector>

#include "platform/wintypes.h"

struct TipParams {
    double size = 0.1;  // radius in pixels, 0.1 .. 100
    int hardness = 20;  // 0 .. 100
    int angle = 0;      // degrees, 0 .. 180
    int roundness = 1;  // aspect ratio, 1 .. 20

    // The same parameters held to their ranges (a zero radius or ratio would divide by zero).
    TipParams Clamped() const;
};

struct RenderedTip {
    std::vector<BYTE> mask; // width x height, row-major, odd sizes
    int width = 0;
    int height = 0;
    double xAxis[2] = {0, 0};
    double yAxis[2] = {0, 0};
};

// The fall-off shape: 1 at the centre, 0 at f = +-1, smooth in between.
double TipFalloff(double f);
RenderedTip RenderTip(const TipParams& params);
