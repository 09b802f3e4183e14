// A picture dropped on the view is a paste too: without room for it the user
// reads the program's out-of-memory message (once the drop is over), and the
// image and its history stay as they were.
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "string_ids.h"
#include "view_test_support.h"
#include "../controls/wait_for.h"
#define OUT_OF_MEMORY_CONTROLS_ONLY
#include "../out_of_memory.h"

// Drops one 200 by 150 picture on a small view in three forms, as a file, as image data and as a
// DIB, each of them twice: first with large allocations refused, then with room. The refused drop
// must return false, leave pixels, history and selection alone, and give exactly one message. The
// second drop reuses the same scene and data, so it also shows that the failure left nothing
// behind that blocks a paste.
TEST(ViewDrop, APictureWithoutRoomSaysOutOfMemory)
{
    constexpr int kW = 200, kH = 150;
    constexpr std::size_t kPictureBytes = std::size_t(kW) * kH * 3;
    QTemporaryDir dir;
    QImage picture(kW, kH, QImage::Format_RGB32);
    picture.fill(QColor(20, 160, 90));
    const QString file = dir.filePath("drop.png");
    ASSERT_TRUE(picture.save(file));
    Bitmap asBitmap;
    ASSERT_EQ(asBitmap.Create(kW, kH, 24), BITMAP_SUCCESS);
    asBitmap.Fill(RGB(20, 160, 90));
    std::vector<std::uint8_t> dib;
    ASSERT_EQ(asBitmap.ConvertToDIB(dib), BITMAP_SUCCESS);

    const struct {
        const char* what;
        std::function<void(QMimeData&)> fill;
    } drops[] = {
        {"a file", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(file)}); }},
        {"image data", [&](QMimeData& d) { d.setImageData(picture); }},
        {"a DIB", [&](QMimeData& d) {
             d.setData("image/bmp", QByteArray(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size())));
         }},
    };
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.what);
        RecordingMessageSink sink;
        ScopedMessageSink use(&sink);
        ViewScene scene(40, 30, 100, 80);
        CPaintImage& image = *scene.image;
        const Bitmap before = image.m_bmpDisplay;
        const std::vector<int> history = image.GetHistoryCodes();
        QMimeData data;
        drop.fill(data);
        {
            // The limit is 200 * 150 * 3 / 2 = 45000 bytes, half of the picture's 90000 but well
            // above the 3600 that 40 by 30 pixels of the scene take at 24 bits. The data is filled
            // before this scope, so only the drop runs short.
            out_of_memory::RefuseBlocksFrom refuse(kPictureBytes / 2);
            EXPECT_FALSE(scene.view->OnDrop(&data));
            EXPECT_TRUE(refuse.Failed());
        }
        ASSERT_SOON(!sink.entries.empty(), 10000);
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].text, OutOfMemoryText(true));
        EXPECT_TRUE(image.m_bmpDisplay == before);
        EXPECT_EQ(image.GetHistoryCodes(), history);
        EXPECT_FALSE(image.HasFloatingSelection());
        EXPECT_EQ(image.CheckInvariants(), "");

        // With room the same drop is pasted, and nothing is said.
        sink.entries.clear();
        EXPECT_TRUE(scene.view->OnDrop(&data));
        EXPECT_EQ(image.m_nFloatWidth, kW);
        // A late message would come with the pending events, so they run before the sink is
        // checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(sink.entries.empty());
    }
}
