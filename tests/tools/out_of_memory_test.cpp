// Running out of memory in a tool's gesture: a brush stroke either starts
// with its undo step or leaves the image and its history exactly as they
// were and says so, and every tool whose step is recorded at one event and
// painted at later ones keeps every History row when it is refused.
//
// This program's operator new can be told to fail the n-th allocation; the
// tests walk n over every allocation the gesture makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>

#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/string_table.h"
#include "string_ids.h"
#include "retouch_fixture.h"
#include "tools/brush_tools.h"
#include "tools/bucket_tool.h"
#include "tools/gradient_tool.h"
#include "tools/move_crop_tools.h"
#include "tools/retouch_brushes.h"
#include "tools/spray_brushes.h"
#include "tools/transform_tools.h"
#include "../image/kept_history.h"
#include "../out_of_memory.h"

namespace {

// The brush tests' colours, options and square tip.
using StrokeOutOfMemory = retouch::BrushTest;
using ToolOutOfMemory = retouch::BrushTest;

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
            EXPECT_EQ(host.messages[0], OutOfMemoryText(true));
            EXPECT_EQ(host.messageTypes[0], kOutOfMemoryBox);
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

namespace {

// The panels' defaults, read without asking for memory: the walk is the tools'.
class DefaultToolOptions : public ToolOptionValues {
public:
    int GetValue(ToolOptionId option) const override { return option.Def().defaultValue; }
};

// What the view does with an event: a failure that leaves a tool is shown.
template <class Event>
void Guarded(FakeToolHost& host, Event&& event)
{
    try {
        event();
    } catch (const std::bad_alloc&) {
        host.messages.push_back(OutOfMemoryText(false));
    }
}

} // namespace

// Every tool that records its step at the press (or at a commit) and paints
// then or at later events (moves, a timer, the release), refused at each
// allocation of its gesture in turn, with no History rows, a short History,
// a redo row and a full History: refused, the user is told and the picture, its selection
// and every History row are as they were, the rows given back still undo
// and redo, and the History panel never hears of the step; completed, it
// is one step more and undoes to the picture from before. The bucket and
// the gradient record their step with the fill at the release: a release
// refused adds no step at all.
TEST_F(ToolOutOfMemory, ARefusedGestureKeepsEveryHistoryRow)
{
    DefaultToolOptions defaults;
    SetToolOptions(&defaults);
    using Drive = std::function<void(CPaintTool&, FakeToolHost&)>;
    std::size_t toldBeforeRelease = 0;
    const Drive drag = [&toldBeforeRelease](CPaintTool& tool, FakeToolHost& host) {
        Guarded(host, [&] { tool.OnLButtonDown(&host, MK_LBUTTON, {3, 3}); });
        Guarded(host, [&] { tool.OnMouseMove(&host, MK_LBUTTON, {6, 5}); });
        Guarded(host, [&] { tool.OnTimer(&host, 1); }); // the airbrush sprays on
        Guarded(host, [&] { tool.OnMouseMove(&host, MK_LBUTTON, {9, 7}); });
        toldBeforeRelease = host.messages.size();
        Guarded(host, [&] { tool.OnLButtonUp(&host, 0, {9, 7}); });
    };
    const Drive commit = [](CPaintTool& tool, FakeToolHost& host) {
        Guarded(host, [&] { tool.OnLButtonDblClk(&host, MK_LBUTTON, {3, 3}); });
    };
    const struct {
        const char* name;
        std::function<std::unique_ptr<CPaintTool>()> make;
        const Drive& drive;
        bool lifted; // the tool works on a lifted selection
        bool frame;  // inside the transform frame
        bool whole;  // recorded and painted at the release: refused there, no step at all
        int code;
    } gestures[] = {
        {"bucket", [] { return std::make_unique<CPaintBucketTool>(); }, drag, false, false, true, UNDO_BUCKET},
        {"gradient", [] { return std::make_unique<CGradientTool>(); }, drag, false, false, true, UNDO_GRADIENT},
        {"brush", [] { return std::make_unique<CBrushTool>(); }, drag, false, false, false, UNDO_BRUSH},
        {"blur", [] { return std::make_unique<CBlurTool>(); }, drag, false, false, false, UNDO_BLUR_BRUSH},
        {"airbrush", [] { return std::make_unique<CAirbrushTool>(); }, drag, false, false, false, UNDO_AIRBRUSH},
        {"move", [] { return std::make_unique<CMoveTool>(); }, drag, true, false, false, UNDO_SELECT_MOVE},
        {"rotate", [] { return std::make_unique<CSelRotateTool>(); }, commit, true, true, false, UNDO_SEL_ROTATE},
    };
    for (const image_test::KeptHistory history : image_test::kKeptHistories) {
        for (const auto& g : gestures) {
            SCOPED_TRACE(testing::Message() << g.name << image_test::KeptHistoryName(history));
            int refused = 0;
            long n = 0;
            for (; n < 10000; ++n) {
                SCOPED_TRACE(n);
                CPaintImage img;
                ASSERT_NO_FATAL_FAILURE(image_test::MakeKeptHistory(
                    img, history, [&](CPaintImage& i) {
                        // A bright dot under the drag: the pattern is even
                        // enough that a blur would find nothing to soften.
                        std::fill_n(i.m_bmpDisplay.RowPtr(5) + 6 * 3, 3, BYTE(255));
                        i.m_bmpBase = i.m_bmpDisplay;
                        if (g.lifted)
                            image_test::SelectAndLift(i, CRect(2, 2, 7, 6));
                    }));
                FakeToolHost host;
                host.image = &img;
                host.messages.reserve(4);
                std::unique_ptr<CPaintTool> tool = g.make();
                if (g.frame) {
                    ASSERT_TRUE(SetUpTransformFrame(host, img));
                }
                image_test::RecordingObserver panel;
                image_test::ListenAsPanel(img, panel);
                const image_test::ImageSnapshot before(img);
                bool failed = false;
                {
                    out_of_memory::FailAllocation fail(n);
                    g.drive(*tool, host);
                    failed = fail.Failed();
                }
                EXPECT_IMAGE_COHERENT(img);
                if (img.GetHistoryCodes() == before.history) {
                    // Refused: said, and as before with every row.
                    ++refused;
                    EXPECT_TRUE(failed);
                    EXPECT_FALSE(host.messages.empty()) << "a refusal is said";
                    image_test::ExpectHistoryKept(img, before, panel, history);
                } else {
                    // Done: one step more, which the panel heard of and which undoes.
                    if (g.whole) {
                        EXPECT_EQ(host.messages.size(), toldBeforeRelease) << "a release told refused left its step";
                    }
                    EXPECT_EQ(img.GetHistoryCodes().back(), g.code);
                    EXPECT_EQ(panel.rows, img.GetHistoryCodes());
                    EXPECT_EQ(panel.current, img.m_nHistoryIndex);
                    EXPECT_TRUE(UndoLastStep(&img));
                    EXPECT_TRUE(img.m_bmpDisplay == before.display);
                }
                img.RemoveObserver(&panel);
                if (!failed)
                    break;
            }
            EXPECT_GT(refused, 0) << "some failure points refuse the gesture";
            EXPECT_LT(n, 10000) << "the gesture completes with memory to spare";
        }
    }
}
