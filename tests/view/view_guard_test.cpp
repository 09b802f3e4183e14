// Memory running out inside a view command: the user reads the program's own
// Korean text, never the library's English what().
//
// This program's operator new can be told to refuse large blocks.
#include <new>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include "image/history_code.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"
#include "view/selection_marquee.h"
#include "view_test_support.h"
#include "../controls/wait_for.h"
#include "../out_of_memory.h"

TEST(ViewGuard, OutOfMemoryInACommandShowsTheKoreanMessage)
{
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    CPaintDoc doc;
    CPaintImage* image = MakeImage(doc, 1000, 800);
    image->StartHistory(UNDO_NEW_IMAGE);
    auto view = MakeView(doc, 200, 200);
    const Bitmap before = image->m_bmpDisplay;
    // Should the dialog open after all, it is closed again rather than wait.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->reject();
    });
    closer.start(20);
    // The filter dialog's copies of the picture (2.4 MB each) cannot be made.
    {
        out_of_memory::RefuseBlocksFrom refuse(std::size_t(1) << 20);
        view->OnCommand(ID_FILTER_GAUSSIAN_BLUR);
    }
    closer.stop();
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, LoadStringRes(IDS_IMAGING_NO_MEMORY));
    EXPECT_TRUE(image->m_bmpDisplay == before);
    EXPECT_EQ(image->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});
}

// Clear, Cut and Paste Into with each allocation refused in turn: the
// program goes on, and either the command completed or the image and its
// history are as they were and the user was told.
TEST(ViewGuard, EditCommandsShortOfMemoryTellTheUser)
{
    for (const UINT id : {UINT(ID_EDIT_ERASE), UINT(ID_EDIT_CUT), UINT(ID_EDIT_PASTE_INTO)}) {
        SCOPED_TRACE(id);
        int told = 0;
        long n = 0;
        for (; n < 100000; ++n) {
            RecordingMessageSink sink;
            ScopedMessageSink use(&sink);
            ViewScene scene(60, 40, 100, 80);
            CPaintImage* image = scene.image;
            image->m_pMask[std::size_t(10) * 60 + 12] = 255;
            image->m_pMask[std::size_t(11) * 60 + 13] = 255;
            image->InvalidateMaskBounds();
            ASSERT_TRUE(image->LiftBox(CRect(12, 10, 14, 12)));
            ASSERT_TRUE(scene.view->OnCommand(ID_EDIT_COPY)); // the clipboard Paste Into takes
            const Bitmap before = image->m_bmpDisplay;
            const std::vector<int> history = image->GetHistoryCodes();
            bool refused = false;
            {
                out_of_memory::FailAllocation fail(n);
                scene.view->OnCommand(id);
                refused = fail.Failed();
            }
            if (!refused)
                break;
            SCOPED_TRACE(n);
            ASSERT_LE(sink.entries.size(), 1u);
            if (image->GetHistoryCodes() == history) {
                ++told;
                EXPECT_TRUE(image->m_bmpDisplay == before);
                ASSERT_EQ(sink.entries.size(), 1u) << "a command that did nothing says why";
                EXPECT_TRUE(sink.entries[0].text == LoadStringRes(IDS_OUT_OF_MEMORY)
                            || sink.entries[0].text == LoadStringRes(IDS_IMAGING_NO_MEMORY))
                    << sink.entries[0].text;
            } else {
                EXPECT_EQ(image->GetHistoryCodes().size(), history.size() + 1);
            }
            EXPECT_EQ(image->CheckInvariants(), "");
        }
        EXPECT_GT(told, 0);
    }
}

TEST(ViewGuard, AnOutlineThatCannotBeHeldIsReportedOnceAfterThePaint)
{
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    CPaintDoc doc;
    CPaintImage* image = MakeImage(doc, 400, 400);
    image->ResetMask();
    for (int y = 0; y < 400; ++y) // chequered: 320000 segments, 6.4 MB
        for (int x = 0; x < 400; ++x)
            image->m_pMask[y * 400 + x] = (x + y) % 2 ? 255 : 0;
    image->InvalidateMaskBounds();
    auto view = MakeView(doc, 200, 200);
    {
        out_of_memory::RefuseBlocksFrom refuse(std::size_t(1) << 20);
        Grab(*view);
        EXPECT_TRUE(out_of_memory::failed);
    }
    EXPECT_TRUE(sink.entries.empty()) << "no box from inside the paint";
    EXPECT_TRUE(view->GetMarquee()->Segments().empty()); // no outline
    ASSERT_SOON(!sink.entries.empty(), 10000);
    EXPECT_EQ(sink.entries[0].text, "make_seg(): Unable to reallocate segments array for mask boundary.");
    // Further repaints of the same state say nothing more.
    Grab(*view);
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.entries.size(), 1u);
}
