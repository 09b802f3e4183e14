/*
 * Checks the zoom arithmetic as plain function calls, without a view or a document. The tests
 * cover the steps of the zoom commands and of the zoom tool, the percentage text, where an image
 * is placed in the client area, the conversion of points both ways, and the scroll positions after
 * a zoom. Expected values are written out by hand, except in the round trip, where one conversion
 * checks the other.
 */
#include <gtest/gtest.h>

#include <functional>

#include "view/zoom_math.h"

using namespace zoom_math;

TEST(ZoomMath, LadderOfTheZoomCommands)
{
    struct Case {
        const char* name;
        float start;
        std::function<float(float)> step;
        int times;
        float expected;
    };
    // Steps are 2 above 10, 1 from there down to 1, and smaller below. So 32 out twelve times
    // takes eleven steps to 10 and one more to 8. Values off the ladder, such as 1.37, show how a
    // fitted zoom joins it, and the ends show that stepping stops at 0.125 and 32.
    const Case cases[] = {
        {"1 in x9", 1.0f, ZoomIn, 9, 10.0f},
        {"1 in x10", 1.0f, ZoomIn, 10, 12.0f},
        {"32 in", 32.0f, ZoomIn, 1, 32.0f},
        {"1 out x4", 1.0f, ZoomOut, 4, 0.125f},
        {"1 out x5", 1.0f, ZoomOut, 5, 0.125f},
        {"10 out", 10.0f, ZoomOut, 1, 8.0f},
        {"preset 0.2 in", 0.2f, ZoomIn, 1, 0.4f},
        {"preset 0.2 in x2", 0.2f, ZoomIn, 2, 0.65f},
        {"fit 1.37 in", 1.37f, ZoomIn, 1, 2.0f},
        {"fit 1.37 out", 1.37f, ZoomOut, 1, 0.37f},
        {"fit 78.4 in", 78.4f, ZoomIn, 1, 32.0f},
        {"fit 78.4 out", 78.4f, ZoomOut, 1, 78.0f},
        {"32 out x12", 32.0f, ZoomOut, 12, 8.0f},
    };
    for (const Case& c : cases) {
        float z = c.start;
        for (int i = 0; i < c.times; ++i)
            z = c.step(z);
        EXPECT_FLOAT_EQ(z, c.expected) << c.name;
    }
    // The whole ladder up from 1.
    const float up[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 32};
    float z = 1.0f;
    for (float expected : up)
        EXPECT_FLOAT_EQ(z = ZoomIn(z), expected);
}

TEST(ZoomMath, ZoomToolStep)
{
    // The tool's steps have their own function and need not match the commands: 31.5 in gives 31
    // here.
    struct Case {
        bool in;
        float from, to;
    } cases[] = {{true, 1, 2},        {false, 1, 0.75f},  {true, 0.25f, 0.5f}, {true, 32, 32},
                 {true, 31.5f, 31},   {false, 0.125f, 0.125f}, {false, 3, 2}, {true, 0.5f, 0.75f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ZoomAtPointStep(c.in, c.from), c.to) << c.in << " " << c.from;
}

TEST(ZoomMath, ZoomTextRoundsHalfUp)
{
    // 12.5 rounds up to 13, and the number is padded to five characters before the percent sign.
    EXPECT_EQ(ZoomText(0.125f), "   13 %");
    EXPECT_EQ(ZoomText(1.0f), "  100 %");
    EXPECT_EQ(ZoomText(32.0f), " 3200 %");
    EXPECT_EQ(ZoomText(0.2f), "   20 %");
    EXPECT_EQ(ZoomText(0.75f), "   75 %");
    EXPECT_EQ(ZoomText(2.0f), "  200 %");
}

TEST(ZoomMath, OriginAndConversions)
{
    // The spare space is halved in whole pixels: (301 - 300) / 2 is 0 and (303 - 300) / 2 is 1.
    EXPECT_EQ(ImageOrigin(300, 200, 1.0f, 301, 200), CPoint(0, 0));
    EXPECT_EQ(ImageOrigin(300, 200, 1.0f, 303, 201), CPoint(1, 0));
    EXPECT_EQ(ImageOrigin(100, 50, 1.0f, 300, 200), CPoint(100, 75));
    EXPECT_EQ(ImageOrigin(100, 50, 2.0f, 300, 200), CPoint(50, 50));
    EXPECT_EQ(ImageOrigin(1000, 50, 1.0f, 300, 200), CPoint(0, 75)); // larger: scrolled, not centred

    const CPoint o(50, 50), s(0, 0);
    struct {
        CPoint client, image;
    } toImage[] = {{{50, 50}, {0, 0}}, {{49, 50}, {0, 0}}, {{47, 50}, {-1, 0}}, {{51, 51}, {0, 0}}, {{52, 53}, {1, 1}}};
    // Division truncates toward zero: client x 49 gives -1 / 2, hence 0, and 47 gives -3 / 2,
    // hence -1. A point just left of the image can therefore still map to column 0.
    for (const auto& c : toImage)
        EXPECT_EQ(ClientToImage(c.client, s, o, 2.0f), c.image) << c.client.x << "," << c.client.y;
    // The scaled point is truncated before the origin is added: 3 * 0.5 becomes 1 and 5 * 0.5
    // becomes 2, giving (101, 77).
    EXPECT_EQ(ImageToClient({3, 5}, {0, 0}, {100, 75}, 0.5f), CPoint(101, 77));
}

TEST(ZoomMath, ImageToClientRoundTripsOverZoomsAndScrolls)
{
    const float zooms[] = {0.125f, 0.25f, 0.5f, 0.75f, 1, 2, 3, 7, 16, 32};
    const CPoint scrolls[] = {{0, 0}, {17, 3}, {1000, 2500}};
    const CPoint origins[] = {{0, 0}, {100, 75}};
    for (float z : zooms)
        for (CPoint s : scrolls)
            for (CPoint o : origins)
                for (CPoint p : {CPoint(0, 0), CPoint(1, 1), CPoint(123, 45), CPoint(999, 777)}) {
                    // Below 1 several image pixels share a client pixel: only multiples of 1/zoom come back.
                    const CPoint q = z >= 1.0f ? p : CPoint(p.x - p.x % 8, p.y - p.y % 8);
                    // Multiples of 8 scale to whole client pixels at each zoom below 1 in the
                    // list, so nothing is lost: 123 becomes 120, which is 15 at 0.125 and 90 at
                    // 0.75.
                    EXPECT_EQ(ClientToImage(ImageToClient(q, s, o, z), s, o, z), q) << z << " " << s.x;
                }
}

TEST(ZoomMath, FitClampAndProportionalScroll)
{
    EXPECT_FLOAT_EQ(ClampFitZoom(0.0f), 0.125f);
    EXPECT_FLOAT_EQ(ClampFitZoom(-3.5f), 0.125f);
    EXPECT_FLOAT_EQ(ClampFitZoom(78.4f), 78.4f); // large fits stay
    // 10000 px at 32: the product overflows 32 bits.
    EXPECT_EQ(ScaleScrollPos(320000, 150000, 160000), 300000);
    // With an old range of 0 there is no proportion to take, and the second argument comes back as
    // it is.
    EXPECT_EQ(ScaleScrollPos(500, 20, 0), 20);
}

TEST(ZoomMath, ZoomAtPointBringsTheClickedPixelToTheMiddle)
{
    // 1000 x 800 image at zoom 2 in a 400 x 300 client, clicked image point (100, 200).
    const CPoint s = ZoomAtPointScroll(true, {100, 200}, 1000, 800, 400, 300, 2.0f, false, {});
    // The point's scaled position less half the client size: x is 200 - 200 = 0 and y is 400 - 150
    // = 250.
    EXPECT_EQ(s, CPoint(100 * 2 - 200, 200 * 2 - 150));
    // An image that fits keeps the centring value.
    EXPECT_EQ(ZoomAtPointScroll(true, {10, 10}, 100, 80, 400, 300, 2.0f, false, {}), CPoint(-100, -70));
}
