// How the panels' reads refused memory are told: once, and again only after
// a read begun since the user closed the box has found memory; the reads
// already under way when it was said (a folder's thumbnails) add nothing.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/message_sink.h"
#include "platform/user_file_reads_qt.h"

namespace {

// Records each box; what the box's own event loop delivers while it is up
// runs from inside it.
class BoxSink : public MessageSink {
public:
    int Show(const std::string& text, const std::string&, UINT) override
    {
        said.push_back(text);
        if (whileUp)
            std::exchange(whileUp, nullptr)();
        return IDOK;
    }
    std::vector<std::string> said;
    std::function<void()> whileUp;
};

class PanelRefusals : public ::testing::Test {
protected:
    void SetUp() override
    {
        // From a state where memory was found: nothing owed from before.
        TellPanelRead(BeginPanelRead(), false);
        QCoreApplication::processEvents();
    }
    // The boxes shown by now.
    std::vector<std::string> Said()
    {
        QCoreApplication::processEvents();
        return sink.said;
    }
    std::vector<std::string> Times(std::size_t n) { return std::vector<std::string>(n, OutOfMemoryText(false)); }

    BoxSink sink;
    ScopedMessageSink scope{&sink};
};

} // namespace

// A folder's reads, all begun before the first is refused: one box, whatever
// the others come to, under it or after it.
TEST_F(PanelRefusals, TheReadsUnderWayWhenItIsSaidAddNothing)
{
    const PanelReadBegun a = BeginPanelRead(), b = BeginPanelRead(), c = BeginPanelRead(), d = BeginPanelRead(),
                         e = BeginPanelRead();
    TellPanelRead(a, true);
    TellPanelRead(b, true); // before the box is up
    sink.whileUp = [&] {
        TellPanelRead(c, false);
        TellPanelRead(b, true);
    };
    EXPECT_EQ(Said(), Times(1));
    // after it closed
    TellPanelRead(d, false);
    TellPanelRead(e, true);
    const PanelReadBegun after = BeginPanelRead();
    TellPanelRead(after, true); // memory not found since: the same shortage
    EXPECT_EQ(Said(), Times(1));
}

// A read begun after the box closed finds memory: the next refusal is new.
TEST_F(PanelRefusals, ARefusalAfterMemoryWasFoundAgainIsToldAgain)
{
    TellPanelRead(BeginPanelRead(), true);
    EXPECT_EQ(Said(), Times(1));
    TellPanelRead(BeginPanelRead(), false);
    TellPanelRead(BeginPanelRead(), true);
    EXPECT_EQ(Said(), Times(2));
}

// Held while the main window is made: said once it is let go, once.
TEST_F(PanelRefusals, HeldItIsToldWhenLetGo)
{
    HoldPanelReadRefusals(true);
    const PanelReadBegun a = BeginPanelRead(), b = BeginPanelRead();
    TellPanelRead(a, true);
    TellPanelRead(BeginPanelRead(), false);
    TellPanelRead(b, true);
    EXPECT_EQ(Said(), Times(0));
    HoldPanelReadRefusals(false);
    HoldPanelReadRefusals(false);
    EXPECT_EQ(Said(), Times(1));
}
