// The preview box geometry: zoom steps in single precision, the two layout
// rules, panning, and the window the filter renders never leaving the image.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "filters/preview_viewport.h"

using filters::PreviewViewport;

namespace {

void ExpectRect(const CRect& rc, int l, int t, int r, int b)
{
    EXPECT_EQ(rc.left, l);
    EXPECT_EQ(rc.top, t);
    EXPECT_EQ(rc.right, r);
    EXPECT_EQ(rc.bottom, b);
}

void ExpectWindowInside(const PreviewViewport& v)
{
    const CRect w = v.RenderWindow();
    ASSERT_GE(w.left, 0);
    ASSERT_GE(w.top, 0);
    ASSERT_LE(w.right, v.Width().D);
    ASSERT_LE(w.bottom, v.Height().D);
    ASSERT_GT(w.Width(), 0);
    ASSERT_GT(w.Height(), 0);
}

} // namespace

TEST(PreviewViewport, LayoutExamples)
{
    PreviewViewport v;
    v.SetImageSize(1000, 800);
    ExpectRect(v.SourceRect(), 425, 325, 575, 475);
    ExpectRect(v.DestRect(), 10, 10, 160, 160);
    ASSERT_TRUE(v.ZoomIn());
    EXPECT_EQ(v.Zoom(), 1.2000000476837158f);
    EXPECT_EQ(v.Width().V, 124);
    ExpectRect(v.SourceRect(), 438, 338, 562, 462);

    // Smaller than the box: whole and centred, nothing to pan.
    v.SetImageSize(100, 80);
    ExpectRect(v.DestRect(), 35, 45, 135, 125);
    EXPECT_FALSE(v.IsPannable());
    v.BeginDrag(50, 50);
    EXPECT_FALSE(v.DragTo(90, 90));
    ExpectRect(v.RenderWindow(), 0, 0, 100, 80);

    // Exactly 150 wide fills the width; a horizontal drag leaves it in place.
    v.SetImageSize(150, 400);
    v.BeginDrag(80, 80);
    v.DragTo(20, 80);
    EXPECT_EQ(v.RenderWindow().left, 0);

    // An odd view: the painted source is the whole render, never a column
    // narrower (which the paint would stretch over the box by one).
    v.SetImageSize(101, 60);
    ExpectRect(v.SourceRect(), 0, 0, 101, 60);
    ExpectRect(v.DestRect(), 34, 55, 135, 115);
}

TEST(PreviewViewport, ZoomLabelsDriftInSinglePrecision)
{
    PreviewViewport v;
    v.SetImageSize(500, 500);
    std::vector<unsigned> up;
    while (v.ZoomIn())
        up.push_back(v.ZoomPercent());
    ASSERT_EQ(up.size(), 46u);
    EXPECT_EQ(up.front(), 120u);
    const auto at440 = std::find(up.begin(), up.end(), 440u);
    ASSERT_NE(at440, up.end());
    EXPECT_EQ(*(at440 + 1), 459u);
    EXPECT_EQ(*(at440 + 2), 479u);
    EXPECT_EQ(up.back(), 1019u);
    EXPECT_EQ(v.ZoomLabel(), "1019%");

    // From the top down to the label 100: not exactly 1, so a label press resets.
    while (v.ZoomPercent() != 100u)
        ASSERT_TRUE(v.ZoomOut());
    EXPECT_EQ(v.Zoom(), 1.0000002f);
    EXPECT_TRUE(v.ResetZoom());
    EXPECT_EQ(v.Zoom(), 1.0f);
    EXPECT_FALSE(v.ResetZoom());

    std::vector<unsigned> down;
    while (v.ZoomOut())
        down.push_back(v.ZoomPercent());
    EXPECT_EQ(down, (std::vector<unsigned>{80, 60, 40, 20}));
    EXPECT_EQ(v.ZoomLabel(), "20%");
}

TEST(PreviewViewport, ResetAfterPanningToACornerStaysInside)
{
    PreviewViewport v;
    v.SetImageSize(400, 300);
    for (int i = 0; i < 10; ++i)
        v.ZoomIn();
    v.BeginDrag(100, 100);
    v.DragTo(-5000, -5000); // drag far: the view sticks to the bottom-right corner
    EXPECT_EQ(v.RenderWindow().right, 400);
    EXPECT_EQ(v.RenderWindow().bottom, 300);
    ASSERT_TRUE(v.ResetZoom());
    ExpectWindowInside(v);
    EXPECT_EQ(v.RenderWindow().right, 400);
}

TEST(PreviewViewport, RandomZoomPanResetKeepsTheWindowInsideTheImage)
{
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        const int box = round % 3 == 0 ? 180 : 150;
        PreviewViewport v(box);
        v.SetImageSize(1 + static_cast<int>(rng() % 2000), 1 + static_cast<int>(rng() % 2000));
        ExpectWindowInside(v);
        int x = 80, y = 80;
        for (int step = 0; step < 60; ++step) {
            switch (rng() % 5) {
            case 0: v.ZoomIn(); break;
            case 1: v.ZoomOut(); break;
            case 2: v.ResetZoom(); break;
            case 3:
                x = 10 + static_cast<int>(rng() % box);
                y = 10 + static_cast<int>(rng() % box);
                v.BeginDrag(x, y);
                break;
            default:
                x += static_cast<int>(rng() % 801) - 400;
                y += static_cast<int>(rng() % 801) - 400;
                v.DragTo(x, y);
                break;
            }
            ExpectWindowInside(v);
            ASSERT_LE(v.Width().S, box);
            ASSERT_LE(v.Height().S, box);
        }
    }
}
