// A rectangle selection made, moved and cropped with real mouse events in a
// document window of the main frame, sent through the X server with xdotool.
#include <QDir>
#include <QLineEdit>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include "mouse_in_frame.h"
#include "app/child_frame.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "tools/selection_tools.h"
#include "view/paint_view.h"
#include "../real_paint.h"

using SelectionInFrame = MouseInFrameTest;

TEST_F(SelectionInFrame, SelectMoveAndCropWithTheMouse)
{
    CPaintView* view = OpenDocument(240, 160);
    ASSERT_NE(view, nullptr);
    CPaintImage* image = m_doc->GetImage();
    image->m_bmpDisplay.Fill(RGB(255, 255, 255));
    for (int y = 40; y < 80; ++y)
        for (int x = 60; x < 100; ++x)
            image->m_bmpDisplay.PutPixelColor(y, x, RGB(220, 0, 0));
    image->m_bmpBase.Copy(image->m_bmpDisplay);
    view->Invalidate();
    QCoreApplication::processEvents();
    g_crBackground() = RGB(0, 0, 200);
    const std::size_t steps = image->m_undoList.size();

    // A rectangle round the red square (the panel's feather softens its edge).
    ASSERT_TRUE(view->OnCommand(ID_TOOL_RECT_SELECT));
    ASSERT_TRUE(Drag(view, {{50, 30}, {80, 60}, {110, 90}}));
    ASSERT_TRUE(image->HasFloatingSelection());
    EXPECT_EQ(image->m_pMask[std::size_t(60) * 240 + 80], 255);
    EXPECT_EQ(image->m_pMask[std::size_t(10) * 240 + 10], 0);

    // Moved 80 pixels to the right.
    ASSERT_TRUE(view->OnCommand(ID_TOOL_MOVE));
    ASSERT_TRUE(Drag(view, {{80, 60}, {120, 60}, {160, 60}}));
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(60, 160), RGB(220, 0, 0));
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(60, 80), RGB(0, 0, 200)); // cleared to the background
    EXPECT_EQ(image->m_pMask[std::size_t(60) * 240 + 160], 255);

    const CPoint at = view->ImageToClient({160, 60});
    const QImage shot = GrabUntil(view->viewport(), [&](const QImage& s) {
        return (s.pixel(at.x, at.y) & 0xFFFFFF) == (qRgb(220, 0, 0) & 0xFFFFFF);
    });
    shot.save(realpaint::ShotPath(QStringLiteral("selection_moved.png")));
    EXPECT_EQ(shot.pixel(at.x, at.y) & 0xFFFFFF, qRgb(220, 0, 0) & 0xFFFFFF);

    // A crop frame round the moved square, then a click inside it.
    ASSERT_TRUE(view->OnCommand(ID_TOOL_CROP));
    ASSERT_TRUE(Drag(view, {{120, 20}, {160, 70}, {200, 120}}));
    ASSERT_TRUE(image->m_bCropPending);
    ASSERT_TRUE(Drag(view, {{160, 70}}));
    EXPECT_EQ(image->m_nWidth, 80);
    EXPECT_EQ(image->m_nHeight, 100);
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(40, 40), RGB(220, 0, 0)); // image (160, 60) before
    EXPECT_FALSE(image->HasFloatingSelection());
    EXPECT_EQ(image->m_undoList.size(), steps + 3); // select, move, crop
    EXPECT_EQ(image->CheckInvariants(), "");

    QCoreApplication::processEvents(); // a picture for people: nothing reads it
    const QImage cropped = QGuiApplication::primaryScreen()->grabWindow(view->viewport()->winId()).toImage();
    cropped.save(realpaint::ShotPath(QStringLiteral("selection_cropped.png")));
}

// Ctrl pressed over the view and let go while another window has the keys
// (as with the dialog of Ctrl+S): back in the view, the selection mode the key
// set is undone as if the release had come here.
TEST_F(SelectionInFrame, ModifierLetGoElsewhereLeavesNoMode)
{
    CPaintView* view = OpenDocument(120, 80);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->OnCommand(ID_TOOL_RECT_SELECT));
    CSelectTool::SetMode(MASK_COMBINE_NEW);
    view->setFocus();
    ASSERT_SOON(view->hasFocus(), 5000);
    ASSERT_TRUE(XDo({"keydown", "ctrl"}));
    ASSERT_EQ(CSelectTool::Mode(), MASK_COMBINE_SUBTRACT);

    QLineEdit other;
    other.show();
    other.activateWindow();
    other.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_TRUE(XDo({"keyup", "ctrl"}));
    EXPECT_EQ(CSelectTool::Mode(), MASK_COMBINE_SUBTRACT); // the view has not heard yet
    other.close();
    frame->activateWindow();
    view->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([] { return CSelectTool::Mode() == MASK_COMBINE_NEW; }, 5000));

    // Again, but the keys come back to another document's view, as when the
    // key went down for Ctrl+W and its window is gone.
    view->setFocus();
    ASSERT_SOON(view->hasFocus(), 5000);
    ASSERT_TRUE(XDo({"keydown", "ctrl"}));
    ASSERT_EQ(CSelectTool::Mode(), MASK_COMBINE_SUBTRACT);
    other.show();
    other.activateWindow();
    other.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_TRUE(XDo({"keyup", "ctrl"}));
    other.close();
    ASSERT_NE(NewBlankDocument(60, 40), nullptr);
    CChildFrame* child = frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    CPaintView* second = child->GetActiveView();
    ASSERT_NE(second, view);
    frame->activateWindow();
    second->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([] { return CSelectTool::Mode() == MASK_COMBINE_NEW; }, 5000));
}
