// Menu commands of the view picked with the real mouse under a window
// manager: Edit > 브러시 편집 runs the brush tip editor, and the Colour
// menu's items show their prompts in the status bar.
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "../app/menu_item.h"
#include "../app/shell_fixture.h"
#include "../real_paint.h"
#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "panels/dlg_brush_tip_qt.h"
#include "res/menus/command_ids.h"

using realpaint::MoveTo;

class ViewMenuPick : public ShellTest {
protected:
    void OpenDocument()
    {
        MakeFrame();
        frame->resize(900, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame, 20000));
        frame->activateWindow();
        ASSERT_NE(NewBlankDocument(40, 30), nullptr);
        ASSERT_TRUE(realpaint::WaitUntil([&] { return frame->isActiveWindow(); }));
    }

    // Opens the top-level menu holding id with a real click on its title and
    // points at the item; returns the item.
    QAction* PointAt(UINT id)
    {
        QAction* item = MenuItem(*frame, id);
        if (!item)
            return nullptr;
        for (QAction* top : frame->menuBar()->actions()) {
            QMenu* menu = top->menu();
            if (!menu || !menu->actions().contains(item))
                continue;
            if (!menu->isVisible()) {
                const QRect title = frame->menuBar()->actionGeometry(top);
                realpaint::ClickAt(frame->menuBar()->mapToGlobal(title.center()).x(),
                                   frame->menuBar()->mapToGlobal(title.center()).y());
                if (!realpaint::WaitUntil([&] { return menu->isVisible(); }, 5000))
                    return nullptr;
            }
            MoveTo(menu->mapToGlobal(menu->actionGeometry(item).center()));
            return item;
        }
        return nullptr;
    }

    static void SetUpTestSuite() { realpaint::SharedWindowManager(); }
};

TEST_F(ViewMenuPick, EditBrushRunsTheTipEditorModallyOnItsDefaults)
{
    OpenDocument();
    QAction* item = MenuItem(*frame, ID_EDIT_BRUSH);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());

    // The editor runs in its own event loop: look at it from a timer there.
    bool seen = false, modal = false;
    QString title, size, hardness, angle, roundness;
    QTimer poll;
    QElapsedTimer sinceClick;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = dynamic_cast<CDlgBrushTip*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        if (!seen) {
            seen = true;
            modal = dlg->isModal();
            title = dlg->windowTitle();
            size = dlg->Field(CDlgBrushTip::IDC_SIZE_EDIT)->text();
            hardness = dlg->Field(CDlgBrushTip::IDC_HARDNESS_EDIT)->text();
            angle = dlg->Field(CDlgBrushTip::IDC_ANGLE_EDIT)->text();
            roundness = dlg->Field(CDlgBrushTip::IDC_ROUNDNESS_EDIT)->text();
        }
        // Cancel with the mouse; nothing entered is kept. A click that busy
        // cores let come before the window could take it is given again:
        // the editor's own loop would otherwise never return.
        if (sinceClick.isValid() && sinceClick.elapsed() < 1000)
            return;
        sinceClick.start();
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("취소"))
                realpaint::ClickAt(b->mapToGlobal(b->rect().center()).x(), b->mapToGlobal(b->rect().center()).y());
    });
    poll.start(20);

    ASSERT_EQ(PointAt(ID_EDIT_BRUSH), item);
    realpaint::Xdo({"click", "1"});
    ASSERT_TRUE(realpaint::WaitUntil([&] { return seen && !QApplication::activeModalWidget(); }));
    poll.stop();
    EXPECT_TRUE(modal);
    EXPECT_EQ(title, QStringLiteral("브러시 편집"));
    EXPECT_EQ(size, QStringLiteral("  0.10 "));
    EXPECT_EQ(hardness, QStringLiteral("   20 %"));
    EXPECT_EQ(angle, QStringLiteral("    0 "));
    EXPECT_EQ(roundness, QStringLiteral("    1 "));
}

TEST_F(ViewMenuPick, ColourMenuPromptsInTheStatusBar)
{
    OpenDocument();
    const struct {
        UINT id;
        const char* prompt;
    } cases[] = {
        {ID_COLOR_HUE_SATURATION, "색조와 채도를 변경시킵니다."},
        {ID_COLOR_CORRECTION, "색상에 관계된 모든 변경을 할 수 있습니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(PointAt(c.id), nullptr);
        const QString want = QString::fromUtf8(c.prompt);
        EXPECT_TRUE(realpaint::WaitUntil([&] { return frame->statusBar()->currentMessage() == want; }, 5000))
            << frame->statusBar()->currentMessage().toStdString();
    }
    realpaint::Key(QStringLiteral("Escape"));
}
