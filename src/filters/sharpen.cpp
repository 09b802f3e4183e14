// Sharpen: a 3 x 3 kernel evaluated through two lookup tables, the centre
// through the positive table and the eight neighbours through the negative one.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "filters/filter_support.h"
#include "filters/filter_tables.h"
#include "filters/sharpen_rows.h"
#include "image/paint_image.h"

void CPaintImage::BuildSharpenTables(int nStrength, SharpenTables& t)
{
    const std::int64_t f = std::max<std::int64_t>(100 - static_cast<std::int64_t>(nStrength), 1);
    for (int i = 0; i < 256; ++i) {
        t.nSharpenPos[i] = static_cast<int>(800 * i / f);
        t.nSharpenNeg[i] = (t.nSharpenPos[i] + 4 - 8 * i) >> 3;
    }
}

void CPaintImage::SharpenRow(const SharpenTables& t, int nCount, const BYTE* pSrc, BYTE* pDst,
                             const int* pNegAbove, const int* pNegAt, const int* pNegBelow)
{
    if (nCount <= 0)
        return;
    for (int c = 0; c < 3; ++c) {
        pDst[c] = pSrc[c];
        pDst[3 * (nCount - 1) + c] = pSrc[3 * (nCount - 1) + c];
    }
    // The negative rows start at pixel 1: index k there is byte k + 3 of the row.
    for (int k = 0; k < 3 * (nCount - 2); ++k) {
        const int sum = t.nSharpenPos[pSrc[k + 3]] - pNegAbove[k - 3] - pNegAbove[k] - pNegAbove[k + 3] -
                        pNegAt[k - 3] - pNegAt[k + 3] - pNegBelow[k - 3] - pNegBelow[k] - pNegBelow[k + 3];
        const int v = (sum + 4) >> 3;
        pDst[k + 3] = static_cast<BYTE>(v < 0 ? 0 : (v >= 255 ? 255 : v));
    }
}

namespace {

// Rows per block of the parallel pass.
constexpr int kBlockRows = 32;

} // namespace

void CPaintImage::Sharpen(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nStrength,
                          BOOL bApply)
{
    const auto pass = filters::BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (pass.IsEmpty())
        return;
    SharpenTables tables;
    BuildSharpenTables(nStrength, tables);
    const int w = pass.nWidth;
    const int h = pass.nHeight;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
    // Channels are filtered alike, so the rows keep their own byte order.
    // In place, a band writes rows its neighbours read: the two rows on each
    // side of every block boundary are copied first and read from there.
    const int blocks = (h + kBlockRows - 1) / kBlockRows;
    const bool inPlace = pass.pIn == pass.pOut;
    std::vector<BYTE> edges(inPlace ? static_cast<std::size_t>(blocks) * 2 * rowBytes : 0);
    if (inPlace)
        for (int b = 1; b < blocks; ++b)
            for (int e = 0; e < 2; ++e)
                std::copy(pass.InRow(b * kBlockRows - 1 + e), pass.InRow(b * kBlockRows - 1 + e) + rowBytes,
                          edges.begin() + (static_cast<std::size_t>(b) * 2 + e) * rowBytes);
    filters::ParallelRows(blocks, static_cast<std::int64_t>(rowBytes) * kBlockRows * 4, [&](int b0, int b1) {
        const int r0 = b0 * kBlockRows;
        const int r1 = std::min(b1 * kBlockRows, h);
        auto row = [&](int j) -> const BYTE* {
            if (inPlace && j == r0 - 1)
                return edges.data() + static_cast<std::size_t>(b0) * 2 * rowBytes;
            if (inPlace && j == r1)
                return edges.data() + (static_cast<std::size_t>(b1) * 2 + 1) * rowBytes;
            return pass.InRow(j);
        };
        filters::SharpenRows rows(tables, w);
        for (int i = r0; i < r1; ++i)
            filters::WriteResultRow(pass, i, rows.Make(i, h, row));
    });
}
