// The tool box and the option bar in the real main frame under an X server:
// clicks and a press-and-hold fly-out choose tools, the option bar follows,
// and the document window follows its zoom. Screenshots for people to look at.
#include <QDir>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QTest>

#include "app/child_frame.h"
#include "controls/paint_option_panels.h"
#include "controls/tool_box_bar.h"
#include "controls/tool_option_panels.h"
#include "controls/transparent_dialog_bar.h"
#include "controls/view_option_panels.h"
#include "shell_fixture.h"
#include "../controls/wait_for.h"
#include "tools/paint_tool.h"
#include "view/paint_view.h"
#include "../real_paint.h"

namespace {

class ToolBoxInFrame : public ShellTest {
protected:
    void Shot(const char* name)
    {
        QCoreApplication::processEvents(); // a picture for people: nothing reads it
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(frame->winId()).toImage();
        shot.save(realpaint::ShotPath(QString::fromLatin1(name)));
        EXPECT_FALSE(shot.isNull());
    }
};

TEST_F(ToolBoxInFrame, ClicksAndFlyoutsChooseToolsAndTheirPanels)
{
    MakeFrame();
    frame->resize(1100, 760);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    ASSERT_NE(NewBlankDocument(160, 90), nullptr);
    CToolBoxBar& box = frame->m_wndToolBox;
    CTransparentDialogBar& bar = frame->m_wndOptionBar;
    QWidget* strip = box.Strip();
    auto centre = [&](int i) { return box.ButtonRect(i).center(); };

    EXPECT_EQ(bar.VisiblePanel(), bar.m_pFloaterOpt);
    QTest::mouseClick(strip, Qt::LeftButton, {}, centre(7));
    EXPECT_EQ(g_nCurrentTool(), TOOL_PENCIL);
    EXPECT_EQ(bar.VisiblePanel(), bar.m_pPencilOpt);
    box.UpdateCheckMarks();
    EXPECT_TRUE(box.IsButtonChecked(7));
    Shot("tool_box_pencil.png");

    // Hold the gradient button, move onto the paint bucket and let go.
    QTest::mousePress(strip, Qt::LeftButton, {}, centre(9));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.OpenFlyout() && box.OpenFlyout()->isVisible(); }, 3000));
    CToolFlyoutBar* f = box.OpenFlyout();
    const QPoint overBucket = strip->mapFromGlobal(f->mapToGlobal(f->ButtonRect(1).center()));
    QTest::mouseMove(strip, overBucket);
    ASSERT_SOON(f->IsButtonPressed(1), 5000);
    Shot("tool_box_flyout.png");
    QTest::mouseRelease(strip, Qt::LeftButton, {}, overBucket);
    EXPECT_EQ(box.OpenFlyout(), nullptr);
    EXPECT_EQ(g_nCurrentTool(), TOOL_BUCKET);
    EXPECT_EQ(box.ButtonCommand(9), 1012u);
    EXPECT_EQ(bar.VisiblePanel(), bar.m_pBucketOpt);
    box.UpdateCheckMarks();
    EXPECT_TRUE(box.IsButtonChecked(9));
    EXPECT_FALSE(box.IsButtonChecked(7));
    Shot("tool_box_bucket.png");

    // Every button of the tool box shows a panel; the effect panel never.
    for (int i = 0; i < box.ButtonCount(); ++i) {
        QTest::mouseClick(strip, Qt::LeftButton, {}, centre(i));
        EXPECT_NE(bar.VisiblePanel(), nullptr) << i;
        EXPECT_NE(bar.VisiblePanel(), static_cast<COptionPanel*>(bar.m_pEffectBrushOpt)) << i;
    }
    EXPECT_EQ(bar.size(), QSize(800, 23));
}

TEST_F(ToolBoxInFrame, DocumentWindowFollowsItsZoomAndFitsTheScreen)
{
    MakeFrame();
    frame->resize(1100, 760);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    ASSERT_NE(NewBlankDocument(100, 40), nullptr); // wider than the free area's shape: the width decides the fit
    CChildFrame* child = frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    CPaintView* view = child->GetActiveView();
    child->showNormal();
    child->setGeometry(20, 20, 200, 150);
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->m_wndOptionBar.m_pZoomOpt->m_nResizeWindow, 1);

    // Zooming in grows the window around the image, within the free area.
    view->OnCommand(ID_VIEW_ZOOMIN); // 200 %
    ASSERT_SOON(view->viewport()->width() >= 200 && view->viewport()->height() >= 80, 5000);
    const QRect free = frame->MdiArea()->viewport()->rect();
    for (int i = 0; i < 6; ++i)
        view->OnCommand(ID_VIEW_ZOOMIN); // 800 %: larger than the free area
    ASSERT_SOON(child->geometry().right() <= free.right() && child->geometry().bottom() <= free.bottom(), 5000);

    // Fit on screen: the window fills the free area from (5, 5) and the image fits its view.
    view->OnCommand(ID_VIEW_ZOOM_FIT);
    ASSERT_SOON(child->pos() == QPoint(5, 5), 5000);
    EXPECT_LE(int(100 * view->GetZoom()), view->viewport()->width());
    EXPECT_GE(int(100 * view->GetZoom()), view->viewport()->width() - 20);
    EXPECT_EQ(view->m_nFreeRight, free.width());
}

} // namespace
