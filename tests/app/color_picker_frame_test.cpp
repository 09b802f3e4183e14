// The frame's ruler colour commands ask the colour picker itself.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "app/child_frame.h"
#include "controls/num_edit.h"
#include "panels/dlg_color_picker_qt.h"
#include "platform/shell_commands_qt.h"
#include "res/menus/command_ids.h"
#include "shell_fixture.h"
#include "view/ruler_bar.h"

namespace {

// The picker shows its start colour after the trip through integer HSV.
COLORREF Shown(int r, int g, int b)
{
    PickerColor c;
    c.red = r, c.green = g, c.blue = b;
    UpdateHsvFromRgb(c);
    UpdateRgbFromHsv(c);
    return c.Rgb();
}

class FramePickerTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        saved = CChildFrame::s_pickColor;
        CChildFrame::s_pickColor = nullptr; // the real picker
    }
    void TearDown() override
    {
        CChildFrame::s_pickColor = saved;
        ShellTest::TearDown();
    }
    // Answers the next colour picker: the start colour it shows is recorded,
    // then the field is clicked (channel B: G across, R down) and OK pressed,
    // or the dialog is cancelled.
    void AnswerPicker(QPoint click, bool ok)
    {
        QTimer::singleShot(0, [this, click, ok] {
            auto* d = qobject_cast<CDlgColorPicker*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            shownStart = RGB(d->m_nRed, d->m_nGreen, d->m_nBlue);
            QTest::mouseClick(d->ChannelButton(PICKER_BLUE), Qt::LeftButton);
            QTest::mouseClick(d, Qt::LeftButton, {}, click);
            if (ok)
                QTest::mouseClick(d->OkButton(), Qt::LeftButton);
            else
                d->reject();
        });
    }
    std::function<QColor(const QColor&)> saved;
    COLORREF shownStart = 0;
};

TEST_F(FramePickerTest, RulerAndGuideColoursComeFromThePicker)
{
    MakeFrame();
    ASSERT_NE(NewBlankDocument(), nullptr);
    auto* child = qobject_cast<CChildFrame*>(frame->MdiArea()->subWindowList().value(0));
    ASSERT_NE(child, nullptr);
    frame->MdiArea()->setActiveSubWindow(child);
    CShellCommands* cmds = frame->Commands();
    cmds->Execute(ID_VIEW_RULER);
    auto* top = qobject_cast<CRulerBar*>(child->m_pRulerTop);
    ASSERT_NE(top, nullptr);

    // The ruler colour starts from white; B stays 255, G and R follow the click.
    AnswerPicker(QPoint(13 + 40, 30 + 200), true);
    cmds->Execute(ID_RULER_COLOR);
    EXPECT_EQ(shownStart, RGB(255, 255, 255));
    EXPECT_EQ(child->RulerColor(), QColor(200, 40, 255));
    EXPECT_EQ(top->m_crRuler, RGB(200, 40, 255));

    // The guide colour starts from the current one (the profile's default).
    AnswerPicker(QPoint(13 + 10, 30 + 20), true);
    cmds->Execute(ID_RULER_GUIDE_COLOR);
    EXPECT_EQ(shownStart, Shown(0, 128, 255));
    EXPECT_EQ(child->GuideColor(), QColor(20, 10, 255));
    EXPECT_EQ(top->m_crGuide, RGB(20, 10, 255));

    // Cancel keeps the colour.
    AnswerPicker(QPoint(100, 100), false);
    cmds->Execute(ID_RULER_GUIDE_COLOR);
    EXPECT_EQ(shownStart, Shown(20, 10, 255));
    EXPECT_EQ(child->GuideColor(), QColor(20, 10, 255));
}

} // namespace
