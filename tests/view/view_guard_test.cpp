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
#include "view_test_support.h"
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
    EXPECT_EQ(sink.entries[0].text, LoadStringRes(49101));
    EXPECT_TRUE(image->m_bmpDisplay == before);
    EXPECT_EQ(image->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});
}
