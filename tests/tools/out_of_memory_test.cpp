// Running out of memory as a brush stroke starts: the stroke either starts
// with its undo step or leaves the image and its history exactly as they
// were and says so.
//
// This program's operator new can be told to fail the n-th allocation; the
// test walks n over every allocation the press makes.
#include <gtest/gtest.h>

#include <new>

#include "image/paint_image.h"
#include "platform/string_table.h"
#include "string_ids.h"
#include "retouch_fixture.h"
#include "tools/brush_tools.h"
#include "../out_of_memory.h"

namespace {

// The brush tests' colours, options and square tip.
using StrokeOutOfMemory = retouch::BrushTest;

} // namespace

TEST_F(StrokeOutOfMemory, APressThatCannotRecordItsStepPaintsNothing)
{
    for (const bool brush : {false, true}) {
        SCOPED_TRACE(brush ? "brush" : "pencil");
        int refused = 0;
        long n = 0;
        for (; n < 10000; ++n) {
            SCOPED_TRACE(n);
            CPaintImage img;
            ASSERT_TRUE(img.Create(30, 20, 0, 2));
            FakeToolHost host;
            host.image = &img;
            std::unique_ptr<CStrokeTool> tool;
            if (brush)
                tool = std::make_unique<CBrushTool>();
            else
                tool = std::make_unique<CPencilTool>();
            const Bitmap display = img.m_bmpDisplay, base = img.m_bmpBase;
            const std::vector<int> history = img.GetHistoryCodes();
            bool failed = false, threw = false;
            {
                out_of_memory::FailAllocation fail(n);
                try {
                    tool->OnLButtonDown(&host, MK_LBUTTON, {5, 5});
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                failed = fail.Failed();
            }
            EXPECT_FALSE(threw) << "the press handles its own failure";
            if (tool->m_bStroking) {
                // Started: its step is there, whatever else ran short.
                EXPECT_EQ(img.GetHistoryCodes().size(), history.size() + 1);
                tool->OnMouseMove(&host, MK_LBUTTON, {25, 15});
                tool->OnLButtonUp(&host, 0, {25, 15});
                EXPECT_EQ(img.GetHistoryCodes().size(), history.size() + 1);
                EXPECT_EQ(img.CheckInvariants(), "");
                if (!failed) {
                    EXPECT_FALSE(img.m_bmpDisplay == display) << "the stroke paints";
                    break;
                }
                continue;
            }
            // Not started: nothing changed, and the user was told.
            ++refused;
            EXPECT_TRUE(failed);
            EXPECT_TRUE(img.m_bmpDisplay == display);
            EXPECT_TRUE(img.m_bmpBase == base);
            EXPECT_EQ(img.GetHistoryCodes(), history);
            EXPECT_FALSE(host.capture);
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0], LoadStringRes(IDS_IMAGING_NO_MEMORY));
            // The rest of the gesture finds no stroke.
            tool->OnMouseMove(&host, MK_LBUTTON, {25, 15});
            tool->OnLButtonUp(&host, 0, {25, 15});
            EXPECT_TRUE(img.m_bmpDisplay == display);
            EXPECT_EQ(img.GetHistoryCodes(), history);
        }
        EXPECT_GT(refused, 0) << "some failure points come before the step is whole";
        EXPECT_LT(n, 10000) << "the press completes with memory to spare";
    }
}
