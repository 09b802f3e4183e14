// The filters without a dialog: invert, desaturate, equalize, normalize,
// 3 x 3 mean, Sobel and the scratch-removing median. All work in place on the
// floating selection or the displayed image.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "filters/filter_support.h"
#include "filters/filter_tables.h"
#include "image/paint_image.h"

using filters::FilterPass;


namespace {

// Table c serves byte c of each pixel in the row's own order, so a caller must build its tables by
// byte position.
void MapThroughTable(const FilterPass& pass, const BYTE (&table)[3][256])
{
    filters::ApplyRowMapper(pass, [&table](BYTE* row, int n) {
        for (int j = 0; j < n; ++j) {
            row[3 * j] = table[0][row[3 * j]];
            row[3 * j + 1] = table[1][row[3 * j + 1]];
            row[3 * j + 2] = table[2][row[3 * j + 2]];
        }
    });
}

// Row `row` of a packed w-pixel image into a row buffer with guard pixels.
void CopyGuarded(const BYTE* image, BYTE* dst, int row, int w)
{
    const std::size_t bytes = static_cast<std::size_t>(w) * 3;
    std::memcpy(dst, image + static_cast<std::size_t>(row) * bytes, bytes);
    std::memcpy(dst - 3, dst, 3);
    std::memcpy(dst + bytes, dst + bytes - 3, 3);
}

// The 3 x 3 filters: fn(prev, cur, next, out, width) gets rows whose pixel -1
// and pixel width repeat the edge pixels; the row above the first row is row 1
// and the row below the last row is the last row.
template <typename RowFn>
void RunThreeRowFilter(const FilterPass& pass, RowFn fn)
{
    if (pass.IsEmpty())
        return;
    const int w = pass.nWidth;
    const int h = pass.nHeight;
    // Results go back into the same area, so neighbours are read from this copy; otherwise a row
    // would see the already filtered row above it.
    const ScratchBuffer image = filters::ReadPassArea(pass, false);
    const std::size_t rowBytes = static_cast<std::size_t>(w + 2) * 3;
    filters::ParallelRows(h, static_cast<std::int64_t>(w) * 3 * 4, [&](int r0, int r1) {
        std::vector<BYTE> rows(rowBytes * 3);
        std::vector<BYTE> out(static_cast<std::size_t>(w) * 3);
        BYTE* prev = rows.data() + 3;
        BYTE* cur = prev + rowBytes;
        BYTE* next = cur + rowBytes;
        for (int y = r0; y < r1; ++y) {
            // Above the first row lies row 1; below the last, the last row.
            if (y == 0)
                CPaintImage::FetchEdgeRow(image.data(), prev, 0, w, h);
            else
                CopyGuarded(image.data(), prev, y - 1, w);
            CopyGuarded(image.data(), cur, y, w);
            CPaintImage::FetchEdgeRow(image.data(), next, y + 1, w, h);
            fn(prev, cur, next, out.data(), w);
            filters::WriteResultRow(pass, y, out.data());
        }
    });
}

// Ascending; gaps count / 2, halved down to 1.
void ShellSort(int* v, int count)
{
    // The last pass, with gap 1, is a plain insertion sort and completes the order; the wider gaps
    // before it only shorten the moves. Nine values use gaps 4, 2 and 1.
    for (int gap = count / 2; gap > 0; gap /= 2)
        for (int i = gap; i < count; ++i)
            for (int j = i - gap; j >= 0 && v[j] > v[j + gap]; j -= gap)
                std::swap(v[j], v[j + gap]);
}

} // namespace

// With more than one row, k = 0 never yields image row 0, which is why RunThreeRowFilter takes the
// row above y = 1 through CopyGuarded. With a single row, both neighbours are that row itself.
// pRow needs room for one guard pixel on each side.
void CPaintImage::FetchEdgeRow(const BYTE* pImage, BYTE* pRow, int k, int nWidth, int nHeight)
{
    // k is the row below the one being filtered: 0 stands for the row above
    // the first row (mirrored to row 1), nHeight for the row below the last.
    int row = k;
    if (k <= 0)
        row = nHeight > 1 ? 1 : 0;
    else if (k >= nHeight)
        row = nHeight - 1;
    const std::size_t bytes = static_cast<std::size_t>(nWidth) * 3;
    std::memcpy(pRow, pImage + static_cast<std::size_t>(row) * bytes, bytes);
    std::memcpy(pRow - 3, pRow, 3);
    std::memcpy(pRow + bytes, pRow + bytes - 3, 3);
}

void CPaintImage::Invert()
{
    BYTE table[3][256];
    for (int i = 0; i < 256; ++i)
        table[0][i] = table[1][i] = table[2][i] = static_cast<BYTE>(255 - i);
    MapThroughTable(filters::BeginInPlacePass(*this), table);
}

void CPaintImage::Desaturate()
{
    filters::ApplyRowMapper(filters::BeginInPlacePass(*this), [](BYTE* row, int n) {
        for (int j = 0; j < n; ++j) {
            BYTE* p = row + 3 * j;
            // Grey is the middle between the strongest and weakest byte, not a weighted
            // brightness: 200, 100 and 30 give (200 + 30) / 2 = 115.
            const int mx = std::max({p[0], p[1], p[2]});
            const int mn = std::min({p[0], p[1], p[2]});
            p[0] = p[1] = p[2] = static_cast<BYTE>((mx + mn) / 2);
        }
    });
}

// Channels 0..2 read histogram rows 1..3; row 0, the per-pixel maximum, is out of reach here.
// Values past 255 count as 0, which lets Equalize ask for bin j + 1 without a check of its own.
double CPaintImage::GetHistogramValue(const EqualizeTables& tables, int nChannel, int nValue)
{
    if (nChannel < 0 || nChannel + 1 >= 4 || nValue < 0 || nValue > 255)
        return 0.0;
    return static_cast<double>(tables.nHistogram[nChannel + 1][nValue]);
}

// Counts the bytes first, then cuts each channel's running count into 256 portions of about equal
// size. part[i] is the input value at which output level i begins, and the table inverts that
// list. The area is written only after all counting is done.
void CPaintImage::Equalize()
{
    const FilterPass pass = filters::BeginInPlacePass(*this);
    if (pass.IsEmpty())
        return;
    EqualizeTables tables{};
    // Each band counts on its own; the sums are exact whatever the split.
    std::mutex merge;
    filters::ParallelRows(pass.nHeight, static_cast<std::int64_t>(pass.nWidth) * 3, [&](int r0, int r1) {
        std::vector<int> hist(4 * 256, 0);
        for (int i = r0; i < r1; ++i) {
            const BYTE* p = pass.InRow(i);
            for (int j = 0; j < pass.nWidth; ++j, p += 3) {
                ++hist[256 + p[0]];
                ++hist[512 + p[1]];
                ++hist[768 + p[2]];
                // Row 0 gains exactly one entry per pixel, so its sum below is the pixel count
                // that sets the share of each level.
                ++hist[std::max({p[0], p[1], p[2]})];
            }
        }
        std::lock_guard<std::mutex> lock(merge);
        for (int s = 0; s < 4; ++s)
            for (int v = 0; v < 256; ++v)
                tables.nHistogram[s][v] += hist[static_cast<std::size_t>(s * 256 + v)];
    });

    double count = 0;
    for (int v = 0; v < 256; ++v)
        count += tables.nHistogram[0][v];
    const double ppv = count / 256.0;
    BYTE table[3][256];
    for (int c = 0; c < 3; ++c) {
        int* part = tables.nEqualizeParts[c];
        part[0] = 0;
        part[256] = 256;
        int j = 0;
        // sum is the running count of values 0 to j + 1, one bin ahead of j. Neither is reset
        // between levels, since desired only rises.
        double sum = GetHistogramValue(tables, c, 0) + GetHistogramValue(tables, c, 1);
        for (int i = 1; i < 256; ++i) {
            const double desired = i * ppv;
            // The total exceeds every desired value, so this ends by j = 255.
            while (sum <= desired && j < 256) {
                ++j;
                sum += GetHistogramValue(tables, c, j + 1);
            }
            const double dif = sum - GetHistogramValue(tables, c, j);
            part[i] = (sum - desired) > dif / 2.0 ? j : j + 1;
        }
        for (int v = 0; v < 256; ++v) {
            int k = 0;
            // Stops at the first level whose successor starts above v. Levels with equal starts
            // are stepped over, so a crowded input value leaves gaps in the output range.
            while (k < 255 && !(part[k + 1] > v))
                ++k;
            table[c][v] = static_cast<BYTE>(k);
        }
    }
    MapThroughTable(pass, table);
}

void CPaintImage::Normalize()
{
    const FilterPass pass = filters::BeginInPlacePass(*this);
    if (pass.IsEmpty())
        return;
    // One range serves all three channels, so they are stretched alike, and a single 0 and a
    // single 255 anywhere leave the area as it is.
    int lo = 255;
    int hi = 0;
    for (int i = 0; i < pass.nHeight; ++i) {
        const BYTE* p = pass.InRow(i);
        for (int k = 0; k < pass.nWidth * 3; ++k) {
            lo = std::min<int>(lo, p[k]);
            hi = std::max<int>(hi, p[k]);
        }
    }
    // A single value has no range to stretch and would divide by zero below.
    if (hi == lo)
        return;
    BYTE table[3][256];
    for (int x = 0; x < 256; ++x) {
        const int v = std::clamp(x, lo, hi);
        table[0][x] = table[1][x] = table[2][x] = static_cast<BYTE>((v - lo) * 255 / (hi - lo));
    }
    MapThroughTable(pass, table);
}

void CPaintImage::Blur()
{
    RunThreeRowFilter(filters::BeginInPlacePass(*this),
                      [](const BYTE* P, const BYTE* C, const BYTE* N, BYTE* out, int w) {
                          for (int p = 0; p < w * 3; ++p) {
                              // A step of 3 bytes reaches the same channel of the next pixel; the
                              // guard pixels make it valid at both row ends. The sum is at most 9
                              // * 255, so the mean fits a byte.
                              const int sum = P[p - 3] + P[p] + P[p + 3] + C[p - 3] + C[p] + C[p + 3] + N[p - 3] +
                                              N[p] + N[p + 3];
                              out[p] = static_cast<BYTE>(sum / 9);
                          }
                      });
}

void CPaintImage::Sobel()
{
    RunThreeRowFilter(filters::BeginInPlacePass(*this),
                      [](const BYTE* P, const BYTE* C, const BYTE* N, BYTE* out, int w) {
                          for (int p = 0; p < w * 3; ++p) {
                              const int hz = (P[p - 3] + 2 * P[p] + P[p + 3]) - (N[p - 3] + 2 * N[p] + N[p + 3]);
                              const int vt = (P[p - 3] + 2 * C[p - 3] + N[p - 3]) - (P[p + 3] + 2 * C[p + 3] + N[p + 3]);
                              // Each gradient lies within 4 * 255 = 1020 either way, so the root
                              // stays below 1443 and dividing by 5.66 keeps it under 255. A
                              // vertical edge from 0 to 255 gives 1020 / 5.66, cut to 180.
                              out[p] = static_cast<BYTE>(
                                  static_cast<int>(std::sqrt(static_cast<double>(hz * hz + vt * vt)) / 5.66));
                          }
                      });
}

void CPaintImage::RemoveScratches()
{
    const FilterPass pass = filters::BeginInPlacePass(*this);
    if (pass.IsEmpty())
        return;
    const int w = pass.nWidth;
    const int h = pass.nHeight;
    const int n = std::min({3, w, h});
    if (n <= 1)
        return; // every window holds only its own pixel
    const int half = n / 2;
    const ScratchBuffer image = filters::ReadPassArea(pass, false);
    filters::ParallelRows(h, static_cast<std::int64_t>(w) * 3 * 9, [&](int r0, int r1) {
        std::vector<BYTE> out(static_cast<std::size_t>(w) * 3);
        int samples[9];
        for (int y = r0; y < r1; ++y) {
            // Windows are cut at the border instead of repeating edge pixels: in an area of at
            // least 3 x 3 they hold 4 values in a corner, 6 on a side and 9 inside.
            const int ya = std::max(y - half, 0);
            const int yb = std::min(y + half, h - 1);
            for (int x = 0; x < w; ++x) {
                const int xa = std::max(x - half, 0);
                const int xb = std::min(x + half, w - 1);
                for (int c = 0; c < 3; ++c) {
                    int k = 0;
                    for (int yy = ya; yy <= yb; ++yy)
                        for (int xx = xa; xx <= xb; ++xx)
                            samples[k++] = image[(static_cast<std::size_t>(yy) * w + xx) * 3 + c];
                    ShellSort(samples, k);
                    // Even windows average the two middle values: 10, 20, 40 and 200 in a corner
                    // give 30, so the stray 200 has no pull.
                    const int v = (k % 2 == 1) ? samples[k / 2] : (samples[k / 2 - 1] + samples[k / 2]) / 2;
                    out[static_cast<std::size_t>(x) * 3 + c] = static_cast<BYTE>(v);
                }
            }
            filters::WriteResultRow(pass, y, out.data());
        }
    });
}
