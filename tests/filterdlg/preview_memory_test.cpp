// A preview render that runs out of memory, on the render thread or on the
// dialog's own: the dialog lives, the box shows the picture without the
// filter, the message comes once, and the image is untouched.
//
// This program's operator new can be told to fail the n-th allocation; the
// test walks n over every allocation a render makes.
#include <gtest/gtest.h>

#include "effect_fixture.h"
#include "filterdlg/filter_dialogs.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"
#include "../out_of_memory.h"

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
                EXPECT_EQ(sink.entries[0].text, LoadStringRes(IDS_IMAGING_NO_MEMORY));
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
        EXPECT_EQ(sink.entries[0].text, LoadStringRes(IDS_IMAGING_NO_MEMORY));
    }
}
