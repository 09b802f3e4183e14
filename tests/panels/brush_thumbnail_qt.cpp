#include <gtest/gtest.h>

#include <vector>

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

TEST(BrushThumbnail, TheWidthStaysClearOfTheDab)
{
    // The number is written from the top, clear of the dab, whatever the
    // tip's size: in the gallery for tips up to ones larger than the cell,
    // and in the dab preview for a small one.
    struct Case {
        QImage img;
        QRgb text;
    };
    std::vector<Case> cases;
    for (int side : {1, 6, 13, 30, 60, 100}) {
        const BrushTip tip = MakeSquareTip(side);
        cases.push_back({MakeTipThumbnail(tip), qRgb(0, 200, 255)});
        cases.push_back({MakeTipThumbnail(tip, true), qRgb(255, 0, 0)});
    }
    const BrushTip small = MakeSquareTip(6);
    cases.push_back({MakeDabPreview(small.pCoverage.data(), 6, 6), qRgb(0, 200, 255)});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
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
        ASSERT_LT(dabTop, c.img.height()) << "the dab is drawn";
        EXPECT_LT(textBottom, dabTop);
    }
}
