// Digital-camera enhancement: tone tables and saturation, an edge-keeping
// blur in place, then sharpening, over the computed area.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "filters/filter_tables.h"
#include "filters/filter_call.h"
#include "filters/sharpen_rows.h"
#include "image/color_models.h"

using filters::FilterCall;

namespace {
using Byte = std::uint8_t;

} // namespace

double CPaintImage::BrightnessContrastCurve(double v, double b, double c)
{
    if (b < 0)
        v = v * (1 + b);
    else
        v = v + (1 - v) * b;
    double m = v > 0.5 ? 1 - v : v;
    if (m < 0)
        m = 0;
    if (c < 0) {
        m = 0.5 * std::pow(2 * m, 1 + c);
    } else {
        const double p = c == 1.0 ? 127.0 : 1 / (1 - c);
        m = 0.5 * std::pow(2 * m, p);
    }
    return v > 0.5 ? 1 - m : m;
}

void CPaintImage::CameraEnhance(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                                int nBrightness, int nQuality, int nSaturation, int nSharpness, int nSpeckRemoval,
                                int nNoiseStrength, BOOL bApply)
{
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (!call.Valid())
        return;

    // Stage 1: tables.
    Byte gamma[256], contrast[256], saturation[256];
    // Below -5 the exponent turns negative and pow(0, g) infinite: such a
    // brightness counts as exponent 0, as in the Gamma filter.
    const double g = std::max(0.0, (nBrightness + 5.0) / 10.0);
    for (int i = 0; i < 256; ++i) {
        gamma[i] = static_cast<Byte>(static_cast<int>(std::pow(i / 255.0, g) * 255.0));
        contrast[i] = static_cast<Byte>(
            static_cast<int>(BrightnessContrastCurve(i / 255.0, 10 / 255.0, nQuality / 127.0) * 255.0));
        saturation[i] = ClampToByte((i * (nSaturation + 255)) / 255);
    }
    // Sharpen's tables; a sharpness of 100 or more counts as 99.
    SharpenTables sharpen;
    BuildSharpenTables(nSharpness, sharpen);
    int n = 1;
    const std::vector<double> weights = filters::SelectiveWeights(nSpeckRemoval, n);

    const int w = call.AreaWidth(), h = call.AreaHeight();
    const std::size_t stride = std::size_t(3) * w;
    // Not cleared: stage 2 copies every row in before it changes it.
    ScratchBuffer work(stride * h);

    // Stage 2: colour, pixel by pixel (rows are independent).
    filters::ParallelRows(h, std::int64_t(w) * 40, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            Byte* p = &work[stride * r];
            std::memcpy(p, call.AreaRow(r), stride);
            for (int x = 0; x < w; ++x, p += 3) {
                int red = gamma[p[2]], green = gamma[p[1]], blue = gamma[p[0]];
                RgbToHsl(&red, &green, &blue);
                blue = saturation[blue];
                HslToRgb(&red, &green, &blue);
                p[2] = contrast[red];
                p[1] = contrast[green];
                p[0] = contrast[blue];
            }
        }
    });

    // Stage 3: the selective blur works in place, so later pixels see the
    // blurred values of earlier ones; it runs in order on one thread.
    if (nSpeckRemoval != 0) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Byte res[3];
                filters::SelectiveMean(work.data(), std::ptrdiff_t(stride), w, h, x, y, n, weights.data(),
                                        nNoiseStrength, res);
                std::memcpy(&work[stride * y + 3 * std::size_t(x)], res, 3);
            }
        }
    }

    // Stage 4: sharpen every row with a row above and below; first and last
    // pixels of a row, and the first and last rows, stay as they are.
    filters::ParallelRows(h, std::int64_t(w) * 30, [&](int r0, int r1) {
        filters::SharpenRows rows(sharpen, w);
        auto row = [&](int j) -> const Byte* { return work.data() + stride * j; };
        for (int y = r0; y < r1; ++y)
            call.WriteRow(y, rows.Make(y, h, row));
    });
}
