/*
 * Checks a vertical slider in two layers: its geometry as plain arithmetic without a widget, then
 * the live widget under simulated mouse and keys. PosFromY turns pointer heights into positions
 * and ThumbY turns positions into thumb tops, with the maximum at the top. The fixture's slider is
 * 266 pixels high over 0 to 255, so one pixel of thumb travel is one position. Scroll
 * notifications are posted, so the tests drain them before comparing.
 */
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/bitmap_slider.h"
#include "scroll_log.h"

namespace {

constexpr UINT kThumb = 5000; // 6 x 11 arrowhead

TEST(BitmapSliderGeometryTest, PositionsFromPointerAndThumbTops)
{
    // The colour picker's slider: client 20 x 266, no margin, thumb 6 x 11.
    const BitmapSliderGeometry g{266, 0, 255, 0, 11};
    // 360 steps over the same 255 pixels leave fractions: y 100 puts the thumb top at 95, 95 * 360
    // / 255 is 134.1, and 360 less that comes out as 226.
    const BitmapSliderGeometry hue{266, 0, 360, 0, 11};
    struct {
        const BitmapSliderGeometry* g;
        // The pointer holds the thumb by its middle, 5 pixels below its top, so y 5 gives the
        // maximum and y 260 the minimum. Heights past either end are clamped.
        int y, pos;
    } cases[] = {
        {&g, 5, 255}, {&g, 260, 0}, {&g, 100, 160}, {&g, -300, 255}, {&g, 2000, 0},
        {&hue, 100, 226}, {&hue, 5, 360}, {&hue, 260, 0},
    };
    for (auto c : cases) {
        int pos = -1;
        ASSERT_TRUE(c.g->PosFromY(c.y, &pos));
        EXPECT_EQ(pos, c.pos) << "y=" << c.y << " max=" << c.g->maximum;
    }
    EXPECT_EQ(g.ThumbY(255), 0); // maximum at the top
    EXPECT_EQ(g.ThumbY(0), 255);
    EXPECT_EQ(g.ThumbY(100), 155);
    // The margin counts at both ends: 160 - 2 * 3 - 11 = 143, so thumb tops run from 3 to 146.
    const BitmapSliderGeometry offset{160, 50, 150, 3, 11}; // track 143
    EXPECT_EQ(offset.ThumbY(150), 3);
    EXPECT_EQ(offset.ThumbY(50), 146);

    // An empty range or a client too small for the thumb moves nothing.
    for (const BitmapSliderGeometry& bad : {BitmapSliderGeometry{266, 7, 7, 0, 11},
                                            BitmapSliderGeometry{10, 0, 255, 0, 11},
                                            BitmapSliderGeometry{266, 9, 3, 0, 11}}) {
        // A failed PosFromY must leave its output untouched. The second case fails because its
        // travel is 10 - 11 = -1.
        int p = 42;
        EXPECT_FALSE(bad.PosFromY(100, &p));
        EXPECT_EQ(p, 42);
        EXPECT_EQ(bad.ThumbY(42), 0);
    }
}

TEST(BitmapSliderGeometryTest, TrackLine)
{
    const BitmapSliderGeometry g{160, 50, 150, 0, 11}; // the browser page's slider, 15 x 160
    const auto line = g.TrackLine(0);
    // The line ends where the thumb's middle lies at each extreme: 0 + 5 = 5 and 160 - 11 + 5 =
    // 154.
    EXPECT_EQ(line[0], QPoint(0, 5));
    EXPECT_EQ(line[1], QPoint(4, 5));
    EXPECT_EQ(line[2], QPoint(4, 154));
    EXPECT_EQ(line[3], QPoint(0, 154));
}

class BitmapSliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.resize(100, 300);
        // The parent widget owns the slider and deletes it.
        slider = new CBitmapSlider(&parent);
        slider->setGeometry(10, 10, 20, 266);
        slider->SetRange(0, 255);
        slider->SetPos(0);
        slider->SetUp(0, kThumb, kThumb, kThumb, 0, 0, 0, 6, 11);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        // Made last, so that it starts empty after the set-up.
        spy = std::make_unique<QSignalSpy>(slider, &CBitmapSlider::scrolled);
    }
    QWidget parent;
    CBitmapSlider* slider = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(BitmapSliderTest, DragTracksAndReleaseReportsThePosition)
{
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(10, 100));
    EXPECT_EQ(spy->count(), 0) << "notifications are posted, not sent";
    EXPECT_EQ(slider->GetPos(), 160);
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_EQ(Drain(*spy), (Scrolls{{TB_THUMBTRACK, 160}}));
    QTest::mouseMove(slider, QPoint(10, -50));
    EXPECT_EQ(Drain(*spy), (Scrolls{{TB_THUMBTRACK, 255}}));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(10, 400));
    // The release first tracks to its own height, y 400 clamped to position 0, then reports the
    // final position.
    EXPECT_EQ(Drain(*spy), (Scrolls{{TB_THUMBTRACK, 0}, {TB_THUMBPOSITION, 0}}));
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_TRUE(slider->hasFocus());
}

TEST_F(BitmapSliderTest, UnchangedPositionPostsNothing)
{
    slider->SetPos(160);
    // Only x changes in this drag; y 100 maps to 160, the position already set, so even the
    // release posts nothing.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(3, 100));
    QTest::mouseMove(slider, QPoint(15, 100));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(15, 100));
    EXPECT_EQ(Drain(*spy), Scrolls{});
    // Setting the position from code notifies nobody either.
    slider->SetPos(3);
    EXPECT_EQ(Drain(*spy), Scrolls{});
}

TEST_F(BitmapSliderTest, KeysPostEvenWithoutAChange)
{
    slider->SetPos(0);
    QTest::keyClick(slider, Qt::Key_Left); // at the minimum: stays, still posts
    EXPECT_EQ(Drain(*spy), (Scrolls{{TB_LINEUP, 0}, {TB_ENDTRACK, 0}}));
    QTest::keyClick(slider, Qt::Key_PageDown); // a page is a fifth of the range
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_PageUp);
    QTest::keyClick(slider, Qt::Key_End);
    QTest::keyClick(slider, Qt::Key_Home);
    // The five keys are drained together, which checks their order too: 255 / 5 = 51, then 52,
    // then 52 - 51 = 1, then both ends.
    EXPECT_EQ(Drain(*spy), (Scrolls{{TB_PAGEDOWN, 51}, {TB_ENDTRACK, 51}, {TB_LINEDOWN, 52}, {TB_ENDTRACK, 52},
                          {TB_PAGEUP, 1}, {TB_ENDTRACK, 1}, {TB_BOTTOM, 255}, {TB_ENDTRACK, 255},
                          {TB_TOP, 0}, {TB_ENDTRACK, 0}}));
}

TEST_F(BitmapSliderTest, PaintsTheThumbAtItsPositionOnTheFaceColour)
{
    QPalette pal = slider->palette();
    pal.setColor(QPalette::Button, QColor(10, 200, 30));
    slider->setPalette(pal);
    slider->SetPos(255);
    QImage img = slider->grab().toImage();
    EXPECT_EQ(slider->ThumbY(), 0);
    EXPECT_EQ(img.pixelColor(0, 5), QColor(Qt::black)); // the arrowhead's tip
    EXPECT_EQ(img.pixelColor(0, 0), QColor(10, 200, 30)); // grey mapped to the face
    // Right of the 6 pixel wide thumb, so bare background.
    EXPECT_EQ(img.pixelColor(12, 100), QColor(10, 200, 30));
    slider->SetPos(0);
    img = slider->grab().toImage();
    EXPECT_EQ(slider->ThumbY(), 255);
    // Thumb top 255 plus 5 rows down to the tip.
    EXPECT_EQ(img.pixelColor(0, 260), QColor(Qt::black));
}

TEST_F(BitmapSliderTest, TrackLineIsDrawnWithoutAChannelImage)
{
    auto* s = new CBitmapSlider(&parent);
    s->setGeometry(40, 10, 15, 160);
    s->SetRange(50, 150);
    s->SetPos(150);
    s->SetUp(0, kThumb, kThumb, kThumb, 0, 5, 1, 6, 11);
    const QImage img = s->grab().toImage();
    EXPECT_EQ(img.pixelColor(0, 5), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(4, 80), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(0, 154), QColor(Qt::black));
    // Between the line's open side and its vertical stroke at x 4: an outline, not a filled box.
    EXPECT_NE(img.pixelColor(2, 80), QColor(Qt::black));
}

} // namespace
