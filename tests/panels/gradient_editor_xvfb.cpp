// The gradient editor opened from the gradient tool's panel in the real main
// frame, on the gradient files the build generated: a split made with the
// mouse reaches the tool after OK. The screenshot goes where ShotPath says.
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "../app/shell_fixture.h"
#include "controls/gradient_option_panel.h"
#include "controls/tool_box_bar.h"
#include "controls/transparent_dialog_bar.h"
#include "panels/gradient_editor_qt.h"
#include "panels/gradient_wnd_qt.h"
#include "tools/gradient_fill.h"
#include "tools/paint_tool.h"

#include "../controls/wait_for.h"
#include "../real_paint.h"
#include "../test_paths.h"

namespace {

using GradientEditorInFrame = ShellTest;

TEST_F(GradientEditorInFrame, OpensFromTheGradientPanelAndHandsBackTheEdit)
{
    MakeFrame();
    frame->resize(1000, 700);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    ASSERT_NE(NewBlankDocument(160, 90), nullptr);
    CToolBoxBar& box = frame->m_wndToolBox;
    QTest::mouseClick(box.Strip(), Qt::LeftButton, {}, box.ButtonRect(9).center());
    ASSERT_EQ(g_nCurrentTool(), TOOL_GRADIENT);
    CDlgGradientOpt* panel = frame->m_wndOptionBar.m_pGradientOpt;
    ASSERT_EQ(frame->m_wndOptionBar.VisiblePanel(), panel);
    // The gradient files the build generated, as the program's folder holds them.
    panel->m_strGradientPath = QDir(QString::fromUtf8(testpaths::kBuildDir)).filePath(QStringLiteral("Gradients/aa.gdt"));
    panel->ReadGradientFile(panel->m_strGradientPath);
    ASSERT_FALSE(panel->UsesBuiltInGradient());
    panel->SetColorMode(3);

    int segments = 0, rows = 0;
    bool ran = false;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* e = dynamic_cast<CDlgGradientEditor*>(QApplication::activeModalWidget());
        if (!e || !e->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        ran = true;
        QTest::qWaitForWindowExposed(e);
        rows = static_cast<int>(e->GradientWnd()->m_arrNames.size());
        segments = e->Model().CurrentPtr()->Count();
        // Split the current gradient and select the new boundary's left end.
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(120, 284));
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(12, 284));
        QCoreApplication::processEvents(); // a picture for people: nothing reads it
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        shot.save(realpaint::ShotPath(QStringLiteral("gradient_editor.png")));
        EXPECT_FALSE(shot.isNull());
        QTest::mouseClick(e->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    timer->start(20);
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(60, 10));
    ASSERT_TRUE(ran);
    EXPECT_GT(rows, 1);
    EXPECT_EQ(panel->m_pGradient->Count(), segments + 1);
    EXPECT_EQ(CurrentCustomGradient(), panel->m_pGradient);
}

} // namespace
