// The gradient option panel's tool tips under a window manager, with the real
// pointer: the 색상 list's tip shows while the pointer rests on the closed
// list, and never over the list once it is dropped down, even where its
// items lie over the closed list.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "../real_paint.h"
#include "controls/gradient_option_panel.h"
#include "image/app_state.h"
#include "wait_for.h"

using namespace realpaint;

TEST(GradientTipOnScreen, TheColourListsTipNeverCoversItsOpenList)
{
    ASSERT_TRUE(SharedWindowManager().Running());
    ScopedAppState state;
    QTemporaryDir dir;
    QWidget window;
    window.setWindowTitle(QStringLiteral("그레디언트 팁 시험"));
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new CDlgGradientOpt(dir.path(), &window);
    panel->setFixedSize(700, 26);
    layout->addWidget(panel);
    layout->addStretch();
    window.resize(720, 200);
    ASSERT_TRUE(ShowTopLevel(window, {100, 100}));
    auto* combo = qobject_cast<QComboBox*>(panel->Item(1512));
    ASSERT_NE(combo, nullptr);
    CTipCtrl& tip = panel->Tips();
    const QPoint onCombo = combo->mapToGlobal(combo->rect().center());

    // Resting on the closed list shows its tip below the pointer.
    MoveTo(onCombo + QPoint(-3, 0));
    MoveTo(onCombo);
    ASSERT_SOON(tip.IsTipShown(), 10000);
    EXPECT_TRUE(tip.CurrentText().startsWith(QStringLiteral("그레디언트를 만드는 방법")));

    // A click drops the list down and takes the tip away.
    Xdo({"click", "1"});
    QAbstractItemView* view = combo->view();
    ASSERT_SOON(view->isVisible(), 10000);
    EXPECT_FALSE(tip.IsTipShown());
    // Down the list and back up to the item over the closed list: the
    // pointer is on the list, which is no tool of the panel.
    const QRect third = view->visualRect(view->model()->index(2, 0));
    MoveTo(view->viewport()->mapToGlobal(third.center()));
    ASSERT_SOON(view->currentIndex().row() == 2, 10000);
    const QModelIndex over = view->indexAt(view->viewport()->mapFromGlobal(onCombo));
    ASSERT_TRUE(over.isValid()) << "the open list lies over the closed one";
    MoveTo(onCombo + QPoint(0, 1));
    ASSERT_SOON(view->currentIndex() == over, 10000);
    EXPECT_EQ(tip.CurrentTool(), nullptr) << "no tip pending over the open list";
    EXPECT_FALSE(tip.IsTipShown());

    Key(QStringLiteral("Escape"));
    ASSERT_SOON(!view->isVisible(), 10000);
}
