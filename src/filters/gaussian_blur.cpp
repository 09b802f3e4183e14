// Gaussian blur and unsharp mask on a fourth-order recursive (IIR)
// approximation of the Gaussian: a causal and an anti-causal pass over every
// column, then over every row, at a cost that does not grow with the radius.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "filters/filter_support.h"
#include "image/paint_image.h"

namespace {

struct IirCoefficients {
    double Np[5], Nm[5], Dp[5], Dm[5], Bp[5], Bm[5];
};

IirCoefficients CoefficientsForRadius(int nRadius)
{
    // r' = |radius| + 1; the Gaussian falls to 1/255 at r'.
    const double r = std::fabs(static_cast<double>(nRadius)) + 1.0;
    const double stdDev = std::sqrt(-(r * r) / (2 * std::log(0.00392156862745098)));
    IirCoefficients k;
    CPaintImage::FindIirConstants(k.Np, k.Nm, k.Dp, k.Dm, k.Bp, k.Bm, stdDev);
    return k;
}

// The recursive filter along `steps` samples of `lanes` independent values
// (channels of neighbouring pixels), sample n of lane l at in[n * inStride + l].
// sp holds steps * lanes doubles, ring 5 * lanes. Per lane this is exactly the
// run of the reference formula: the causal sum forward, samples before the
// start counting as the first sample; the anti-causal sum backward, samples
// after the end counting as the last; the byte is their sum clamped and
// truncated. Lanes are independent, so the inner loops vectorise.
__attribute__((target_clones("avx2", "default"))) void IirLanes(const IirCoefficients& k, const BYTE* in,
                                                                std::ptrdiff_t inStride, BYTE* out,
                                                                std::ptrdiff_t outStride, int steps, int lanes,
                                                                double* sp, double* ring)
{
    const double N0 = k.Np[0], N1 = k.Np[1], N2 = k.Np[2], N3 = k.Np[3], N4 = k.Np[4];
    const double D1 = k.Dp[1], D2 = k.Dp[2], D3 = k.Dp[3], D4 = k.Dp[4];
    const double M1 = k.Nm[1], M2 = k.Nm[2], M3 = k.Nm[3], M4 = k.Nm[4];
    const double E1 = k.Dm[1], E2 = k.Dm[2], E3 = k.Dm[3], E4 = k.Dm[4];
    const BYTE* first = in;
    const BYTE* last = in + static_cast<std::ptrdiff_t>(steps - 1) * inStride;

    for (int n = 0; n < steps; ++n) {
        double* __restrict s = sp + static_cast<std::ptrdiff_t>(n) * lanes;
        const BYTE* __restrict p0 = in + n * inStride;
        if (n >= 4) {
            const BYTE* __restrict p1 = p0 - inStride;
            const BYTE* __restrict p2 = p1 - inStride;
            const BYTE* __restrict p3 = p2 - inStride;
            const BYTE* __restrict p4 = p3 - inStride;
            const double* __restrict s1 = s - lanes;
            const double* __restrict s2 = s1 - lanes;
            const double* __restrict s3 = s2 - lanes;
            const double* __restrict s4 = s3 - lanes;
            for (int l = 0; l < lanes; ++l) {
                // Dp[0] is 0 and the sum starts at 0, so the first term is N0 * p.
                double a = N0 * p0[l];
                a += N1 * p1[l] - D1 * s1[l];
                a += N2 * p2[l] - D2 * s2[l];
                a += N3 * p3[l] - D3 * s3[l];
                a += N4 * p4[l] - D4 * s4[l];
                s[l] = a;
            }
            continue;
        }
        for (int l = 0; l < lanes; ++l) {
            double a = 0.0;
            for (int i = 0; i <= n; ++i)
                a += k.Np[i] * in[(n - i) * inStride + l] -
                     k.Dp[i] * (i == 0 ? 0.0 : sp[static_cast<std::ptrdiff_t>(n - i) * lanes + l]);
            for (int j = n + 1; j <= 4; ++j)
                a += (k.Np[j] - k.Bp[j]) * first[l];
            s[l] = a;
        }
    }

    for (int n = steps - 1; n >= 0; --n) {
        const int d = steps - 1 - n;
        const double* __restrict s = sp + static_cast<std::ptrdiff_t>(n) * lanes;
        double* __restrict m0 = ring + (n % 5) * lanes;
        BYTE* __restrict o = out + n * outStride;
        if (d >= 4) {
            const BYTE* __restrict p1 = in + (n + 1) * inStride;
            const BYTE* __restrict p2 = p1 + inStride;
            const BYTE* __restrict p3 = p2 + inStride;
            const BYTE* __restrict p4 = p3 + inStride;
            const double* __restrict m1 = ring + ((n + 1) % 5) * lanes;
            const double* __restrict m2 = ring + ((n + 2) % 5) * lanes;
            const double* __restrict m3 = ring + ((n + 3) % 5) * lanes;
            const double* __restrict m4 = ring + ((n + 4) % 5) * lanes;
            for (int l = 0; l < lanes; ++l) {
                // Nm[0] and Dm[0] are 0: the first term adds nothing.
                double b = M1 * p1[l] - E1 * m1[l];
                b += M2 * p2[l] - E2 * m2[l];
                b += M3 * p3[l] - E3 * m3[l];
                b += M4 * p4[l] - E4 * m4[l];
                m0[l] = b;
                double sum = s[l] + b;
                sum = sum > 255 ? 255 : (sum < 0 ? 0 : sum);
                o[l] = static_cast<BYTE>(sum);
            }
            continue;
        }
        for (int l = 0; l < lanes; ++l) {
            double b = 0.0;
            for (int i = 0; i <= d; ++i)
                b += k.Nm[i] * in[(n + i) * inStride + l] -
                     k.Dm[i] * (i == 0 ? 0.0 : ring[((n + i) % 5) * lanes + l]);
            for (int j = d + 1; j <= 4; ++j)
                b += (k.Nm[j] - k.Bm[j]) * last[l];
            m0[l] = b;
            CPaintImage::TransferIirPixels(s + l, m0 + l, o + l, 1);
        }
    }
}

// Blurs w x h pixels: src rows at srcStride bytes, dst packed (3 * w bytes a
// row). Every column first, then every row, as the reference does.
void BlurArea(const IirCoefficients& k, const BYTE* src, std::ptrdiff_t srcStride, BYTE* dst, int w, int h)
{
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(w) * 3;
    std::vector<BYTE> vertical(static_cast<std::size_t>(rowBytes) * h);
    // Columns: bands of kBand pixels, each stepping down the rows.
    constexpr int kBand = 16;
    const int bands = (w + kBand - 1) / kBand;
    filters::ParallelRows(bands, static_cast<std::int64_t>(h) * kBand * 3 * 8, [&](int b0, int b1) {
        std::vector<double> sp(static_cast<std::size_t>(h) * kBand * 3);
        std::vector<double> ring(5 * kBand * 3);
        for (int b = b0; b < b1; ++b) {
            const int x0 = b * kBand;
            const int lanes = std::min(kBand, w - x0) * 3;
            IirLanes(k, src + 3 * x0, srcStride, vertical.data() + 3 * x0, rowBytes, h, lanes, sp.data(),
                     ring.data());
        }
    });
    // Rows: blocks of kRows rows, gathered so that one pixel of every row
    // lies side by side, then scattered back.
    constexpr int kRows = 8;
    const int blocks = (h + kRows - 1) / kRows;
    filters::ParallelRows(blocks, rowBytes * kRows * 8, [&](int b0, int b1) {
        std::vector<BYTE> in(static_cast<std::size_t>(w) * kRows * 3);
        std::vector<BYTE> out(in.size());
        std::vector<double> sp(in.size());
        std::vector<double> ring(5 * kRows * 3);
        for (int b = b0; b < b1; ++b) {
            const int y0 = b * kRows;
            const int rows = std::min(kRows, h - y0);
            const int lanes = rows * 3;
            for (int r = 0; r < rows; ++r) {
                const BYTE* row = vertical.data() + (y0 + r) * rowBytes;
                for (int x = 0; x < w; ++x)
                    std::memcpy(&in[static_cast<std::size_t>(x) * lanes + 3 * r], row + 3 * x, 3);
            }
            IirLanes(k, in.data(), lanes, out.data(), lanes, w, lanes, sp.data(), ring.data());
            for (int r = 0; r < rows; ++r) {
                BYTE* row = dst + (y0 + r) * rowBytes;
                for (int x = 0; x < w; ++x)
                    std::memcpy(row + 3 * x, &out[static_cast<std::size_t>(x) * lanes + 3 * r], 3);
            }
        }
    });
}

} // namespace

void CPaintImage::FindIirConstants(double* pNp, double* pNm, double* pDp, double* pDm, double* pBp, double* pBm,
                                   double dStdDev)
{
    const double s = dStdDev;
    const double div = std::sqrt(6.28) * s;
    const double x0 = -1.783 / s;
    const double x1 = -1.723 / s;
    const double x2 = 0.6318 / s;
    const double x3 = 1.997 / s;
    const double x4 = 1.6803 / div;
    const double x5 = 3.735 / div;
    const double x6 = -0.6803 / div;
    const double x7 = -0.2598 / div;

    pNp[0] = x4 + x6;
    pNp[1] = std::exp(x1) * (x7 * std::sin(x3) - (x6 + 2 * x4) * std::cos(x3)) +
             std::exp(x0) * (x5 * std::sin(x2) - (2 * x6 + x4) * std::cos(x2));
    pNp[2] = 2 * std::exp(x0 + x1) *
                 ((x4 + x6) * std::cos(x3) * std::cos(x2) - x5 * std::cos(x3) * std::sin(x2) -
                  x7 * std::cos(x2) * std::sin(x3)) +
             x6 * std::exp(2 * x0) + x4 * std::exp(2 * x1);
    pNp[3] = std::exp(x1 + 2 * x0) * (x7 * std::sin(x3) - x6 * std::cos(x3)) +
             std::exp(x0 + 2 * x1) * (x5 * std::sin(x2) - x4 * std::cos(x2));
    pNp[4] = 0.0;

    pDp[0] = 0.0;
    pDp[1] = -2 * std::exp(x1) * std::cos(x3) - 2 * std::exp(x0) * std::cos(x2);
    pDp[2] = 4 * std::cos(x3) * std::cos(x2) * std::exp(x0 + x1) + std::exp(2 * x1) + std::exp(2 * x0);
    pDp[3] = -2 * std::cos(x2) * std::exp(x0 + 2 * x1) - 2 * std::cos(x3) * std::exp(x1 + 2 * x0);
    pDp[4] = std::exp(2 * x0 + 2 * x1);

    for (int i = 0; i < 5; ++i)
        pDm[i] = pDp[i];
    pNm[0] = 0.0;
    for (int i = 1; i < 5; ++i)
        pNm[i] = pNp[i] - pDp[i] * pNp[0];

    double sumNp = 0.0, sumNm = 0.0, sumD = 0.0;
    for (int i = 0; i < 5; ++i) {
        sumNp += pNp[i];
        sumNm += pNm[i];
        sumD += pDp[i];
    }
    const double a = sumNp / (1 + sumD);
    const double b = sumNm / (1 + sumD);
    for (int i = 0; i < 5; ++i) {
        pBp[i] = pDp[i] * a;
        pBm[i] = pDm[i] * b;
    }
}

void CPaintImage::TransferIirPixels(const double* pSp, const double* pSm, BYTE* pOut, int nCount)
{
    for (int i = 0; i < nCount; ++i) {
        double sum = pSp[i] + pSm[i];
        if (sum > 255)
            sum = 255;
        else if (sum < 0)
            sum = 0;
        pOut[i] = static_cast<BYTE>(sum);
    }
}

void CPaintImage::GaussianBlur(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                               int nRadius, BOOL bApply)
{
    const auto pass = filters::BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (pass.IsEmpty())
        return;
    // Channels are filtered alike, so the rows keep their own byte order. The
    // whole input is read before the first row is written.
    std::vector<BYTE> blurred(static_cast<std::size_t>(pass.nWidth) * pass.nHeight * 3);
    BlurArea(CoefficientsForRadius(nRadius), pass.InRow(0), pass.pIn->GetBytesPerLine(), blurred.data(),
             pass.nWidth, pass.nHeight);
    const std::size_t rowBytes = static_cast<std::size_t>(pass.nWidth) * 3;
    filters::ParallelRows(pass.nHeight, static_cast<std::int64_t>(rowBytes), [&](int r0, int r1) {
        for (int i = r0; i < r1; ++i)
            filters::WriteResultRow(pass, i, blurred.data() + i * rowBytes);
    });
}

void CPaintImage::UnsharpMask(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                              int nRadius, int nAmount, int nThreshold, BOOL bApply)
{
    const auto pass = filters::BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (pass.IsEmpty())
        return;
    const std::vector<BYTE> input = filters::ReadPassArea(pass, false);
    std::vector<BYTE> blurred(input.size());
    BlurArea(CoefficientsForRadius(nRadius), input.data(), static_cast<std::ptrdiff_t>(pass.nWidth) * 3,
             blurred.data(), pass.nWidth, pass.nHeight);

    // The amount is a percentage: 5 sharpens by a twentieth of the difference.
    const double factor = nAmount / 100.0;
    const double threshold = nThreshold;
    const std::size_t rowBytes = static_cast<std::size_t>(pass.nWidth) * 3;
    filters::ParallelRows(pass.nHeight, static_cast<std::int64_t>(rowBytes), [&](int r0, int r1) {
        std::vector<BYTE> row(rowBytes);
        for (int i = r0; i < r1; ++i) {
            const BYTE* u = input.data() + i * rowBytes;
            const BYTE* b = blurred.data() + i * rowBytes;
            for (std::size_t k = 0; k < rowBytes; ++k) {
                const int d = u[k] - b[k];
                if (std::fabs(2.0 * d) < threshold) {
                    row[k] = u[k];
                    continue;
                }
                const double v = u[k] + d * factor;
                row[k] = v < 0 ? 0 : (v > 255 ? 255 : static_cast<BYTE>(v + 0.5));
            }
            filters::WriteResultRow(pass, i, row.data());
        }
    });
}
