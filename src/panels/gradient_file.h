// Gradients as the gradient tool, its option panel and the gradient editor
// share them: a named chain of segments covering 0..1, read from the text
// gradient files of the "Gradients" folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct GradientSegment {
    double left = 0.0, middle = 0.5, right = 1.0;
    double r0 = 0.0, g0 = 0.0, b0 = 0.0, a0 = 1.0; // colour at the left end
    double r1 = 1.0, g1 = 1.0, b1 = 1.0, a1 = 1.0; // colour at the right end
};

struct Gradient {
    std::string name;
    std::vector<GradientSegment> segments;
};

// The first gradient of a gradient file; null when the file cannot be
// opened or holds no name line. A segment line with fewer than eleven
// numbers keeps the defaults of the missing ones; a file shorter than its
// count gives the segments it holds.
std::unique_ptr<Gradient> ReadGradientFile(const std::string& path);

// The colour of a gradient at t (held to 0..1), each component 0..1. Where no
// segment covers t (an empty gradient gives opaque black) the nearest
// segment's end colour is used.
void GetSegmentColor(const Gradient& gradient, double t, double* red, double* green, double* blue, double* alpha);
