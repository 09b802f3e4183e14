/*
 * Tests the sliders from the arithmetic up. The first tests call the geometry, key and gamma
 * functions on plain numbers without a widget; the fixtures then send mouse and key events to real
 * sliders and compare the positions and scrolled signals that follow. Positions change at once but
 * the signals arrive through the event loop, so a test drains the spy or processes events before
 * it counts them. The level sliders' thumb points are written straight into public members to give
 * a known start.
 */
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/control_bitmaps.h"
#include "controls/image_slider.h"
#include "scroll_log.h"

namespace {

TEST(SliderGeometryTest, PositionsAndThumbs)
{
    // The fields are width, minimum, maximum, margin and thumb width, so the track is 141 - 2 * 10
    // - 11 = 110. x = 65 loses the margin and half a thumb, leaving 50, and 50 * 100 / 110 = 45.45
    // is cut to 45; x = 17 gives 1.8, cut to 1. Back again, 10 + 45 * 110 / 100 = 59.5 becomes 59.
    const SliderGeometry g{141, 0, 100, 10, 11}; // track 110
    struct { int x, pos; } cases[] = {{65, 45}, {15, 0}, {0, 0}, {-40, 0}, {125, 100}, {400, 100}, {16, 0}, {17, 1}};
    for (auto c : cases) {
        int pos = -1;
        ASSERT_TRUE(g.PosFromX(c.x, &pos));
        EXPECT_EQ(pos, c.pos) << "x=" << c.x;
    }
    EXPECT_EQ(g.ThumbX(0), 10);
    EXPECT_EQ(g.ThumbX(45), 59);
    EXPECT_EQ(g.ThumbX(100), 120);

    const SliderGeometry neg{141, -50, 50, 10, 11};
    int pos = 99;
    ASSERT_TRUE(neg.PosFromX(15, &pos));
    EXPECT_EQ(pos, -50);
    EXPECT_EQ(neg.ThumbX(-50), 10);

    // An empty range or a track squeezed to nothing moves nothing.
    for (const SliderGeometry& bad : {SliderGeometry{141, 5, 5, 10, 11}, SliderGeometry{31, 0, 100, 10, 11},
                                      SliderGeometry{0, 0, 100, 10, 11}, SliderGeometry{141, 9, 3, 10, 11}}) {
        // The preset 7 shows that a failed call leaves the output alone. The four cases are an
        // empty range, a track of exactly 0 (31 - 20 - 11), a negative track and a reversed range;
        // ThumbX falls back to the margin.
        int p = 7;
        EXPECT_FALSE(bad.PosFromX(60, &p));
        EXPECT_EQ(p, 7);
        EXPECT_EQ(bad.ThumbX(7), 10);
    }
}

TEST(SliderGeometryTest, KeyTable)
{
    // Each row gives the key, the position before and after, and the returned code. At the ends
    // the position is held, as with PageUp from 5 to 0, yet the code is still returned; a key
    // without a slider meaning returns -1.
    struct { int key, pos, newPos, code; } cases[] = {
        {Qt::Key_PageUp, 50, 40, TB_PAGEUP},    {Qt::Key_PageUp, 5, 0, TB_PAGEUP},
        {Qt::Key_PageDown, 50, 60, TB_PAGEDOWN}, {Qt::Key_PageDown, 95, 100, TB_PAGEDOWN},
        {Qt::Key_End, 50, 100, TB_BOTTOM},      {Qt::Key_Home, 50, 0, TB_TOP},
        {Qt::Key_Left, 50, 49, TB_LINEUP},      {Qt::Key_Left, 0, 0, TB_LINEUP},
        {Qt::Key_Right, 50, 51, TB_LINEDOWN},   {Qt::Key_Right, 100, 100, TB_LINEDOWN},
        {Qt::Key_A, 50, 50, -1},
    };
    for (auto c : cases) {
        int p = c.pos;
        EXPECT_EQ(SliderKeyStep(c.key, c.pos, 0, 100, 1, 10, &p), c.code) << c.key;
        EXPECT_EQ(p, c.newPos) << c.key;
    }
}

TEST(SliderGeometryTest, GammaPlacement)
{
    // The results fit black + (white - black) * (1 - log10(gamma)) / 2, rounded: gamma 1 lands
    // half-way, 10 on black and 0.1 on white. For 1e-30 the factor would be 15.5, hence the clamp.
    // A gamma of zero or less returns the last argument.
    EXPECT_EQ(MultiSliderGammaX(0, 254, 1.0, 5), 127);
    EXPECT_EQ(MultiSliderGammaX(0, 255, 1.0, 5), 128); // 127.5 + 0.5
    EXPECT_EQ(MultiSliderGammaX(20, 200, 10.0, 5), 20);
    EXPECT_EQ(MultiSliderGammaX(20, 201, 0.1, 5), 201);
    EXPECT_EQ(MultiSliderGammaX(20, 200, 1e-30, 5), 200); // clamped
    EXPECT_EQ(MultiSliderGammaX(20, 200, 0.0, 77), 77);   // no logarithm: stays
    EXPECT_EQ(MultiSliderGammaX(20, 200, -2.0, 77), 77);
}

class ImageSliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.resize(200, 60);
        slider = new CImageSlider(&parent);
        slider->setGeometry(0, 0, 141, 20);
        slider->SetRange(0, 100);
        // With width 141, margin 10 and an 11-pixel thumb these are the numbers of
        // SliderGeometryTest, so x = 65 means position 45 here too.
        slider->SetUp(0, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, 10, 5, 1, 11, 6);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        spy = std::make_unique<QSignalSpy>(slider, &CImageSlider::scrolled);
    }
    QWidget parent;
    CImageSlider* slider = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(ImageSliderTest, PressFarFromThumbTracksAndReleaseReportsPosition)
{
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(65, 10));
    EXPECT_EQ(spy->count(), 0) << "notifications are posted, not sent";
    EXPECT_EQ(slider->GetPos(), 45);
    EXPECT_EQ(Drain(*spy), (Scrolls{{TB_THUMBTRACK, 45}}));
    QTest::mouseMove(slider, QPoint(-30, 10));
    EXPECT_EQ(Drain(*spy), (Scrolls{{TB_THUMBTRACK, 0}}));
    QTest::mouseMove(slider, QPoint(900, 10));
    EXPECT_EQ(Drain(*spy), (Scrolls{{TB_THUMBTRACK, 100}}));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(900, 10));
    EXPECT_EQ(Drain(*spy), (Scrolls{{TB_THUMBPOSITION, 100}}));
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_TRUE(slider->hasFocus());

    // A click on the current position says nothing.
    slider->SetPos(45);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(65, 10));
    EXPECT_EQ(Drain(*spy), Scrolls{});
}

TEST_F(ImageSliderTest, KeysMoveAndKeyUpEndsTrack)
{
    slider->SetPos(50);
    slider->setPageStep(10);
    // Each click is a press and a release: the press sends the key's code and the release
    // TB_ENDTRACK. The position runs 0, 100, 90, 100, 99, 100.
    QTest::keyClick(slider, Qt::Key_Home);
    QTest::keyClick(slider, Qt::Key_End);
    QTest::keyClick(slider, Qt::Key_PageUp);
    QTest::keyClick(slider, Qt::Key_PageDown);
    QTest::keyClick(slider, Qt::Key_Left);
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(Drain(*spy), (Scrolls{{TB_TOP, 0}, {TB_ENDTRACK, 0}, {TB_BOTTOM, 100}, {TB_ENDTRACK, 100},
                          {TB_PAGEUP, 90}, {TB_ENDTRACK, 90}, {TB_PAGEDOWN, 100}, {TB_ENDTRACK, 100},
                          {TB_LINEUP, 99}, {TB_ENDTRACK, 99}, {TB_LINEDOWN, 100}, {TB_ENDTRACK, 100}}));
    // Setting the position from code notifies nobody.
    slider->SetPos(3);
    EXPECT_EQ(Drain(*spy), Scrolls{});
}

TEST_F(ImageSliderTest, DegenerateSlidersNeverMoveOrDivide)
{
    slider->SetRange(5, 5);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_EQ(slider->GetPos(), 5);
    slider->SetRange(0, 100);
    slider->SetPos(30);
    slider->resize(20, 20); // track below zero
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(15, 10));
    EXPECT_EQ(slider->GetPos(), 30);
    EXPECT_EQ(Drain(*spy), Scrolls{});
    slider->grab(); // paints without trouble
}

TEST_F(ImageSliderTest, PaletteChangeRemapsTheThumbBackground)
{
    QPalette pal = slider->palette();
    pal.setColor(QPalette::Button, QColor(10, 200, 30));
    slider->setPalette(pal);
    const QImage img = slider->grab().toImage();
    // At position 0 the 11 by 6 thumb covers x 10 to 20 and y 5 to 10, so the two pixels tested
    // are its top-left corner and the middle of its bottom row.
    slider->SetPos(0);
    const QImage img0 = slider->grab().toImage();
    // The thumb's light-grey corner now shows the new face colour.
    EXPECT_EQ(img0.pixelColor(10, 5), QColor(10, 200, 30));
    EXPECT_EQ(img0.pixelColor(15, 10), QColor(Qt::black)); // thumb's bottom edge
    EXPECT_FALSE(img.isNull());
}

class LevelSliderTest : public ::testing::Test {
protected:
    void SetUp() override { parent.resize(300, 60); }
    // Called once the slider exists: a child created after its parent is shown stays hidden until
    // it is shown itself.
    void Show()
    {
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    QWidget parent;
};

TEST_F(LevelSliderTest, TwoThumbsKeepTheirDistanceAndTheRange)
{
    auto* s = new C2PtSlider(&parent);
    s->setGeometry(0, 0, 264, 20);
    s->SetRange(0, 255);
    s->SetUp(IDB_LEVELS_BLACK, IDB_LEVELS_WHITE, 0, 5, 1, 11, 6);
    s->m_ptLow = QPoint(0, 0);
    s->m_ptHigh = QPoint(255, 0);
    Show();
    QSignalSpy spy(s, &CImageSlider::scrolled);

    // Dragging the low thumb into the high one stops 2 pixels short.
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(20, 10));
    // In this slider 1 is the low thumb and 0 the high one. The press at 20 less half a thumb, 5,
    // gives 15.
    EXPECT_EQ(s->m_nActive, 1);
    EXPECT_EQ(s->m_ptLow.x(), 15);
    QTest::mouseMove(s, QPoint(262, 10));
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(262, 10));
    EXPECT_EQ(s->m_ptLow.x(), 253);
    EXPECT_EQ(s->m_ptHigh.x(), 255);
    QCoreApplication::processEvents();
    ASSERT_GE(spy.count(), 2);
    EXPECT_EQ(spy.last().at(0).toInt(), TB_THUMBPOSITION);

    // Presses at the very ends never give a level outside 0..255.
    s->m_ptLow = QPoint(100, 0);
    s->m_ptHigh = QPoint(140, 0);
    s->SetPos(128);
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(263, 10));
    EXPECT_EQ(s->m_nActive, 0);
    EXPECT_EQ(s->m_ptHigh.x(), 255);
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(1, 10));
    EXPECT_EQ(s->m_nActive, 1);
    EXPECT_EQ(s->m_ptLow.x(), 0);

    // Equal distance takes the low thumb.
    s->m_ptLow = QPoint(100, 0);
    s->m_ptHigh = QPoint(140, 0);
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(120, 10));
    EXPECT_EQ(s->m_nActive, 1);
}

TEST_F(LevelSliderTest, ThreeThumbsKeepBlackGammaWhiteOrder)
{
    auto* s = new CMultiSlider(&parent);
    s->setGeometry(0, 0, 264, 20);
    s->SetRange(0, 255);
    s->SetUp(IDB_LEVELS_BLACK, IDB_LEVELS_WHITE, IDB_LEVELS_GAMMA, 10, 5, 1, 11, 6);
    s->m_ptBlack = QPoint(0, 2);
    s->m_ptGamma = QPoint(127, 2);
    s->m_ptWhite = QPoint(255, 2);
    Show();
    QSignalSpy spy(s, &CImageSlider::scrolled);

    // Black moves; gamma 1.0 keeps the gamma thumb half-way.
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(9, 10));
    // Here 0 is black, 1 gamma and 2 white, unlike the numbering of the two-thumb slider.
    EXPECT_EQ(s->m_nActive, 0);
    QTest::mouseMove(s, QPoint(105, 10));
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(105, 10));
    EXPECT_EQ(s->m_ptBlack.x(), 100);
    // Half-way between 100 and 255 is 177.5, rounded up to 178.
    EXPECT_EQ(s->m_ptGamma.x(), 178);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 2); // press and move; the release says nothing
    EXPECT_EQ(spy.last().at(0).toInt(), TB_THUMBTRACK);
    EXPECT_EQ(s->GetPos(), 0); // the trackbar position is not the levels'

    // Gamma cannot pass white, white cannot pass black.
    s->m_dGamma = 10.0;
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(183, 10));
    EXPECT_EQ(s->m_nActive, 1);
    QTest::mouseMove(s, QPoint(258, 10));
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(258, 10));
    EXPECT_EQ(s->m_ptGamma.x(), 253);
    // Gamma was left at 253, right beside white at 255; moving it away to 150 makes white clearly
    // the nearest thumb to the next press.
    s->m_ptGamma = QPoint(150, 2);
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(258, 10));
    EXPECT_EQ(s->m_nActive, 2);
    QTest::mouseMove(s, QPoint(20, 10));
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(s->m_ptWhite.x(), 100);
    EXPECT_EQ(s->m_ptGamma.x(), 100); // gamma 10 sits on black

    // A press outside the inner rectangle does nothing.
    QCoreApplication::processEvents();
    // Notifications still queued from the last drag have to be delivered before the clear, or they
    // would be counted against this click.
    spy.clear();
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(2, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
    s->grab();
}

} // namespace
