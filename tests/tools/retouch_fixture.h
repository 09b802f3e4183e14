// Shared pieces of the retouching and effect brush tests: option values a
// test sets, a host that also records status messages and holds an effect
// kind, small drawn images and a drag helper.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fake_tool_host.h"
#include "fake_tool_options.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "models/brush_library.h"
#include "models/brush_shapes.h"
#include "models/color_mixer_state.h"
#include "tools/paint_tool.h"
#include "tools/stroke_engine.h"
#include "tools/tool_options.h"

namespace retouch {

using FakeOptions = FakeToolOptions;

class Host : public FakeToolHost {
public:
    int GetEffectKind() const override { return effectKind; }
    void SetStatusMessage(const std::string& text) override { status.push_back(text); }
    int effectKind = -1;
    std::vector<std::string> status;
};

inline COLORREF PixelAt(const Bitmap& bmp, int x, int y)
{
    const BYTE* p = bmp.RowPtr(y) + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

inline void FillImage(CPaintImage& img, int w, int h, COLORREF c)
{
    img.Create(w, h, 0, 2);
    img.m_bmpDisplay.Fill(c);
    img.m_bmpBase = img.m_bmpDisplay;
}

// Each pixel coloured by f(x, y).
template <class F>
void DrawImage(CPaintImage& img, int w, int h, F f)
{
    FillImage(img, w, h, RGB(0, 0, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.m_bmpDisplay.PutPixelColor(y, x, f(x, y));
    img.m_bmpBase = img.m_bmpDisplay;
}

// Selects and lifts a rectangle as a selection tool does.
inline void Lift(CPaintImage& img, int x, int y, int w, int h)
{
    img.ResetMask();
    for (int r = y; r < y + h; ++r)
        std::memset(img.m_pMask + r * img.m_bmpDisplay.GetWidth() + x, 255, std::size_t(w));
    img.LiftBox(CRect(x, y, x + w, y + h));
}

class BrushTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetToolOptions(&options);
        appState->crForeground = RGB(0, 0, 0);
        appState->crBackground = RGB(255, 255, 255);
        UseTip(MakeSquareTip(5));
    }
    void TearDown() override { SetToolOptions(nullptr); }
    void UseTip(const BrushTip& tip)
    {
        BrushLibrary& lib = TheBrushLibrary();
        lib.m_listTips = {tip};
        lib.m_nCurrentTip = 0;
        ASSERT_TRUE(lib.BuildCurrentDab());
    }
    void Drag(CPaintTool& tool, const std::vector<CPoint>& points, UINT flags = MK_LBUTTON)
    {
        tool.OnLButtonDown(&host, flags, points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            tool.OnMouseMove(&host, flags, points[i]);
        tool.OnLButtonUp(&host, flags & ~UINT(MK_LBUTTON), points.back());
    }
    // An engine on img started at (x, y) (its Begin paints the first dab).
    static void Start(CStrokeEngine& e, CPaintImage& img, double x, double y)
    {
        e.m_pImage = &img;
        e.AllocateBuffers();
        e.Begin(MK_LBUTTON, x, y);
    }
    static void MoveTo(CStrokeEngine& e, double x, double y)
    {
        e.m_dCurX = x;
        e.m_dCurY = y;
        e.Motion();
        e.m_dLastX = e.m_dCurX;
        e.m_dLastY = e.m_dCurY;
    }

    ScopedAppState appState;
    FakeOptions options;
    Host host;
};

} // namespace retouch
