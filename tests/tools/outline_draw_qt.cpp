/*
 * Draws outlines on a small QImage twice and compares pixels, because an inverting outline is
 * erased by drawing it again over itself.
 */
#include <gtest/gtest.h>

#include "tools/outline_draw_qt.h"

TEST(OutlineDraw, SegmentsCoverBothEndsAndDrawingTwiceRestores)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    const QImage before = image.copy();
    // The first segment runs upward, from y = 10 to y = 3, so end points given in descending order
    // must be covered too.
    const OutlineSegment segs[] = {{5, 10, 5, 3}, {1, 1, 3, 1}};
    const QBrush white(Qt::white);

    DrawOutlineSegments(image, segs, 2, white);
    int changed = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (image.pixel(x, y) != before.pixel(x, y)) {
                ++changed;
                const bool onVertical = x == 5 && y >= 3 && y <= 10;
                const bool onHorizontal = y == 1 && x >= 1 && x <= 3;
                EXPECT_TRUE(onVertical || onHorizontal) << x << "," << y;
                EXPECT_EQ(image.pixelColor(x, y), QColor(245, 55, 225)); // inverted
            }
    // Both end points count: y 3 to 10 is 8 pixels and x 1 to 3 is 3.
    EXPECT_EQ(changed, 8 + 3);

    DrawOutlineSegments(image, segs, 2, white);
    EXPECT_EQ(image, before);

    // The marching-ants pattern also cancels itself, whatever the phase.
    const QBrush ants(MakeMarqueePattern(3));
    DrawOutlineSegments(image, segs, 2, ants);
    DrawOutlineSegments(image, segs, 2, ants);
    EXPECT_EQ(image, before);
    EXPECT_NE(MakeMarqueePattern(0), MakeMarqueePattern(1));
}
