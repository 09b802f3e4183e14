/*
 * Blurs byte masks with a Gaussian and combines two masks pixel by pixel. FeatherMask builds one
 * Curve from the radius, blurs the columns into a temporary copy and then the rows of that copy
 * back into the mask, so the second pass needs the first complete. Its speed comes from BlurLine,
 * which handles a run of equal values with one subtraction of prefix sums. FeatherMaskReference
 * adds up the same integer weights one at a time. ChannelCombineMask works in place and drops the
 * image's cached mask bounds.
 */
#include "tools/mask_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "image/paint_image.h"
#include "platform/message_sink.h"
#include "platform/parallel_rows.h"

namespace {

// Far beyond any image side; keeps the kernel's length an int.
constexpr double kMaxRadius = 65536.0;

// The Gaussian curve of a radius and its prefix sums. The sums use the
// weights c[-L] .. c[L-1] (c[L] enters none of them), so the kernel reaches
// L pixels back and L - 1 ahead.
struct Curve {
    int L = 0;
    std::vector<std::int64_t> c; // c[i + L], i = -L..L
    std::vector<std::int64_t> S; // S[k + L], k = -L..L
    std::int64_t T = 0;

    // The width is chosen so that the curve falls to 1/255 at distance r, which makes L equal r
    // rounded up, apart from floating-point rounding. The weight at distance i is 255 * exp(-i * i
    // / s2), cut to an integer: for r = 2, distance 1 gives 63.
    explicit Curve(double r)
    {
        const double ln = std::log(1.0 / 255.0);
        const double s = std::sqrt(-(r * r) / (2.0 * ln));
        const double s2 = 2.0 * s * s;
        L = static_cast<int>(std::ceil(std::sqrt(-s2 * ln)));
        c.assign(static_cast<std::size_t>(2 * L + 1), 0);
        c[static_cast<std::size_t>(L)] = 255;
        for (int i = 1; i <= L; ++i) {
            const auto w = static_cast<std::int64_t>(std::exp(-(static_cast<double>(i) * i) / s2) * 255.0);
            c[static_cast<std::size_t>(L + i)] = w;
            c[static_cast<std::size_t>(L - i)] = w;
        }
        // S[k] holds the sum of the weights from -L to k - 1, so Sum(b) - Sum(a) is the weight of
        // the offsets a to b - 1.
        S.assign(static_cast<std::size_t>(2 * L + 1), 0);
        for (int k = -L + 1; k <= L; ++k)
            S[static_cast<std::size_t>(k + L)] = S[static_cast<std::size_t>(k - 1 + L)] + c[static_cast<std::size_t>(k - 1 + L)];
        T = S[static_cast<std::size_t>(2 * L)] - S[0];
    }
    std::int64_t Sum(int k) const { return S[static_cast<std::size_t>(k + L)]; }
    std::int64_t Weight(int j) const { return c[static_cast<std::size_t>(j + L)]; }
};

// Per-thread line buffers, sized for the longer side once per call.
struct LineBuffers {
    std::vector<BYTE> values;
    std::vector<int> runLength; // positions from here to the end of the run
    std::vector<BYTE> out;
};

// Blurs n values of v into out, run by run.
void BlurLine(const Curve& cv, const BYTE* v, int n, BYTE* out, std::vector<int>& runLength)
{
    if (n <= 0)
        return;
    // Run lengths, from the end backwards.
    runLength[static_cast<std::size_t>(n - 1)] = 1;
    for (int p = n - 2; p >= 0; --p)
        runLength[static_cast<std::size_t>(p)] = v[p] == v[p + 1] ? runLength[static_cast<std::size_t>(p + 1)] + 1 : 1;

    const int L = cv.L;
    const std::int64_t sMinusL = cv.Sum(-L);
    const std::int64_t sL = cv.Sum(L);
    for (int p = 0; p < n; ++p) {
        // Offsets lo to hi - 1 are walked below; those under lo take v[0] and those from hi to L -
        // 1 take v[n - 1]. With n = 5 and L = 3, at p = 3 the loop covers offsets -3 to 0, and
        // offsets 1 and 2 both take v[4]. Each weight is used once, so a constant line keeps its
        // value.
        const int lo = std::max(-p, -L);
        const int hi = std::min(L, n - 1 - p);
        std::int64_t sum = v[0] * (cv.Sum(lo) - sMinusL) + v[n - 1] * (sL - cv.Sum(hi));
        int i = lo;
        while (i < hi) {
            const int pos = p + i;
            const int end = std::min(hi, i + runLength[static_cast<std::size_t>(pos)]);
            sum += v[pos] * (cv.Sum(end) - cv.Sum(i));
            i = end;
        }
        // The weights used add up to T, so the quotient stays within 0..255; the division drops
        // the fraction.
        out[p] = static_cast<BYTE>(sum / cv.T);
    }
}

} // namespace

void FeatherMask(BYTE* mask, int width, int height, double radius)
{
    // The negated test also turns away a radius that is not a number.
    if (!mask || width <= 0 || height <= 0 || !(radius > 0))
        return;
    const Curve cv(std::min(radius, kMaxRadius));
    // A radius so small that its square underflows gives L = 0 and an empty sum, and BlurLine
    // would divide by zero.
    if (cv.T <= 0)
        return;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    std::vector<BYTE> temp(w * h);

    // Vertical pass, a block of columns at a time so that the mask is read
    // row by row (a column on its own touches a cache line per pixel).
    constexpr int kBlock = 32;
    const int blocks = (width + kBlock - 1) / kBlock;
    ParallelRows(blocks, static_cast<std::int64_t>(kBlock) * height * 4, [&](int first, int last) {
        // Each call has its own buffers and each block writes only its own columns of temp, so no
        // two blocks write the same byte.
        std::vector<BYTE> cols(static_cast<std::size_t>(kBlock) * h);
        std::vector<BYTE> out(h);
        std::vector<int> runLength(h);
        for (int b = first; b < last; ++b) {
            const int x0 = b * kBlock;
            const int bw = std::min(kBlock, width - x0);
            for (std::size_t y = 0; y < h; ++y) {
                const BYTE* src = mask + y * w + static_cast<std::size_t>(x0);
                for (int k = 0; k < bw; ++k)
                    cols[static_cast<std::size_t>(k) * h + y] = src[k];
            }
            for (int k = 0; k < bw; ++k) {
                BlurLine(cv, cols.data() + static_cast<std::size_t>(k) * h, height, out.data(), runLength);
                for (std::size_t y = 0; y < h; ++y)
                    temp[y * w + static_cast<std::size_t>(x0 + k)] = out[y];
            }
        }
    });

    // Horizontal pass, row by row back into the mask.
    ParallelRows(height, static_cast<std::int64_t>(width) * 4, [&](int first, int last) {
        std::vector<int> runLength(w);
        for (int y = first; y < last; ++y)
            BlurLine(cv, temp.data() + static_cast<std::size_t>(y) * w, width,
                     mask + static_cast<std::size_t>(y) * w, runLength);
    });
}

void FeatherMaskReference(BYTE* mask, int width, int height, double radius)
{
    if (!mask || width <= 0 || height <= 0 || !(radius > 0))
        return;
    const Curve cv(std::min(radius, kMaxRadius));
    if (cv.T <= 0)
        return;
    const int L = cv.L;
    // Must stay in step with BlurLine in its borders and its rounding. Both use Curve, so
    // comparing the two checks the run walk and not the weights.
    auto line = [&](const std::vector<int>& v, std::vector<int>& out) {
        const int n = static_cast<int>(v.size());
        for (int p = 0; p < n; ++p) {
            const int lo = std::max(-p, -L);
            const int hi = std::min(L, n - 1 - p);
            std::int64_t sum = v[0] * (cv.Sum(lo) - cv.Sum(-L)) + v[static_cast<std::size_t>(n - 1)] * (cv.Sum(L) - cv.Sum(hi));
            for (int j = lo; j < hi; ++j)
                sum += v[static_cast<std::size_t>(p + j)] * cv.Weight(j);
            out[static_cast<std::size_t>(p)] = static_cast<int>(sum / cv.T);
        }
    };
    std::vector<BYTE> temp(static_cast<std::size_t>(width) * height);
    std::vector<int> v(static_cast<std::size_t>(height)), out(static_cast<std::size_t>(height));
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            v[static_cast<std::size_t>(y)] = mask[static_cast<std::size_t>(y) * width + x];
        line(v, out);
        for (int y = 0; y < height; ++y)
            temp[static_cast<std::size_t>(y) * width + x] = static_cast<BYTE>(out[static_cast<std::size_t>(y)]);
    }
    // The line function takes its length from v, so both vectors change from column to row length
    // here.
    v.resize(static_cast<std::size_t>(width));
    out.resize(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            v[static_cast<std::size_t>(x)] = temp[static_cast<std::size_t>(y) * width + x];
        line(v, out);
        for (int x = 0; x < width; ++x)
            mask[static_cast<std::size_t>(y) * width + x] = static_cast<BYTE>(out[static_cast<std::size_t>(x)]);
    }
}

void ChannelCombineMask(BYTE* target, const BYTE* source, int width, int height, int op, CPaintImage* image)
{
    const std::size_t n = width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
    // An unknown op or a null mask skips the loop but still reaches the invalidation below.
    if (op < MASK_COMBINE_NEW || op > MASK_COMBINE_INTERSECT) {
        AfxMessageBox("Error: unknown opperation type in channel_combine_mask\n", MB_OK);
    } else if (target && source) {
        for (std::size_t i = 0; i < n; ++i) {
            const int t = target[i];
            const int s = source[i];
            switch (op) {
            // New adds as well, so the result equals the source only where target was 0. With t =
            // 200 and s = 100, add gives 255, subtract 100 and intersect 100.
            case MASK_COMBINE_NEW:
            case MASK_COMBINE_ADD: target[i] = static_cast<BYTE>(std::min(255, t + s)); break;
            case MASK_COMBINE_SUBTRACT: target[i] = static_cast<BYTE>(t < s ? 0 : t - s); break;
            case MASK_COMBINE_INTERSECT: target[i] = static_cast<BYTE>(std::min(t, s)); break;
            default: break;
            }
        }
    }
    if (image)
        image->InvalidateMaskBounds();
}
