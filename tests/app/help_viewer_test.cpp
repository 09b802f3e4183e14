#include <QAction>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/guide_bar.h"
#include "app/hh_ctrl.h"
#include "controls/page_tab_ctrl.h"
#include "platform/message_sink.h"
#include "../scratch_folder.h"
#include "../test_paths.h"

namespace {

struct HelpDirs {
    explicit HelpDirs(std::vector<std::string> dirs) { CHHCtrl::ExtraHelpDirs() = std::move(dirs); }
    ~HelpDirs() { CHHCtrl::ExtraHelpDirs().clear(); }
};

} // namespace

TEST(HelpViewer, ToolbarButtonsFollowMaskAndHome)
{
    HelpDirs dirs({testpaths::kBuildDir});
    QWidget host;
    CHHCtrl withHome(&host);
    std::optional<bool> found;
    withHome.OpenHelpFileThen(QStringLiteral("FollowUp.chm"), [&](bool f) { found = f; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.has_value(); }, 10000));
    ASSERT_TRUE(*found);
    withHome.Create(&host, QRect(0, 0, 300, 300), 15, CHHCtrl::Home{UINT(194)}, false);
    EXPECT_EQ(withHome.ToolBar()->actions().size(), 4);
    CHHCtrl noHome(&host);
    noHome.Create(&host, QRect(0, 0, 300, 300), 1, CHHCtrl::Home{}, false);
    EXPECT_EQ(noHome.ToolBar()->actions().size(), 0);

    // Pages come from a worker: each step waits for its page.
    const auto shows = [&](const char* text) {
        return QTest::qWaitFor([&] { return withHome.Browser()->toPlainText().contains(QString::fromUtf8(text)); },
                               10000);
    };
    // context 1001 opens the first lesson; Home is the contents (context 194); Back returns
    withHome.NavigateContextId(1001);
    EXPECT_TRUE(shows("새 그림 그리기"));
    EXPECT_FALSE(withHome.ToolAction(CHHCtrl::ID_BACK)->isEnabled());
    withHome.OnToolbarCommand(CHHCtrl::ID_HOME);
    EXPECT_TRUE(shows("따라하기 목차"));
    EXPECT_TRUE(withHome.ToolAction(CHHCtrl::ID_BACK)->isEnabled());
    withHome.OnToolbarCommand(CHHCtrl::ID_BACK);
    EXPECT_TRUE(shows("새 그림 그리기"));
    // a link inside the page opens its topic from the same file
    withHome.Browser()->setSource(QUrl(withHome.Browser()->source()).resolved(QUrl(QStringLiteral("crop.html"))));
    EXPECT_TRUE(shows("사진 잘라내기"));
}

TEST(HelpViewer, MissingFileIsNamedAndLeavesThePageEmpty)
{
    namespace fs = std::filesystem;
    RecordingMessageSink sink;
    const ScopedMessageSink useSink(&sink);
    const fs::path dir = scratch::Folder() / "hints";
    fs::create_directories(dir);
    fs::copy_file(fs::path(testpaths::kBuildDir) / "VellumixHints.chm", dir / "VellumixHints.chm",
                  fs::copy_options::overwrite_existing);
    const fs::path oldCwd = fs::current_path();
    fs::current_path(dir); // no help file in the current folder but the hints
    QPointer<QWidget> hints, followUp, viewer;
    {
        HelpDirs dirs({dir.string()});
        CGuideBar bar;
        EXPECT_TRUE(sink.entries.empty()); // nothing is looked up before the box is opened
        bar.EnsurePages();
        // the files are looked for off the window's thread: the page fills, the missing one is said
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return bar.m_pHints->m_pViewer
                       && bar.m_pHints->m_pViewer->Browser()->toPlainText().contains(QString::fromUtf8("힌트"))
                       && !sink.entries.empty();
            },
            10000));
        EXPECT_FALSE(bar.m_pFollowUp->m_pViewer);
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_NE(sink.entries[0].text.find("FollowUp.chm"), std::string::npos);
        EXPECT_EQ(bar.m_pTabs->GetItemCount(), 2);
        // Enter and Escape close nothing
        bar.m_pHints->show();
        QTest::keyClick(bar.m_pHints, Qt::Key_Escape);
        EXPECT_FALSE(bar.m_pHints->isHidden());
        hints = bar.m_pHints;
        followUp = bar.m_pFollowUp;
        viewer = bar.m_pHints->m_pViewer;
    }
    // The box takes its pages and their viewers with it.
    EXPECT_TRUE(hints.isNull());
    EXPECT_TRUE(followUp.isNull());
    EXPECT_TRUE(viewer.isNull());
    EXPECT_EQ(GuideTabFontHeight(96), 12);
    EXPECT_EQ(GuideTabFontHeight(120), 10);
    fs::current_path(oldCwd);
    fs::remove_all(dir);
}
