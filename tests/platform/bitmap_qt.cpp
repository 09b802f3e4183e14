// The Bitmap / Qt painting bridge: Qt sees the bitmap's own rows.
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/bitmap_qt.h"

namespace {

// Checks that a QImage laid over a 24-bit Bitmap reads the bitmap's memory in place, and that
// painting through Qt changes the bitmap itself. Pattern encodes the column in red and the row in
// green, so a wrong offset or swapped channels show up as a wrong colour. A view holds no pixels
// of its own, so the bitmap must outlive it. Bitmap calls take row then column, Qt calls x then y.
Bitmap Pattern(int w, int h)
{
    Bitmap bmp;
    EXPECT_EQ(bmp.Create(w, h, 24), BITMAP_SUCCESS);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bmp.PutPixelColor(y, x, RGB(x * 20, y * 30, 7));
    return bmp;
}

} // namespace

TEST(BitmapQt, ViewSharesTheRowsAndReadsTheSameColours)
{
    const Bitmap bmp = Pattern(5, 3);
    const QImage view = BitmapImageView(bmp);
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(view.constBits(), bmp.Data()); // no copy
    EXPECT_EQ(view.bytesPerLine(), bmp.GetBytesPerLine());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(view.pixel(x, y), qRgb(x * 20, y * 30, 7)) << x << "," << y;

    // A part starts at its own corner, clipped to the bitmap.
    const QImage part = BitmapImageView(bmp, QRect(3, 1, 10, 10));
    ASSERT_EQ(part.size(), QSize(2, 2));
    // Three pixels of three bytes into row 1, hence the offset of 9.
    EXPECT_EQ(part.constBits(), bmp.RowPtr(1) + 9);
    EXPECT_EQ(part.pixel(0, 0), qRgb(60, 30, 7));
    EXPECT_TRUE(BitmapImageView(bmp, QRect(7, 7, 2, 2)).isNull());

    // The copy owns its pixels.
    const QImage copy = BitmapToImage(bmp);
    EXPECT_NE(copy.constBits(), bmp.Data());
    EXPECT_EQ(copy.pixel(4, 2), qRgb(80, 60, 7));
}

TEST(BitmapQt, OtherDepthsAndEmptyBitmapsHaveNoView)
{
    Bitmap grey, empty;
    ASSERT_EQ(grey.Create(4, 4, 8), BITMAP_SUCCESS);
    EXPECT_TRUE(BitmapImageView(grey).isNull());
    EXPECT_TRUE(BitmapImageView(empty).isNull());
    EXPECT_TRUE(BitmapToImage(grey).isNull());
    // The callback must not run at all for a depth that has no view.
    EXPECT_FALSE(PaintIntoBitmap(grey, [](QPainter&) { FAIL() << "nothing to paint on"; }));
}

TEST(BitmapQt, PaintingLandsInTheBitmap)
{
    Bitmap bmp = Pattern(20, 10);
    ASSERT_TRUE(PaintIntoBitmap(bmp, [](QPainter& p) {
        p.fillRect(QRect(2, 3, 4, 2), QColor(250, 10, 100));
        p.setPen(QColor(0, 0, 255));
        p.drawLine(10, 0, 10, 9);
    }));
    EXPECT_EQ(bmp.GetPixelColor(3, 2), RGB(250, 10, 100));
    // The rectangle covers columns 2 to 5 and rows 3 and 4, so this is its last corner.
    EXPECT_EQ(bmp.GetPixelColor(4, 5), RGB(250, 10, 100));
    EXPECT_EQ(bmp.GetPixelColor(5, 2), RGB(40, 150, 7)); // outside the rectangle: untouched
    EXPECT_EQ(bmp.GetPixelColor(9, 10), RGB(0, 0, 255));
    EXPECT_EQ(bmp.GetPixelColor(0, 0), RGB(0, 0, 7));
}
