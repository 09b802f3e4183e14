// Shared pieces of the brush tests: option values a test sets, a host that
// also records status messages and holds an effect kind, a square tip and
// the helpers that drive a stroke.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fake_tool_host.h"
#include "fake_tool_options.h"
#include "test_images.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "models/brush_library.h"
#include "models/brush_shapes.h"
#include "models/color_mixer_state.h"
#include "tools/paint_tool.h"
#include "tools/stroke_engine.h"
#include "tools/tool_options.h"
#include "models/model_state.h"

namespace retouch {

// The brush tests draw and read back with the tool tests' images.
using namespace tool_test;

class Host : public FakeToolHost {
public:
    int GetEffectKind() const override { return effectKind; }
    void SetStatusMessage(const std::string& text) override { status.push_back(text); }
    int effectKind = -1;
    std::vector<std::string> status;
};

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
    ScopedModelState modelState;
    FakeToolOptions options;
    Host host;
};

} // namespace retouch
