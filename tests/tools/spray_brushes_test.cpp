#include "retouch_fixture.h"
#include "../image/image_fixtures.h"

#include "image/undo.h"
#include "models/picture_brush.h"
#include "tools/spray_brushes.h"

using namespace retouch;

namespace {

// A picture of frames, each s x s of one colour with a full mask; frame i
// colour (10 + i, 20 + i, 30 + i) unless split, where the left half is red
// and the right half blue.
PictureBrush MakePicture(int frames, int w, int h, bool split = false)
{
    PictureBrush p;
    p.nFrames = frames;
    p.nWidth = w;
    p.nHeight = h;
    p.xAxis[0] = w / 2.0;
    p.yAxis[1] = h / 2.0;
    for (int f = 0; f < frames; ++f) {
        p.ppMask.emplace_back(std::size_t(w) * h, 255);
        std::vector<BYTE> c(std::size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE* q = c.data() + (std::size_t(y) * w + x) * 3;
                if (split) {
                    q[0] = x < w / 2 ? 255 : 0;
                    q[1] = 0;
                    q[2] = x < w / 2 ? 0 : 255;
                } else {
                    q[0] = BYTE(10 + f);
                    q[1] = BYTE(20 + f);
                    q[2] = BYTE(30 + f);
                }
            }
        p.ppColor.push_back(std::move(c));
    }
    return p;
}

void ChoosePicture(const PictureBrush& p, int size)
{
    ThePictureBrush().m_nBrushSize = size;
    ThePictureBrush().Choose(0, p);
    ThePictureBrush().Rescale();
}

class SprayTest : public BrushTest {};

} // namespace

TEST(Airbrush, OpacityIsTheTruncatedShareOfThePressure)
{
    struct {
        int opacity, pressure, want;
    } cases[] = {{100, 80, 204}, {100, 50, 127}, {100, 1, 2}, {50, 100, 127}, {250, 100, 255}, {100, 0, 2}};
    for (auto c : cases)
        EXPECT_EQ(CAirbrushStroke::SprayOpacity(c.opacity, c.pressure), c.want) << c.opacity << " " << c.pressure;
}

TEST_F(SprayTest, TimerTicksAtRestBuildUpAtTheLastPointAndStopAtTheRelease)
{
    CPaintImage img;
    FillImage(img, 40, 40, RGB(255, 255, 255));
    host.image = &img;
    options.values["Air Brush/Pressure"] = 20; // opacity 51: room to build up
    CAirbrushTool air;
    air.OnLButtonDown(&host, MK_LBUTTON, {10, 10});
    air.OnMouseMove(&host, MK_LBUTTON, {20, 20});
    ASSERT_EQ(host.timers.count(CAirbrushTool::kSprayTimer), 1u);
    EXPECT_EQ(host.timers[CAirbrushTool::kSprayTimer], 200u);
    int last = GetRValue(PixelAt(img.m_bmpDisplay, 20, 20));
    const int untouched = GetRValue(PixelAt(img.m_bmpDisplay, 30, 30));
    for (int i = 0; i < 5; ++i) {
        air.OnTimer(&host, 77); // any id
        const int now = GetRValue(PixelAt(img.m_bmpDisplay, 20, 20));
        EXPECT_LT(now, last) << i;
        last = now;
    }
    EXPECT_EQ(GetRValue(PixelAt(img.m_bmpDisplay, 30, 30)), untouched);
    air.OnLButtonUp(&host, 0, {20, 20});
    EXPECT_TRUE(host.timers.empty());
    EXPECT_EQ(img.m_bmpBase, img.m_bmpDisplay);
    // Ticks after the release paint nothing.
    const Bitmap after = img.m_bmpDisplay;
    air.OnTimer(&host, 1);
    EXPECT_EQ(img.m_bmpDisplay, after);

    // Switching tools mid-press stops the spray and commits the stroke as one step.
    const std::size_t steps = img.m_undoList.size();
    air.OnLButtonDown(&host, MK_LBUTTON, {5, 30});
    ASSERT_FALSE(host.timers.empty());
    air.Deactivate();
    EXPECT_TRUE(host.timers.empty());
    EXPECT_EQ(img.m_undoList.size(), steps + 1);
    EXPECT_EQ(img.m_bmpBase, img.m_bmpDisplay);
}

TEST_F(SprayTest, FloatingSelectionGetsNoTimerAndTakesThePaintAtTheRelease)
{
    CPaintImage img;
    FillImage(img, 30, 30, RGB(255, 255, 255));
    image_test::SelectAndLift(img, CRect(10, 10, 20, 20));
    const Bitmap base = img.m_bmpBase, fl = img.m_bmpFloat;
    host.image = &img;
    CAirbrushTool air;
    air.OnLButtonDown(&host, MK_LBUTTON, {15, 15});
    EXPECT_TRUE(host.timers.empty());
    air.OnTimer(&host, 0x4D51); // the marquee's tick paces the spray
    air.OnLButtonUp(&host, 0, {15, 15});
    EXPECT_EQ(img.m_bmpBase, base);
    EXPECT_FALSE(img.m_bmpFloat == fl);
    // The floating bitmap holds what the display shows at its place.
    EXPECT_EQ(PixelAt(img.m_bmpFloat, 5, 5), PixelAt(img.m_bmpDisplay, 15, 15));
    EXPECT_LT(GetRValue(PixelAt(img.m_bmpFloat, 5, 5)), 100);
}

TEST_F(SprayTest, PhotoBrushStampsTheFramesInTurnAcrossStrokes)
{
    CPaintImage img;
    FillImage(img, 200, 40, RGB(255, 255, 255));
    host.image = &img;
    options.values["Tube/Opacity"] = 100;
    options.values["Tube/Space"] = 100; // one picture size apart
    ChoosePicture(MakePicture(3, 10, 10), 10);
    ASSERT_EQ(g_nPictureFrame(), 0);
    CPhotoBrushTool photo;
    photo.OnLButtonDown(&host, MK_LBUTTON, {10, 20});
    EXPECT_EQ(g_nPictureFrame(), 1);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 10, 20), RGB(10, 20, 30)); // frame 0
    photo.OnMouseMove(&host, MK_LBUTTON, {30, 20});                // the walk: two more dabs
    EXPECT_EQ(g_nPictureFrame(), 3);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 20, 20), RGB(11, 21, 31));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 30, 20), RGB(12, 22, 32));
    photo.OnLButtonUp(&host, 0, {30, 20});
    // The next stroke goes on with frame 3 mod 3 = 0.
    photo.OnLButtonDown(&host, MK_LBUTTON, {100, 20});
    photo.OnLButtonUp(&host, 0, {100, 20});
    EXPECT_EQ(g_nPictureFrame(), 4);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 100, 20), RGB(10, 20, 30));
    // Choosing again restarts at frame 0.
    ChoosePicture(MakePicture(3, 10, 10), 10);
    EXPECT_EQ(g_nPictureFrame(), 0);

    // A dab whose region is empty does not advance the counter.
    CPhotoBrushStroke e;
    Start(e, img, 10, 10);
    EXPECT_EQ(g_nPictureFrame(), 1);
    e.m_dCurX = -50;
    e.Dab();
    EXPECT_EQ(g_nPictureFrame(), 1);
}

TEST_F(SprayTest, PhotoDabsCutAtTheLeftOrTopShowTheFarPartOfTheFrame)
{
    CPaintImage img;
    FillImage(img, 60, 60, RGB(0, 255, 0));
    options.values["Tube/Opacity"] = 100;
    ChoosePicture(MakePicture(1, 20, 20, true), 20); // left red, right blue
    struct {
        double x, y;
        int px, py;
        COLORREF want;
    } cases[] = {
        {2, 30, 5, 30, RGB(0, 0, 255)},   // cut at the left: frame columns 8..19 show
        {58, 30, 52, 30, RGB(255, 0, 0)}, // cut at the right: frame columns 0..11 show
        {30, 30, 25, 30, RGB(255, 0, 0)}, // whole: red left of the centre
        {30, 30, 35, 30, RGB(0, 0, 255)},
    };
    for (auto c : cases) {
        CPhotoBrushStroke e;
        Start(e, img, c.x, c.y);
        EXPECT_EQ(PixelAt(img.m_bmpDisplay, c.px, c.py), c.want) << c.x;
        img.m_bmpDisplay = img.m_bmpBase;
    }
}

TEST_F(SprayTest, PhotoBrushWithoutAPictureDoesNothingAndSaysWhy)
{
    CPaintImage img;
    FillImage(img, 30, 30, RGB(255, 255, 255));
    const Bitmap before = img.m_bmpDisplay;
    host.image = &img;
    const std::size_t steps = img.m_undoList.size();
    CPhotoBrushTool photo;
    Drag(photo, {{5, 5}, {25, 25}});
    EXPECT_EQ(img.m_undoList.size(), steps);
    EXPECT_EQ(img.m_bmpDisplay, before);
    EXPECT_FALSE(host.capture);
    EXPECT_EQ(host.status.size(), 1u);

    // Unranged panel values are held: spacing 0 ends, opacity 300 is full.
    options.values["Tube/Space"] = 0;
    options.values["Tube/Opacity"] = 300;
    ChoosePicture(MakePicture(1, 10, 10), 10);
    Drag(photo, {{5, 5}, {25, 25}});
    EXPECT_EQ(img.m_undoList.size(), steps + 1);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 15, 15), RGB(10, 20, 30));
}
