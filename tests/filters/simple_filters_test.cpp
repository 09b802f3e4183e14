// The filters without a dialog, against worked values.
#include <gtest/gtest.h>

#include "filter_fixture.h"
#include "filters/filter_commands.h"

using namespace filtertest;

namespace {

Bitmap Filtered(const Bitmap& pic, void (CPaintImage::*filter)())
{
    CPaintImage img;
    Load(img, pic);
    (img.*filter)();
    return img.m_bmpDisplay;
}

} // namespace

TEST(Invert, IsExactlyTheComplementAndItsOwnInverse)
{
    // 43 → 212: the complement, so inverting twice gives the image back.
    const Bitmap pic = Make(256, 1, [](int x, int) { return Rgb{x, 255 - x, (x * 7) % 256}; });
    const Bitmap once = Filtered(pic, &CPaintImage::Invert);
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(At(once, x, 0), (Rgb{255 - x, x, 255 - (x * 7) % 256}));
    EXPECT_TRUE(Filtered(once, &CPaintImage::Invert) == pic);
}

TEST(Desaturate, GreyIsMeanOfLargestAndSmallest)
{
    const Bitmap pic = Make(3, 1, [](int x, int) {
        const Rgb c[] = {{255, 0, 0}, {255, 255, 255}, {10, 200, 31}};
        return c[x];
    });
    const Bitmap out = Filtered(pic, &CPaintImage::Desaturate);
    EXPECT_EQ(At(out, 0, 0), (Rgb{127, 127, 127}));
    EXPECT_EQ(At(out, 1, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(out, 2, 0), (Rgb{105, 105, 105}));
}

TEST(Equalize, WorkedHistograms)
{
    // One colour → white.
    const Bitmap one = Filtered(Make(5, 4, [](int, int) { return Rgb{50, 120, 7}; }), &CPaintImage::Equalize);
    EXPECT_EQ(At(one, 2, 2), (Rgb{255, 255, 255}));
    // Half grey 50, half grey 100 → 127 and 255.
    const Bitmap halves = Filtered(Grey(8, 2, [](int x, int) { return x < 4 ? 50 : 100; }), &CPaintImage::Equalize);
    EXPECT_EQ(At(halves, 0, 0), (Rgb{127, 127, 127}));
    EXPECT_EQ(At(halves, 7, 1), (Rgb{255, 255, 255}));
    // Flat histogram: every value kept except 0, which becomes 1.
    const Bitmap flat = Filtered(Grey(256, 2, [](int x, int) { return x; }), &CPaintImage::Equalize);
    EXPECT_EQ(At(flat, 0, 0).r, 1);
    for (int x = 1; x < 256; ++x)
        ASSERT_EQ(At(flat, x, 1).g, x);
}

TEST(Normalize, StretchesAllChannelsWithOneTable)
{
    // Values span 50..200 over all channels: 50 → 0, 200 → 255, and a channel
    // whose own range is narrower follows the common table.
    const Bitmap pic = Make(3, 1, [](int x, int) {
        const Rgb c[] = {{50, 100, 125}, {200, 150, 125}, {125, 125, 125}};
        return c[x];
    });
    const Bitmap out = Filtered(pic, &CPaintImage::Normalize);
    EXPECT_EQ(At(out, 0, 0), (Rgb{0, 85, 127}));
    EXPECT_EQ(At(out, 1, 0), (Rgb{255, 170, 127}));
    const Bitmap flat = Make(4, 3, [](int, int) { return Rgb{90, 90, 90}; });
    EXPECT_TRUE(Filtered(flat, &CPaintImage::Normalize) == flat);
}

TEST(ThreeRowFilters, EdgeRowsMirrorAndRepeat)
{
    // Rows 0, 1, 2 of 0, 90, 180: above row 0 lies row 1 (90), below the last
    // row lies the last row itself; columns repeat at the sides.
    const Bitmap pic = Grey(3, 3, [](int, int y) { return y * 90; });
    const Bitmap blur = Filtered(pic, &CPaintImage::Blur);
    EXPECT_EQ(At(blur, 0, 0).r, (90 + 0 + 90) * 3 / 9);
    EXPECT_EQ(At(blur, 2, 1).r, (0 + 90 + 180) * 3 / 9);
    EXPECT_EQ(At(blur, 1, 2).r, (90 + 180 + 180) * 3 / 9);

    const Bitmap sobel = Filtered(pic, &CPaintImage::Sobel);
    EXPECT_EQ(At(sobel, 1, 0).r, 0);                                   // mirrored: P == N
    EXPECT_EQ(At(sobel, 1, 1).r, static_cast<int>(720 / 5.66));       // 4 * 180
    EXPECT_EQ(At(sobel, 1, 2).r, static_cast<int>(360 / 5.66));       // (90 - 180) * 4
}

TEST(Sobel, VerticalStepAndUniform)
{
    const Bitmap step = Filtered(Grey(6, 4, [](int x, int) { return x < 3 ? 0 : 255; }), &CPaintImage::Sobel);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(At(step, 0, y).r, 0);
        EXPECT_EQ(At(step, 2, y).r, 180);
        EXPECT_EQ(At(step, 3, y).r, 180);
        EXPECT_EQ(At(step, 5, y).r, 0);
    }
    const Bitmap flat = Filtered(Grey(4, 4, [](int, int) { return 77; }), &CPaintImage::Sobel);
    EXPECT_EQ(At(flat, 1, 1), (Rgb{0, 0, 0}));
}

TEST(RemoveScratches, MedianOfClippedWindow)
{
    // A bright speck on dark disappears; the corner window holds 4 samples and
    // takes the mean of the middle two.
    Bitmap pic = Grey(5, 5, [](int, int) { return 20; });
    Set(pic, 2, 2, {250, 250, 250});
    EXPECT_TRUE(Filtered(pic, &CPaintImage::RemoveScratches) == Grey(5, 5, [](int, int) { return 20; }));

    const Bitmap corner = Grey(3, 3, [](int x, int y) { return x == 0 && y == 0 ? 10 : (x + y == 1 ? 30 : 100); });
    // Window of (0,0): 10, 30, 30, 100 → (30 + 30) / 2; of (1,0): 10, 30, 100, 30, 100, 100 → (30 + 100) / 2.
    const Bitmap out = Filtered(corner, &CPaintImage::RemoveScratches);
    EXPECT_EQ(At(out, 0, 0).r, 30);
    EXPECT_EQ(At(out, 1, 0).r, 65);

    const Bitmap thin = Noise(1, 6);
    EXPECT_TRUE(Filtered(thin, &CPaintImage::RemoveScratches) == thin);
}
