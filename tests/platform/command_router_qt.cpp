/*
 * Exercises command routing with fake targets that log what they handle. The router asks the
 * provider for the current route, offers an id to its targets in order, and stops at the first
 * that takes it. The registry maps ids to QActions, whose enabled and checked states the router
 * derives from the same route. The fixture shares one log among its targets, so the log's order
 * shows who received what. The last test does without the fixture because its target deletes the
 * router.
 */
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/command_router_qt.h"

namespace {

// A target that handles a fixed set of commands and logs what reached it.
class FakeTarget : public CommandTarget {
public:
    // The log is borrowed, not owned, so it must outlive the target.
    FakeTarget(std::string name, std::vector<UINT> handles, std::vector<std::string>* log)
        : m_name(std::move(name)), m_handles(std::move(handles)), m_log(log) {}

    bool OnCommand(UINT id) override
    {
        // Refusals are not logged, so an id nobody takes leaves the log unchanged.
        if (!HasCommandHandler(id))
            return false;
        m_log->push_back(m_name + ":" + std::to_string(id));
        return true;
    }
    // True means this target has settled the item's state; false leaves the decision to the rest
    // of the route and, failing that, to whether a command handler exists.
    bool OnUpdateCommandUI(CCmdUI& ui) override
    {
        if (ui.m_nID == disableId) {
            ui.Enable(FALSE);
            return true;
        }
        if (ui.m_nID == checkId) {
            ui.SetCheck(1);
            return true;
        }
        return false;
    }
    bool HasCommandHandler(UINT id) const override
    {
        return std::find(m_handles.begin(), m_handles.end(), id) != m_handles.end();
    }

    // Zero matches no id used here, so both rules are off until a test sets them.
    UINT disableId = 0;
    UINT checkId = 0;

private:
    std::string m_name;
    std::vector<UINT> m_handles;
    std::vector<std::string>* m_log;
};

class FakeProvider : public CommandRouteProvider {
public:
    // Returns the member as it is now, so a test can change the route between two router calls.
    CommandRoute CurrentRoute() override { return route; }
    CommandRoute route;
};

struct RouterFixture : ::testing::Test {
    // Declared first because the targets take its address; the router comes last and so is
    // destroyed before everything it points to.
    std::vector<std::string> log;
    FakeTarget view{"view", {100, 200}, &log};
    FakeTarget doc{"doc", {300}, &log};
    // Handles nothing, so ids must pass through it to reach the frame.
    FakeTarget child{"child", {}, &log};
    FakeTarget frame{"frame", {100, 400}, &log};
    FakeTarget app{"app", {500}, &log};
    FakeProvider provider;
    CommandRegistry registry;
    CommandRouter router{&registry, &provider};

    void SetUp() override { provider.route = {&view, &doc, &child, &frame, &app}; }
};

} // namespace

TEST_F(RouterFixture, FirstTargetOnTheRouteWins)
{
    EXPECT_TRUE(router.Route(100)); // view and frame both handle it
    EXPECT_TRUE(router.Route(300));
    EXPECT_TRUE(router.Route(400));
    EXPECT_TRUE(router.Route(500));
    EXPECT_FALSE(router.Route(999));
    EXPECT_EQ(log, (std::vector<std::string>{"view:100", "doc:300", "frame:400", "app:500"}));

    // Without an active view the frame gets it.
    provider.route.view = nullptr;
    log.clear();
    router.Route(100);
    EXPECT_EQ(log, (std::vector<std::string>{"frame:100"}));
}

TEST_F(RouterFixture, UnhandledCommandIsDisabledAndUpdateHandlersDecide)
{
    QAction* handled = registry.Add(500, "앱");
    QAction* orphan = registry.Add(999, "없음");
    QAction* vetoed = registry.Add(400, "프레임");
    QAction* checked = registry.Add(300, "문서");
    // For 400 the view answers first and disables it, although the frame would handle the command.
    view.disableId = 400; // the view's update handler overrides the frame's command handler
    doc.checkId = 300;

    router.UpdateActions();
    EXPECT_TRUE(handled->isEnabled());
    EXPECT_FALSE(orphan->isEnabled());
    EXPECT_FALSE(vetoed->isEnabled());
    EXPECT_TRUE(checked->isEnabled());
    EXPECT_TRUE(checked->isCheckable());
    EXPECT_TRUE(checked->isChecked());

    // The route changes: nobody handles 500 any more.
    provider.route.application = nullptr;
    router.UpdateAction(500);
    EXPECT_FALSE(handled->isEnabled());
}

TEST_F(RouterFixture, TriggeredActionIsDispatchedUnlessStale)
{
    QAction* a = registry.Add(200, "보기", QKeySequence("Ctrl+B"), "팁");
    EXPECT_EQ(CommandRegistry::IdOf(a), 200u);
    EXPECT_EQ(a->statusTip(), "팁");
    EXPECT_EQ(registry.Action(200), a);
    EXPECT_EQ(registry.Add(200, "보기2"), a); // re-adding updates in place

    a->trigger();
    EXPECT_EQ(log, (std::vector<std::string>{"view:200"}));

    // The action still looks enabled, but the view is gone: not dispatched.
    provider.route.view = nullptr;
    log.clear();
    // Triggering looks the route up again: only the view handles 200, so nothing is logged and the
    // action ends up disabled.
    a->trigger();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(a->isEnabled());
}

TEST_F(RouterFixture, MenuIsUpdatedBeforeItOpens)
{
    QMenu menu;
    menu.addAction(registry.Add(999, "없음"));
    menu.addSeparator();
    menu.addAction(registry.Add(100, "있음"));
    // Starts from the wrong state, so the final check can pass only if the update ran.
    registry.Action(100)->setEnabled(false);
    router.WatchMenu(&menu);
    // Emitting the signal by hand runs the update without showing a menu.
    emit menu.aboutToShow();
    EXPECT_FALSE(registry.Action(999)->isEnabled());
    EXPECT_TRUE(registry.Action(100)->isEnabled());
}

TEST_F(RouterFixture, CodeCanSendAndPostCommands)
{
    EXPECT_FALSE(SendCommand(100)); // no dispatcher yet
    router.InstallAsDispatcher();
    EXPECT_TRUE(SendCommand(100));
    PostCommand(300);
    EXPECT_EQ(log, (std::vector<std::string>{"view:100"})); // posted: not yet
    // The posted command runs only when the event loop does.
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"view:100", "doc:300"}));
}

// A command that destroys the window owning the router (quitting from a
// nested event loop): the router reads nothing of itself afterwards.
TEST(RouterLifetime, CommandThatDestroysTheRouterIsTheLastThingItDoes)
{
    struct Destroyer : CommandTarget {
        CommandRouter* router = nullptr;
        bool OnCommand(UINT) override
        {
            // Runs inside the router's own Route call, which still has to return true afterwards.
            delete router;
            router = nullptr;
            return true;
        }
        bool OnUpdateCommandUI(CCmdUI&) override { return false; }
        bool HasCommandHandler(UINT) const override { return true; }
    };
    struct Provider : CommandRouteProvider {
        CommandRoute route;
        CommandRoute CurrentRoute() override { return route; }
    };
    Destroyer destroyer;
    Provider provider;
    provider.route.application = &destroyer;
    CommandRegistry registry;
    destroyer.router = new CommandRouter(&registry, &provider);
    int routed = 0;
    QObject::connect(destroyer.router, &CommandRouter::Routed, [&routed] { ++routed; });
    EXPECT_TRUE(destroyer.router->Route(7));
    EXPECT_EQ(destroyer.router, nullptr);
    EXPECT_EQ(routed, 0) << "no signal from a destroyed router";
}
