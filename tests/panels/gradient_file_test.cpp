// Reading gradient files and the colour of a gradient at a position.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "panels/gradient_file.h"

namespace {

std::string WriteFile(const std::string& name, const std::string& bytes)
{
    const auto path = std::filesystem::temp_directory_path() / ("paint_gradient_" + name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

struct Rgba {
    double r, g, b, a;
};

Rgba At(const Gradient& g, double t)
{
    Rgba c{};
    GetSegmentColor(g, t, &c.r, &c.g, &c.b, &c.a);
    return c;
}

Gradient BlackToWhite(double middle)
{
    Gradient g;
    GradientSegment s;
    s.middle = middle;
    g.segments.push_back(s);
    return g;
}

TEST(GradientFile, ReadsTheFirstGradientAsWritten)
{
    const std::string path = WriteFile("two.gdt",
                                       "Sunset\r\n2\n"
                                       "0 0.25 0.5 1 0 0 1 0 0 1 0.5 extra words\n"
                                       "0.5 0.75 1\n"
                                       "Second\n1\n0 0.5 1 0 0 0 1 1 1 1 1\n");
    auto g = ReadGradientFile(path);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->name, "Sunset\r"); // only the line feed goes
    ASSERT_EQ(g->segments.size(), 2u);
    const GradientSegment& s = g->segments[0];
    EXPECT_DOUBLE_EQ(s.middle, 0.25);
    EXPECT_DOUBLE_EQ(s.r0, 1.0);
    EXPECT_DOUBLE_EQ(s.b1, 1.0);
    EXPECT_DOUBLE_EQ(s.a1, 0.5);
    // A short line keeps the defaults: opaque black to opaque white.
    const GradientSegment& d = g->segments[1];
    EXPECT_DOUBLE_EQ(d.left, 0.5);
    EXPECT_DOUBLE_EQ(d.right, 1.0);
    EXPECT_DOUBLE_EQ(d.r0, 0.0);
    EXPECT_DOUBLE_EQ(d.r1, 1.0);
    EXPECT_DOUBLE_EQ(d.a0, 1.0);
    std::remove(path.c_str());
}

TEST(GradientFile, MissingOrShortFiles)
{
    EXPECT_EQ(ReadGradientFile("/nonexistent/aa.gdt"), nullptr);
    const std::string empty = WriteFile("empty.gdt", "");
    EXPECT_EQ(ReadGradientFile(empty), nullptr);
    // A count larger than the lines that follow gives the lines there are.
    const std::string shortFile = WriteFile("short.gdt", "Cut\n5\n0 0.5 1 0 0 0 1 1 1 1 1\n");
    auto g = ReadGradientFile(shortFile);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->segments.size(), 1u);
    std::remove(empty.c_str());
    std::remove(shortFile.c_str());
}

TEST(GradientColor, MidpointCurveAndClamping)
{
    struct {
        double middle, t, grey;
    } cases[] = {
        {0.5, 0.25, 0.25}, {0.5, 0.5, 0.5},  {0.25, 0.25, 0.5}, {0.25, 0.625, 0.75},
        {0.5, -0.3, 0.0},  {0.5, 1.7, 1.0},  {0.0, 0.0, 0.0},   {1.0, 1.0, 0.5}, // the middle is always halfway
    };
    for (const auto& c : cases) {
        const Rgba col = At(BlackToWhite(c.middle), c.t);
        EXPECT_NEAR(col.r, c.grey, 1e-12) << c.middle << " " << c.t;
        EXPECT_DOUBLE_EQ(col.a, 1.0);
    }
    // A segment shorter than 1e-5 gives the colour halfway between its ends.
    Gradient thin;
    GradientSegment s;
    s.left = 0.5;
    s.middle = 0.5;
    s.right = 0.500001;
    thin.segments.push_back(s);
    EXPECT_DOUBLE_EQ(At(thin, 0.5).r, 0.5);
}

TEST(GradientColor, GapsAndEmptyGradientsEnd)
{
    Gradient empty;
    const Rgba black = At(empty, 0.4);
    EXPECT_EQ(black.r + black.g + black.b, 0.0);
    EXPECT_EQ(black.a, 1.0);

    // Segments that leave 0..0.2 and 0.4..0.6 uncovered.
    Gradient gaps;
    GradientSegment a;
    a.left = 0.2;
    a.middle = 0.3;
    a.right = 0.4;
    GradientSegment b;
    b.left = 0.6;
    b.middle = 0.8;
    b.right = 1.0;
    b.r0 = b.r1 = 0.7;
    gaps.segments = {a, b};
    EXPECT_DOUBLE_EQ(At(gaps, 0.1).r, 0.0);  // before the first: its left colour
    EXPECT_DOUBLE_EQ(At(gaps, 0.5).r, 1.0);  // in the gap: the end of the one before
    EXPECT_DOUBLE_EQ(At(gaps, 0.9).r, 0.7);
}

} // namespace
