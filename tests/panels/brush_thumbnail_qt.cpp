#include <gtest/gtest.h>

#include "models/brush_shapes.h"
#include "panels/brush_thumbnail_qt.h"

TEST(BrushThumbnail, ShowsTheTipCentredWithItsWidth)
{
    const BrushTip tip = MakeSquareTip(10);
    const QImage plain = MakeTipThumbnail(tip);
    ASSERT_EQ(plain.size(), QSize(30, 30));
    // The square's bottom rows lie below the text band: black on white.
    EXPECT_EQ(plain.pixel(15, 19) & 0xFFFFFF, 0u);
    EXPECT_EQ(plain.pixel(2, 28) & 0xFFFFFF, 0xFFFFFFu);
    auto hasColour = [](const QImage& img, QRgb want) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF))
                    return true;
        return false;
    };
    EXPECT_TRUE(hasColour(plain, qRgb(0, 200, 255)));
    EXPECT_TRUE(hasColour(MakeTipThumbnail(tip, true), qRgb(255, 0, 0)));
    const QImage dab = MakeDabPreview(tip.pCoverage.data(), 10, 10);
    EXPECT_EQ(dab.size(), QSize(48, 48));
    EXPECT_EQ(dab.pixel(24, 27) & 0xFFFFFF, 0u);
}

TEST(BrushThumbnail, TheWidthStaysAboveASmallDab)
{
    // A 6 x 6 tip lies in the middle of the cell; its number is written from
    // the top, clear of it, in the gallery and in the dab preview alike.
    const BrushTip tip = MakeSquareTip(6);
    struct Case {
        QImage img;
        QRgb text;
    } cases[] = {{MakeTipThumbnail(tip), qRgb(0, 200, 255)},
                 {MakeTipThumbnail(tip, true), qRgb(255, 0, 0)},
                 {MakeDabPreview(tip.pCoverage.data(), 6, 6), qRgb(0, 200, 255)}};
    for (const Case& c : cases) {
        int dabTop = c.img.height(), textBottom = -1;
        for (int y = 0; y < c.img.height(); ++y)
            for (int x = 0; x < c.img.width(); ++x) {
                const QRgb p = c.img.pixel(x, y) & 0xFFFFFF;
                if (p == (c.text & 0xFFFFFF))
                    textBottom = std::max(textBottom, y);
                else if (p == 0)
                    dabTop = std::min(dabTop, y);
            }
        ASSERT_GE(textBottom, 0);
        EXPECT_LT(textBottom, dabTop);
    }
}
