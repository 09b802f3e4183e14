// The main frame's bars on an X server under a window manager, with the real
// mouse and keyboard: the main toolbar arranged by the user (a double-click
// on the bar opens the customisation dialog, whose buttons move the bar's
// buttons; the arrangement comes back at the next start, and the bar's
// context menu leads to the default again), and the status bar's idle text.
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "../controls/wait_for.h"
#include "../real_paint.h"
#include "double_click.h"
#include "app/dlg_customize_toolbar.h"
#include "res/menus/command_ids.h"
#include "shell_fixture.h"

using namespace realpaint;

namespace {

class FrameBars : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(SharedWindowManager().Running());
        ShowActiveFrame();
    }

    // A spot of the bar beside its last button.
    QPoint FreeSpotOfTheBar()
    {
        CMainToolBar& bar = frame->m_wndMainToolBar;
        int right = 0;
        for (QAction* a : bar.actions())
            if (QWidget* w = bar.widgetForAction(a))
                right = std::max(right, w->geometry().right());
        const QPoint spot(std::min(bar.width() - 4, right + 24), bar.height() / 2);
        EXPECT_EQ(qobject_cast<QToolButton*>(bar.childAt(spot)), nullptr);
        return OnScreen(&bar, spot);
    }

    // Runs steps on the customisation dialog once it is open; the dialog is
    // modal, so they run from a timer inside its own event loop.
    void WithDialog(const std::function<void(CDlgCustomizeToolbar&)>& steps)
    {
        done = false;
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [this, timer, steps] {
            auto* dlg = qobject_cast<CDlgCustomizeToolbar*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            // A ceiling: a failed step below leaves the dialog open otherwise.
            QPointer<CDlgCustomizeToolbar> guard(dlg);
            QTimer::singleShot(60000, [guard] {
                if (guard)
                    guard->reject();
            });
            // Visible to Qt is not yet on the screen: a click before the
            // window manager has shown the dialog goes to the window under it.
            if (QTest::qWaitForWindowExposed(dlg, 20000) && QTest::qWaitForWindowActive(dlg, 20000))
                steps(*dlg);
            else
                ADD_FAILURE() << "the dialog is not shown";
            done = true;
        });
        timer->start(20);
    }

    void ClickRow(QListWidget* list, int row)
    {
        const QRect r = list->visualItemRect(list->item(row));
        ClickAt(OnScreen(list->viewport(), r.center()));
        EXPECT_TRUE(WaitUntil([&] { return list->currentRow() == row; }, 10000)) << "row " << row;
    }
    void ClickButton(CDlgCustomizeToolbar& dlg, CDlgCustomizeToolbar::ButtonId id)
    {
        QPushButton* b = dlg.Button(id);
        ClickAt(OnScreen(b, b->rect().center()));
    }

    bool done = false;
};

} // namespace

TEST_F(FrameBars, DoubleClickCustomisesTheBarWhichComesBackAtStartAndResetsFromItsMenu)
{
    using Layout = CMainToolBar::Layout;
    Layout expect = CMainToolBar::DefaultLayout();
    expect.erase(expect.begin() + 2);      // 저장 removed
    std::swap(expect[0], expect[1]);       // 새 이미지 one down
    WithDialog([&](CDlgCustomizeToolbar& dlg) {
        CMainToolBar& bar = frame->m_wndMainToolBar;
        ClickRow(dlg.Current(), 2);
        ASSERT_EQ(dlg.Current()->currentItem()->text(), QStringLiteral("저장"));
        ClickButton(dlg, CDlgCustomizeToolbar::Remove);
        ASSERT_SOON(bar.ButtonFor(ID_FILE_SAVE) == nullptr, 10000);
        ClickRow(dlg.Current(), 0);
        ClickButton(dlg, CDlgCustomizeToolbar::MoveDown);
        ASSERT_SOON(bar.CurrentLayout() == expect, 10000);
        ClickButton(dlg, CDlgCustomizeToolbar::Close);
        ASSERT_SOON(!dlg.isVisible(), 10000);
    });
    CMainToolBar& bar = frame->m_wndMainToolBar;
    ASSERT_TRUE(DoubleClickOn(&bar, FreeSpotOfTheBar(), [&] { return done; }, nullptr, 60000));
    EXPECT_EQ(bar.CurrentLayout(), expect);
    EXPECT_LT(bar.ButtonFor(ID_FILE_OPEN)->x(), bar.ButtonFor(ID_FILE_NEW)->x());

    // The next start shows the bar as it was left.
    CloseFrame();
    OpenProfile();
    ShowActiveFrame();
    EXPECT_EQ(frame->m_wndMainToolBar.CurrentLayout(), expect);

    // The bar's context menu opens the dialog; its reset gives the first arrangement.
    WithDialog([&](CDlgCustomizeToolbar& dlg) {
        ClickButton(dlg, CDlgCustomizeToolbar::Reset);
        ASSERT_SOON(frame->m_wndMainToolBar.CurrentLayout() == CMainToolBar::DefaultLayout(), 10000);
        ClickButton(dlg, CDlgCustomizeToolbar::Close);
        ASSERT_SOON(!dlg.isVisible(), 10000);
    });
    bool menuChosen = false;
    QTimer menuDriver;
    QObject::connect(&menuDriver, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || menu->actions().isEmpty() || menuChosen)
            return;
        menuDriver.stop();
        menuChosen = true;
        ClickAt(menu->mapToGlobal(menu->actionGeometry(menu->actions().front()).center()));
    });
    menuDriver.start(20);
    ClickAt(FreeSpotOfTheBar(), 3);
    ASSERT_SOON(done, 60000);
    EXPECT_TRUE(menuChosen);
    EXPECT_EQ(frame->m_wndMainToolBar.CurrentLayout(), CMainToolBar::DefaultLayout());
}

TEST_F(FrameBars, StatusBarSaysReadyAgainAfterAMenuClosesWithEscape)
{
    QStatusBar* status = frame->statusBar();
    EXPECT_EQ(status->currentMessage(), QStringLiteral("준비"));
    // A menu item's prompt while it is highlighted, then the idle text.
    Key(QStringLiteral("alt+f"));
    ASSERT_SOON(QApplication::activePopupWidget() != nullptr, 10000);
    Key(QStringLiteral("Down"));
    ASSERT_SOON(status->currentMessage() != QStringLiteral("준비") && !status->currentMessage().isEmpty(), 10000);
    Key(QStringLiteral("Escape"));
    Key(QStringLiteral("Escape"));
    ASSERT_SOON(QApplication::activePopupWidget() == nullptr, 10000);
    ASSERT_SOON(status->currentMessage() == QStringLiteral("준비"), 10000) << status->currentMessage().toStdString();
}
