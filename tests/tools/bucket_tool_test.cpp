// The paint bucket: tolerance on a drawn image, the click at the border, hard
// alpha on palette images, the floating selection and the undo step.
#include <gtest/gtest.h>

#include "fake_tool_host.h"
#include "fake_tool_options.h"
#include "test_images.h"
#include "image/global_colors.h"
#include "image/undo.h"
#include "tools/bucket_tool.h"

using namespace tool_test;

namespace {

class BucketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetToolOptions(&options);
        options.values["Bucket/Opacity"] = 100;
        appState->crForeground = RGB(255, 0, 0);
        host.image = &img;
        host.origin = {10, 10};
    }
    void TearDown() override { SetToolOptions(nullptr); }
    void Click(int x, int y)
    {
        bucket.OnLButtonDown(&host, MK_LBUTTON, {10 + x, 10 + y});
        bucket.OnLButtonUp(&host, 0, {10 + x, 10 + y});
    }
    ScopedAppState appState;
    FakeToolOptions options;
    CPaintImage img;
    FakeToolHost host;
    CPaintBucketTool bucket;
};

TEST_F(BucketTest, ToleranceDecidesHowFarTheFillReaches)
{
    // A row of greys 100, 101, 102, ...: m = the distance from the clicked grey.
    struct {
        int threshold; // panel percent
        int x;         // pixel of grey 100 + x
        int region;    // how much of the fill it takes
    } cases[] = {
        {0, 0, 255}, {0, 1, 255}, {0, 2, 0},     // 0 counts as T = 1
        {1, 2, 255}, {1, 3, 0},                  // 1 % gives T = 2; 1.5 x T is out
        {8, 20, 255}, {8, 25, 128}, {8, 30, 0},  // T = 20: 1.25 x T takes 128
    };
    FillImage(img, 40, 3, RGB(0, 0, 0));
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 3; ++y)
            SetPixel(img, x, y, RGB(100 + x, 100 + x, 100 + x));
    for (const auto& c : cases) {
        options.values["Bucket/Threshold"] = c.threshold;
        bucket.OnLButtonDown(&host, MK_LBUTTON, {10, 11});
        ASSERT_EQ(bucket.m_pRegion.size(), 120u);
        EXPECT_EQ(bucket.m_pRegion[40 + c.x], c.region) << c.threshold << " at " << c.x;
        EXPECT_EQ(bucket.m_pRegion[40 + c.x], bucket.m_pRegion[c.x]);
        bucket.m_pRegion.assign(120, 0); // paint nothing
        bucket.OnLButtonUp(&host, 0, {10, 11});
    }
    // Opacity 100 in Normal mode: the core takes the full colour, the edge part of it.
    options.values["Bucket/Threshold"] = 8;
    Click(0, 1);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 20, 1), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 25, 1), RGB(190, 62, 62)); // 125 + mul(130, 128), 125 - mul(125, 128)
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 30, 1), RGB(130, 130, 130));
    EXPECT_TRUE(bucket.m_pRegion.empty()); // freed at the release
}

TEST_F(BucketTest, FourConnectedRegionOfADrawnImage)
{
    // White with a black frame around (2..7, 2..7) and a diagonal gap at its corner.
    FillImage(img, 12, 12, RGB(255, 255, 255));
    for (int i = 2; i < 8; ++i) {
        SetPixel(img, i, 2, 0);
        SetPixel(img, i, 7, 0);
        SetPixel(img, 2, i, 0);
        SetPixel(img, 7, i, 0);
    }
    SetPixel(img, 7, 7, RGB(255, 255, 255)); // touches outside only diagonally
    Click(4, 4);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 4, 4), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 6, 6), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 2, 4), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 7, 7), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(img.m_bmpBase, img.m_bmpDisplay);

    // A large winding region (a serpentine) fills whole without running out of stack.
    const int w = 801, h = 801;
    FillImage(img, w, h, RGB(255, 255, 255));
    for (int y = 1; y < h; y += 2)
        for (int x = 0; x < w; ++x)
            if ((y / 2) % 2 ? x != 0 : x != w - 1)
                SetPixel(img, x, y, 0);
    Click(0, 0);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, w - 1, h - 1), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 5, 1), RGB(0, 0, 0));
}

TEST_F(BucketTest, EachClickIsOneStepAndTheBorderLineFillsNothing)
{
    FillImage(img, 10, 10, RGB(0, 0, 255));
    const auto rows = img.GetHistoryCodes().size();
    const Bitmap before = img.m_bmpDisplay;
    // The clamp admits column w: outside the image, an empty region.
    Click(50, 3);
    EXPECT_EQ(img.m_bmpDisplay, before);
    EXPECT_EQ(img.GetHistoryCodes().size(), rows + 1);
    EXPECT_EQ(img.GetHistoryCodes().back(), UNDO_BUCKET);
    // Beside the image on the left: clamped to the edge pixel, which fills.
    Click(-5, 3);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 9, 9), RGB(255, 0, 0));
    EXPECT_EQ(img.GetHistoryCodes().size(), rows + 2);
    ASSERT_TRUE(UndoLastStep(&img));
    EXPECT_EQ(img.m_bmpDisplay, before);
    EXPECT_FALSE(host.capture);
}

TEST_F(BucketTest, PaletteImagesTakeHardAlphaGreyImagesSoft)
{
    struct {
        bool indexed;
        int opacity;
        COLORREF expected;
    } cases[] = {
        {true, 40, RGB(100, 100, 100)}, {true, 60, RGB(255, 0, 0)},  // 102 and 153 made hard
        {false, 40, RGB(162, 60, 60)},  {false, 60, RGB(193, 40, 40)}, // 8-bit grey: soft
    };
    for (const auto& c : cases) {
        FillImage(img, 4, 1, RGB(100, 100, 100));
        img.m_nBitsPerPixel = 8;
        img.m_bIndexed = c.indexed ? TRUE : FALSE;
        appState->nImageColors = 256;
        options.values["Bucket/Opacity"] = c.opacity;
        Click(0, 0);
        EXPECT_EQ(PixelAt(img.m_bmpDisplay, 0, 0), c.expected) << c.indexed << " " << c.opacity;
    }
}

TEST_F(BucketTest, FloatingSelectionIsSearchedOnTheCompositeAndPaintedAlone)
{
    FillImage(img, 10, 10, RGB(255, 255, 255));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            img.m_pMask[y * 10 + x] = 255;
    img.LiftBox(CRect(2, 2, 6, 6));
    ASSERT_TRUE(img.HasFloatingSelection());
    // The floating pixels are black: a click on them fills only them.
    img.m_bmpFloat.Fill(RGB(0, 0, 0));
    const Bitmap base = img.m_bmpBase;
    options.values["Bucket/Opacity"] = 50;
    Click(3, 3);
    EXPECT_EQ(PixelAt(img.m_bmpFloat, 0, 0), RGB(127, 0, 0)); // 0 + mul(255, 127)
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 3, 3), RGB(127, 0, 0));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 0, 0), PixelAt(base, 0, 0));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 7, 7), PixelAt(base, 7, 7));
    EXPECT_EQ(img.m_bmpBase, base);
    // A click on the white outside the rectangle finds a region there but paints nothing.
    const Bitmap shown = img.m_bmpDisplay;
    Click(8, 8);
    EXPECT_EQ(img.m_bmpDisplay, shown);
}

} // namespace
