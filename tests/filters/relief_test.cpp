#include <gtest/gtest.h>

#include <cmath>

#include "filter_scene.h"

using namespace ftest;

namespace {

// Red 255 in the left third, 0 elsewhere, or the same turned on its side.
Rgb Edge(int x, int y, bool vertical)
{
    const int v = (vertical ? y : x) < 3 ? 255 : 0;
    return {v, 0, 0};
}

// The emboss by its definition, pixel by pixel: red differences across the
// 3 x 3 neighbourhood against the light; the colour emboss scales the colour
// of the pixel above by the shade. Rows 0 and h - 1 and columns 0 and w - 1
// are left out (the filter's border rules are tested apart).
Bitmap EmbossReference(const Bitmap& in, int angle, int elevation, int depth, bool colour)
{
    const double az = angle * (3.14 / 180), el = elevation * (3.14 / 180);
    const double lx = std::cos(az) * std::cos(el) * 255.9, ly = std::sin(az) * std::cos(el) * 255.9;
    const double lz = std::sin(el) * 255.9;
    const double nz = depth == 0 ? 1.0 : double(1530 / depth);
    Bitmap out;
    out.Copy(in);
    auto red = [&](int x, int y) { return Channel(in, x, y, 2); };
    for (int y = 1; y + 1 < in.GetHeight(); ++y)
        for (int x = 1; x + 1 < in.GetWidth(); ++x) {
            const int nx = red(x - 1, y - 1) + red(x - 1, y) + red(x - 1, y + 1) - red(x + 1, y - 1) -
                           red(x + 1, y) - red(x + 1, y + 1);
            const int ny = red(x - 1, y + 1) + red(x, y + 1) + red(x + 1, y + 1) - red(x - 1, y - 1) -
                           red(x, y - 1) - red(x + 1, y - 1);
            int shade;
            if (nx == 0 && ny == 0) {
                shade = int(lz);
            } else {
                const int d = int((nx * lx + ny * ly) + nz * lz);
                shade = d < 0 ? 0 : int(d / std::sqrt(double(nx * nx + ny * ny) + nz * nz));
            }
            for (int c = 0; c < 3; ++c)
                out.RowPtr(y)[3 * x + c] =
                    std::uint8_t(colour ? (Channel(in, x, y - 1, c) * shade) >> 8 : shade);
        }
    return out;
}

} // namespace

TEST(Emboss, WholeImagesMatchTheDefinition)
{
    // Noise with flat blocks (no slope there) and a few widths around the
    // machine's vector steps.
    const struct {
        int angle, elevation, depth;
    } lights[] = {{135, 45, 20}, {0, 90, 1}, {30, 10, 100}, {270, 60, 3}, {45, 45, 5000}};
    for (const int w : {3, 6, 7, 9, 203})
        for (const auto& l : lights)
            for (const bool colour : {false, true}) {
                const auto noise = RandomPixels(5, w);
                Scene s(w, 37, [&](int x, int y) { return (x / 4 + y / 5) % 3 == 0 ? Rgb{70, 80, 90} : noise(x, y); });
                const Bitmap expected = EmbossReference(s.source, l.angle, l.elevation, l.depth, colour);
                if (colour)
                    s.image.ColorEmboss(&s.preview, &s.source, 0, 0, w, 37, l.angle, l.elevation, l.depth, 1);
                else
                    s.image.Emboss(&s.preview, &s.source, 0, 0, w, 37, l.angle, l.elevation, l.depth, 1);
                for (int y = 1; y < 36; ++y)
                    for (int x = 1; x + 1 < w; ++x)
                        ASSERT_EQ(At(s.Out(), x, y), At(expected, x, y))
                            << "width " << w << " light " << l.angle << " colour " << colour << " at " << x << ","
                            << y;
            }
}

TEST(Emboss, FlatImagesAndWorkedValues)
{
    struct Case {
        int angle, elevation, depth;
        int edge; // 0 flat, 1 bright on the left, 2 bright on the right, 3 bright at the bottom
        int expected;
    } cases[] = {
        {0, 90, 50, 0, 255}, {0, 0, 50, 0, 0}, {0, 45, 50, 0, 180},
        {0, 45, 50, 1, 187}, {0, 45, 50, 2, 0}, {90, 45, 50, 3, 187},
    };
    for (const auto& c : cases) {
        Scene s(6, 6, [&](int x, int y) {
            switch (c.edge) {
            case 1: return Edge(x, y, false);
            case 2: return Edge(5 - x, y, false);
            case 3: return Edge(x, 5 - y, true);
            default: return Rgb{90, 20, 200};
            }
        });
        s.image.Emboss(&s.preview, &s.source, 0, 0, 6, 6, c.angle, c.elevation, c.depth, 1);
        // (3,3) for vertical edges sits right of the step; for the bottom edge below it.
        const int x = c.edge == 1 ? 3 : (c.edge == 2 ? 2 : 3);
        const int y = c.edge == 3 ? 2 : 3;
        EXPECT_EQ(At(s.Out(), x, y), (Rgb{c.expected, c.expected, c.expected}))
            << c.angle << " " << c.elevation << " " << c.edge;
    }
}

TEST(Emboss, BordersOfTheAppliedImage)
{
    Scene s(7, 5, RandomPixels(2, 7));
    s.image.Emboss(&s.preview, &s.source, 0, 0, 7, 5, 45, 30, 20, 1);
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(At(s.Out(), x, 0), At(s.source, x, 0));
        EXPECT_EQ(At(s.Out(), x, 4), At(s.source, x, 4));
    }
    for (int y = 1; y < 4; ++y) {
        EXPECT_EQ(At(s.Out(), 0, y), (Rgb{0, 0, 0}));
        EXPECT_EQ(At(s.Out(), 6, y), (Rgb{0, 0, 0}));
    }
    Scene narrow(2, 4, Flat({9, 9, 9}));
    narrow.image.Emboss(&narrow.preview, &narrow.source, 0, 0, 2, 4, 0, 90, 10, 1);
    EXPECT_EQ(At(narrow.Out(), 1, 1), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(narrow.Out(), 1, 0), (Rgb{9, 9, 9}));
    Scene low(5, 2, Flat({9, 9, 9}));
    low.image.Emboss(&low.preview, &low.source, 0, 0, 5, 2, 0, 90, 10, 1);
    EXPECT_TRUE(low.Out() == low.source);
}

TEST(Emboss, PreviewAtTheImageEdgeReadsNothingBeyondIt)
{
    // The first column differs; a run that wrapped into the next row would see it.
    Scene s(12, 8, [](int x, int) { return x == 0 ? Rgb{255, 0, 0} : Rgb{100, 0, 0}; });
    s.image.Emboss(&s.preview, &s.source, 5, 2, 7, 6, 0, 45, 50, 0);
    EXPECT_EQ(At(s.preview, 11, 6).r, 180); // the last column shaded as flat
    EXPECT_EQ(At(s.preview, 11, 3).r, 180);
    EXPECT_EQ(At(s.preview, 5, 3).r, 0);    // the window's first column is black
    EXPECT_EQ(At(s.preview, 8, 2).r, 100);  // its first and last rows keep what they held
    EXPECT_EQ(At(s.preview, 8, 7).r, 100);
}

TEST(ColorEmboss, MultipliesTheColourAbove)
{
    Scene white(5, 5, Flat({255, 255, 255}));
    white.image.ColorEmboss(&white.preview, &white.source, 0, 0, 5, 5, 0.0, 90.0, 10, 1);
    EXPECT_EQ(At(white.Out(), 2, 2), (Rgb{254, 254, 254}));
    // The colour of the shaded pixel comes from the row above it.
    Scene rows(5, 5, [](int, int y) { return y == 1 ? Rgb{255, 100, 50} : Rgb{255, 255, 255}; });
    rows.image.ColorEmboss(&rows.preview, &rows.source, 0, 0, 5, 5, 0.0, 90.0, 1, 1);
    const int s = int(std::sin(90 * 3.14 / 180) * 255.9);
    EXPECT_EQ(At(rows.Out(), 2, 2), (Rgb{255 * s >> 8, 100 * s >> 8, 50 * s >> 8}));
}

TEST(Shade, GreyAndColourReliefInPreviewOnly)
{
    Scene grey(6, 6, Flat({40, 120, 200}));
    grey.image.Shade(&grey.preview, &grey.source, 0, 0, 6, 6, 30, 30, 0, 0);
    const int lz = int(255 * std::sin(30 * 3.141592653589793 / 180));
    EXPECT_EQ(At(grey.preview, 3, 3), (Rgb{lz, lz, lz}));
    Scene colour(6, 6, Flat({40, 120, 200}));
    colour.image.Shade(&colour.preview, &colour.source, 0, 0, 6, 6, 30, 90, 1, 0);
    EXPECT_EQ(At(colour.preview, 0, 5), (Rgb{40, 120, 200}));

    Scene ramp(8, 9, RandomPixels(4, 8));
    ramp.image.Shade(&ramp.preview, &ramp.source, 1, 1, 6, 7, 40, 50, 0, 0);
    for (int x = 1; x < 7; ++x) {
        EXPECT_EQ(At(ramp.preview, x, 1), At(ramp.preview, x, 2));
        EXPECT_EQ(At(ramp.preview, x, 6), At(ramp.preview, x, 7));
    }
    ramp.image.Shade(&ramp.preview, &ramp.source, 0, 0, 8, 9, 40, 50, 0, 1);
    EXPECT_TRUE(ramp.Out() == ramp.source); // apply mode writes nothing

    // Windows of one or two rows and one column stay inside themselves.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 5}, std::pair{5, 1}, std::pair{2, 2}}) {
        Scene s(w, h, Flat({10, 10, 10}));
        s.image.Shade(&s.preview, &s.source, 0, 0, w, h, 0, 90, 0, 0);
        EXPECT_EQ(At(s.preview, w - 1, h - 1), (Rgb{255, 255, 255}));
    }
}
