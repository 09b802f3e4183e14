// A preview render that runs out of memory, on the render thread or on the
// dialog's own: the dialog lives, the box shows the picture without the
// filter, the message comes once, and the image is untouched.
//
// This program's operator new can be told to fail the n-th allocation; the
// test walks n over every allocation a render makes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "effect_fixture.h"
#include "filterdlg/filter_dialogs.h"
#include "platform/message_sink.h"
#include "platform/parallel_rows.h"
#include "platform/thread_memory.h"
#include "platform/string_table.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"
#include "../out_of_memory.h"
#include "../platform/child_test.h"

namespace {

using PreviewMemory = EffectDialogTest;

// The box's pixels inside the render window.
std::vector<BYTE> Window(const Bitmap& bmp, const CRect& rc)
{
    std::vector<BYTE> out;
    for (int y = rc.top; y < rc.bottom; ++y)
        out.insert(out.end(), bmp.RowPtr(y) + 3 * rc.left, bmp.RowPtr(y) + 3 * rc.right);
    return out;
}

} // namespace

TEST_F(PreviewMemory, ARefusedAllocationShowsThePlainPictureAndSaysSo)
{
    // Blur renders on its own thread, the curtain on the dialog's.
    for (const UINT id : {ID_FILTER_GAUSSIAN_BLUR, ID_FILTER_CURTAIN}) {
        SCOPED_TRACE(id);
        const Bitmap before = image.m_bmpDisplay;
        std::vector<BYTE> plain, filtered;
        CRect window;
        {
            auto dlg = CreateFilterDialog(id, &image);
            window = dlg->Viewport().RenderWindow();
            plain = Window(image.m_bmpDisplay, window);
            Settle(*dlg);
            filtered = Window(dlg->m_bmpPreview, window);
        }
        ASSERT_NE(plain, filtered);

        int failures = 0;
        long n = 0;
        for (; n < 100000; ++n) {
            RecordingMessageSink sink;
            ScopedMessageSink use(&sink);
            auto dlg = CreateFilterDialog(id, &image);
            bool refused = false;
            {
                out_of_memory::FailAllocation fail(n);
                dlg->OnTimer();
                dlg->WaitForRender();
                refused = fail.Failed();
            }
            if (!refused)
                break;
            SCOPED_TRACE(n);
            const std::vector<BYTE> shown = Window(dlg->m_bmpPreview, window);
            if (shown == filtered) {
                EXPECT_TRUE(sink.entries.empty()) << "a render that was not hurt says nothing";
            } else {
                ++failures;
                EXPECT_EQ(shown, plain) << "the picture without the filter";
                ASSERT_EQ(sink.entries.size(), 1u);
                EXPECT_EQ(sink.entries[0].text, OutOfMemoryText(true));
            }
            ASSERT_TRUE(image.m_bmpDisplay == before);
        }
        EXPECT_GT(failures, 0);
        EXPECT_GT(n, 1);
    }
}

TEST_F(PreviewMemory, RendersThatKeepFailingSayItOnce)
{
    for (const UINT id : {ID_FILTER_GAUSSIAN_BLUR, ID_FILTER_CURTAIN}) {
        SCOPED_TRACE(id);
        RecordingMessageSink sink;
        ScopedMessageSink use(&sink);
        auto dlg = CreateFilterDialog(id, &image);
        dlg->SetFilterCall([](CPaintImage&, Bitmap*, Bitmap*, int, int, int, int, const double*, BOOL) {
            throw std::bad_alloc();
        });
        for (int i = 0; i < 3; ++i) {
            dlg->OnTimer();
            dlg->WaitForRender();
        }
        const CRect window = dlg->Viewport().RenderWindow();
        EXPECT_EQ(Window(dlg->m_bmpPreview, window), Window(image.m_bmpDisplay, window));
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].text, OutOfMemoryText(true));
    }
}

// Run by the test below only, in a process of its own: the Gaussian dialog
// over a 24-megapixel picture, opened, rendered, then applied (unless
// PAINT_PREVIEW_STOP is "previewed"), with
// PAINT_PREVIEW_HEADROOM hundredths of the picture's bytes of address space
// left beside the picture (and the step's undo, which holds it).
TEST_F(PreviewMemory, DISABLED_GaussianDialogUnderACeiling)
{
    const char* headroom = std::getenv("PAINT_PREVIEW_HEADROOM");
    const char* result = std::getenv("PAINT_PREVIEW_RESULT");
    ASSERT_TRUE(headroom && result && std::getenv("PAINT_PREVIEW_STOP"));
    // Set up as the program's main sets itself up, before the ceiling.
    ShareOneAllocationArena();
    SizeThreadStacks();
    ParallelRows(64, 1 << 20, [](int, int) {});
    constexpr int w = 6000, h = 4000;
    LoadImage(w, h);
    Bitmap before; // the undo step's share of the picture
    before.Share(image.m_bmpDisplay);
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &was), 0);
    const rlim_t room = rlim_t(std::atoi(headroom)) * (rlim_t(w) * h * 3) / 100;
    const rlimit limit{rlim_t(child_test::StatusKb("VmSize:")) * 1024 + room, was.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    std::string outcome = "refused";
    try {
        auto dlg = CreateFilterDialog(ID_FILTER_GAUSSIAN_BLUR, &image);
        outcome = "opened";
        Settle(*dlg);
        const CRect window = dlg->Viewport().RenderWindow();
        if (Window(dlg->m_bmpPreview, window) != Window(before, window))
            outcome = "previewed";
        if (std::string(std::getenv("PAINT_PREVIEW_STOP")) != "previewed")
            dlg->ApplyToImage([](CPaintImage&, int) {});
        if (outcome == "previewed" && !(image.m_bmpDisplay == before))
            outcome = "applied";
    } catch (const std::bad_alloc&) {
    }
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &was), 0);
    std::ofstream out(result);
    out << outcome << '\n';
    for (const auto& e : sink.entries)
        out << e.text << '\n';
}

// Beside the picture, the Gaussian dialog opens and shows its preview with
// room for one copy of it and a quarter (the work bitmap of a render, then
// the preview's own pixels, never both); OK applies the blur with room for
// the result and the blur's own bands on every core. Without a word either way.
TEST_F(PreviewMemory, GaussianDialogOverALargePictureNeedsOneCopy)
{
    if (!child_test::kCeilingApplies)
        GTEST_SKIP() << "no address-space ceiling under the sanitizer";
    const std::string result = testing::TempDir() + "preview-result";
    const struct {
        const char* hundredths;
        const char* outcome;
    } rows[] = {{"125", "previewed"}, {"200", "applied"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hundredths);
        std::remove(result.c_str());
        ASSERT_TRUE(child_test::Run("PreviewMemory.DISABLED_GaussianDialogUnderACeiling",
                                    {std::string("PAINT_PREVIEW_HEADROOM=") + row.hundredths,
                                     "PAINT_PREVIEW_RESULT=" + result, std::string("PAINT_PREVIEW_STOP=") + row.outcome},
                                    {"PAINT_PREVIEW_"}))
            << "the child ended before it wrote what came of the dialog";
        std::ifstream in(result);
        std::string outcome, rest;
        std::getline(in, outcome);
        for (std::string line; std::getline(in, line);)
            rest += line + "\n";
        EXPECT_EQ(outcome, row.outcome);
        EXPECT_EQ(rest, "");
    }
    std::remove(result.c_str());
}
