// The 3 x 3 projective matrix the selection transform tools build from a
// drag, the cubic interpolation weight, and the resampling of the floating
// selection through such a matrix.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/uninit_bytes.h"
#include "platform/wintypes.h"

class Bitmap;
class CPaintImage;
class ToolHost;

// Row-major: a point (x, y) maps to ((m00 x + m01 y + m02) / w,
// (m10 x + m11 y + m12) / w) with w = m20 x + m21 y + m22.
struct TransformMatrix {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

// Each of these multiplies from the left, so a sequence of calls applies to
// a point in the order of the calls.
void MatrixIdentity(TransformMatrix& matrix);
void MatrixTranslate(TransformMatrix& matrix, double tx, double ty);
void MatrixScale(TransformMatrix& matrix, double sx, double sy);
// Radians; a positive angle turns clockwise on a y-down screen.
void MatrixRotate(TransformMatrix& matrix, double angle);
void MatrixXShear(TransformMatrix& matrix, double amount);
void MatrixYShear(TransformMatrix& matrix, double amount);
// matrix := left x matrix.
void MatrixMultiply(const TransformMatrix& left, TransformMatrix& matrix);
// w exactly 0 is taken as 1.
void MatrixTransformPoint(const TransformMatrix& matrix, double x, double y, double* outX, double* outY);
double MatrixDeterminant(const TransformMatrix& matrix);
// Writes the inverse into out and returns true; a determinant of 0 (or not
// a number) leaves out untouched and returns false.
bool MatrixInvert(const TransformMatrix& matrix, TransformMatrix& out);
// Catmull-Rom through p1 (t = 0) and p2 (t = 1).
double CubicWeight(double t, int p0, int p1, int p2, int p3);

// The matrix mapping the unit square's corners (0,0), (1,0), (0,1), (1,1)
// onto the quadrilateral x[i], y[i] (top-left, top-right, bottom-left,
// bottom-right); affine for a parallelogram. False when three corners lie
// on a line (no such matrix).
bool QuadToMatrix(const double x[4], const double y[4], TransformMatrix& out);

// A floating selection resampled through a matrix.
struct ResampledSelection {
    int x1 = 0, y1 = 0;         // the transformed box's top-left, truncated toward zero
    int width = 0, height = 0;  // its size
    UninitBytes bgr;            // width x height x 3, the bitmap's byte order
    UninitBytes alpha;          // width x height
};

// Samples source (24-bit) and its mask (same size) through the inverse of
// matrix with premultiplied 4 x 4 bicubic interpolation; outside the source
// counts as red with alpha 0. False, out untouched, when the matrix has no
// inverse, the transformed box is not finite, empty, larger than maxPixels,
// or folds through infinity (the corners on both sides of w = 0).
bool ResampleSelection(const Bitmap& source, const BYTE* mask, const TransformMatrix& matrix,
                       std::int64_t maxPixels, ResampledSelection& out);

// Replaces the image's floating selection by its resampled form placed at
// (px, py) image pixels: the first transform clears under the selection,
// the whole mask becomes the visible part of the new floating mask, and the
// displayed image is composited afresh. False, nothing changed, when the
// resampling is refused or memory runs out.
bool TransformFloatingSelection(CPaintImage& image, const TransformMatrix& matrix, int px, int py,
                                COLORREF background, bool keepPixels, int opacityPercent);
