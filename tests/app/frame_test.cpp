// Main frame, child frame, menus, accelerators, layout and start-up pieces.
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <set>
#include <string>
#include <vector>

#include "app/child_frame.h"
#include "platform/shell_commands_qt.h"
#include "app/splash_wnd.h"
#include "../controls/wait_for.h"
#include "image/paint_image.h"
#include "res/menus/command_ids.h"
#include "res/menus/menus.h"
#include "view/paint_view.h"
#include "view/zoom_math.h"
#include "shell_fixture.h"

namespace {

using FrameTest = ShellTest;

// The texts come back as set, mnemonic marks included, and in the order of the menu bar. A test
// can therefore compare the whole list and catch a menu that is missing, added or out of place.
QStringList MenuTitles(QMainWindow* w)
{
    QStringList out;
    for (QAction* a : w->menuBar()->actions())
        out << a->text();
    return out;
}

// Takes a half-open range, so std::begin and std::end of a menu table fit. Entries of another kind
// are passed over, and an empty range gives an empty list.
std::vector<UINT> ItemsOf(const menus::Entry* b, const menus::Entry* e)
{
    std::vector<UINT> ids;
    for (; b != e; ++b)
        if (b->kind == menus::Kind::Item)
            ids.push_back(b->id);
    return ids;
}

} // namespace

TEST_F(FrameTest, EmptyProfileGivesTheDefaultLayoutAndColours)
{
    MakeFrame();
    frame->show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // `at` is measured from the top-left corner of the primary screen, not of the desktop; the
    // loop adds the corner before it compares.
    struct Expect {
        QDockWidget* bar;
        const char* title;
        bool shown;
        QPoint at;
        QSize size;
    };
    // The right-hand column is stacked with gaps of 2: 140 + 144 + 2 = 286, 286 + 138 + 2 = 426,
    // 426 + 173 + 2 = 601. Each of its panels starts 210 from the right edge and is 198 wide,
    // which leaves 12 free. Changing one height here means moving every panel below it.
    const Expect expect[] = {
        {&frame->m_wndColorBox, "색상 상자", true, {screen.width() - 210, 140}, {198, 144}},
        {&frame->m_wndHistoryBox, "명령 사용 내역", true, {screen.width() - 210, 286}, {198, 138}},
        {&frame->m_wndBrushBox, "브러시 상자", true, {screen.width() - 210, 426}, {198, 173}},
        {&frame->m_wndBrowserBox, "이미지 탐색 상자", true, {35, screen.height() - 200}, {720, 150}},
        {&frame->m_wndHelperBox, "도우미 상자", false, {screen.width() - 210, 601}, {198, 144}},
    };
    for (const Expect& e : expect) {
        SCOPED_TRACE(e.title);
        EXPECT_EQ(e.bar->windowTitle(), QString::fromUtf8(e.title));
        EXPECT_TRUE(e.bar->isFloating());
        EXPECT_EQ(e.bar->isVisible(), e.shown);
        // A hidden panel must have its place too, so the helper box is checked like the others and
        // appears at the right spot when it is first toggled on.
        EXPECT_EQ(e.bar->pos(), screen.topLeft() + e.at);
        EXPECT_EQ(e.bar->size(), e.size);
    }
    EXPECT_EQ(frame->m_wndToolBox.windowTitle(), QStringLiteral("그리기 도구 상자"));
    EXPECT_EQ(frame->m_wndToolBox.ButtonCount(), 14);
    EXPECT_EQ(frame->m_wndToolBox.m_flyouts.size(), 10u);
    EXPECT_EQ(g_crForeground(), RGB(255, 255, 255));
    EXPECT_EQ(g_crBackground(), RGB(0, 0, 0));
    EXPECT_EQ(frame->m_szStartDir, QCoreApplication::applicationDirPath());
}

TEST_F(FrameTest, MenusSwitchWithDocumentWindowsAndCaptionFollows)
{
    MakeFrame();
    const QStringList noDoc = {"파일(&F)", "편집(&E)", "갈무리(&P)", "보기(&V)", "도움말(&H)"};
    EXPECT_EQ(MenuTitles(frame), noDoc);
    CPaintDoc* doc = NewBlankDocument(640, 480);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(MenuTitles(frame).size(), 10);
    EXPECT_EQ(MenuTitles(frame)[2], QStringLiteral("이미지(&I)"));
    CChildFrame* child = frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->windowTitle(), QStringLiteral("벨루믹스1 ( 100%) 640x480 @ RGB 색상"));

    // The Window menu lists the document windows, the active one checked.
    QMenu* window = frame->menuBar()->actions()[8]->menu();
    // The list is filled on this signal, so emitting it by hand refreshes the menu without popping
    // it up.
    emit window->aboutToShow();
    emit window->aboutToShow(); // refilled, not doubled
    QStringList listed;
    for (QAction* a : window->actions())
        if (a->text().startsWith(QLatin1Char('&')) && a->isCheckable() && a->isChecked())
            listed << a->text();
    // Comparing the whole list also catches doubling: a second fill that did not clear the first
    // would give two equal checked entries.
    EXPECT_EQ(listed, QStringList{QStringLiteral("&1 ") + child->windowTitle()});

    child->close(); // asks first: answer No
    sink.answer = IDNO;
    child->close();
    // Objects given to deleteLater are not destroyed by a plain processEvents here, since the test
    // runs no event loop of its own. Sending the deferred deletes first lets the closed window go
    // before menus and documents are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(MenuTitles(frame), noDoc);
    EXPECT_TRUE(theApp.m_pDocManager->Documents().empty());
}

TEST(CaptionText, ZoomSizeAndMode)
{
    // Mode and bit depth select the colour text together, neither one alone: mode 3 gives the grey
    // scale text with 8 bits but the RGB text with 24.
    struct Case {
        double zoom;
        int mode, bits;
        const char* text;
    };
    // The percentage is padded to four characters, hence one space before 100, two before 13 and
    // none before 3200. For 0.125 the value is 12.5, which becomes 13.
    const Case cases[] = {
        {1.0, 4, 24, "doc ( 100%) 640x480 @ RGB 색상"},
        {0.125, 0, 1, "doc (  13%) 640x480 @ 비트맵"}, // half rounds up
        {32.0, 1, 4, "doc (3200%) 640x480 @ 16 색상"},
        {0.5, 2, 8, "doc (  50%) 640x480 @ 인덱스 색상"},
        {2.0, 3, 8, "doc ( 200%) 640x480 @ 그레이 스케일"},
        {1.0, 3, 24, "doc ( 100%) 640x480 @ RGB 색상"}, // unknown pair
    };
    for (const Case& c : cases)
        EXPECT_EQ(CChildFrame::FormatCaption("doc", c.zoom, 640, 480, c.mode, c.bits), QString::fromUtf8(c.text));
}

TEST_F(FrameTest, CommandsWithoutHandlerAreGreyed)
{
    MakeFrame();
    CShellCommands* cmds = frame->Commands();
    // No document is open yet, so nothing on the route can take Save or Print. The same Save id is
    // expected to be enabled further down, once a document exists.
    for (UINT id : {ID_VIEW_SLIDE_SHOW, ID_FILE_SAVE, ID_FILE_PRINT})
        EXPECT_FALSE(cmds->Evaluate(id).enabled) << id;
    // These must work on an empty frame. Paste is among them because the frame itself has a
    // handler for it.
    for (UINT id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_PRINT_SETUP, ID_HELP, ID_VIEW_COLOR_BOX, ID_EDIT_PASTE,
                    ID_FILE_PREFERENCES_NODOC, ID_FILE_COLOR_MANAGEMENT_NODOC})
        EXPECT_TRUE(cmds->Evaluate(id).enabled) << id;

    // With a document open there are more places a command can be handled, so what is still grey
    // after this is grey for want of a handler and not for want of a document.
    ASSERT_NE(NewBlankDocument(), nullptr);
    // The print drop-down and the print submenu offer only the general print.
    for (UINT id : ItemsOf(std::begin(menus::kMenu268), std::end(menus::kMenu268)))
        EXPECT_EQ(cmds->Evaluate(id).enabled, id == ID_FILE_PRINT) << id;
    for (UINT id : menus::kUnhandledCommands)
        EXPECT_FALSE(cmds->Evaluate(id).enabled) << id;
    EXPECT_TRUE(cmds->Evaluate(ID_FILE_SAVE).enabled);
    EXPECT_TRUE(cmds->Evaluate(ID_FILE_SAVE_AS).enabled);

    // A menu greys its items when it opens.
    QMenu* file = frame->menuBar()->actions().front()->menu();
    // The enabled state of the actions is brought up to date by this signal; without it the check
    // below would read whatever state the actions had before.
    emit file->aboutToShow();
    for (QAction* a : file->actions())
        if (CShellCommands::IdOf(a) == ID_FILE_ALBUM_OPEN) {
            EXPECT_FALSE(a->isEnabled());
        }
}

TEST_F(FrameTest, AcceleratorTable)
{
    // Each key goes through QKeySequence before it is stored, so two spellings of one shortcut,
    // such as Ctrl+Shift+V and Shift+Ctrl+V, give the same text. The second insert then fails and
    // names the entry.
    std::set<QString> keys;
    for (const auto& a : menus::kAccel128)
        EXPECT_TRUE(keys.insert(QKeySequence(QString::fromLatin1(a.key)).toString(QKeySequence::PortableText)).second)
            << a.key;
    EXPECT_EQ(keys.size(), 35u); // every entry of the table, none twice

    MakeFrame();
    CShellCommands* cmds = frame->Commands();
    // Plain Ctrl+V makes a new image from the clipboard, while the ordinary Paste id hangs on
    // Shift+Insert below. The three paste commands are easily swapped by mistake.
    EXPECT_EQ(cmds->AcceleratorCommand(QKeySequence("Ctrl+V")), ID_EDIT_PASTE_NEW);
    EXPECT_EQ(cmds->AcceleratorCommand(QKeySequence("Ctrl+E")), ID_EDIT_PASTE_INTO);
    EXPECT_EQ(cmds->AcceleratorCommand(QKeySequence("Ctrl+Shift+V")), ID_EDIT_PASTE_FROM_CLIPBOARD);
    EXPECT_EQ(cmds->AcceleratorCommand(QKeySequence("Ctrl+Ins")), ID_EDIT_COPY);
    EXPECT_EQ(cmds->AcceleratorCommand(QKeySequence("Alt+Backspace")), ID_EDIT_UNDO);
    // Shift+Insert reaches the frame's Paste, which does nothing.
    EXPECT_EQ(cmds->AcceleratorCommand(QKeySequence("Shift+Ins")), ID_EDIT_PASTE);
    // True means that a handler took the command, not that anything changed; the empty document
    // list on the next line shows the latter.
    EXPECT_TRUE(cmds->Execute(ID_EDIT_PASTE));
    EXPECT_TRUE(theApp.m_pDocManager->Documents().empty());

    // Ctrl+N through the real shortcut makes a document.
    frame->show();
    frame->activateWindow();
    // Qt delivers a window shortcut when its window is active, so the key press must wait for the
    // activation or it would be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(theApp.m_pDocManager->Documents().size(), 1u);
}

TEST(CommandRouting, FirstTargetOnTheRouteWins)
{
    struct Target : CommandTarget {
        explicit Target(std::vector<UINT> ids) : handles(std::move(ids)) {}
        bool OnCommand(UINT id) override
        {
            if (!HasCommandHandler(id))
                return false;
            hits.push_back(id);
            return true;
        }
        bool HasCommandHandler(UINT id) const override
        {
            return std::find(handles.begin(), handles.end(), id) != handles.end();
        }
        // `handles` is the set of ids accepted, `hits` the ids run, in order, so a command
        // delivered twice would show as two entries.
        std::vector<UINT> handles, hits;
    };
    Target view({ID_EDIT_COPY, 1}), frameTarget({ID_EDIT_COPY, 2});
    QWidget w;
    // The route is supplied as a function returning the targets in order of precedence, here the
    // view before the frame.
    CShellCommands cmds(&w, [&] { return std::vector<CommandTarget*>{&view, &frameTarget}; });
    EXPECT_TRUE(cmds.Execute(ID_EDIT_COPY));
    EXPECT_TRUE(cmds.Execute(2));
    EXPECT_FALSE(cmds.Execute(3)); // nobody: greyed, not run
    EXPECT_EQ(view.hits, std::vector<UINT>{ID_EDIT_COPY});
    // Both targets accept Copy, yet the frame target saw just the 2: the view took Copy first and
    // ended the search.
    EXPECT_EQ(frameTarget.hits, std::vector<UINT>{2});
}

TEST_F(FrameTest, PanelTogglesAndTheirChecks)
{
    MakeFrame();
    frame->show();
    CShellCommands* cmds = frame->Commands();
    struct Toggle {
        UINT id;
        QWidget* bar;
    };
    // Every panel of the table with a command, then the bars that are not panels.
    std::vector<Toggle> toggles;
    // Walking the frame's own table means that a panel added there with a command is tested here
    // too; the count below then has to be raised with it.
    for (const CMainFrame::PanelInfo& p : CMainFrame::PanelTable()) {
        ASSERT_NE(frame->PanelOf(p.id), nullptr) << p.id;
        if (p.toggle)
            toggles.push_back({p.toggle, frame->PanelOf(p.id)});
    }
    EXPECT_EQ(toggles.size(), 4u); // the brush box has no command
    toggles.push_back({ID_VIEW_TOOL_BOX, &frame->m_wndToolBox});
    toggles.push_back({ID_VIEW_STATUS_BAR, frame->m_pStatusBar});
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.id);
        // The starting state is read and not assumed, because the helper box is hidden in the
        // default layout while the others are shown. Toggles are thus tested in both directions.
        const bool before = t.bar->isVisible();
        EXPECT_EQ(cmds->Evaluate(t.id).check, before ? 1 : 0);
        ASSERT_TRUE(cmds->Execute(t.id));
        EXPECT_EQ(t.bar->isVisible(), !before);
        EXPECT_EQ(cmds->Evaluate(t.id).check, before ? 0 : 1);
        // The second run puts the bar back as it was, so each toggle has to work both ways and the
        // next one starts from an unchanged layout.
        cmds->Execute(t.id);
        EXPECT_EQ(t.bar->isVisible(), before);
    }
    EXPECT_EQ(frame->PanelOf(5001), &frame->m_wndColorBox);
    EXPECT_EQ(frame->PanelOfToggle(ID_VIEW_HISTORY_BOX), &frame->m_wndHistoryBox);
    // A panel without a command has 0 in its toggle field, so a search for 0 must be refused and
    // not answered with that panel.
    EXPECT_EQ(frame->PanelOfToggle(0), nullptr);
    // The close button of a panel's caption hides it.
    frame->m_wndColorBox.OnNcLButtonUp(CSizingControlBarG::HT_CLOSE, QPoint());
    EXPECT_FALSE(frame->m_wndColorBox.isVisible());
}

TEST_F(FrameTest, ADockedPanelKeepsAUsableExtent)
{
    MakeFrame();
    frame->resize(1200, 900);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    // Docking by a double-click on the caption puts the panel back in the
    // frame; it must come with its floating width, not as a strip.
    struct Case {
        CSizingControlBarG* bar;
        bool across; // docked at a side: the width counts, else the height
    } cases[] = {{&frame->m_wndColorBox, true}, {&frame->m_wndHistoryBox, true}, {&frame->m_wndBrowserBox, false}};
    // One frame is used throughout, so each panel is docked beside those docked before it and
    // still has to get its full extent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar->windowTitle().toStdString());
        c.bar->setFloating(false);
        const QSize want = c.bar->GetDefaultSize();
        EXPECT_FALSE(c.bar->isFloating());
        // The dock layout settles while events are handled, so the size is polled and not read
        // once. Just the extent across the dock area is compared; the other one is stretched by
        // the frame.
        ASSERT_SOON((c.across ? c.bar->width() : c.bar->height()) >= (c.across ? want.width() : want.height()), 5000);
    }
    // A layout saved with the colour box squeezed to a strip comes back usable.
    frame->resizeDocks({&frame->m_wndColorBox}, {12}, Qt::Horizontal);
    // The squeeze has to reach the layout before the frame closes, or the stored state would not
    // hold the strip that this part is about.
    QCoreApplication::processEvents();
    CloseFrame();
    MakeFrame();
    frame->resize(1200, 900);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    EXPECT_FALSE(frame->m_wndColorBox.isFloating());
    // 198 is the width the colour box has when it floats in the default layout. The box must come
    // back docked and yet wide enough.
    ASSERT_SOON(frame->m_wndColorBox.width() >= 198, 5000);
}

TEST_F(FrameTest, ZoomPaneFollowsTheActiveWindowWithTheCaptionsRounding)
{
    MakeFrame();
    frame->show();
    CPaintDoc* first = NewBlankDocument(64, 48);
    ASSERT_NE(first, nullptr);
    // The pane pads its number to five characters and adds a space and the percent sign, which
    // gives two spaces before 100 and three before 75.
    EXPECT_EQ(frame->m_pPaneZoom->text(), QStringLiteral("  100 %")); // filled on open
    CChildFrame* a = frame->MDIGetActive();
    // The command goes straight to the view of this window, so the pane can change just by hearing
    // of the view's new zoom. One step out from 100 is 75.
    a->GetActiveView()->OnCommand(ID_VIEW_ZOOMOUT);
    EXPECT_EQ(frame->m_pPaneZoom->text(), QStringLiteral("   75 %"));

    ASSERT_NE(NewBlankDocument(64, 48), nullptr);
    CChildFrame* b = frame->MDIGetActive();
    ASSERT_NE(a, b);
    EXPECT_EQ(frame->m_pPaneZoom->text(), QStringLiteral("  100 %"));
    // No zoom changes here, only the active window. The pane must take the number from the newly
    // active view and not keep the last one reported.
    frame->MdiArea()->setActiveSubWindow(a);
    EXPECT_EQ(frame->m_pPaneZoom->text(), QStringLiteral("   75 %"));
    frame->MdiArea()->setActiveSubWindow(b);
    EXPECT_EQ(frame->m_pPaneZoom->text(), QStringLiteral("  100 %"));

    // Pane and caption show one number, also where single and double
    // precision part (0.825 x 100 is 82.4999... in double).
    for (float z : {0.825f, 0.125f, 0.3333f, 1.37f, 0.005f, 12.345f}) {
        SCOPED_TRACE(z);
        b->GetActiveView()->SetZoom(z);
        // Strips the padding and the percent sign, leaving the bare number, for instance 83. The
        // caption is then searched for "83%)", the end of its zoom part.
        const QString pane = frame->m_pPaneZoom->text().trimmed().remove(QStringLiteral(" %"));
        EXPECT_TRUE(b->windowTitle().contains(QStringLiteral("%1%)").arg(pane))) << b->windowTitle().toStdString();
        EXPECT_EQ(pane.toInt(), zoom_math::ZoomPercent(z));
    }
    // A fixed number beside the comparisons, which would also pass if pane, caption and function
    // agreed on a wrong one. In single precision the product is 82.5 and goes up to 83; double
    // precision would give 82.
    EXPECT_EQ(zoom_math::ZoomPercent(0.825f), 83);

    // The last window closed: the pane empties.
    sink.answer = IDNO;
    // subWindowList returns a list of its own, so closing windows inside the loop does not disturb
    // the iteration.
    for (QMdiSubWindow* w : frame->MdiArea()->subWindowList())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->m_pPaneZoom->text().isEmpty());
}

TEST(Workspace, AWindowIsMovedAndShrunkIntoTheFreeArea)
{
    // Moving comes before shrinking: a window is shifted as far as needed and keeps its size if
    // that fits. With a width of 300 the furthest left edge is 800 - 300 = 500, and with a height
    // of 200 the lowest top is 600 - 200 = 400.
    const QRect free(0, 0, 800, 600);
    struct Case {
        QRect window, expect;
    } cases[] = {
        {{10, 20, 300, 200}, {10, 20, 300, 200}},   // fits: left alone
        {{700, 20, 300, 200}, {500, 20, 300, 200}}, // past the right edge: moved in
        {{30, 500, 300, 200}, {30, 400, 300, 200}}, // past the bottom: moved up
        {{40, 30, 1240, 860}, {0, 0, 800, 600}},    // larger: shrunk to the area
        {{-50, -10, 100, 100}, {0, 0, 100, 100}},   // off the top-left
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainFrame::FitInWorkspace(c.window, free), c.expect) << c.window.x() << "," << c.window.y();
    // An empty free area says nothing about where to go, so the window is left as it is and not
    // shrunk to nothing.
    EXPECT_EQ(CMainFrame::FitInWorkspace(QRect(5, 5, 50, 50), QRect()), QRect(5, 5, 50, 50));
}

TEST_F(FrameTest, ANewLargeWindowStaysClearOfTheFloatingPanels)
{
    MakeFrame();
    // With nothing stored, this gives the frame the whole screen, so that the floating panels,
    // placed by screen coordinates, lie over the document area.
    frame->RestoreWindowPlacement("FrameWndState");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    // The geometry of a document window is relative to this viewport, so the free area and the
    // panels are compared in its coordinates.
    QWidget* area = frame->MdiArea()->viewport();
    // The right column of panels narrows it.
    ASSERT_SOON(frame->FreeWorkspace().width() < area->width(), 5000);
    // Kept from before the document opens, so the window is checked against the area that was free
    // when its place was chosen.
    const QRect free = frame->FreeWorkspace();
    ASSERT_NE(NewBlankDocument(1200, 800), nullptr);
    CChildFrame* child = frame->MDIGetActive();
    EXPECT_TRUE(free.contains(child->geometry())) << child->geometry().x() << "," << child->geometry().width();
    for (QWidget* panel : {static_cast<QWidget*>(&frame->m_wndColorBox), static_cast<QWidget*>(&frame->m_wndBrowserBox)}) {
        // A floating panel is a window of its own with a position on the screen. Its corner is
        // mapped into the viewport, and the frame geometry is used so that any title bar counts as
        // covered space.
        const QRect onArea(area->mapFromGlobal(panel->frameGeometry().topLeft()), panel->frameGeometry().size());
        EXPECT_FALSE(onArea.intersects(child->geometry())) << panel->windowTitle().toStdString();
    }
}

TEST_F(FrameTest, LayoutColoursAndPlacementSurviveARestart)
{
    MakeFrame();
    frame->RestoreWindowPlacement("FrameWndState");
    // Either sign of a maximised frame will do: the window state, or a geometry that fills the
    // available screen.
    EXPECT_TRUE(frame->isMaximized() || frame->geometry() == QGuiApplication::primaryScreen()->availableGeometry());
    frame->showNormal();
    frame->setGeometry(40, 50, 500, 400);
    frame->m_wndBrushBox.hide();
    frame->m_wndHelperBox.show();
    frame->m_wndColorBox.move(100, 120);
    g_crForeground() = RGB(10, 20, 30);
    g_crBackground() = RGB(200, 100, 50);
    // Placement is stored by an explicit call, which needs the frame still alive and therefore
    // stands before CloseFrame.
    frame->SaveWindowPlacement();
    CloseFrame();

    // Clearing the colours in memory proves that the values read back further down come from the
    // profile and did not simply survive in the application state.
    appState->crForeground = appState->crBackground = 0;
    OpenProfile();
    // The names cross over: the pen entries hold the background, RGB(200, 100, 50), so its red is
    // 200, and the brush entries hold the foreground, RGB(10, 20, 30), so its blue is 30.
    EXPECT_EQ(profile->GetProfileInt("Color Value", "RedPen", -1), 200); // background is the pen
    EXPECT_EQ(profile->GetProfileInt("Color Value", "BlueBr", -1), 30);  // foreground is the brush
    MakeFrame();
    frame->RestoreWindowPlacement("FrameWndState");
    EXPECT_EQ(g_crForeground(), RGB(10, 20, 30));
    EXPECT_EQ(g_crBackground(), RGB(200, 100, 50));
    EXPECT_FALSE(frame->m_wndBrushBox.isVisible());
    EXPECT_TRUE(frame->m_wndHelperBox.isVisible());
    EXPECT_EQ(frame->m_wndColorBox.pos(), QPoint(100, 120));
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->geometry().size(), QSize(500, 400));
}

TEST_F(FrameTest, ALayoutNamingAnUnknownPanelIsNotApplied)
{
    MakeFrame();
    // This dock belongs to the first frame alone. It gives the saved state a bar number that the
    // next frame cannot match.
    auto* extra = new QDockWidget(QStringLiteral("extra"), frame);
    extra->setObjectName(QStringLiteral("Bar-9999"));
    frame->addDockWidget(Qt::LeftDockWidgetArea, extra);
    frame->m_wndColorBox.hide();
    // The colour box was hidden just before, which marks this state: if any of it were applied
    // later, the box would come up hidden.
    const QByteArray state = frame->saveState(1);
    EXPECT_TRUE(CMainFrame::BarIdsInState(state).contains(9999u));
    EXPECT_TRUE(CMainFrame::BarIdsInState(state).contains(5003u));
    CloseFrame();

    MakeFrame();
    // The refusal covers the whole state, including the parts about known panels such as 5003,
    // because one unknown bar is enough to turn it down.
    EXPECT_FALSE(frame->VerifyBarState(state));
    EXPECT_TRUE(frame->m_wndColorBox.isVisible() || !frame->isVisible()); // default layout kept
    // isHidden tells whether the box itself was hidden, whether or not the frame is on the screen,
    // so this holds for a frame never shown.
    EXPECT_FALSE(frame->m_wndColorBox.isHidden());
}

TEST_F(FrameTest, InternalClipboardReplacesAndStaysFull)
{
    MakeFrame();
    EXPECT_FALSE(frame->m_bClipFull);
    Bitmap a, b;
    a.Create(2, 2, 24);
    b.Create(3, 1, 24);
    // One byte for each pixel of the 3 x 1 bitmap, with a middle value to show that partial
    // selection is kept and not reduced to on or off.
    const BYTE mask[3] = {0, 128, 255};
    frame->SetClipContent(a, nullptr, 24, 4);
    EXPECT_TRUE(frame->m_bClipFull);
    // A null mask means that everything is selected: the clipboard fills in 255 for all pixels.
    // Index 3 is the last of the 2 x 2 bitmap.
    EXPECT_EQ(frame->m_pClipMask[3], 255);
    // Size, mask, depth and mode all differ from the first content, so anything left over from it
    // would show below.
    frame->SetClipContent(b, mask, 8, 2);
    EXPECT_EQ(frame->m_bmpClip.GetWidth(), 3);
    EXPECT_EQ(frame->m_pClipMask[1], 128);
    EXPECT_EQ(frame->m_nClipBits, 8);
    EXPECT_EQ(frame->m_nClipMode, 2);
    EXPECT_TRUE(frame->m_bClipFull);
}

TEST_F(FrameTest, RulersToggleAndColoursStayPerWindow)
{
    MakeFrame();
    ASSERT_NE(NewBlankDocument(), nullptr);
    ASSERT_NE(NewBlankDocument(), nullptr);
    auto windows = frame->MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    auto* first = qobject_cast<CChildFrame*>(windows[0]);
    auto* second = qobject_cast<CChildFrame*>(windows[1]);
    // The document opened last would otherwise receive the commands, since they go to the active
    // window.
    frame->MdiArea()->setActiveSubWindow(first);
    CShellCommands* cmds = frame->Commands();

    EXPECT_TRUE(cmds->Evaluate(ID_VIEW_RULER).enabled);
    EXPECT_FALSE(cmds->Evaluate(ID_VIEW_RULER).checkSet); // unchecked before the first Ctrl+R
    cmds->Execute(ID_VIEW_RULER);
    // The rulers are made at the first use of the command. Before that there is no check state at
    // all; after hiding them it is set and 0.
    ASSERT_NE(first->m_pRulerTop, nullptr);
    EXPECT_TRUE(first->RulersShown());
    EXPECT_EQ(cmds->Evaluate(ID_VIEW_RULER).check, 1);
    cmds->Execute(ID_VIEW_RULER);
    EXPECT_FALSE(first->RulersShown());
    EXPECT_TRUE(first->m_pCornerBox->isHidden() && first->m_pRulerLeft->isHidden());
    EXPECT_EQ(cmds->Evaluate(ID_VIEW_RULER).check, 0);

    // Replaces the colour dialog, which would otherwise wait for a user. The current colour passed
    // in is ignored.
    CChildFrame::s_pickColor = [](const QColor&) { return QColor(1, 2, 3); };
    cmds->Execute(ID_VIEW_RULER);
    cmds->Execute(ID_RULER_GUIDE_COLOR);
    EXPECT_EQ(first->GuideColor(), QColor(1, 2, 3));
    EXPECT_NE(second->GuideColor(), QColor(1, 2, 3));

    // Deleting a guide takes it from the list of the ruler clicked last.
    CPaintDoc* doc = first->GetDocument();
    doc->m_guidesHorz = {10, 20};
    doc->m_guidesVert = {30, 40};
    // The index counts within one list, and the ruler clicked last says which. Index 1 with the
    // left ruler means the vertical guides, so 40 goes and 30 stays, while the horizontal list
    // keeps both entries.
    doc->m_posSelectedGuide = 1;
    first->m_bLeftRulerClicked = TRUE;
    cmds->Execute(ID_RULER_DELETE_GUIDE);
    EXPECT_EQ(doc->m_guidesVert, GuideList{30});
    EXPECT_EQ(doc->m_guidesHorz.size(), 2u);
    cmds->Execute(ID_RULER_CLEAR_GUIDES);
    EXPECT_TRUE(doc->m_guidesHorz.empty() && doc->m_guidesVert.empty());
}

// Showing the rulers refits the window around image and rulers: the fit
// must see the view already narrowed by them, or the window comes out too
// small and the image needs scrolling.
TEST_F(FrameTest, ShowingTheRulersKeepsTheWholeImageInView)
{
    MakeFrame();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    ASSERT_NE(NewBlankDocument(200, 150), nullptr);
    CChildFrame* child = frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    frame->MdiArea()->setActiveSubWindow(child);
    CPaintView* view = child->GetActiveView();
    ASSERT_NE(view, nullptr);
    // The first round creates the rulers and the second shows existing ones again, two different
    // ways to reach the same refit.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        frame->Commands()->Execute(ID_VIEW_RULER);
        ASSERT_TRUE(child->RulersShown());
        QCoreApplication::processEvents();
        // maximumViewportSize is the room the view has without scroll bars. At 200 x 150 or more,
        // the whole image fits at 100 percent.
        EXPECT_GE(view->maximumViewportSize().width(), 200);
        EXPECT_GE(view->maximumViewportSize().height(), 150);
        frame->Commands()->Execute(ID_VIEW_RULER);
        QCoreApplication::processEvents();
        EXPECT_GE(view->maximumViewportSize().width(), 200);
    }
}

TEST_F(FrameTest, WindowPlacementIsUsedOnlyOnTheDesktop)
{
    // A stored place counts as usable when some of it lies on the desktop: the window at -100 with
    // a width of 300 still shows 200 pixels. An empty rectangle never does.
    const QRect desktop(0, 0, 1280, 1024);
    EXPECT_TRUE(CMainFrame::PlacementUsable(QRect(10, 10, 300, 200), desktop));
    EXPECT_TRUE(CMainFrame::PlacementUsable(QRect(-100, -50, 300, 200), desktop)); // partly visible
    EXPECT_FALSE(CMainFrame::PlacementUsable(QRect(3000, 10, 300, 200), desktop));
    EXPECT_FALSE(CMainFrame::PlacementUsable(QRect(), desktop));

    // A stored value that is not a geometry record gives the maximised default.
    profile->WriteProfileBinary("FrameWndState", "FrameWndPlacement", {1, 2, 3, 4});
    // The frame is made after the four stray bytes were written, so the restore below has to meet
    // them and fall back.
    MakeFrame();
    frame->RestoreWindowPlacement("FrameWndState");
    EXPECT_TRUE(frame->isMaximized() || frame->geometry() == QGuiApplication::primaryScreen()->availableGeometry());
}

// A floating panel stays where it was left unless that is over the menu bar
// or on no screen (two screens side by side here).
TEST(FloatingPanels, APlaceOverTheMenuBarOrOffTheScreensIsNotKept)
{
    const QRect menuBar(0, 0, 1280, 24);
    // The second screen covers x from 1280 to 2303 and y from 0 to 767. A panel at 1500, 100 is on
    // it, while one at 2400, 900 is on neither. The menu bar ends at y 23, which makes 24 the
    // first free row.
    const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1024, 768)};
    EXPECT_TRUE(CMainFrame::FloatingPlaceUsable(QRect(35, 824, 720, 150), menuBar, screens));
    EXPECT_TRUE(CMainFrame::FloatingPlaceUsable(QRect(1500, 100, 198, 144), menuBar, screens)); // second screen
    EXPECT_TRUE(CMainFrame::FloatingPlaceUsable(QRect(35, 24, 720, 150), menuBar, screens));    // just below it
    EXPECT_FALSE(CMainFrame::FloatingPlaceUsable(QRect(0, 0, 720, 150), menuBar, screens));
    EXPECT_FALSE(CMainFrame::FloatingPlaceUsable(QRect(400, 10, 198, 144), menuBar, screens));
    EXPECT_FALSE(CMainFrame::FloatingPlaceUsable(QRect(2400, 900, 198, 144), menuBar, screens));
}

// Floating panels pulled onto a smaller screen are spread: each ends inside
// its area, clear of the menu bar, with no panel over another's title; a
// panel already clear keeps its place, and one with no clear place left
// stays where it was.
TEST(FloatingPanels, SpreadLeavesEveryTitleUncovered)
{
    const QRect menuBar(0, 0, 1280, 24), screen(0, 0, 1280, 1024);
    constexpr int title = 13;
    struct Case {
        const char* name;
        std::vector<QRect> wanted;
        QRect area;
        bool room; // whether every panel can be given a clear place
    };
    // In the column case the third panel starts at 300, inside the second, which reaches from 286
    // to 423, so its title is covered and something must move. In the last case the area is
    // exactly one panel in size, so neither can be given a clear place.
    const Case cases[] = {
        {"clear already", {QRect(1070, 140, 198, 144), QRect(1070, 286, 198, 138), QRect(35, 824, 720, 150)}, screen, true},
        {"pulled onto one column",
         {QRect(1082, 140, 198, 144), QRect(1082, 286, 198, 138), QRect(1082, 300, 198, 400), QRect(560, 824, 720, 150)},
         screen,
         true},
        {"all in one place", std::vector<QRect>(4, QRect(1082, 300, 198, 200)), screen, true},
        {"over the menu bar", {QRect(400, 10, 198, 144)}, screen, true},
        {"no room", {QRect(0, 30, 300, 300), QRect(0, 40, 300, 300)}, QRect(0, 30, 300, 300), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The function takes one area per panel, since panels can belong to different screens;
        // here they all share the same one.
        const std::vector<QRect> areas(c.wanted.size(), c.area);
        const std::vector<QRect> placed = CMainFrame::SpreadFloatingPanels(c.wanted, areas, menuBar, title);
        ASSERT_EQ(placed.size(), c.wanted.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].size(), c.wanted[i].size());
            if (!c.room) {
                EXPECT_EQ(placed[i], c.wanted[i]) << "a panel with nowhere to go stays";
                continue;
            }
            EXPECT_TRUE(c.area.contains(placed[i]) && !placed[i].intersects(menuBar)) << i;
            // Just the top 13 rows of each panel have to stay free, enough to grab it. Bodies may
            // overlap, so the check is not for disjoint panels.
            const QRect strip(placed[i].topLeft(), QSize(placed[i].width(), title));
            for (std::size_t j = 0; j < placed.size(); ++j)
                EXPECT_TRUE(i == j || !placed[j].intersects(strip)) << j << " over the title of " << i;
        }
        // The name is a plain character pointer; making a string of it compares the text and not
        // the address.
        if (std::string(c.name) == "clear already") {
            EXPECT_EQ(placed, c.wanted);
        }
    }
}

TEST_F(FrameTest, SplashClosesAfterItsTimeOrAtTheFirstClick)
{
    // The timeout is a static shared by every splash window, so the value found here is put back
    // at the end for later tests.
    const int saved = CSplashWnd::s_nTimeoutMs;
    CSplashWnd::s_nTimeoutMs = 30;
    auto* splash = new CSplashWnd(393, 100000); // the constructor's time is not used
    ASSERT_TRUE(splash->Show());
    EXPECT_EQ(splash->size(), QSize(394, 315));
    EXPECT_TRUE(QTest::qWaitFor([] { return CSplashWnd::Current() == nullptr; }, 10000));

    // Far longer than the wait of 10 seconds below, so if the splash goes, it was the click and
    // not the timer.
    CSplashWnd::s_nTimeoutMs = 100000;
    QPushButton other(QStringLiteral("other"));
    other.show();
    QSignalSpy clicked(&other, &QPushButton::clicked);
    auto* second = new CSplashWnd(393, 2500);
    ASSERT_TRUE(second->Show());
    // The click is aimed at another widget and not at the splash, so the splash has to notice
    // clicks anywhere in the application. The second click, with no splash left, must reach the
    // button.
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([] { return CSplashWnd::Current() == nullptr; }, 10000));
    EXPECT_EQ(clicked.count(), 0); // the click only closed the splash
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    CSplashWnd::s_nTimeoutMs = saved;
}

TEST_F(FrameTest, OpenFilterOpenCancelAndStartUpSwitches)
{
    const QStringList filters = CPaintApp::OpenFilters();
    ASSERT_EQ(filters.size(), 22);
    EXPECT_EQ(filters[0], QStringLiteral("ALL FILE (*)"));
    EXPECT_EQ(filters[21], QStringLiteral("WordPerfect Metafile (*.WPG *.wpg)"));
    // The match ignores case, so a name from a system that writes capitals passes the same filter.
    EXPECT_TRUE(CPaintApp::MatchesOpenFilter(filters[1], "a.bmp"));
    EXPECT_TRUE(CPaintApp::MatchesOpenFilter(filters[1], "A.BMP"));
    EXPECT_FALSE(CPaintApp::MatchesOpenFilter(filters[1], "a.png"));
    EXPECT_TRUE(CPaintApp::MatchesOpenFilter(filters[0], "anything"));

    MakeFrame();
    // An empty name is how the prompt reports a cancelled dialog. The command still counts as
    // handled, but no document may appear.
    theApp.promptOpen = [] { return QString(); };
    EXPECT_TRUE(frame->Commands()->Execute(ID_FILE_OPEN));
    EXPECT_TRUE(theApp.m_pDocManager->Documents().empty());

    // A switch needs its leading slash or dash. A file that merely begins with the same word, such
    // as Embedding.png, is a picture to open.
    EXPECT_TRUE(CPaintApp::IsAutomationSwitch({"Paint", "/Embedding"}));
    EXPECT_TRUE(CPaintApp::IsAutomationSwitch({"Paint", "-automation"}));
    EXPECT_FALSE(CPaintApp::IsAutomationSwitch({"Paint", "Embedding.png"}));
    EXPECT_FALSE(CPaintApp::IsAutomationSwitch({"Paint", "picture.jpg"}));
}
