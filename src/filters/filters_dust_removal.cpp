// Speck removal: a selective Gaussian mean that leaves out neighbours which
// differ too much, so edges stay sharp. Kept apart from the vectorised
// neighbourhood filters: its double sums must add in the stated order.
#include <algorithm>
#include <cmath>

#include "filters/filter_call.h"

using filters::FilterCall;

namespace {
using Byte = std::uint8_t;
}

namespace filters {

// Fills an n x n table of Gaussian weights indexed by absolute offsets, so one quadrant serves the
// whole window of side 2n - 1. An nAmount of 30 gives n = 4, reaching three pixels each way. The
// factor c1 cancels when SelectiveMean divides by the summed weights.
std::vector<double> SelectiveWeights(int nAmount, int& n)
{
    n = std::max(1, nAmount / 10 + 1);
    const double sd = nAmount / 33.29;
    const double c1 = 1.0 / std::sqrt(6.283184 * sd);
    const double c2 = -2.0 * sd * sd;
    std::vector<double> w(static_cast<std::size_t>(n) * n);
    for (int a = 0; a < n; ++a)
        for (int b = a; b < n; ++b)
            w[std::size_t(a) * n + b] = w[std::size_t(b) * n + a] = std::exp((a * a + b * b) / c2) * c1;
    return w;
}

// Writes only to out, so the caller decides whether later pixels see this result: Despeckle keeps
// its input unchanged, while CameraEnhance copies it back into the plane.
void SelectiveMean(const std::uint8_t* plane, std::ptrdiff_t stride, int w, int h, int x, int y, int n,
                   const double* weights, int nMax, std::uint8_t out[3])
{
    const std::uint8_t* centre = plane + y * stride + 3 * x;
    double sum[3] = {0.0, 0.0, 0.0}, total[3] = {0.0, 0.0, 0.0};
    // Near an edge the window is cut, not padded; dividing by total makes up for the missing
    // weights.
    const int i0 = std::max(-(n - 1), -x), i1 = std::min(n - 1, w - 1 - x);
    const int j0 = std::max(-(n - 1), -y), j1 = std::min(n - 1, h - 1 - y);
    for (int i = i0; i <= i1; ++i) {
        const double* wrow = weights + std::size_t(std::abs(i)) * n;
        for (int j = j0; j <= j1; ++j) {
            const std::uint8_t* p = centre + j * stride + 3 * i;
            const double wt = wrow[std::abs(j)];
            for (int c = 0; c < 3; ++c) {
                const int d = centre[c] - p[c];
                // Each channel judges the neighbour by itself. With nMax = 20 and a centre of 100,
                // values from 80 to 120 count. The centre passes unless nMax is negative.
                if (d >= -nMax && d <= nMax) {
                    sum[c] += p[c] * wt;
                    total[c] += wt;
                }
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        // An nAmount of 0 makes the single weight NaN through 0/0, and a negative nMax leaves the
        // total 0; both keep the pixel as it is.
        if (total[c] == 0.0 || std::isnan(total[c]))
            out[c] = centre[c];
        else
            out[c] = static_cast<std::uint8_t>(static_cast<int>(sum[c] / total[c]));
    }
}

} // namespace filters

void CPaintImage::Despeckle(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                            int nAmount, int nMax, BOOL bApply)
{
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (!call.Valid())
        return;
    int n = 1;
    const std::vector<double> weights = filters::SelectiveWeights(nAmount, n);
    const int w = call.AreaWidth(), h = call.AreaHeight();
    filters::ParallelRows(h, std::int64_t(3) * w * (2 * n - 1) * (2 * n - 1), [&](int y0, int y1) {
        std::vector<Byte> out(static_cast<std::size_t>(3) * w);
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < w; ++x)
                filters::SelectiveMean(call.AreaRow(0), call.InStride(), w, h, x, y, n, weights.data(), nMax,
                                        &out[std::size_t(3) * x]);
            call.WriteRow(y, out.data());
        }
    });
}
