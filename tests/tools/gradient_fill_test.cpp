// The gradient fill (shapes, colour modes, compositing, the floating
// selection) and the gradient tool's press, drag and release.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "fake_tool_host.h"
#include "fake_tool_options.h"
#include "test_images.h"
#include "image/blend.h"
#include "image/global_colors.h"
#include "image/undo.h"
#include "tools/gradient_fill.h"
#include "tools/gradient_tool.h"

using namespace tool_test;

namespace {

class GradientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetToolOptions(&options);
        appState->crForeground = RGB(0, 0, 0);
        appState->crBackground = RGB(255, 255, 255);
    }
    void TearDown() override
    {
        SetToolOptions(nullptr);
        SetCustomGradientSource(nullptr);
    }
    CGradientFill Fill(int shape, int sx, int sy, int ex, int ey)
    {
        CGradientFill f;
        options.values["Gradient/G Mode"] = shape;
        f.Init(&img, sx, sy);
        f.m_nEndX = ex;
        f.m_nEndY = ey;
        return f;
    }
    // Renders and blends one fill over the image.
    void Apply(int shape, int sx, int sy, int ex, int ey)
    {
        CGradientFill f = Fill(shape, sx, sy, ex, ey);
        f.Apply();
    }
    ScopedAppState appState;
    FakeToolOptions options;
    CPaintImage img;
};

TEST_F(GradientTest, ShapeFactorOfEachShape)
{
    FillImage(img, 40, 40, RGB(255, 255, 255));
    struct {
        int shape, x, y;
        double t;
    } cases[] = {
        {GRADIENT_LINEAR, 5, 10, 0.0},   // behind the start
        {GRADIENT_LINEAR, 15, 13, 0.5},
        {GRADIENT_LINEAR, 35, 10, 1.0},  // beyond the end
        {GRADIENT_BILINEAR, 5, 10, 0.5}, // symmetric about the start
        {GRADIENT_BILINEAR, 15, 10, 0.5},
        {GRADIENT_BILINEAR, 0, 10, 1.0},
        {GRADIENT_RADIAL, 10, 16, 0.6},
        {GRADIENT_RADIAL, 16, 18, 1.0},
        {GRADIENT_SQUARE, 13, 17, 0.7},
        {GRADIENT_CONICAL_SYMMETRIC, 10, 10, 0.5}, // the start pixel
        {GRADIENT_CONICAL_SYMMETRIC, 20, 10, 0.0},
        {GRADIENT_CONICAL_SYMMETRIC, 10, 20, std::acos(0.0) / 3.14},
        {GRADIENT_CONICAL_SYMMETRIC, 0, 10, 1.0},  // pi / 3.14 is clamped
        {GRADIENT_CONICAL_ASYMMETRIC, 10, 10, 0.5},
        {GRADIENT_CONICAL_ASYMMETRIC, 20, 10, 0.0},
        {GRADIENT_CONICAL_ASYMMETRIC, 10, 20, (std::atan2(0.0, 10.0) - std::atan2(1.0, 0.0) + 6.28) / 6.28},
    };
    for (const auto& c : cases) {
        CGradientFill f = Fill(c.shape, 10, 10, 20, 10);
        f.PrepareColors(0, 0, nullptr);
        f.Apply(); // also sets up the geometry
        EXPECT_NEAR(f.ShapeFactor(c.x, c.y), c.t, 1e-12) << c.shape << " at " << c.x << "," << c.y;
    }
    // A zero-length line gives 0 everywhere, whatever the shape.
    for (int shape = 0; shape < 6; ++shape) {
        CGradientFill f = Fill(shape, 10, 10, 10, 10);
        f.Apply();
        EXPECT_EQ(f.ShapeFactor(3, 30), 0.0) << shape;
        EXPECT_EQ(f.ShapeFactor(10, 10), 0.0) << shape;
    }
}

TEST_F(GradientTest, ColourModes)
{
    FillImage(img, 11, 1, RGB(255, 255, 255));
    g_crForeground() = RGB(255, 0, 0);
    g_crBackground() = RGB(0, 0, 255);
    struct {
        int mode;
        int x;
        COLORREF expected;
    } cases[] = {
        {GRADIENT_RGB, 0, RGB(255, 0, 0)}, {GRADIENT_RGB, 10, RGB(0, 0, 255)}, {GRADIENT_RGB, 5, RGB(127, 0, 127)},
        // HSV runs up the hues: yellow, green, cyan on the way (no magenta).
        {GRADIENT_HSV, 0, RGB(255, 0, 0)}, {GRADIENT_HSV, 5, RGB(0, 255, 0)}, {GRADIENT_HSV, 10, RGB(0, 0, 255)},
    };
    for (const auto& c : cases) {
        FillImage(img, 11, 1, RGB(255, 255, 255));
        options.values["Gradient/Color Mode"] = c.mode;
        Apply(GRADIENT_LINEAR, 0, 0, 10, 0);
        EXPECT_EQ(PixelAt(img.m_bmpDisplay, c.x, 0), c.expected) << c.mode << " at " << c.x;
    }
    // HSV from red to blue runs up the hues: yellow at a quarter, cyan at three quarters.
    FillImage(img, 13, 1, RGB(255, 255, 255));
    options.values["Gradient/Color Mode"] = GRADIENT_HSV;
    Apply(GRADIENT_LINEAR, 0, 0, 12, 0);
    const COLORREF yellow = PixelAt(img.m_bmpDisplay, 3, 0), cyan = PixelAt(img.m_bmpDisplay, 9, 0);
    EXPECT_GE(GetRValue(yellow), 254);
    EXPECT_GE(GetGValue(yellow), 254);
    EXPECT_EQ(GetBValue(yellow), 0);
    EXPECT_EQ(GetRValue(cyan), 0);
    EXPECT_GE(GetGValue(cyan), 254);
    EXPECT_GE(GetBValue(cyan), 254);

    // Custom: the panel's gradient.
    auto custom = Gradient::MakeTwoColor(RGB(0, 255, 0), RGB(255, 255, 0));
    SetCustomGradientSource([custom] { return custom; });
    FillImage(img, 11, 1, RGB(0, 0, 0));
    options.values["Gradient/Color Mode"] = GRADIENT_CUSTOM;
    Apply(GRADIENT_LINEAR, 0, 0, 10, 0);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 10, 0), RGB(255, 255, 0));
    // A custom gradient whose segments do not cover 0..1 still paints, from the nearest end.
    auto gappy = std::make_shared<Gradient>();
    gappy->segments.push_back(GradientSegment{0.4, 0.5, 0.6, 1, 0, 0, 1, 0, 0, 1, 1});
    SetCustomGradientSource([gappy] { return gappy; });
    Apply(GRADIENT_LINEAR, 0, 0, 10, 0);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 10, 0), RGB(0, 0, 255));
}

TEST_F(GradientTest, TransparentModePaintsTheForegroundByOneMinusT)
{
    g_crForeground() = RGB(0, 0, 0);
    options.values["Gradient/Color Mode"] = GRADIENT_TRANSPARENT;
    options.values["Gradient/P Mode"] = BLEND_MULTIPLY; // ignored: the foreground is painted
    FillImage(img, 11, 1, RGB(255, 255, 255));
    Apply(GRADIENT_LINEAR, 0, 0, 10, 0);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 5, 0), RGB(128, 128, 128)); // alpha 127
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 10, 0), RGB(255, 255, 255));

    // Half opacity halves the alpha.
    options.values["Gradient/P Mode"] = BLEND_NORMAL;
    options.values["Gradient/Opacity"] = 50;
    FillImage(img, 11, 1, RGB(255, 255, 255));
    Apply(GRADIENT_LINEAR, 0, 0, 10, 0);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 0, 0), RGB(128, 128, 128)); // alpha mul(255, 127) = 127

    // Dissolve: the alpha is (1 - t) squared where a pixel is kept, 0 elsewhere.
    options.values["Gradient/P Mode"] = BLEND_DISSOLVE;
    options.values["Gradient/Opacity"] = 100;
    FillImage(img, 64, 64, RGB(255, 255, 255));
    Apply(GRADIENT_LINEAR, 0, 0, 0, 2); // rows 0, 1, 2: t = 0, 0.5, 1
    std::set<int> seen;
    for (int x = 0; x < 64; ++x) {
        EXPECT_EQ(PixelAt(img.m_bmpDisplay, x, 0), RGB(0, 0, 0));
        seen.insert(GetRValue(PixelAt(img.m_bmpDisplay, x, 1)));
        EXPECT_EQ(PixelAt(img.m_bmpDisplay, x, 2), RGB(255, 255, 255));
    }
    EXPECT_EQ(seen, (std::set<int>{192, 255})); // 255 - mul3(127, 127, 255) = 192, or untouched
}

TEST_F(GradientTest, OpacityOutOfRangeIsHeldToTheRange)
{
    options.values["Gradient/Opacity"] = 400;
    FillImage(img, 11, 1, RGB(255, 255, 255));
    g_crForeground() = RGB(10, 20, 30);
    g_crBackground() = RGB(10, 20, 30);
    Apply(GRADIENT_LINEAR, 0, 0, 10, 0);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 3, 0), RGB(10, 20, 30));
    options.values["Gradient/Opacity"] = -40;
    FillImage(img, 11, 1, RGB(255, 255, 255));
    Apply(GRADIENT_LINEAR, 0, 0, 10, 0);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 3, 0), RGB(255, 255, 255));
}

TEST_F(GradientTest, FloatingSelectionTakesTheFillThroughItsMask)
{
    FillImage(img, 20, 20, RGB(255, 255, 255));
    // Selected: columns 5..9 of rows 5..14; the left half of the lifted rect is unselected.
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 10; ++x)
            img.m_pMask[y * 20 + x] = 255;
    img.LiftBox(CRect(0, 5, 10, 15));
    ASSERT_TRUE(img.HasFloatingSelection());
    const Bitmap base = img.m_bmpBase;
    g_crForeground() = g_crBackground() = RGB(0, 0, 255);
    Apply(GRADIENT_LINEAR, 0, 0, 19, 19);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inRect = x < 10 && y >= 5 && y < 15;
            const COLORREF shown = PixelAt(img.m_bmpDisplay, x, y);
            if (!inRect || x < 5)
                EXPECT_EQ(shown, PixelAt(base, x, y)) << x << "," << y;
            else
                EXPECT_EQ(shown, RGB(0, 0, 255)) << x << "," << y;
            if (inRect) { // the floating pixels take the fill even where unselected
                EXPECT_EQ(PixelAt(img.m_bmpFloat, x, y - 5), RGB(0, 0, 255));
            }
        }
    EXPECT_EQ(img.m_bmpBase, base);
}

TEST_F(GradientTest, ToolRecordsOneStepAndPaintsOnRelease)
{
    FillImage(img, 30, 20, RGB(255, 255, 255));
    FakeToolHost host;
    host.image = &img;
    host.origin = {100, 50};
    CGradientTool tool;
    const auto rows = img.GetHistoryCodes().size();

    // A click without a drag: no step, no pixels.
    const Bitmap before = img.m_bmpDisplay;
    tool.OnLButtonDown(&host, MK_LBUTTON, {110, 55});
    tool.OnLButtonUp(&host, 0, {110, 55});
    EXPECT_EQ(img.GetHistoryCodes().size(), rows);
    EXPECT_EQ(img.m_bmpDisplay, before);
    EXPECT_FALSE(host.capture);

    // A drag that leaves the image: the line is clamped to its border; the
    // rubber line follows the pointer and goes at the release.
    tool.OnLButtonDown(&host, MK_LBUTTON, {100, 50});
    tool.OnMouseMove(&host, MK_LBUTTON, {400, 50});
    ASSERT_NE(host.overlay.Get(OverlayKey::kTool), nullptr);
    EXPECT_EQ(host.overlay.Get(OverlayKey::kTool)->front().points[1], CPoint(400, 50));
    EXPECT_EQ(tool.m_pFill->m_nEndX, 30);
    tool.OnLButtonUp(&host, 0, {400, 50});
    EXPECT_TRUE(host.overlay.IsEmpty());
    EXPECT_EQ(img.GetHistoryCodes().size(), rows + 1);
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 0, 5), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 29, 5), RGB(246, 246, 246)); // t = 29/30
    EXPECT_EQ(img.m_bmpBase, img.m_bmpDisplay);
    EXPECT_EQ(img.CheckInvariants(), "");

    // Undo gives the image back.
    ASSERT_TRUE(UndoLastStep(&img));
    EXPECT_EQ(img.m_bmpDisplay, before);

    // A press on a view without an image does nothing, nor does what follows.
    FakeToolHost empty;
    tool.OnLButtonDown(&empty, MK_LBUTTON, {1, 1});
    tool.OnMouseMove(&empty, MK_LBUTTON, {5, 5});
    tool.OnLButtonUp(&empty, 0, {5, 5});
    EXPECT_FALSE(tool.m_bButtonDown);
    EXPECT_TRUE(empty.overlay.IsEmpty());
}

} // namespace

TEST_F(GradientTest, FastFillEqualsThePerPixelRule)
{
    // Every shape and colour mode, lines in every direction, starts off the
    // image, and two opacities, over random pixels: the fill's bytes must be
    // those of the per-pixel shape, colour and weighted step.
    struct Line {
        int sx, sy, ex, ey;
    };
    const Line lines[] = {{20, 15, 80, 50},  {80, 50, 20, 15}, {30, 10, 30, 55}, {30, 40, 30, 2},
                          {5, 30, 90, 30},   {90, 30, 5, 30},  {-40, -7, 60, 70}, {130, 80, 40, 3},
                          {48, 30, 49, 30},  {10, 50, 400, -300}};
    const int shapes[] = {GRADIENT_LINEAR, GRADIENT_BILINEAR, GRADIENT_RADIAL, GRADIENT_SQUARE,
                          GRADIENT_CONICAL_SYMMETRIC, GRADIENT_CONICAL_ASYMMETRIC};
    const std::pair<int, int> sizes[] = {{97, 61}, {611, 433}}; // the second on several threads
    for (const auto& [w, h] : sizes) {
        FillImage(img, w, h, RGB(0, 0, 0));
        std::uint32_t seed = 5;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w * 3; ++x) {
                seed = seed * 1664525u + 1013904223u;
                img.m_bmpDisplay.RowPtr(y)[x] = BYTE(seed >> 24);
            }
        img.m_bmpBase = img.m_bmpDisplay;
        const Bitmap base = img.m_bmpBase;
        g_crForeground() = RGB(13, 200, 77);
        g_crBackground() = RGB(250, 3, 128);
        for (int mode : {GRADIENT_RGB, GRADIENT_TRANSPARENT, GRADIENT_HSV})
            for (int opacity : {100, 37})
                for (int shape : shapes)
                    for (const Line& line : lines) {
                        if (w > 100 && (shape > GRADIENT_SQUARE || mode == GRADIENT_HSV))
                            continue; // the plain path: once is enough
                        options.values["Gradient/Color Mode"] = mode;
                        options.values["Gradient/Opacity"] = opacity;
                        img.m_bmpDisplay = base;
                        CGradientFill f = Fill(shape, line.sx, line.sy, line.ex, line.ey);
                        f.Apply();
                        const int alphaScale = opacity * 255 / 100;
                        std::vector<BYTE> layer(std::size_t(w) * 4);
                        int wrong = 0;
                        for (int y = 0; y < h; ++y) {
                            f.RenderRow(y, layer.data());
                            for (int x = 0; x < w; ++x) {
                                const BYTE* l = &layer[std::size_t(x) * 4];
                                const bool tr = mode == GRADIENT_TRANSPARENT;
                                const int alpha = INT_MULT(tr ? l[0] : l[3], alphaScale);
                                const BYTE* b = base.RowPtr(y) + x * 3;
                                const BYTE* d = img.m_bmpDisplay.RowPtr(y) + x * 3;
                                const int r = tr ? GetRValue(g_crForeground()) : l[0];
                                const int g = tr ? GetGValue(g_crForeground()) : l[1];
                                const int bl = tr ? GetBValue(g_crForeground()) : l[2];
                                wrong += d[2] != WeightedStep(b[2], r, alpha) || d[1] != WeightedStep(b[1], g, alpha) ||
                                         d[0] != WeightedStep(b[0], bl, alpha);
                            }
                        }
                        EXPECT_EQ(wrong, 0) << w << "x" << h << " mode " << mode << " opacity " << opacity
                                            << " shape " << shape << " line " << line.sx << "," << line.sy << " "
                                            << line.ex << "," << line.ey;
                    }
    }
}
