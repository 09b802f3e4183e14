// Filters from the main frame's menus: a new image, a filter item triggered
// as the user picks it, one History row, and Undo from the Edit menu. Needs a
// real X server.
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "../app/menu_item.h"
#include "../app/shell_fixture.h"
#include "app/child_frame.h"
#include "app/history_bar.h"
#include "platform/shell_commands_qt.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "view/paint_view.h"

class FilterMenu : public ShellTest {};

TEST_F(FilterMenu, InvertFromTheMenuIsOneStepThatUndoRestores)
{
    MakeFrame();
    frame->resize(900, 700);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CPaintDoc* doc = NewBlankDocument(40, 30);
    ASSERT_NE(doc, nullptr);
    CPaintImage* image = doc->GetImage();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image->m_bmpDisplay.PutPixelColor(y, x, RGB(x * 6, y * 8, 100));
    image->m_bmpBase.Copy(image->m_bmpDisplay);
    image->StartHistory(UNDO_NEW_IMAGE); // as the creator of a blank document does
    const Bitmap original = image->m_bmpDisplay;

    QAction* invert = MenuItem(*frame, ID_COLOR_INVERT);
    ASSERT_NE(invert, nullptr);
    EXPECT_TRUE(invert->isEnabled());
    QAction* motion = MenuItem(*frame, ID_FILTER_MOTION_BLUR);
    ASSERT_NE(motion, nullptr);
    EXPECT_TRUE(motion->isEnabled());

    invert->trigger();
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(5, 7), RGB(255 - 42, 255 - 40, 155));
    EXPECT_TRUE(image->m_bmpBase == image->m_bmpDisplay);
    EXPECT_EQ(image->GetHistoryCodes(), (std::vector<int>{UNDO_NEW_IMAGE, UNDO_FILTER_INVERT}));
    CDlgHistory* history = frame->m_wndHistoryBox.Dialog();
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->List()->count(), 2);
    EXPECT_EQ(history->List()->item(1)->text().toStdString(), GetUndoActionName(86));

    QAction* undo = MenuItem(*frame, ID_EDIT_UNDO);
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_TRUE(image->m_bmpDisplay == original);
    EXPECT_EQ(history->List()->currentRow(), 0);
}
