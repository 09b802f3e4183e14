// The application's last net under every event: an exception out of an
// event handler or slot is reported once, after the event, and the program
// goes on.
#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "app/paint_app.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "string_ids.h"

namespace {

// An object whose handler throws what it is told to, as a slot would.
class Thrower : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) {
            if (outOfMemory)
                throw std::bad_alloc();
            throw std::runtime_error("broken");
        }
        return QObject::event(e);
    }
    bool outOfMemory = true;
};

} // namespace

TEST(EscapeNet, AnExceptionOutOfAnEventIsReportedOnceAfterIt)
{
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    Thrower thrower;
    QEvent user(QEvent::User);
    const auto deliver = [&] {
        return CPaintApplication::DeliverGuarded([&] { return QCoreApplication::sendEvent(&thrower, &user); });
    };
    // A burst of failing events: one message, and only once the event is over.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(deliver());
    EXPECT_TRUE(sink.entries.empty());
    QTRY_COMPARE(sink.entries.size(), std::size_t(1));
    EXPECT_EQ(sink.entries[0].text, OutOfMemoryText(false));
    EXPECT_EQ(sink.entries[0].type, kOutOfMemoryBox);

    // Later, another kind of failure says so.
    thrower.outOfMemory = false;
    EXPECT_FALSE(deliver());
    QTRY_COMPARE(sink.entries.size(), std::size_t(2));
    EXPECT_EQ(sink.entries[1].text, LoadStringRes(IDS_IMAGING_UNKNOWN_ERROR));
}
