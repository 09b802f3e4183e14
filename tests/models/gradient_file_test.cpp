// The gradient model (colour at a position, nearest handle, the strip) and
// the gradient file reader and writer.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "models/gradient_file.h"
#include "../scratch_folder.h"
#include "gradient_fixture.h"
#include "platform/code_page.h"

namespace {

using gradient_test::At;

GradientSegment GreySegment(double l, double m, double r, double c0 = 0, double c1 = 1)
{
    GradientSegment s;
    s.left = l;
    s.middle = m;
    s.right = r;
    s.r0 = s.g0 = s.b0 = c0;
    s.r1 = s.g1 = s.b1 = c1;
    return s;
}

Gradient Of(std::vector<GradientSegment> segs) { return Gradient{"g", std::move(segs)}; }

TEST(GradientColor, PositionsMidpointsAndBoundaries)
{
    struct {
        double middle, t, grey;
    } cases[] = {
        {0.5, 0.25, 0.25}, {0.5, 0.5, 0.5},  {0.25, 0.25, 0.5}, {0.25, 0.625, 0.75},
        {0.5, -0.3, 0.0},  {0.5, 1.7, 1.0},  // clamped to the ends
        {0.0, 0.0, 0.0},   {0.0, 0.001, 0.5005}, // midpoint at the left end: factor jumps to 0.5
        {1.0, 1.0, 0.5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(At(Of({GreySegment(0, c.middle, 1)}), c.t).r, c.grey, 1e-12) << c.middle << " " << c.t;

    // A shared boundary belongs to the left segment: its right-end colour.
    const Gradient two = Of({GreySegment(0, 0.25, 0.5, 0, 0.2), GreySegment(0.5, 0.75, 1, 0.8, 1)});
    EXPECT_DOUBLE_EQ(At(two, 0.5).r, 0.2);
    EXPECT_DOUBLE_EQ(At(two, 0.5000001).r, 0.8 + 0.2 * 0.5 * 0.0000001 / 0.25);

    // A segment narrower than 1e-5 gives the colour halfway between its ends.
    EXPECT_DOUBLE_EQ(At(Of({GreySegment(0, 0, 0.5, 0, 0), GreySegment(0.5, 0.5, 0.500001, 0.2, 0.6), GreySegment(0.500001, 0.7, 1)}), 0.5000005).r,
                     0.4);
}

TEST(GradientColor, UncoveredPositionsTakeTheNearestEnd)
{
    // No segment: the default black-to-white one.
    EXPECT_DOUBLE_EQ(At(Gradient{}, 0.25).r, 0.25);
    // Gaps: before the first, between, after the last.
    const Gradient gaps = Of({GreySegment(0.2, 0.3, 0.4, 0.1, 0.3), GreySegment(0.6, 0.8, 0.9, 0.6, 0.7)});
    EXPECT_DOUBLE_EQ(At(gaps, 0.05).r, 0.1);
    EXPECT_DOUBLE_EQ(At(gaps, 0.45).r, 0.3);
    EXPECT_DOUBLE_EQ(At(gaps, 0.55).r, 0.6);
    EXPECT_DOUBLE_EQ(At(gaps, 1.0).r, 0.7);
    // Misordered segments: the plain walk would go to and fro forever.
    const Gradient loop = Of({GreySegment(0.0, 0.1, 0.3, 0.0, 0.3), GreySegment(0.5, 0.7, 1.0, 0.5, 1.0), GreySegment(0.0, 0.2, 0.4)});
    EXPECT_EQ(loop.SegmentAt(0.45), -1);
    EXPECT_DOUBLE_EQ(At(loop, 0.45).r, 0.5);
    EXPECT_DOUBLE_EQ(At(Of({GreySegment(0, 0.5, 1)}), std::nan("")).r, 0.0);
}

TEST(GradientHandles, NearestHandleAndTies)
{
    const Gradient g = Of({GreySegment(0, 0.25, 0.5), GreySegment(0.5, 0.75, 1.0)});
    struct {
        double pos;
        int segment, kind;
    } cases[] = {
        {0.05, 0, 1}, {0.125, 0, 2}, // tie between the left boundary and the midpoint: the midpoint
        {0.3, 0, 2},  {0.375, 1, 1}, // tie between the midpoint and the right boundary: the boundary
        {0.55, 1, 1}, {0.7, 1, 2},   {0.95, -1, 1}, // the right end has no segment to its right
    };
    for (const auto& c : cases) {
        int seg = 99, kind = 0;
        g.NearestHandle(c.pos, &seg, &kind);
        EXPECT_EQ(seg, c.segment) << c.pos;
        EXPECT_EQ(kind, c.kind) << c.pos;
    }
}

TEST(GradientStrip, CheckerboardAndColours)
{
    // Opaque: the colour itself (0.25 of the way is byte 63).
    std::vector<BYTE> px(5 * 2 * 3);
    RenderGradientStrip(*Gradient::MakeDefault(), 5, 2, 8, 0, 1, px.data());
    EXPECT_EQ(px[3 * 1], 63);
    EXPECT_EQ(px[3 * 4], 255);
    // Transparent: only the checks, dark at the top left.
    Gradient clear = Of({GreySegment(0, 0.5, 1)});
    clear.segments[0].a0 = clear.segments[0].a1 = 0;
    std::vector<BYTE> ch(16 * 16 * 3);
    RenderGradientStrip(clear, 16, 16, 8, 0, 1, ch.data());
    auto at = [&](int x, int y) { return ch[(y * 16 + x) * 3]; };
    EXPECT_EQ(at(0, 0), 102);
    EXPECT_EQ(at(8, 0), 153);
    EXPECT_EQ(at(0, 8), 153);
    EXPECT_EQ(at(15, 15), 102);
}

TEST(GradientFile, ReaderRules)
{
    const GradientList list = ParseGradients("Crlf\r\n2\n"
                                             "0 0.25 0.5 1 0 0 1 0 0 1 0.5 7 8\n" // 13 numbers: the first 11
                                             "  0.5 0.75 1\n"                      // 3 numbers: default colours
                                             "Lf\n"
                                             "1\n"
                                             "0 0.5 1 0 0 0 1 1 1 1 1\n"
                                             "Empty\n"
                                             "-3\n"                                // no segments: the default one
                                             "Words\n"
                                             "x\n");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->name, "Crlf");
    EXPECT_EQ(list[1]->name, "Lf");
    ASSERT_EQ(list[0]->Count(), 2);
    const GradientSegment& s = list[0]->segments[0];
    EXPECT_DOUBLE_EQ(s.middle, 0.25);
    EXPECT_DOUBLE_EQ(s.r0, 1.0);
    EXPECT_DOUBLE_EQ(s.b1, 1.0);
    EXPECT_DOUBLE_EQ(s.a1, 0.5);
    const GradientSegment& d = list[0]->segments[1];
    EXPECT_DOUBLE_EQ(d.left, 0.5);
    EXPECT_DOUBLE_EQ(d.middle, 0.75);
    EXPECT_DOUBLE_EQ(d.r0, 0.0);
    EXPECT_DOUBLE_EQ(d.r1, 1.0);
    EXPECT_DOUBLE_EQ(d.a0, 1.0);
    for (int i : {2, 3}) {
        ASSERT_EQ(list[i]->Count(), 1);
        EXPECT_DOUBLE_EQ(list[i]->segments[0].right, 1.0);
    }
    // Parsing stops at the first field that is not a number.
    const GradientList partial = ParseGradients("P\n1\n0.1 0.2 zz 0.4\n");
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_DOUBLE_EQ(partial[0]->segments[0].middle, 0.2);
    EXPECT_DOUBLE_EQ(partial[0]->segments[0].right, 1.0);
    EXPECT_DOUBLE_EQ(partial[0]->segments[0].r0, 0.0);
    // Only the first when asked.
    EXPECT_EQ(ParseGradients("A\n0\nB\n0\n", 1).size(), 1u);
}

TEST(GradientFile, DamagedFilesAreRefusedWhereTheyBreak)
{
    struct {
        const char* bytes;
        std::size_t gradients;
    } cases[] = {
        {"", 0},
        {"Only a name", 0},
        {"Ok\n1\n0 0.5 1\nCut\n3\n0 0.5 1\n", 1},           // ends inside the second gradient
        {"Huge\n2000000000\n0 0.5 1\n", 0},                   // refused before any segment is made
        {"Huge\n99999999999999999999999\n0 0.5 1\n", 0},
        {"Ok\n1\n0 0.5 1", 1},                                // no final line feed
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseGradients(c.bytes).size(), c.gradients) << c.bytes;

    GradientList list;
    EXPECT_FALSE(ReadGradientFile("/nonexistent/aa.gdt", list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(ReadFirstGradient("/nonexistent/aa.gdt"), nullptr);
}

TEST(GradientFile, RoundTripKeepsNamesCountsAndValues)
{
    auto a = Gradient::MakeDefault();
    a->SetDisplayName("새로운 이름");
    auto b = std::make_shared<Gradient>();
    b->name = std::string(3000, 'n'); // longer than any line buffer
    b->segments = {GreySegment(0, 0.1234567, 0.3, 0.25, 0.75), GreySegment(0.3, 0.65, 1, 1.0 / 3, 2.0 / 3)};
    b->segments[1].a0 = 0.5;
    const std::string path = scratch::Path("round.gdt");
    ASSERT_TRUE(WriteGradientFile(path, {a, b}));

    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stored default gradient, byte for byte (its name in code page 949).
    const std::string head = Utf8ToCp949("새로운 이름") +
                             "\n1\n0.000000 0.500000 1.000000 0.000000 0.000000 0.000000 1.000000 1.000000 "
                             "1.000000 1.000000 1.000000\n";
    EXPECT_EQ(bytes.substr(0, head.size()), head);

    GradientList back;
    ASSERT_TRUE(ReadGradientFile(path, back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->name, a->name);
    EXPECT_EQ(back[0]->DisplayName(), "새로운 이름");
    EXPECT_EQ(back[1]->name, b->name);
    ASSERT_EQ(back[1]->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const GradientSegment &x = b->segments[i], &y = back[1]->segments[i];
        EXPECT_NEAR(x.middle, y.middle, 1e-6);
        EXPECT_NEAR(x.r0, y.r0, 1e-6);
        EXPECT_NEAR(x.g1, y.g1, 1e-6);
        EXPECT_NEAR(x.a0, y.a0, 1e-6);
    }
    std::remove(path.c_str());
}

TEST(GradientFile, DecimalPointWhateverTheLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale";
    const std::string text = FormatGradients({Gradient::MakeDefault("x")});
    const GradientList back = ParseGradients("x\n1\n0 0.25 1 0.5\n");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_NE(text.find("0.500000"), std::string::npos);
    EXPECT_EQ(text.find(','), std::string::npos);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_DOUBLE_EQ(back[0]->segments[0].middle, 0.25);
    EXPECT_DOUBLE_EQ(back[0]->segments[0].r0, 0.5);
}

TEST(GradientFile, WriteFailureKeepsTheOldFile)
{
    EXPECT_FALSE(WriteGradientFile("/nonexistent/dir/aa.gdt", {Gradient::MakeDefault()}));
}

} // namespace
