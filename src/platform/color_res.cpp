#include "platform/color_res.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <numeric>
#include <thread>
#include <type_traits>
#include <atomic>
#include <mutex>
#include <utility>

#include "platform/clamp_byte.h"
#include "platform/parallel_rows.h"

namespace colorres {
namespace {

int Luma(const RGBQUAD& q)
{
    return q.rgbRed * 299 + q.rgbGreen * 587 + q.rgbBlue * 114;
}

void SortByBrightness(std::vector<RGBQUAD>& pal)
{
    std::stable_sort(pal.begin(), pal.end(), [](const RGBQUAD& a, const RGBQUAD& b) {
        const int la = Luma(a), lb = Luma(b);
        if (la != lb)
            return la < lb;
        const std::uint32_t ka = (a.rgbRed << 16) | (a.rgbGreen << 8) | a.rgbBlue;
        const std::uint32_t kb = (b.rgbRed << 16) | (b.rgbGreen << 8) | b.rgbBlue;
        return ka < kb;
    });
}

// Nearest palette entry by squared distance, the first entry winning ties.
// Large pictures search only the entries that can be nearest for some colour
// of the colour's 8x8x8 cell (an inverse colour map, built for every cell
// first, in parallel): an entry whose closest point of the cell is farther
// than some other entry's farthest point never wins there, so the answer is
// the same as a full search. Find is then read-only and safe on any thread.
class Mapper {
public:
    Mapper(const std::vector<RGBQUAD>& pal, int entries, std::int64_t pixels)
        : m_pal(pal.begin(), pal.begin() + std::min<std::size_t>(std::size_t(std::max(entries, 1)), pal.size()))
    {
        if (pixels > 65536 && m_pal.size() > 4)
            BuildCells();
    }
    int Find(int r, int g, int b) const
    {
        if (m_cellStart.empty())
            return Search(r, g, b);
        const std::size_t cell = (std::size_t(r >> kShift) * kSide + std::size_t(g >> kShift)) * kSide +
                                 std::size_t(b >> kShift);
        // Candidates come nearest cell distance first: once that distance is
        // past the best found, no later one can win or tie.
        const std::uint32_t* cand = m_candidates.data() + m_cellStart[cell];
        const std::uint32_t* end = m_candidates.data() + m_cellStart[cell + 1];
        int best = 0;
        int bestDist = 1 << 30;
        for (; cand != end; ++cand) {
            if (int(*cand >> 8) > bestDist)
                break;
            const int i = int(*cand & 0xFF);
            const RGBQUAD& q = m_pal[std::size_t(i)];
            const int dr = r - q.rgbRed, dg = g - q.rgbGreen, db = b - q.rgbBlue;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDist || (d == bestDist && i < best)) {
                bestDist = d;
                best = i;
            }
        }
        return best;
    }
    const RGBQUAD& operator[](int i) const { return m_pal[std::size_t(i)]; }

private:
    static constexpr int kShift = 3, kCellSize = 1 << kShift, kSide = 256 >> kShift;
    static constexpr std::size_t kCells = std::size_t(kSide) * kSide * kSide;

    int Search(int r, int g, int b) const
    {
        int best = 0;
        int bestDist = 1 << 30;
        for (std::size_t i = 0; i < m_pal.size(); ++i) {
            const int dr = r - m_pal[i].rgbRed, dg = g - m_pal[i].rgbGreen, db = b - m_pal[i].rgbBlue;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDist) {
                bestDist = d;
                best = int(i);
                if (d == 0)
                    break;
            }
        }
        return best;
    }

    // The candidates of one cell, each as its distance to the cell (the least
    // for any colour in it) above its index, in increasing order.
    void CellCandidates(std::size_t cell, std::vector<int>& nearest, std::vector<std::uint32_t>& out) const
    {
        const int r0 = int(cell / (kSide * kSide)) << kShift;
        const int g0 = int((cell / kSide) % kSide) << kShift;
        const int b0 = int(cell % kSide) << kShift;
        auto axis = [](int v, int lo, int& nearSq, int& farSq) {
            const int hi = lo + kCellSize - 1;
            const int n = v < lo ? lo - v : v > hi ? v - hi : 0;
            const int f = std::max(std::abs(v - lo), std::abs(v - hi));
            nearSq = n * n;
            farSq = f * f;
        };
        int bound = 1 << 30;
        for (std::size_t i = 0; i < m_pal.size(); ++i) {
            int nr, fr, ng, fg, nb, fb;
            axis(m_pal[i].rgbRed, r0, nr, fr);
            axis(m_pal[i].rgbGreen, g0, ng, fg);
            axis(m_pal[i].rgbBlue, b0, nb, fb);
            nearest[i] = nr + ng + nb;
            bound = std::min(bound, fr + fg + fb);
        }
        const std::size_t from = out.size();
        for (std::size_t i = 0; i < m_pal.size(); ++i)
            if (nearest[i] <= bound)
                out.push_back(std::uint32_t(nearest[i]) << 8 | std::uint32_t(i));
        std::sort(out.begin() + std::ptrdiff_t(from), out.end());
    }

    // Every cell's list, red slabs in parallel, then joined in cell order.
    void BuildCells()
    {
        std::vector<std::vector<std::uint32_t>> slabs(kSide);
        std::vector<std::vector<std::uint32_t>> counts(kSide);
        ParallelRows(kSide, std::int64_t(kSide) * kSide * std::int64_t(m_pal.size()) * 4, [&](int s0, int s1) {
            std::vector<int> nearest(m_pal.size());
            for (int s = s0; s < s1; ++s) {
                counts[std::size_t(s)].resize(std::size_t(kSide) * kSide);
                for (std::size_t c = 0; c < std::size_t(kSide) * kSide; ++c) {
                    const std::size_t before = slabs[std::size_t(s)].size();
                    CellCandidates(std::size_t(s) * kSide * kSide + c, nearest, slabs[std::size_t(s)]);
                    counts[std::size_t(s)][c] = std::uint32_t(slabs[std::size_t(s)].size() - before);
                }
            }
        });
        m_cellStart.resize(kCells + 1);
        std::uint32_t at = 0;
        for (int s = 0; s < kSide; ++s) {
            for (std::size_t c = 0; c < std::size_t(kSide) * kSide; ++c) {
                m_cellStart[std::size_t(s) * kSide * kSide + c] = at;
                at += counts[std::size_t(s)][c];
            }
            m_candidates.insert(m_candidates.end(), slabs[std::size_t(s)].begin(), slabs[std::size_t(s)].end());
        }
        m_cellStart[kCells] = std::uint32_t(m_candidates.size());
    }

    std::vector<RGBQUAD> m_pal;
    std::vector<std::uint32_t> m_cellStart; // kCells + 1 offsets into m_candidates
    std::vector<std::uint32_t> m_candidates; // distance to the cell << 8 | palette index
};

struct Tap {
    int dx, dy, weight;
};
struct Kernel {
    int divisor;
    std::vector<Tap> taps;
};

const Kernel* KernelFor(std::uint32_t dither)
{
    static const Kernel kFloyd{16, {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}};
    static const Kernel kStucki{42, {{1, 0, 8}, {2, 0, 4},
                                     {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2},
                                     {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4}, {1, 2, 2}, {2, 2, 1}}};
    static const Kernel kBurkes{32, {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}}};
    static const Kernel kSierra{32, {{1, 0, 5}, {2, 0, 3},
                                     {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5}, {1, 1, 4}, {2, 1, 2},
                                     {-1, 2, 2}, {0, 2, 3}, {1, 2, 2}}};
    static const Kernel kStevensonArce{200, {{2, 0, 32},
                                             {-3, 1, 12}, {-1, 1, 26}, {1, 1, 30}, {3, 1, 16},
                                             {-2, 2, 12}, {0, 2, 26}, {2, 2, 12},
                                             {-3, 3, 5}, {-1, 3, 12}, {1, 3, 12}, {3, 3, 5}}};
    static const Kernel kJarvis{48, {{1, 0, 7}, {2, 0, 5},
                                     {-2, 1, 3}, {-1, 1, 5}, {0, 1, 7}, {1, 1, 5}, {2, 1, 3},
                                     {-2, 2, 1}, {-1, 2, 3}, {0, 2, 5}, {1, 2, 3}, {2, 2, 1}}};
    switch (dither) {
    case CRF_FLOYDSTEINDITHERING: return &kFloyd;
    case CRF_STUCKIDITHERING: return &kStucki;
    case CRF_BURKESDITHERING: return &kBurkes;
    case CRF_SIERRADITHERING: return &kSierra;
    case CRF_STEVENSONARCEDITHERING: return &kStevensonArce;
    case CRF_JARVISDITHERING: return &kJarvis;
    default: return nullptr;
    }
}

// Rounded division that treats negative numerators symmetrically.
inline int DivRound(int a, int d)
{
    return a >= 0 ? (a + d / 2) / d : -((-a + d / 2) / d);
}

// 8x8 Bayer matrix and a 4x4 clustered-dot (spiral) matrix.
constexpr int kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
constexpr int kCluster4[4][4] = {{12, 5, 6, 13}, {4, 0, 1, 7}, {11, 3, 2, 8}, {15, 10, 9, 14}};

// Threshold offset spread: about one palette step per channel.
int Spread(int entries)
{
    if (entries <= 2)
        return 255;
    return int(std::lround(256.0 / std::cbrt(double(entries))));
}

} // namespace

std::vector<RGBQUAD> FixedPalette(int bits)
{
    static const RGBQUAD kVga[16] = {
        {0, 0, 0, 0},       {0, 0, 128, 0},     {0, 128, 0, 0},     {0, 128, 128, 0},
        {128, 0, 0, 0},     {128, 0, 128, 0},   {128, 128, 0, 0},   {192, 192, 192, 0},
        {128, 128, 128, 0}, {0, 0, 255, 0},     {0, 255, 0, 0},     {0, 255, 255, 0},
        {255, 0, 0, 0},     {255, 0, 255, 0},   {255, 255, 0, 0},   {255, 255, 255, 0}};
    if (bits == 1)
        return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    if (bits == 4)
        return std::vector<RGBQUAD>(kVga, kVga + 16);
    // 256: the first ten system colours, the colour cube, greys, the last ten.
    std::vector<RGBQUAD> pal(kVga, kVga + 8);
    pal.push_back(RGBQUAD{192, 220, 192, 0});
    pal.push_back(RGBQUAD{240, 202, 166, 0});
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                pal.push_back(RGBQUAD{BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0});
    for (int i = 1; i <= 20; ++i) {
        const BYTE v = BYTE(i * 255 / 21);
        pal.push_back(RGBQUAD{v, v, v, 0});
    }
    pal.push_back(RGBQUAD{240, 251, 255, 0});
    pal.push_back(RGBQUAD{164, 160, 160, 0});
    pal.insert(pal.end(), kVga + 8, kVga + 16);
    return pal;
}

std::vector<RGBQUAD> WebPalette()
{
    std::vector<RGBQUAD> pal;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                pal.push_back(RGBQUAD{BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0});
    return pal;
}

std::vector<RGBQUAD> OptimizedPalette(const Bitmap& src, int maxColors)
{
    const int w = src.GetWidth(), h = src.GetHeight();
    // The image's own colours when they fit.
    {
        std::vector<std::uint32_t> seen;
        std::vector<std::uint64_t> marks(std::size_t(1) << 18, 0);
        seen.reserve(std::size_t(maxColors) + 1);
        bool fits = true;
        CancelPoll cancelled(w);
        for (int y = 0; y < h && fits; ++y) {
            if (cancelled())
                return {};
            const std::uint8_t* p = src.RowPtr(y);
            for (int x = 0; x < w; ++x, p += 3) {
                const std::uint32_t key = (std::uint32_t(p[2]) << 16) | (p[1] << 8) | p[0];
                std::uint64_t& word = marks[key >> 6];
                const std::uint64_t bit = std::uint64_t(1) << (key & 63);
                if (!(word & bit)) {
                    if (int(seen.size()) == maxColors) {
                        fits = false;
                        break;
                    }
                    word |= bit;
                    seen.push_back(key);
                }
            }
        }
        if (fits) {
            std::vector<RGBQUAD> pal;
            for (std::uint32_t k : seen)
                pal.push_back(RGBQUAD{BYTE(k & 0xFF), BYTE((k >> 8) & 0xFF), BYTE(k >> 16), 0});
            SortByBrightness(pal);
            return pal;
        }
    }
    // Median cut over a 5-bit-per-channel histogram.
    struct Bin {
        std::int64_t count = 0, r = 0, g = 0, b = 0;
    };
    // Bands count into their own histograms, added up after (integer sums:
    // the same totals in any order).
    std::vector<Bin> hist(32768);
    std::mutex merge;
    ParallelRows(h, std::int64_t(w) * 16, [&](int y0, int y1) {
        std::vector<Bin> part(32768);
        CancelPoll cancelled(w);
        for (int y = y0; y < y1 && !cancelled(); ++y) {
            const std::uint8_t* p = src.RowPtr(y);
            for (int x = 0; x < w; ++x, p += 3) {
                Bin& bin = part[std::size_t(((p[2] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[0] >> 3))];
                ++bin.count;
                bin.r += p[2];
                bin.g += p[1];
                bin.b += p[0];
            }
        }
        std::lock_guard<std::mutex> guard(merge);
        for (std::size_t i = 0; i < hist.size(); ++i) {
            hist[i].count += part[i].count;
            hist[i].r += part[i].r;
            hist[i].g += part[i].g;
            hist[i].b += part[i].b;
        }
    });
    if (CancelScope::Cancelled())
        return {};
    std::vector<int> cells;
    for (int i = 0; i < 32768; ++i)
        if (hist[std::size_t(i)].count)
            cells.push_back(i);
    struct Box {
        std::size_t begin, end; // range in cells
        std::int64_t count;
        int axis;
        int extent;
    };
    auto comp = [](int cell, int axis) { return (cell >> (10 - 5 * axis)) & 31; };
    auto measure = [&](Box& box) {
        int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
        box.count = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            box.count += hist[std::size_t(cells[i])].count;
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], comp(cells[i], a));
                hi[a] = std::max(hi[a], comp(cells[i], a));
            }
        }
        box.axis = 0;
        box.extent = hi[0] - lo[0];
        for (int a = 1; a < 3; ++a)
            if (hi[a] - lo[a] > box.extent) {
                box.extent = hi[a] - lo[a];
                box.axis = a;
            }
    };
    std::vector<Box> boxes;
    Box all{0, cells.size(), 0, 0, 0};
    measure(all);
    boxes.push_back(all);
    while (int(boxes.size()) < maxColors) {
        // Split the box with the most pixels times extent.
        int pick = -1;
        double bestScore = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].extent == 0 || boxes[i].end - boxes[i].begin < 2)
                continue;
            const double score = double(boxes[i].count) * boxes[i].extent;
            if (score > bestScore) {
                bestScore = score;
                pick = int(i);
            }
        }
        if (pick < 0)
            break;
        Box box = boxes[std::size_t(pick)];
        const int axis = box.axis;
        std::stable_sort(cells.begin() + std::ptrdiff_t(box.begin), cells.begin() + std::ptrdiff_t(box.end),
                         [&](int a, int b) { return comp(a, axis) < comp(b, axis); });
        std::int64_t half = box.count / 2, acc = 0;
        std::size_t mid = box.begin;
        while (mid < box.end - 1) {
            acc += hist[std::size_t(cells[mid])].count;
            ++mid;
            if (acc >= half)
                break;
        }
        // Never split between equal values of the axis.
        while (mid < box.end && mid > box.begin + 1 &&
               comp(cells[mid], axis) == comp(cells[mid - 1], axis))
            ++mid;
        if (mid >= box.end) {
            mid = box.begin + 1;
            while (mid < box.end - 1 && comp(cells[mid], axis) == comp(cells[mid - 1], axis))
                ++mid;
        }
        Box a{box.begin, mid, 0, 0, 0}, b{mid, box.end, 0, 0, 0};
        measure(a);
        measure(b);
        boxes[std::size_t(pick)] = a;
        boxes.push_back(b);
    }
    std::vector<RGBQUAD> pal;
    for (const Box& box : boxes) {
        std::int64_t n = 0, r = 0, g = 0, b = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            const Bin& bin = hist[std::size_t(cells[i])];
            n += bin.count;
            r += bin.r;
            g += bin.g;
            b += bin.b;
        }
        if (n)
            pal.push_back(RGBQUAD{BYTE((b + n / 2) / n), BYTE((g + n / 2) / n), BYTE((r + n / 2) / n), 0});
    }
    SortByBrightness(pal);
    return pal;
}

namespace {

// Waits until a finished-column count reaches want: a short spin, then
// asleep until the count moves (on a busy machine the row above may have lost
// its core, and spinning would keep it from getting one back).
void WaitFor(const std::atomic<int>& done, int want)
{
    for (int spins = 0; spins < 256; ++spins)
        if (done.load(std::memory_order_acquire) >= want)
            return;
    for (int now = done.load(std::memory_order_acquire); now < want; now = done.load(std::memory_order_acquire))
        done.wait(now, std::memory_order_acquire);
}

// Threads for the error diffusion's wavefront: every row waits on the row
// above, so one row that loses its core stalls all the rows below it, and on
// a machine whose cores are already busy more threads only add hand-overs.
// It runs on as many threads as cores are idle now (the count of runnable
// threads in /proc/loadavg, this one included), at least one.
std::atomic<bool> s_followLoad{true};

int WavefrontThreads()
{
    const int threads = std::max(1, ParallelThreadCount());
    if (threads == 1 || !s_followLoad.load())
        return threads;
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (f == nullptr)
        return threads;
    double a = 0, b = 0, c = 0;
    int running = 0, total = 0;
    const int got = std::fscanf(f, "%lf %lf %lf %d/%d", &a, &b, &c, &running, &total);
    std::fclose(f);
    if (got != 5)
        return threads;
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    return std::clamp(cores - (running - 1), 1, threads);
}

} // namespace

void SetWavefrontFollowsLoad(bool follow) { s_followLoad = follow; }

int MapToPalette(const Bitmap& src, const std::vector<RGBQUAD>& palette, int entries, int bits,
                 std::uint32_t dither, Bitmap& out)
{
    const int w = src.GetWidth(), h = src.GetHeight();
    const int n = 1 << bits;
    std::vector<RGBQUAD> full(std::size_t(n), RGBQUAD{0, 0, 0, 0});
    std::copy_n(palette.begin(), std::min<std::size_t>(palette.size(), full.size()), full.begin());
    entries = std::clamp(entries, 1, n);
    int r = out.Create(w, h, bits, full.data(), n);
    if (r != BITMAP_SUCCESS)
        return r;
    const Mapper map(full, entries, std::int64_t(w) * h);
    const Kernel* kernel = KernelFor(dither & CRF_DITHERMASK);
    const bool ordered = (dither & CRF_DITHERMASK) == CRF_ORDEREDDITHERING;
    const bool clustered = (dither & CRF_DITHERMASK) == CRF_CLUSTEREDDITHERING;
    const int spread = Spread(entries);

    if (!kernel) {
        // Every pixel on its own: rows in parallel.
        ParallelRows(h, std::int64_t(w) * 24, [&](int y0, int y1) {
            CancelPoll cancelled(w);
            for (int y = y0; y < y1 && !cancelled(); ++y) {
                const std::uint8_t* p = src.RowPtr(y);
                for (int x = 0; x < w; ++x, p += 3) {
                    int v[3] = {p[2], p[1], p[0]};
                    if (ordered || clustered) {
                        const int off = ordered ? ((2 * kBayer8[y & 7][x & 7] + 1 - 64) * spread) / 128
                                                : ((2 * kCluster4[y & 3][x & 3] + 1 - 16) * spread) / 32;
                        for (int c = 0; c < 3; ++c)
                            v[c] = ClampToByte(v[c] + off);
                    }
                    out.SetIndex(y, x, map.Find(v[0], v[1], v[2]));
                }
            }
        });
        return BITMAP_SUCCESS;
    }

    // Error diffusion. A pixel's carried error is the weighted sum of the
    // errors of the pixels whose kernel reaches it, gathered here from the
    // rows above and the pixels to its left (integer sums: the same value
    // however they are added). Rows run as a wavefront: a row works on a block
    // of columns once the row above has finished every pixel that block
    // gathers from; rows above that are further ahead still.
    int depth = 1, reach = 0; // rows above read, columns to the right read
    for (const Tap& t : kernel->taps) {
        depth = std::max(depth, t.dy);
        if (t.dy > 0)
            reach = std::max(reach, -t.dx);
    }
    constexpr int kBlock = 128;
    // A row narrower than two blocks waits for the whole row above: nothing
    // runs side by side, and a tall narrow picture would pay a hand-over (and
    // a progress counter) for every row.
    const int threads = w < 2 * kBlock ? 1 : WavefrontThreads();
    const bool wavefront = threads > 1;
    const int ring = threads + depth + 1;
    std::vector<int> errors(std::size_t(ring) * std::size_t(w) * 3);
    std::vector<std::atomic<int>> done(wavefront ? static_cast<std::size_t>(h) : 0);
    for (auto& d : done)
        d.store(0, std::memory_order_relaxed);
    // Marks a row's columns up to x1 finished for the rows below.
    auto finishedTo = [&](int y, int x1) {
        if (!wavefront)
            return;
        done[std::size_t(y)].store(x1, std::memory_order_release);
        done[std::size_t(y)].notify_all();
    };
    std::atomic<int> next{0};
    const int divisor = kernel->divisor;
    const bool floyd = kernel == KernelFor(CRF_FLOYDSTEINDITHERING);
    const std::vector<Tap>& taps = kernel->taps;
    auto rowErrors = [&](int y) { return errors.data() + std::size_t(y % ring) * std::size_t(w) * 3; };

    ParallelRows(threads, std::int64_t(w) * h * 16 / threads + 1, [&](int, int) {
        CancelPoll cancelled(w);
        bool stop = false;
        for (int y = next.fetch_add(1); y < h; y = next.fetch_add(1)) {
            // Once cancelled, the rows left are only marked finished, so
            // that no thread waits for a row that will never come.
            stop = stop || cancelled();
            if (stop) {
                finishedTo(y, w);
                continue;
            }
            // The slot's previous row must have been read by every row below it.
            if (wavefront && y - ring + depth >= 0)
                WaitFor(done[std::size_t(y - ring + depth)], w);
            int* own = rowErrors(y);
            const std::uint8_t* p = src.RowPtr(y);
            std::uint8_t* indexRow = bits == 8 ? out.RowPtr(y) : nullptr;
            for (int x0 = 0; x0 < w; x0 += kBlock) {
                const int x1 = std::min(w, x0 + kBlock);
                if (wavefront && y > 0)
                    WaitFor(done[std::size_t(y - 1)], std::min(w, x1 + reach));
                // The pixel with its carried error a, divided by d.
                auto finish = [&](int x, const int* a, auto d) {
                    const std::uint8_t* q = p + std::size_t(x) * 3;
                    int v[3] = {q[2], q[1], q[0]};
                    for (int c = 0; c < 3; ++c)
                        v[c] = ClampToByte(v[c] + DivRound(a[c], int(d)));
                    const int idx = map.Find(v[0], v[1], v[2]);
                    if (indexRow != nullptr)
                        indexRow[x] = std::uint8_t(idx);
                    else
                        out.SetIndex(y, x, idx);
                    const RGBQUAD& m = map[idx];
                    int* e = own + std::size_t(x) * 3;
                    e[0] = v[0] - m.rgbRed;
                    e[1] = v[1] - m.rgbGreen;
                    e[2] = v[2] - m.rgbBlue;
                };
                if (floyd) {
                    // The same taps written out, with the divisor a constant.
                    const int* above = y > 0 ? rowErrors(y - 1) : nullptr;
                    for (int x = x0; x < x1; ++x) {
                        int a[3] = {0, 0, 0};
                        for (int c = 0; c < 3; ++c) {
                            if (x > 0)
                                a[c] += own[3 * (x - 1) + c] * 7;
                            if (above != nullptr) {
                                if (x + 1 < w)
                                    a[c] += above[3 * (x + 1) + c] * 3;
                                a[c] += above[3 * x + c] * 5;
                                if (x > 0)
                                    a[c] += above[3 * (x - 1) + c];
                            }
                        }
                        finish(x, a, std::integral_constant<int, 16>());
                    }
                } else {
                    for (int x = x0; x < x1; ++x) {
                        int a[3] = {0, 0, 0};
                        for (const Tap& t : taps) {
                            const int sx = x - t.dx, sy = y - t.dy;
                            if (sx < 0 || sx >= w || sy < 0)
                                continue;
                            const int* e = rowErrors(sy) + std::size_t(sx) * 3;
                            a[0] += e[0] * t.weight;
                            a[1] += e[1] * t.weight;
                            a[2] += e[2] * t.weight;
                        }
                        finish(x, a, divisor);
                    }
                }
                finishedTo(y, x1);
            }
        }
    });
    return BITMAP_SUCCESS;
}

} // namespace colorres

int Bitmap::ColorRes(int bits, std::uint32_t flags, const RGBQUAD* palette, int colors)
{
    if (!IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return BITMAP_ERROR_INV_PARAMETER;
    // Everything goes through the 24-bit form.
    Bitmap rgb;
    if (m_bits == 24) {
        if (bits == 24)
            return BITMAP_SUCCESS;
    } else {
        int r = rgb.Create(m_width, m_height, 24);
        if (r != BITMAP_SUCCESS)
            return r;
        // The colour table once for the whole picture: a tall picture has as
        // many rows as pixels.
        std::uint8_t lut[256][3] = {};
        for (std::size_t i = 0; i < m_palette.size() && i < 256; ++i) {
            lut[i][0] = m_palette[i].rgbBlue;
            lut[i][1] = m_palette[i].rgbGreen;
            lut[i][2] = m_palette[i].rgbRed;
        }
        if (m_bits == 8 || m_bits == 32) {
            // Whole bytes a pixel and packed rows: the picture is one run of
            // pixels, done in pieces whatever its shape (a picture of one
            // column has as many rows as pixels).
            const std::int64_t total = std::int64_t(m_width) * m_height;
            constexpr std::int64_t kPiece = 1 << 16;
            const int pieces = int((total + kPiece - 1) / kPiece);
            const std::size_t in = std::size_t(m_bits / 8);
            ParallelRows(pieces, kPiece * 4, [&](int p0, int p1) {
                for (int p = p0; p < p1 && !CancelScope::Cancelled(); ++p) {
                    const std::int64_t from = p * kPiece, n = std::min(kPiece, total - from);
                    const std::uint8_t* s = std::as_const(*this).Data() + std::size_t(from) * in;
                    std::uint8_t* d = rgb.Data() + std::size_t(from) * 3;
                    if (m_bits == 8) {
                        for (std::int64_t i = 0; i < n; ++i, d += 3)
                            std::memcpy(d, lut[s[i]], 3);
                    } else {
                        for (std::int64_t i = 0; i < n; ++i, d += 3, s += 4) {
                            d[0] = s[0];
                            d[1] = s[1];
                            d[2] = s[2];
                        }
                    }
                }
            });
        } else {
            ParallelRows(m_height, std::int64_t(m_width) * 4, [&](int y0, int y1) {
                CancelPoll cancelled(m_width);
                for (int y = y0; y < y1 && !cancelled(); ++y) {
                    std::uint8_t* d = rgb.RowPtr(y);
                    if (m_bits < 8) {
                        for (int x = 0; x < m_width; ++x, d += 3)
                            std::memcpy(d, lut[GetIndex(y, x)], 3);
                    } else {
                        for (int x = 0; x < m_width; ++x, d += 3) {
                            const COLORREF c = GetPixelColor(y, x);
                            d[0] = GetBValue(c);
                            d[1] = GetGValue(c);
                            d[2] = GetRValue(c);
                        }
                    }
                }
            });
        }
        if (CancelScope::Cancelled())
            return BITMAP_ERROR_CANCELLED;
        rgb.m_xRes = m_xRes;
        rgb.m_yRes = m_yRes;
        rgb.m_fileName = m_fileName;
    }
    const Bitmap& src = m_bits == 24 ? *this : rgb;

    Bitmap out;
    if (bits >= 16) {
        if (bits == 24) {
            *this = std::move(rgb);
            return BITMAP_SUCCESS;
        }
        int r = out.Create(m_width, m_height, bits);
        if (r != BITMAP_SUCCESS)
            return r;
        CancelPoll cancelled(m_width);
        for (int y = 0; y < m_height; ++y) {
            if (cancelled())
                return BITMAP_ERROR_CANCELLED;
            const std::uint8_t* s = src.RowPtr(y);
            for (int x = 0; x < m_width; ++x, s += 3)
                out.PutPixelColor(y, x, RGB(s[2], s[1], s[0]));
        }
    } else {
        const int n = 1 << bits;
        std::vector<RGBQUAD> pal;
        int entries = n;
        if (palette && colors > 0 && (flags & (CRF_FIXEDPALETTE | CRF_OPTIMIZEDPALETTE | CRF_WINDOWSPALETTE |
                                               CRF_WEBPALETTE)) == 0) {
            pal.assign(palette, palette + std::min(colors, n));
            entries = int(pal.size());
        } else if ((flags & CRF_WEBPALETTE) && bits == 8) {
            pal = colorres::WebPalette();
            entries = int(pal.size());
        } else if (flags & (CRF_FIXEDPALETTE | CRF_WINDOWSPALETTE | CRF_WEBPALETTE)) {
            pal = colorres::FixedPalette(bits);
        } else {
            try {
                pal = colorres::OptimizedPalette(src, n);
            } catch (const std::bad_alloc&) {
                return BITMAP_ERROR_NO_MEMORY;
            }
            if (CancelScope::Cancelled())
                return BITMAP_ERROR_CANCELLED;
            entries = std::max<int>(int(pal.size()), 1);
        }
        int r;
        try {
            r = colorres::MapToPalette(src, pal, entries, bits, flags & CRF_DITHERMASK, out);
        } catch (const std::bad_alloc&) {
            return BITMAP_ERROR_NO_MEMORY;
        }
        if (r != BITMAP_SUCCESS)
            return r;
        if (CancelScope::Cancelled())
            return BITMAP_ERROR_CANCELLED;
    }
    out.m_xRes = m_xRes;
    out.m_yRes = m_yRes;
    out.m_fileName = m_fileName;
    *this = std::move(out);
    return BITMAP_SUCCESS;
}
