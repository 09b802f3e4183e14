// Sharpen: a 3 x 3 kernel evaluated through two lookup tables, the centre
// through the positive table and the eight neighbours through the negative one.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "filters/filter_support.h"
#include "filters/filter_tables.h"
#include "image/paint_image.h"

void CPaintImage::BuildSharpenTables(int nStrength, SharpenTables& t)
{
    const std::int64_t f = std::max<std::int64_t>(100 - static_cast<std::int64_t>(nStrength), 1);
    for (int i = 0; i < 256; ++i) {
        t.g_nSharpenPos[i] = static_cast<int>(800 * i / f);
        t.g_nSharpenNeg[i] = (t.g_nSharpenPos[i] + 4 - 8 * i) >> 3;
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
        const int sum = t.g_nSharpenPos[pSrc[k + 3]] - pNegAbove[k - 3] - pNegAbove[k] - pNegAbove[k + 3] -
                        pNegAt[k - 3] - pNegAt[k + 3] - pNegBelow[k - 3] - pNegBelow[k] - pNegBelow[k + 3];
        const int v = (sum + 4) >> 3;
        pDst[k + 3] = static_cast<BYTE>(v < 0 ? 0 : (v >= 255 ? 255 : v));
    }
}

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
    const std::vector<BYTE> input = filters::ReadPassArea(pass, false);
    // Rows with a neighbour above and below are sharpened; the first and last
    // row of the area are written unchanged. Each band converts its own
    // negative rows, so the bands are independent.
    filters::ParallelRows(h, static_cast<std::int64_t>(rowBytes) * 4, [&](int r0, int r1) {
        std::vector<int> neg(rowBytes * 3);
        std::vector<BYTE> out(rowBytes);
        int negRow[3] = {-1, -1, -1}; // area row held in each slot
        auto negative = [&](int row) -> const int* {
            const int slot = row % 3;
            int* dst = neg.data() + slot * rowBytes;
            if (negRow[slot] != row) {
                const BYTE* src = input.data() + row * rowBytes;
                for (std::size_t k = 0; k < rowBytes; ++k)
                    dst[k] = tables.g_nSharpenNeg[src[k]];
                negRow[slot] = row;
            }
            return dst + 3;
        };
        for (int i = r0; i < r1; ++i) {
            const BYTE* src = input.data() + i * rowBytes;
            if (i == 0 || i == h - 1) {
                std::copy(src, src + rowBytes, out.begin());
            } else {
                const int* above = negative(i - 1);
                const int* at = negative(i);
                const int* below = negative(i + 1);
                SharpenRow(tables, w, src, out.data(), above, at, below);
            }
            filters::WriteResultRow(pass, i, out.data());
        }
    });
}
