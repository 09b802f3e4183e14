/*
 * Checks the feather blur and the combining of two selection masks on small byte arrays whose
 * results can be worked out by hand. The feather results are compared with exact values, with the
 * unchanged input, or with a plain reference routine that must agree byte for byte. The combine
 * tests pass a CPaintImage as well, because combining also has to drop that image's cached mask
 * box.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "image/paint_image.h"
#include "platform/message_sink.h"
#include "tools/mask_ops.h"

TEST(FeatherMask, RadiusOneOnALonePixel)
{
    std::vector<BYTE> m(7 * 7, 0);
    m[3 * 7 + 3] = 255;
    FeatherMask(m.data(), 7, 7, 1.0);
    EXPECT_EQ(m[3 * 7 + 3], 253); // 255*255/256 = 254, then 254*255/256 = 253
    // Both truncating divisions also have to leave nothing behind in the neighbours, so the spill
    // is checked pixel by pixel.
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (i != 3 * 7 + 3) {
            EXPECT_EQ(m[i], 0) << i;
        }
    }
}

TEST(FeatherMask, IdentitiesAndBorders)
{
    std::mt19937 rng(3);
    std::vector<BYTE> m(13 * 9);
    for (BYTE& b : m)
        b = static_cast<BYTE>(rng());
    const std::vector<BYTE> original = m;
    FeatherMask(m.data(), 13, 9, 0.0);
    EXPECT_EQ(m, original);

    // A full mask must stay full up to its edges, so pixels beyond the border may not count as
    // unselected. Radius 40 reaches past both dimensions of the 20 x 11 mask.
    for (double r : {1.0, 2.5, 10.0, 40.0}) {
        std::vector<BYTE> full(20 * 11, 255);
        FeatherMask(full.data(), 20, 11, r);
        EXPECT_EQ(full, std::vector<BYTE>(20 * 11, 255)) << r;
    }
    BYTE one = 77;
    FeatherMask(&one, 1, 1, 5.0);
    EXPECT_EQ(one, 77);

    // Far inside a large selection the mask stays fully selected.
    std::vector<BYTE> square(60 * 60, 0);
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 50; ++x)
            square[y * 60 + x] = 255;
    FeatherMask(square.data(), 60, 60, 5.0);
    // The square covers 10 to 49, so (30, 30) lies about 20 pixels from its nearest edge, while
    // row 10 is its first selected row and must come out partly selected.
    EXPECT_EQ(square[30 * 60 + 30], 255);
    EXPECT_EQ(square[0], 0);
    EXPECT_GT(square[10 * 60 + 30], 0);
    EXPECT_LT(square[10 * 60 + 30], 255);
}

TEST(FeatherMask, RunLengthBlurEqualsThePlainSum)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        const int w = 1 + static_cast<int>(rng() % 50);
        const int h = 1 + static_cast<int>(rng() % 50);
        // Gives radii from 1.0 to 10.8, whole and fractional.
        const double r = 1 + static_cast<int>(rng() % 10) + (round % 3) * 0.4;
        std::vector<BYTE> m(static_cast<std::size_t>(w) * h);
        // Mostly hard shapes with some noise, so that runs of every length occur.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                m[static_cast<std::size_t>(y * w + x)] =
                    rng() % 10 == 0 ? static_cast<BYTE>(rng()) : ((x / 7 + y / 5) % 2 ? 255 : 0);
        // Both routines work in place, so the copy has to be taken before the first one runs.
        std::vector<BYTE> ref = m;
        FeatherMask(m.data(), w, h, r);
        FeatherMaskReference(ref.data(), w, h, r);
        ASSERT_EQ(m, ref) << w << "x" << h << " r=" << r;
    }
    // Large enough to take the threaded path.
    std::vector<BYTE> big(700 * 500);
    for (BYTE& b : big)
        b = rng() % 4 == 0 ? 255 : 0;
    std::vector<BYTE> ref = big;
    FeatherMask(big.data(), 700, 500, 3.0);
    FeatherMaskReference(ref.data(), 700, 500, 3.0);
    EXPECT_EQ(big, ref);
}

TEST(ChannelCombineMask, Modes)
{
    // Add stops at 255 (200 + 200) and subtract at 0 (100 - 200). Intersect takes the smaller
    // value in either order.
    struct Case {
        int op;
        BYTE t, s, result;
    } cases[] = {
        {MASK_COMBINE_NEW, 0, 180, 180},
        {MASK_COMBINE_ADD, 200, 200, 255},
        {MASK_COMBINE_ADD, 10, 20, 30},
        {MASK_COMBINE_SUBTRACT, 100, 200, 0},
        {MASK_COMBINE_SUBTRACT, 200, 50, 150},
        {MASK_COMBINE_INTERSECT, 100, 200, 100},
        {MASK_COMBINE_INTERSECT, 200, 100, 100},
    };
    for (const Case& c : cases) {
        CPaintImage image;
        // Set beforehand so that the check below can see the call clear it.
        image.m_bMaskBoxValid = TRUE;
        BYTE t[2] = {c.t, c.t};
        const BYTE s[2] = {c.s, c.s};
        ChannelCombineMask(t, s, 2, 1, c.op, &image);
        EXPECT_EQ(t[0], c.result) << c.op;
        EXPECT_EQ(t[1], c.result) << c.op;
        EXPECT_FALSE(image.m_bMaskBoxValid);
    }
}

TEST(ChannelCombineMask, UnknownOpReportsAndLeavesTheTarget)
{
    RecordingMessageSink sink;
    ScopedMessageSink scope(&sink);
    CPaintImage image;
    image.m_bMaskBoxValid = TRUE;
    BYTE t[1] = {42};
    const BYTE s[1] = {200};
    // The cached box is dropped even though the target bytes stay as they were.
    ChannelCombineMask(t, s, 1, 1, 5, &image);
    EXPECT_EQ(t[0], 42);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "Error: unknown opperation type in channel_combine_mask\n");
    EXPECT_FALSE(image.m_bMaskBoxValid);
}
