// Filter dialogs at the program's own font: every text fits its control and
// every control lies inside the dialog; the levels histograms count what the
// preview shows.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "../controls/wait_for.h"

#include "../text_fit.h"
#include "effect_fixture.h"
#include "filterdlg/dlg_levels.h"
#include "filterdlg/filter_dialogs.h"
#include "res/menus/command_ids.h"

class DialogTexts : public EffectDialogTest {};

TEST_F(DialogTexts, TextsFitAndControlsStayInside)
{
    // The tall frame's dialogs and those with their own layouts; each at the
    // top of its zoom range, where the zoom label is longest.
    for (UINT id : {ID_FILTER_MAXIMUM, ID_FILTER_SOLARIZE, ID_FILTER_CURTAIN, ID_FILTER_PIXEL_SHIFT, ID_FILTER_USER,
                    ID_COLOR_LEVELS, ID_COLOR_CURVES, ID_COLOR_CAMERA_ENHANCE}) {
        SCOPED_TRACE(id);
        auto dlg = CreateFilterDialog(id, &image);
        ASSERT_NE(dlg, nullptr);
        dlg->show();
        for (int i = 0; i < 60; ++i)
            dlg->OnZoomIn();
        EXPECT_EQ(dlg->ZoomLabel()->text(), QStringLiteral("1019%"));
        EXPECT_EQ(textfit::Misfits(dlg.get()), QString()) << textfit::Misfits(dlg.get()).toStdString();
        EXPECT_EQ(textfit::Outside(dlg.get()), QString()) << textfit::Outside(dlg.get()).toStdString();
        // The widened zoom label keeps clear of its buttons.
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("-") || b->text() == QStringLiteral("+")) {
                EXPECT_FALSE(b->geometry().intersects(dlg->ZoomLabel()->geometry())) << b->text().toStdString();
            }
        dlg->reject();
    }
}

TEST_F(DialogTexts, LevelsFieldsShowTheirWholeValues)
{
    CDlgLevels dlg(&image);
    dlg.show();
    for (int field : {CDlgLevels::InWhite, CDlgLevels::OutWhite}) {
        EXPECT_EQ(dlg.LevelEdit(field)->text(), QStringLiteral("255.00"));
        EXPECT_EQ(textfit::Misfit(dlg.LevelEdit(field)), QString());
    }
}

TEST_F(DialogTexts, LevelsHistogramsCountThePreviewAtEachPaint)
{
    // A picture of pure red: every red count at 255, green and blue at 0.
    for (int y = 0; y < image.m_bmpDisplay.GetHeight(); ++y)
        for (int x = 0; x < image.m_bmpDisplay.GetWidth(); ++x)
            image.m_bmpDisplay.PutPixelColor(y, x, RGB(255, 0, 0));
    image.m_bmpBase.Copy(image.m_bmpDisplay);
    CDlgLevels dlg(&image);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.WaitForRender();
    dlg.repaint();
    const std::int64_t all = std::int64_t(image.m_bmpDisplay.GetWidth()) * image.m_bmpDisplay.GetHeight();
    EXPECT_EQ(dlg.HistogramCounts()[0][255], all);

    // Output white 0 blacks out the previewed window; the next paint counts it.
    dlg.LevelEdit(CDlgLevels::OutWhite)->selectAll();
    QTest::keyClicks(dlg.LevelEdit(CDlgLevels::OutWhite), QStringLiteral("0"));
    ASSERT_SOON(!dlg.IsRefreshPending() && !dlg.IsRendering(), 20000);
    dlg.WaitForRender();
    dlg.repaint();
    const CRect win = dlg.Viewport().RenderWindow();
    const std::int64_t previewed = std::int64_t(win.Width()) * win.Height();
    ASSERT_GT(previewed, 0);
    EXPECT_EQ(dlg.HistogramCounts()[0][0], previewed);
    EXPECT_EQ(dlg.HistogramCounts()[0][255], all - previewed);
}
