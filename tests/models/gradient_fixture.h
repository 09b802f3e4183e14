// Shared by the gradient model and editor tests: a gradient's colour read
// back, and where the editor's handle bar lies.
#pragma once

#include "models/gradient_file.h"

namespace gradient_test {

// Rows of the bar: at y 276 a handle is hit only within 1 pixel of its tip
// column, at y 288 within 7.
constexpr int kHandleRow = 276;

struct Rgba {
    double r, g, b, a;
};

inline Rgba At(const Gradient& g, double t)
{
    Rgba c{};
    g.ColorAt(t, &c.r, &c.g, &c.b, &c.a);
    return c;
}

} // namespace gradient_test
