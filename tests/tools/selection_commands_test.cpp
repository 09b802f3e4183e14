/*
 * Checks the selection commands that work on the whole mask by their results: mask bytes, floating
 * box, state flags and the code of the newest undo step. ExpandMask, ContractMask and BorderMask
 * are compared with slow reference computations over random masks, whose generators have fixed
 * seeds so that a failing round repeats. The command functions run on a SelectionFixture image,
 * where a result without a selected pixel must also end the floating selection.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "selection_fixture.h"
#include "tools/mask_ops.h"
#include "tools/selection_commands.h"
#include "tools/selection_tools.h"

namespace {

// Draws three discs of radius 1 to 4 centred inside the image, later ones overwriting earlier
// ones. Within a disc about one pixel in three gets a value from 100 to 255 and the rest get 255.
// Both w and h must be at least 1, since they are used as divisors. Adding or reordering rng()
// calls changes the masks that follow.
std::vector<BYTE> RandomMask(std::mt19937& rng, int w, int h)
{
    std::vector<BYTE> m(std::size_t(w) * h);
    // Blobs rather than noise, with some partial values.
    for (BYTE& b : m)
        b = 0;
    for (int k = 0; k < 3; ++k) {
        const int cx = int(rng() % w), cy = int(rng() % h), rad = 1 + int(rng() % 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad)
                    m[std::size_t(y) * w + x] = BYTE(rng() % 3 == 0 ? 100 + rng() % 156 : 255);
    }
    return m;
}

// The extreme over |dx| <= r, |dy| <= circ(dx), outside the image neutral.
std::vector<BYTE> BruteWindow(const std::vector<BYTE>& m, int w, int h, int r, bool isMax)
{
    // Indexed by column offset plus r, so the profile must hold 2r + 1 entries. It comes from the
    // tools' own function, so the comparison tests the window search and not the circle's shape.
    const std::vector<int> circ = ComputeBorderProfile(r);
    std::vector<BYTE> out(m.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // 0 cannot win a maximum and 255 cannot win a minimum, so the positions skipped
            // outside the image have no effect on the result.
            int best = isMax ? 0 : 255;
            for (int i = -r; i <= r; ++i)
                for (int j = -circ[std::size_t(i + r)]; j <= circ[std::size_t(i + r)]; ++j) {
                    const int xx = x + i, yy = y + j;
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h)
                        continue;
                    const int v = m[std::size_t(yy) * w + xx];
                    best = isMax ? std::max(best, v) : std::min(best, v);
                }
            out[std::size_t(y) * w + x] = BYTE(best);
        }
    return out;
}

} // namespace

TEST(SelectionCommands, AllNoneInverseAndUndo)
{
    SelectionFixture f(3, 2);
    ASSERT_TRUE(SelectAllImage(f.image));
    EXPECT_EQ(f.NewestCode(), UNDO_SELECT_ALL);
    EXPECT_EQ(f.Mask(), std::vector<BYTE>(6, 255));
    EXPECT_EQ(f.image.m_rcFloat, CRect(0, 0, 3, 2));
    EXPECT_TRUE(f.Flags(1, 0, 1));
    ASSERT_TRUE(DeselectImage(f.image, true));
    EXPECT_EQ(f.Mask(), std::vector<BYTE>(6, 0));
    EXPECT_FALSE(f.image.HasFloatingSelection());
    EXPECT_TRUE(f.Flags(0, 0, 0));
    ASSERT_TRUE(UndoLastStep(&f.image)); // back to all selected
    EXPECT_EQ(f.Mask(), std::vector<BYTE>(6, 255));

    ASSERT_TRUE(InverseSelection(f.image)); // of a full selection: it ends
    EXPECT_EQ(f.NewestCode(), UNDO_SELECT_INVERSE);
    EXPECT_FALSE(f.image.HasFloatingSelection());
    EXPECT_TRUE(f.Flags(0, 0, 0));
    ASSERT_TRUE(InverseSelection(f.image)); // of an empty one: the whole image
    EXPECT_EQ(f.image.m_rcFloat, CRect(0, 0, 3, 2));
    EXPECT_TRUE(f.Flags(1, 0, 1));
    EXPECT_EQ(f.image.CheckInvariants(), "");
}

TEST(SelectionCommands, ExpandAndContractAgainstTheWindow)
{
    // One pixel by 1: a plus, the diagonals stay 0.
    std::vector<BYTE> one(25, 0);
    one[12] = 255;
    ExpandMask(one.data(), 5, 5, 1);
    const std::vector<BYTE> plus = {0, 0, 0,   0, 0, 0, 0,   255, 0, 0, 0, 255, 255,
                                    255, 0, 0, 0, 255, 0, 0, 0, 0, 0,   0, 0};
    EXPECT_EQ(one, plus);

    std::mt19937 rng(7);
    for (int round = 0; round < 24; ++round) {
        // Sides run from 1 to 24 and radii from 1 to 6, so the window may be larger than the
        // image.
        const int w = 1 + int(rng() % 24), h = 1 + int(rng() % 24), r = 1 + round % 6;
        const std::vector<BYTE> m = RandomMask(rng, w, h);
        std::vector<BYTE> grown = m;
        ExpandMask(grown.data(), w, h, r);
        EXPECT_EQ(grown, BruteWindow(m, w, h, r, true)) << w << "x" << h << " r " << r;

        // ContractMask treats the image's outermost pixels as unselected, while BruteWindow
        // ignores what lies outside, so the border is zeroed first. A full 5 x 5 mask contracted
        // by 1 thus becomes a 3 x 3 block, and the plus-shaped window then leaves only (2, 2).
        std::vector<BYTE> edged = m;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                    edged[std::size_t(y) * w + x] = 0;
        std::vector<BYTE> shrunk = m;
        ContractMask(shrunk.data(), w, h, r);
        EXPECT_EQ(shrunk, BruteWindow(edged, w, h, r, false)) << w << "x" << h << " r " << r;
    }
}

TEST(SelectionCommands, ContractEndsASmallSelectionAndShortImagesAreSafe)
{
    SelectionFixture f(20, 3); // shorter than the radius
    f.SetMask(5, 0, 15, 3, 255);
    LiftMaskBox(f.image, 0);
    ASSERT_TRUE(ExpandSelection(f.image, 10));
    EXPECT_EQ(f.NewestCode(), UNDO_SELECT_EXPAND);
    // Column 0 is 5 pixels from the old left edge at column 5, well within the radius of 10.
    EXPECT_EQ(f.MaskAt(0, 2), 255);
    ASSERT_TRUE(ContractSelection(f.image, 10));
    EXPECT_EQ(f.NewestCode(), UNDO_SELECT_CONTRACT);
    // With only three rows, the top and bottom ones count as unselected and the middle one touches
    // both, so nothing survives.
    EXPECT_EQ(f.Mask(), std::vector<BYTE>(60, 0));
    EXPECT_FALSE(f.image.HasFloatingSelection());
    EXPECT_TRUE(f.Flags(0, 0, 0));
    ASSERT_TRUE(UndoLastStep(&f.image));
    // This pixel was 0 before the expansion, so 255 shows that undo took back the contraction
    // alone.
    EXPECT_EQ(f.MaskAt(0, 2), 255);
}

TEST(SelectionCommands, BorderRingAndFadingBand)
{
    SelectionFixture f(10, 10);
    f.SetMask(3, 3, 7, 7, 255);
    ASSERT_TRUE(BorderSelection(f.image, 1));
    EXPECT_EQ(f.NewestCode(), UNDO_SELECT_BORDER);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Radius 1 keeps the outermost pixels of the 4 x 4 square, 12 in all, and clears its 2
            // x 2 middle. The ring lies inside the old shape, so the box stays the same.
            const bool ring = x >= 3 && x < 7 && y >= 3 && y < 7 && (x == 3 || x == 6 || y == 3 || y == 6);
            EXPECT_EQ(f.MaskAt(x, y), ring ? 255 : 0) << x << "," << y;
        }
    EXPECT_EQ(f.image.m_rcFloat, CRect(3, 3, 7, 7));
    std::string message;
    EXPECT_FALSE(BorderSelection(f.image, -1, &message));
    EXPECT_EQ(message, "border_region: negative radius specified.");

    // Width r: the strongest of the round density over the edge pixels near by.
    std::mt19937 rng(3);
    // Radii run from 2 to 5, because radius 1 gives the hard ring checked above.
    for (int round = 0; round < 10; ++round) {
        const int w = 4 + int(rng() % 20), h = 4 + int(rng() % 20), r = 2 + round % 4;
        const std::vector<BYTE> m = RandomMask(rng, w, h);
        std::vector<BYTE> edge(m.size());
        // The first and last rows stand in for their missing neighbours, so the image's top and
        // bottom do not count as a transition by themselves.
        for (int y = 0; y < h; ++y)
            ComputeTransition(edge.data() + std::size_t(y) * w, m.data() + std::size_t(std::max(0, y - 1)) * w,
                              m.data() + std::size_t(y) * w, m.data() + std::size_t(std::min(h - 1, y + 1)) * w, w);
        std::vector<BYTE> expected(m.size(), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int best = 0;
                for (int j = -r; j <= r; ++j)
                    for (int i = -r; i <= r; ++i) {
                        const int xx = x + i, yy = y + j;
                        if (xx < 0 || yy < 0 || xx >= w || yy >= h || !edge[std::size_t(yy) * w + xx])
                            continue;
                        // Distance is measured to the near side of the edge pixel, hence the half
                        // pixel taken off. For r = 2 the edge pixel itself gives 255, one step
                        // sideways gives int(255 x 0.75) = 191 and two steps give int(255 x 0.25)
                        // = 63.
                        const double dx = i ? std::abs(i) - 0.5 : 0, dy = j ? std::abs(j) - 0.5 : 0;
                        const double q = (dx * dx + dy * dy) / (r * r);
                        if (q < 1)
                            best = std::max(best, int(255 * (1 - std::sqrt(q))));
                    }
                expected[std::size_t(y) * w + x] = BYTE(best);
            }
        std::vector<BYTE> got = m;
        BorderMask(got.data(), w, h, r);
        EXPECT_EQ(got, expected) << w << "x" << h << " r " << r;
    }
}

TEST(SelectionCommands, FeatherBlursTheMaskAndGrowsTheBox)
{
    SelectionFixture f(30, 20);
    f.SetMask(10, 5, 20, 15, 255);
    std::vector<BYTE> expected = f.Mask();
    // The expected mask comes from FeatherMask itself, so this tests what the command adds: the
    // undo step and the new box.
    FeatherMask(expected.data(), 30, 20, 5.0);
    ASSERT_TRUE(FeatherSelection(f.image, 5.0));
    EXPECT_EQ(f.NewestCode(), UNDO_SELECT_FEATHER);
    EXPECT_EQ(f.Mask(), expected);
    EXPECT_LT(f.image.m_rcFloat.left, 10);
    EXPECT_GT(f.image.m_rcFloat.bottom, 15);
    EXPECT_EQ(f.MaskAt(15, 10), 255);

    // A lone pixel feathered away to nothing ends the selection.
    SelectionFixture g(30, 30);
    g.SetMask(15, 15, 16, 16, 255);
    ASSERT_TRUE(FeatherSelection(g.image, 40.0));
    if (g.Mask() == std::vector<BYTE>(900, 0)) {
        EXPECT_FALSE(g.image.HasFloatingSelection());
        EXPECT_TRUE(g.Flags(0, 0, 0));
    }
}
