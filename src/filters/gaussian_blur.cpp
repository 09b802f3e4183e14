// Gaussian blur and unsharp mask on a fourth-order recursive (IIR)
// approximation of the Gaussian: a causal and an anti-causal pass over every
// column, then over every row, at a cost that does not grow with the radius.
#include <algorithm>
#include <cmath>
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

// One run of L pixels (3 interleaved channels) of p into out. sp and sm hold
// 3 * L doubles each. Samples before the run count as its first pixel, after
// it as its last. The sums keep the order of the reference formula.
void FilterRun(const IirCoefficients& k, const BYTE* p, int L, double* sp, double* sm, BYTE* out)
{
    double edgeP[5][3];
    double edgeM[5][3];
    for (int j = 0; j < 5; ++j)
        for (int c = 0; c < 3; ++c) {
            edgeP[j][c] = (k.Np[j] - k.Bp[j]) * p[c];
            edgeM[j][c] = (k.Nm[j] - k.Bm[j]) * p[3 * (L - 1) + c];
        }
    const double* Np = k.Np;
    const double* Nm = k.Nm;
    const double* Dp = k.Dp;
    const double* Dm = k.Dm;
    for (int n = 0; n < L; ++n) {
        const int terms = std::min(n, 4);
        const int m = L - 1 - n;
        if (terms == 4) {
            const BYTE* pp = p + 3 * n;
            const double* s = sp + 3 * n;
            const BYTE* pm = p + 3 * m;
            const double* t = sm + 3 * m;
            for (int c = 0; c < 3; ++c) {
                double a = Np[0] * pp[c] - Dp[0] * 0.0;
                a += Np[1] * pp[c - 3] - Dp[1] * s[c - 3];
                a += Np[2] * pp[c - 6] - Dp[2] * s[c - 6];
                a += Np[3] * pp[c - 9] - Dp[3] * s[c - 9];
                a += Np[4] * pp[c - 12] - Dp[4] * s[c - 12];
                sp[3 * n + c] = a;
                double b = Nm[0] * pm[c] - Dm[0] * 0.0;
                b += Nm[1] * pm[c + 3] - Dm[1] * t[c + 3];
                b += Nm[2] * pm[c + 6] - Dm[2] * t[c + 6];
                b += Nm[3] * pm[c + 9] - Dm[3] * t[c + 9];
                b += Nm[4] * pm[c + 12] - Dm[4] * t[c + 12];
                sm[3 * m + c] = b;
            }
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            double a = 0.0;
            double b = 0.0;
            for (int i = 0; i <= terms; ++i) {
                a += Np[i] * p[3 * (n - i) + c] - Dp[i] * (i == 0 ? 0.0 : sp[3 * (n - i) + c]);
                b += Nm[i] * p[3 * (m + i) + c] - Dm[i] * (i == 0 ? 0.0 : sm[3 * (m + i) + c]);
            }
            for (int j = terms + 1; j <= 4; ++j) {
                a += edgeP[j][c];
                b += edgeM[j][c];
            }
            sp[3 * n + c] = a;
            sm[3 * m + c] = b;
        }
    }
    CPaintImage::TransferIirPixels(sp, sm, out, 3 * L);
}

// Blurs the w x h pixels (3 bytes each, row-major) of src into dst (same
// layout): every column, then every row.
void BlurArea(const IirCoefficients& k, const BYTE* src, BYTE* dst, int w, int h)
{
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
    std::vector<BYTE> vertical(rowBytes * h);
    // Columns, a band of them per thread; each column is gathered into a run.
    filters::ParallelRows(w, static_cast<std::int64_t>(h) * 3 * 8, [&](int c0, int c1) {
        std::vector<BYTE> run(static_cast<std::size_t>(h) * 3);
        std::vector<BYTE> res(run.size());
        std::vector<double> sp(run.size()), sm(run.size());
        for (int c = c0; c < c1; ++c) {
            for (int r = 0; r < h; ++r)
                std::memcpy(&run[static_cast<std::size_t>(r) * 3], src + r * rowBytes + 3 * c, 3);
            FilterRun(k, run.data(), h, sp.data(), sm.data(), res.data());
            for (int r = 0; r < h; ++r)
                std::memcpy(vertical.data() + r * rowBytes + 3 * c, &res[static_cast<std::size_t>(r) * 3], 3);
        }
    });
    filters::ParallelRows(h, static_cast<std::int64_t>(w) * 3 * 8, [&](int r0, int r1) {
        std::vector<double> sp(rowBytes), sm(rowBytes);
        for (int r = r0; r < r1; ++r)
            FilterRun(k, vertical.data() + r * rowBytes, w, sp.data(), sm.data(), dst + r * rowBytes);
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

void CPaintImage::GaussianBlur(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                               int nRadius, BOOL bApply)
{
    const auto pass = filters::BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (pass.IsEmpty())
        return;
    // Channels are filtered alike, so the rows keep their own byte order.
    const std::vector<BYTE> input = filters::ReadPassArea(pass, false);
    std::vector<BYTE> blurred(input.size());
    BlurArea(CoefficientsForRadius(nRadius), input.data(), blurred.data(), pass.nWidth, pass.nHeight);
    const std::size_t rowBytes = static_cast<std::size_t>(pass.nWidth) * 3;
    filters::ParallelRows(pass.nHeight, static_cast<std::int64_t>(rowBytes), [&](int r0, int r1) {
        for (int i = r0; i < r1; ++i)
            filters::WriteResultRow(pass, i, blurred.data() + i * rowBytes);
    });
}

void CPaintImage::UnsharpMask(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                              int nRadius, int nAmount, int nThreshold, BOOL bApply)
{
    const auto pass = filters::BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (pass.IsEmpty())
        return;
    const std::vector<BYTE> input = filters::ReadPassArea(pass, false);
    std::vector<BYTE> blurred(input.size());
    BlurArea(CoefficientsForRadius(nRadius), input.data(), blurred.data(), pass.nWidth, pass.nHeight);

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
