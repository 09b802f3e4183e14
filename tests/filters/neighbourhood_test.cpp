/*
 * Checks filters whose result depends on nearby pixels, either against slow, plain reference loops
 * or against values worked out by hand. A test builds a Scene from a pixel function, calls a
 * filter on its image, then reads s.Out() after an apply call (last argument 1) or s.preview after
 * a preview call (last argument 0). The reference functions treat the whole bitmap they are given
 * as the area, so a preview window is checked by handing RankReference a Crop of the source.
 * Despeckle has no reference loop and rests on fixed numbers and comparisons between runs. The
 * last test runs eight filters under two thread limits and expects equal results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <cmath>
#include <vector>

#include "filters/filter_call.h"
#include "filter_scene.h"

using namespace ftest;

namespace {

// Failure messages print the kind as a number: 0 median, 1 maximum, 2 minimum.
enum class Rank { Median, Maximum, Minimum };

// The definition: the k x k square (clipped to the area) pressed inside it,
// its values sorted.
Bitmap RankReference(const Bitmap& in, int span, Rank kind)
{
    const int w = in.GetWidth(), h = in.GetHeight();
    // Spans below 1 act as 1 here, so callers that test such spans for maximum or minimum must
    // work out the expected value themselves.
    int k = std::max(1, span);
    // The median needs a centre pixel, so an even span grows by one (10 becomes 11). Maximum and
    // minimum keep even spans, which reach one pixel further left and up than right and down.
    if (kind == Rank::Median && k % 2 == 0)
        ++k;
    const int kx = std::min(k, w), ky = std::min(k, h);
    Bitmap out;
    out.Copy(in);
    std::vector<int> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The square is moved, not cut, at the borders: with w = 7 and k = 5, x = 0 reads
            // columns 0..4 and x = 6 reads columns 2..6. When k exceeds the side, kx equals w and
            // the clamp range is 0..0, so the whole side is read for every x.
            const int left = std::clamp(x - k / 2, 0, w - kx), top = std::clamp(y - k / 2, 0, h - ky);
            for (int c = 0; c < 3; ++c) {
                v.clear();
                for (int j = 0; j < ky; ++j)
                    for (int i = 0; i < kx; ++i)
                        v.push_back(Channel(in, left + i, top + j, c));
                std::sort(v.begin(), v.end());
                // A clipped square can hold an even number of values, and the median is then the
                // lower of the middle two: span 3 on a 3 x 2 image gives 6 values and index (6 -
                // 1) / 2 = 2, the third smallest.
                const int r = kind == Rank::Median ? (int(v.size()) - 1) / 2 : (kind == Rank::Maximum ? int(v.size()) - 1 : 0);
                out.RowPtr(y)[3 * x + c] = std::uint8_t(v[r]);
            }
        }
    return out;
}

void RunRank(Scene& s, Rank kind, int span, int x, int y, int w, int h, int apply)
{
    // All three filters share one argument order, with the span before the apply flag, so the
    // tests can loop over the kinds.
    switch (kind) {
    case Rank::Median: s.image.Median(&s.preview, &s.source, x, y, w, h, span, apply); break;
    case Rank::Maximum: s.image.Maximum(&s.preview, &s.source, x, y, w, h, span, apply); break;
    case Rank::Minimum: s.image.Minimum(&s.preview, &s.source, x, y, w, h, span, apply); break;
    }
}

// Cuts a window out of a bitmap.
Bitmap Crop(const Bitmap& in, int x, int y, int w, int h)
{
    Bitmap out;
    out.Create(w, h, 24);
    // Copies 3 bytes per pixel, row by row, without clipping, so the caller must keep the window
    // inside the bitmap.
    for (int r = 0; r < h; ++r)
        std::copy_n(in.RowPtr(y + r) + 3 * x, 3 * w, out.RowPtr(r));
    return out;
}

} // namespace

TEST(RankFilters, MatchTheDefinitionForEverySpanAndSize)
{
    // Sizes below, at and above the neighbourhood; the large one runs in bands.
    const int sizes[][2] = {{1, 1}, {3, 2}, {7, 5}, {12, 11}, {23, 17}, {90, 64}};
    for (Rank kind : {Rank::Median, Rank::Maximum, Rank::Minimum})
        for (const auto& sz : sizes)
            for (int span = 1; span <= 10; ++span) {
                // The span doubles as the random seed, so each span works on different pixels.
                Scene s(sz[0], sz[1], RandomPixels(unsigned(span), sz[0]));
                const Bitmap expected = RankReference(s.source, span, kind);
                RunRank(s, kind, span, 0, 0, s.W(), s.H(), 1);
                ASSERT_TRUE(s.Out() == expected)
                    << "kind " << int(kind) << " size " << sz[0] << "x" << sz[1] << " span " << span;
            }
}

TEST(RankFilters, PreviewKeepsTheNeighbourhoodInsideTheWindow)
{
    for (Rank kind : {Rank::Median, Rank::Maximum, Rank::Minimum}) {
        Scene s(40, 30, RandomPixels(9, 40));
        // Kept so that pixels outside the window can be compared with what the preview held before
        // the call.
        const Bitmap before = s.preview;
        RunRank(s, kind, 5, 7, 4, 20, 15, 0);
        // The reference sees only the cropped window, so a filter that read source pixels beyond
        // the window edge would differ near the border.
        const Bitmap expected = RankReference(Crop(s.source, 7, 4, 20, 15), 5, kind);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                // The window is half-open: columns 7..26 and rows 4..18.
                const bool inside = x >= 7 && x < 27 && y >= 4 && y < 19;
                ASSERT_EQ(At(s.preview, x, y), inside ? At(expected, x - 7, y - 4) : At(before, x, y)) << x << "," << y;
            }
        EXPECT_TRUE(s.Out() == s.source); // preview leaves the image alone
    }
}

TEST(RankFilters, DotGrowsUnderMaximumAndVanishesUnderMinimumAndMedian)
{
    auto dot = [](int x, int y) { return x == 10 && y == 10 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; };
    {
        Scene s(21, 21, dot);
        s.image.Maximum(&s.preview, &s.source, 0, 0, 21, 21, 2, 1);
        // Span 2 takes the pixel, its left and upper neighbours: the dot spreads right and down.
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x)
                EXPECT_EQ(At(s.Out(), x, y).r, (x == 10 || x == 11) && (y == 10 || y == 11) ? 255 : 0);
    }
    // A 3 x 3 square holds at most one white value among nine, so both the smallest and the fifth
    // smallest are black.
    for (Rank kind : {Rank::Median, Rank::Minimum}) {
        Scene s(21, 21, dot);
        RunRank(s, kind, 3, 0, 0, 21, 21, 1);
        EXPECT_EQ(At(s.Out(), 10, 10), (Rgb{0, 0, 0}));
    }
}

TEST(RankFilters, MedianSpansAboveTheLargestWindowAreClamped)
{
    // A window of more than 65535 pixels would wrap the median's counts.
    Scene s(262, 258, [](int x, int y) { return Rgb{77 + (x > 200), 77, 77 - (y > 250)}; });
    // A 255 x 255 window has 65025 pixels and still fits 16 bits. The image is larger than 255 on
    // both sides, so a span of 300 taken as it is would cover 262 x 258 = 67596 pixels.
    RunRank(s, Rank::Median, 255, 0, 0, s.W(), s.H(), 0);
    const Bitmap at255 = s.preview;
    // Both spans must give exactly the picture of span 255; the second is far larger than either
    // side of the image.
    for (int span : {300, 1 << 30}) {
        RunRank(s, Rank::Median, span, 0, 0, s.W(), s.H(), 0);
        ASSERT_TRUE(s.preview == at255) << "span " << span;
    }
}

TEST(RankFilters, MaximumAndMinimumTakeAnySizeAsItIs)
{
    // Size 0 or less (an emptied field, a hand-edited setting): the maxima
    // stay at their start 0 and the minima at 255. A size beyond the area
    // covers all of it. Preview writes only its window, apply the image.
    struct Case {
        Rank kind;
        int span;
        int apply;
    };
    // The cases mix preview and apply, so each kind meets both a span of 0 or less and a span
    // beyond the area.
    const Case cases[] = {{Rank::Maximum, 0, 0}, {Rank::Maximum, -3, 1}, {Rank::Minimum, 0, 1},
                          {Rank::Minimum, INT_MIN, 0}, {Rank::Maximum, 300, 1}, {Rank::Minimum, INT_MAX, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(int(c.kind)) + " span " + std::to_string(c.span));
        Scene s(40, 30, RandomPixels(5, 40));
        const Bitmap before = s.preview;
        // CRect excludes its right and bottom edges, so the preview window is 20 x 15 pixels, at
        // (7, 4).
        const CRect area = c.apply ? CRect(0, 0, 40, 30) : CRect(7, 4, 27, 19);
        RunRank(s, c.kind, c.span, area.left, area.top, area.Width(), area.Height(), c.apply);
        const Bitmap& out = c.apply ? s.Out() : s.preview;
        // For spans of 0 or less the reference runs with 1 only to have a valid argument; its
        // result is not used below.
        const Bitmap expected = RankReference(Crop(s.source, area.left, area.top, area.Width(), area.Height()),
                                              c.span > 0 ? c.span : 1, c.kind);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                // Starts from the old preview and is replaced inside the area. An apply case
                // covers the whole image, so there the old value is always replaced.
                Rgb want = At(before, x, y);
                if (area.PtInRect(CPoint(x, y))) {
                    const int empty = c.kind == Rank::Maximum ? 0 : 255;
                    want = c.span > 0 ? At(expected, x - area.left, y - area.top) : Rgb{empty, empty, empty};
                }
                ASSERT_EQ(At(out, x, y), want) << x << "," << y;
            }
        if (!c.apply) {
            EXPECT_TRUE(s.Out() == s.source);
        }
    }
}

namespace {

Bitmap UserReference(const Bitmap& in, const int* kernel, int scale, int offset)
{
    const int w = in.GetWidth(), h = in.GetHeight();
    Bitmap out;
    out.Copy(in);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                // The products are summed as signed ints because kernel cells may be negative;
                // only the final value is clamped to a byte.
                int sum = 0;
                for (int r = 0; r < 5; ++r)
                    for (int q = 0; q < 5; ++q) {
                        const int sx = x + q - 2, sy = y + r - 2;
                        // Cells that fall outside the area add nothing, and the scale is not
                        // reduced to make up for them, so a positive kernel darkens towards the
                        // edges.
                        if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                            sum += kernel[5 * r + q] * Channel(in, sx, sy, c);
                    }
                // The division truncates toward zero and comes before the offset: a sum of 10 with
                // scale 4 and offset 3 gives 2 + 3 = 5. The scale must not be 0 here.
                out.RowPtr(y)[3 * x + c] = std::uint8_t(std::clamp(sum / scale + offset, 0, 255));
            }
    return out;
}

} // namespace

TEST(UserFilter, MatchesTheDefinitionAndDividesByItsScale)
{
    // The single 1 sits at index 12 = 5 * 2 + 2, the centre cell of the row-by-row 5 x 5 kernel.
    const int identity[25] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const int zeros[25] = {};
    int box[25];
    std::fill(box, box + 25, 1);
    int mixed[25];
    // Small signed weights from -5 to 5, plus two extremes that nearly cancel: cell 7 becomes 1000
    // and cell 18 becomes -998. This drives partial sums far outside the byte range in both
    // directions.
    for (int i = 0; i < 25; ++i)
        mixed[i] = (i * 37 % 11) - 5 + (i == 7 ? 999 : 0) - (i == 18 ? 999 : 0);
    struct Case {
        const int* kernel;
        int scale, offset;
    } cases[] = {{identity, 1, 0}, {zeros, 1, 128}, {box, 25, 0}, {box, 1, 0}, {mixed, 7, -30}, {mixed, 9999, 9999},
                 {box, 3, -9999}, {box, 49, 0}, {mixed, 49, 5}};
    const int sizes[][2] = {{1, 1}, {4, 3}, {31, 19}, {200, 90}};
    for (const auto& cs : cases)
        for (const auto& sz : sizes) {
            Scene s(sz[0], sz[1], RandomPixels(3, sz[0]));
            const Bitmap expected = UserReference(s.source, cs.kernel, cs.scale, cs.offset);
            s.image.UserFilter(&s.preview, &s.source, 0, 0, s.W(), s.H(), cs.kernel, cs.scale, cs.offset, 1);
            ASSERT_TRUE(s.Out() == expected) << "scale " << cs.scale << " size " << sz[0];
        }
    // The identity leaves the image; zeros and offset 128 paint mid grey; a box
    // of ones loses its cells outside the area near the edges.
    Scene flat(10, 10, Flat({10, 10, 10}));
    flat.image.UserFilter(&flat.preview, &flat.source, 0, 0, 10, 10, box, 1, 0, 1);
    // In the middle all 25 cells read 10, giving 250. The corner keeps 3 x 3 cells, giving 90, and
    // column 1 keeps 4 columns by 5 rows, giving 200.
    EXPECT_EQ(At(flat.Out(), 5, 5).r, 250);
    EXPECT_EQ(At(flat.Out(), 0, 0).r, 90);
    EXPECT_EQ(At(flat.Out(), 1, 5).r, 200);
    // A scale of 0 from a stored setting counts as 1.
    flat.image.UserFilter(&flat.preview, &flat.source, 0, 0, 10, 10, identity, 0, 0, 1);
    // The call filters flat.source, which still holds 10, and not the 250 left in the output by
    // the box run.
    EXPECT_EQ(At(flat.Out(), 5, 5).r, 10);
}

namespace {

// The trail as described: Bresenham toward (n cos, n sin), one-sided,
// ending where it would leave the area.
Bitmap MotionReference(const Bitmap& in, int angle, int length)
{
    const int w = in.GetWidth(), h = in.GetHeight();
    // A trail takes at most length + 2 samples, the pixel itself included, so length 0 still
    // averages two pixels where the second lies inside the area.
    const int n = length + 2;
    const double th = angle / 180.0 * 3.14;
    // Truncating to int removes the small remainder that 3.14 leaves: at 360 degrees with n = 9,
    // dy is about -0.03 and becomes 0, while dx becomes 8. The trail stays horizontal, and its
    // sample count comes from n, not from dx.
    const int dx = int(n * std::cos(th)), dy = int(n * std::sin(th));
    const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    const int a = std::abs(dx), b = std::abs(dy);
    // On a tie x is the major axis, the one that moves at every step.
    const bool yMajor = b > a;
    const int major = std::max(a, b), minor = std::min(a, b);
    Bitmap out;
    out.Copy(in);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // The error term starts at 2 * minor - major. For angle 30 and length 10, n = 12, dx =
            // 10 and dy = 5, so e starts at 0 and the first step already moves in both x and y.
            int x = c, y = r, e = 2 * minor - major, k = 0, sum[3] = {0, 0, 0};
            // The pixel itself is sampled before any bounds check, so k is at least 1 when the
            // sums are divided.
            while (k < n) {
                for (int ch = 0; ch < 3; ++ch)
                    sum[ch] += Channel(in, x, y, ch);
                ++k;
                // Ends only because major is above 0. With length 0 or more, n is at least 2 and
                // the longer component at least 1.41, which truncates to 1 or more; a negative
                // length must not be passed in.
                while (e >= 0) {
                    (yMajor ? x : y) += yMajor ? sx : sy;
                    e -= 2 * major;
                }
                (yMajor ? y : x) += yMajor ? sy : sx;
                e += 2 * minor;
                if (x < 0 || x >= w || y < 0 || y >= h)
                    break;
            }
            // Divides by the samples really taken, so a trail cut short at the border is not
            // darkened.
            for (int ch = 0; ch < 3; ++ch)
                out.RowPtr(r)[3 * c + ch] = std::uint8_t(sum[ch] / k);
        }
    return out;
}

} // namespace

TEST(MotionBlur, MatchesTheTrailDefinition)
{
    const int angles[] = {0, 30, 45, 90, 135, 180, 210, 270, 300, 360};
    const int lengths[] = {0, 1, 5, 30};
    for (int angle : angles)
        for (int length : lengths)
            for (int w : {1, 9, 120}) {
                // Width 1 makes trails with a sideways part leave the area early, while width 120
                // leaves room for the longest trail of 32 samples.
                Scene s(w, 70, RandomPixels(unsigned(angle + length), w));
                const Bitmap expected = MotionReference(s.source, angle, length);
                s.image.MotionBlur(&s.preview, &s.source, 0, 0, s.W(), s.H(), angle, length, 1);
                ASSERT_TRUE(s.Out() == expected) << "angle " << angle << " length " << length << " width " << w;
            }
}

TEST(MotionBlur, WorkedTrails)
{
    // Angle 0, length 10: the last column keeps its value, the fifth from the
    // right averages the five pixels up to the edge.
    Scene row(20, 1, [](int x, int) { return Rgb{x * 10, 0, 0}; });
    row.image.MotionBlur(&row.preview, &row.source, 0, 0, 20, 1, 0, 10, 1);
    // A full trail would take 12 samples, but from column 19 the first step leaves the row, so
    // only one is averaged.
    EXPECT_EQ(At(row.Out(), 19, 0).r, 190);
    EXPECT_EQ(At(row.Out(), 15, 0).r, (150 + 160 + 170 + 180 + 190) / 5);

    // Angle 30: from a pixel the trail runs through (1,1), (2,1), (3,2), (4,2), (5,3).
    Scene dot(30, 20, [](int x, int y) { return x == 10 && y == 10 ? Rgb{240, 240, 240} : Rgb{0, 0, 0}; });
    dot.image.MotionBlur(&dot.preview, &dot.source, 0, 0, 30, 20, 30, 10, 1);
    // These pixels lie back along the trail from the dot, hence 10 - offset. Each one meets the
    // dot once in 12 samples, so 240 / 12 = 20.
    const int reached[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}};
    for (const auto& o : reached)
        EXPECT_EQ(At(dot.Out(), 10 - o[0], 10 - o[1]).r, 20) << o[0] << "," << o[1];
    // From (9, 10) the first step goes to (10, 11), so the trail passes below the dot in row
    // numbers and never meets it.
    EXPECT_EQ(At(dot.Out(), 9, 10).r, 0);

    // 0 and 360 give one trail; a negative length from a stored setting acts as 0.
    Scene a(30, 20, RandomPixels(5, 30)), b(30, 20, RandomPixels(5, 30)), c(30, 20, RandomPixels(5, 30));
    // All three scenes share seed and size, so a and b differ only in the angle passed to the
    // filter.
    a.image.MotionBlur(&a.preview, &a.source, 0, 0, 30, 20, 0, 7, 1);
    b.image.MotionBlur(&b.preview, &b.source, 0, 0, 30, 20, 360, 7, 1);
    EXPECT_TRUE(a.Out() == b.Out());
    c.image.MotionBlur(&c.preview, &c.source, 0, 0, 30, 20, 45, -5, 1);
    EXPECT_TRUE(c.Out() == MotionReference(c.source, 45, 0));
}

TEST(MotionBlur, PreviewTrailStopsAtTheWindowEdge)
{
    Scene s(40, 10, [](int x, int) { return Rgb{x * 5, 0, 0}; });
    s.image.MotionBlur(&s.preview, &s.source, 10, 2, 10, 5, 0, 10, 0);
    // Column 19 holds 19 * 5 = 95; samples from columns 20 onwards would raise the average.
    EXPECT_EQ(At(s.preview, 19, 3).r, 95); // last window column: itself only
    EXPECT_EQ(At(s.preview, 9, 3).r, 45);  // outside the window: untouched
}

namespace {

struct DespeckleCase {
    int background, amount, max, expected;
};

} // namespace

TEST(Despeckle, WorkedValues)
{
    // A black pixel on an even background: a background of 60 exceeds a maximum of 50 and leaves
    // it at 0, while a maximum of 100 lets the same amount lift it to 55.
    const DespeckleCase cases[] = {
        {40, 10, 50, 0}, {40, 20, 50, 22}, {40, 30, 50, 32}, {40, 50, 50, 37},
        {60, 50, 50, 0}, {60, 50, 100, 55},
    };
    for (const auto& c : cases) {
        Scene s(21, 21, [&](int x, int y) {
            const int v = x == 10 && y == 10 ? 0 : c.background;
            return Rgb{v, v, v};
        });
        s.image.Despeckle(&s.preview, &s.source, 0, 0, 21, 21, c.amount, c.max, 1);
        EXPECT_EQ(At(s.Out(), 10, 10).r, c.expected) << c.background << " " << c.amount << " " << c.max;
    }
}

TEST(Despeckle, FlatAreasAndBounds)
{
    // Amount 0 changes nothing; flat values keep or lose one.
    Scene z(9, 9, RandomPixels(1, 9));
    z.image.Despeckle(&z.preview, &z.source, 0, 0, 9, 9, 0, 50, 1);
    EXPECT_TRUE(z.Out() == z.source);

    // A maximum of 0 is enough on a flat image, since all neighbours differ by exactly 0.
    auto flatResult = [](int value, int amount) {
        Scene s(13, 13, Flat({value, value, value}));
        s.image.Despeckle(&s.preview, &s.source, 0, 0, 13, 13, amount, 0, 1);
        return At(s.Out(), 6, 6).r;
    };
    EXPECT_EQ(flatResult(3, 50), 2);
    EXPECT_EQ(flatResult(4, 50), 4);
    EXPECT_EQ(flatResult(7, 1), 6);
    int dropped = 0;
    // Counts how many of the 256 grey levels lose one at amount 50. A change in the filter's
    // rounding or order of arithmetic may shift this count even when the picture looks the same.
    for (int v = 0; v < 256; ++v)
        dropped += flatResult(v, 50) == v - 1;
    EXPECT_EQ(dropped, 143);

    // A neighbour differing by exactly the maximum counts; by one more it does not.
    auto speck = [](int max) {
        Scene s(9, 9, [](int x, int y) { return x == 4 && y == 4 ? Rgb{0, 0, 0} : Rgb{40, 40, 40}; });
        s.image.Despeckle(&s.preview, &s.source, 0, 0, 9, 9, 20, max, 1);
        return At(s.Out(), 4, 4).r;
    };
    EXPECT_GT(speck(40), 0);
    EXPECT_EQ(speck(39), 0);
}

TEST(Despeckle, PreviewUsesOnlyWindowNeighbours)
{
    // Left of the window is white; the preview's edge pixel must not see it.
    Scene s(20, 20, [](int x, int) { return x < 5 ? Rgb{250, 250, 250} : Rgb{200, 200, 200}; });
    s.image.Despeckle(&s.preview, &s.source, 5, 0, 10, 20, 50, 100, 0);
    s.image.Despeckle(&s.preview, &s.source, 0, 0, 20, 20, 50, 100, 1);
    Scene flat(20, 20, Flat({200, 200, 200}));
    flat.image.Despeckle(&flat.preview, &flat.source, 0, 0, 20, 20, 50, 100, 1);
    // Compared with a filtered flat image and not with the literal 200, because even a flat value
    // can lose one.
    EXPECT_EQ(At(s.preview, 5, 10), At(flat.Out(), 10, 10));
    EXPECT_GT(At(s.Out(), 5, 10).r, 200); // the applied result blends the white in
}

TEST(NeighbourhoodFilters, BandsGiveTheSameBytesAsOneThread)
{
    const int kernel[25] = {1, -2, 3, 0, 1, 2, 5, -1, 0, 0, 1, 1, 9, 1, 1, 0, 0, -1, 5, 2, 1, 0, 3, -2, 1};
    auto runAll = [&](Scene& s, int pass) {
        // The pass numbers must match the loop bound below: a new filter needs both a case here
        // and a higher bound.
        switch (pass) {
        case 0: s.image.Median(&s.preview, &s.source, 0, 0, s.W(), s.H(), 10, 1); break;
        case 1: s.image.Maximum(&s.preview, &s.source, 0, 0, s.W(), s.H(), 7, 1); break;
        case 2: s.image.UserFilter(&s.preview, &s.source, 0, 0, s.W(), s.H(), kernel, 4, 3, 1); break;
        case 3: s.image.MotionBlur(&s.preview, &s.source, 0, 0, s.W(), s.H(), 120, 30, 1); break;
        case 4: s.image.Despeckle(&s.preview, &s.source, 0, 0, s.W(), s.H(), 30, 40, 1); break;
        case 5: s.image.Emboss(&s.preview, &s.source, 0, 0, s.W(), s.H(), 30, 45, 20, 1); break;
        case 6: s.image.AddNoise(&s.preview, &s.source, 0, 0, s.W(), s.H(), 0.5, 0.3, 0.8, 1, 1); break;
        case 7: s.image.CameraEnhance(&s.preview, &s.source, 0, 0, s.W(), s.H(), 7, 25, 40, 20, 10, 40, 1); break;
        }
    };
    for (int pass = 0; pass < 8; ++pass) {
        // Both scenes start from identical pixels, so a difference in output can come only from
        // the two runs.
        Scene one(401, 303, RandomPixels(11, 401)), many(401, 303, RandomPixels(11, 401));
        // The limit is not part of a Scene, so it is set again right before each run.
        filters::SetFilterThreadLimit(1);
        runAll(one, pass);
        filters::SetFilterThreadLimit(0);
        runAll(many, pass);
        EXPECT_TRUE(one.Out() == many.Out()) << "pass " << pass;
        // Guards against an empty match: a filter that did nothing, or a pass number without a
        // case, would otherwise make both outputs equal.
        EXPECT_FALSE(one.Out() == one.source) << "pass " << pass;
    }
}
