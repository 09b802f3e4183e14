// Bitmap::Size: nearest pixel, linear or cubic resampling. The interpolating
// modes are separable filters whose support widens when shrinking, so a
// reduction averages every source pixel instead of skipping some.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/bitmap.h"
#include "platform/parallel_rows.h"
#include "platform/scratch_buffer.h"
#include "platform/clamp_byte.h"

namespace {

struct Contrib {
    int first = 0;
    std::vector<int> weights; // 14-bit fixed point, summing to 1 << 14
};

double Linear(double x)
{
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

double Cubic(double x) // Catmull-Rom (a = -0.5)
{
    x = std::fabs(x);
    if (x < 1.0)
        return (1.5 * x - 2.5) * x * x + 1.0;
    if (x < 2.0)
        return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
    return 0.0;
}

std::vector<Contrib> Contributions(int srcLen, int dstLen, bool cubic)
{
    std::vector<Contrib> out(static_cast<std::size_t>(dstLen));
    const double scale = double(srcLen) / dstLen;
    const double stretch = std::max(scale, 1.0);
    const double support = (cubic ? 2.0 : 1.0) * stretch;
    for (int i = 0; i < dstLen; ++i) {
        const double center = (i + 0.5) * scale - 0.5;
        int lo = int(std::floor(center - support)) + 1;
        int hi = int(std::ceil(center + support)) - 1;
        lo = std::max(lo, 0);
        hi = std::min(hi, srcLen - 1);
        if (hi < lo)
            lo = hi = std::clamp(int(std::lround(center)), 0, srcLen - 1);
        std::vector<double> wts;
        double sum = 0;
        for (int j = lo; j <= hi; ++j) {
            const double t = (j - center) / stretch;
            const double wgt = cubic ? Cubic(t) : Linear(t);
            wts.push_back(wgt);
            sum += wgt;
        }
        if (sum == 0) {
            wts.assign(wts.size(), 0.0);
            wts[0] = sum = 1.0;
        }
        Contrib& c = out[std::size_t(i)];
        c.first = lo;
        int total = 0;
        for (double wgt : wts) {
            const int q = int(std::lround(wgt / sum * 16384.0));
            c.weights.push_back(q);
            total += q;
        }
        // Put the rounding remainder on the largest tap so flat areas stay flat.
        const auto big = std::max_element(c.weights.begin(), c.weights.end());
        *big += 16384 - total;
    }
    return out;
}

} // namespace

int Bitmap::Size(int width, int height, std::uint32_t flags)
{
    if (!IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    if (width <= 0 || height <= 0)
        return BITMAP_ERROR_INV_PARAMETER;
    if (std::int64_t(width) * height > kMaxPixels)
        return BITMAP_ERROR_TOO_LARGE;
    const bool interpolate = (flags & (SIZE_RESAMPLE | SIZE_BICUBIC)) != 0;
    if (interpolate && m_bits != 24 && m_bits != 32 && !(m_bits == 8 && IsGrayScale())) {
        const int r = ColorRes(24, CRF_BYTEORDERBGR);
        if (r != BITMAP_SUCCESS)
            return r;
    }
    if (width == m_width && height == m_height)
        return BITMAP_SUCCESS;
    Bitmap out;
    int r = out.Create(width, height, m_bits, m_palette.data(), int(m_palette.size()));
    if (r != BITMAP_SUCCESS)
        return r;
    out.m_xRes = m_xRes;
    out.m_yRes = m_yRes;
    out.m_fileName = m_fileName;

    if (!interpolate) {
        std::vector<int> xs(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x)
            xs[std::size_t(x)] = int((std::int64_t(x) * 2 + 1) * m_width / (std::int64_t(width) * 2));
        const int bpp = m_bits / 8;
        ParallelRows(height, std::int64_t(width) * std::max(bpp, 1), [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const int sy = int((std::int64_t(y) * 2 + 1) * m_height / (std::int64_t(height) * 2));
                const std::uint8_t* s = RowPtr(sy);
                std::uint8_t* d = out.RowPtr(y);
                if (m_bits >= 8) {
                    for (int x = 0; x < width; ++x)
                        std::memcpy(d + std::size_t(x) * bpp, s + std::size_t(xs[std::size_t(x)]) * bpp,
                                    std::size_t(bpp));
                } else {
                    for (int x = 0; x < width; ++x)
                        out.SetIndex(y, x, GetIndex(sy, xs[std::size_t(x)]));
                }
            }
        });
        *this = std::move(out);
        return BITMAP_SUCCESS;
    }

    const bool cubic = (flags & SIZE_BICUBIC) != 0;
    const int channels = m_bits / 8;
    const std::vector<Contrib> cx = Contributions(m_width, width, cubic);
    const std::vector<Contrib> cy = Contributions(m_height, height, cubic);
    // Horizontal pass into 16-bit intermediate rows (value << 4 keeps
    // precision); every value is written by that pass before it is read.
    const std::size_t midStride = std::size_t(width) * channels;
    ScratchBuffer midBytes;
    try {
        midBytes = ScratchBuffer(midStride * m_height * sizeof(std::int16_t));
    } catch (const std::bad_alloc&) {
        return BITMAP_ERROR_NO_MEMORY;
    }
    auto* const mid = reinterpret_cast<std::int16_t*>(midBytes.data());
    // Worker failures (out of memory) come back here as exceptions.
    try {
    ParallelRows(m_height, std::int64_t(width) * channels * 4, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* s = RowPtr(y);
            std::int16_t* d = mid + std::size_t(y) * midStride;
            for (int x = 0; x < width; ++x) {
                const Contrib& c = cx[std::size_t(x)];
                for (int ch = 0; ch < channels; ++ch) {
                    int acc = 0;
                    const std::uint8_t* p = s + std::size_t(c.first) * channels + ch;
                    for (std::size_t k = 0; k < c.weights.size(); ++k, p += channels)
                        acc += c.weights[k] * *p;
                    // 14-bit weights, keep 4 fraction bits; cubic may overshoot.
                    int v = (acc + (1 << 9)) >> 10;
                    d[std::size_t(x) * channels + ch] = std::int16_t(std::clamp(v, -4080, 8160));
                }
            }
        }
    });
    ParallelRows(height, std::int64_t(width) * channels * 4, [&](int y0, int y1) {
        std::vector<int> acc(midStride);
        for (int y = y0; y < y1; ++y) {
            const Contrib& c = cy[std::size_t(y)];
            std::fill(acc.begin(), acc.end(), 0);
            for (std::size_t k = 0; k < c.weights.size(); ++k) {
                const std::int16_t* s = mid + std::size_t(c.first + int(k)) * midStride;
                const int wgt = c.weights[k];
                for (std::size_t i = 0; i < midStride; ++i)
                    acc[i] += wgt * s[i];
            }
            std::uint8_t* d = out.RowPtr(y);
            for (std::size_t i = 0; i < midStride; ++i)
                d[i] = ClampToByte((acc[i] + (1 << 17)) >> 18);
        }
    });
    } catch (const std::bad_alloc&) {
        return BITMAP_ERROR_NO_MEMORY;
    }
    *this = std::move(out);
    return BITMAP_SUCCESS;
}
