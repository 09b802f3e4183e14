// Curves and levels opened from the real menus under a real X server: a
// curve point dragged with the mouse and applied as one undo step, the
// levels' output slider dragged and cancelled. Screenshots land in the
// temporary folder (PAINT_SHOTS overrides it).
#include <functional>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "../app/menu_item.h"
#include "dialog_menu_xvfb.h"
#include "controls/image_slider.h"
#include "filterdlg/dlg_curves.h"
#include "filterdlg/dlg_levels.h"
#include "image/paint_image.h"
#include "res/menus/command_ids.h"

class AdjustDialogMenu : public DialogMenuTest {};

TEST_F(AdjustDialogMenu, CurvesDragApplyThenLevelsCancel)
{
    CPaintImage* image = OpenPatternImage();
    ASSERT_NE(image, nullptr);
    const Bitmap original = image->m_bmpDisplay;

    QAction* curves = MenuItem(*frame, ID_COLOR_CURVES);
    ASSERT_NE(curves, nullptr);
    ASSERT_TRUE(curves->isEnabled());
    int curveAt128 = -1;
    OnNextDialog([&](CDlgFilterPreview& dlg) {
        auto& c = static_cast<CDlgCurves&>(dlg);
        SettleDialog(dlg);
        QWidget* graph = c.Graph();
        QTest::mousePress(graph, Qt::LeftButton, Qt::NoModifier, QPoint(128, 127));
        QTest::mouseMove(graph, QPoint(128, 60));
        QTest::mouseRelease(graph, Qt::LeftButton, Qt::NoModifier, QPoint(128, 60));
        SettleDialog(dlg);
        curveAt128 = c.Model().Table(0)[128];
        dlg.grab().save(ShotPath("adjust_curves.png"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    });
    curves->trigger();
    EXPECT_EQ(curveAt128, 195);
    EXPECT_FALSE(image->m_bmpDisplay == original);
    EXPECT_EQ(image->GetHistoryCodes(), (std::vector<int>{2, 78}));
    const Bitmap curved = image->m_bmpDisplay;

    QAction* levels = MenuItem(*frame, ID_COLOR_LEVELS);
    ASSERT_NE(levels, nullptr);
    ASSERT_TRUE(levels->isEnabled());
    double outWhite = -1;
    OnNextDialog([&](CDlgFilterPreview& dlg) {
        auto& l = static_cast<CDlgLevels&>(dlg);
        SettleDialog(dlg);
        CImageSlider* out = l.OutputSlider();
        const int y = out->height() / 2;
        QTest::mousePress(out, Qt::LeftButton, Qt::NoModifier, QPoint(out->width() - 3, y));
        QTest::mouseMove(out, QPoint(out->width() * 2 / 3, y));
        QTest::mouseRelease(out, Qt::LeftButton, Qt::NoModifier, QPoint(out->width() * 2 / 3, y));
        SettleDialog(dlg);
        outWhite = l.Levels()[0].dOutWhite;
        dlg.grab().save(ShotPath("adjust_levels.png"));
        dlg.reject();
    });
    levels->trigger();
    EXPECT_GT(outWhite, 100);
    EXPECT_LT(outWhite, 255);
    EXPECT_TRUE(image->m_bmpDisplay == curved);
    EXPECT_EQ(image->GetHistoryCodes(), (std::vector<int>{2, 78}));
}

// The curves' preview at "100 %" on the screen: every pixel of the box is the
// picture's pixel under it, with no row or column doubled or left out (its
// box is an odd 255 pixels; the picture is wider than it and less tall).
TEST_F(AdjustDialogMenu, TheCurvesPreviewAtOneHundredPercentShowsThePictureToThePixel)
{
    CPaintImage* image = OpenPatternImage(1); // a one-pixel checker: any shift shows
    ASSERT_NE(image, nullptr);
    QAction* curves = MenuItem(*frame, ID_COLOR_CURVES);
    ASSERT_NE(curves, nullptr);
    OnNextDialog([&](CDlgFilterPreview& dlg) {
        SettleDialog(dlg);
        ASSERT_EQ(dlg.ZoomLabel()->text().remove(QLatin1Char(' ')), QStringLiteral("100%"));
        const filters::PreviewViewport& view = dlg.Viewport();
        const CRect dst = view.DestRect(), window = view.RenderWindow();
        QWidget* box = dlg.PreviewBox();
        ASSERT_GT(dst.Width(), 0);
        const QPoint origin = realpaint::OnScreen(box, QPoint(dst.left, dst.top) - box->pos());
        QImage shot;
        // Until the box has been painted with the preview (its corner is the picture's).
        ASSERT_TRUE(realpaint::WaitUntil(
            [&] {
                shot = box->screen()->grabWindow(0, origin.x(), origin.y(), dst.Width(), dst.Height()).toImage();
                const COLORREF c = image->m_bmpDisplay.GetPixelColor(window.top, window.left);
                return shot.width() == dst.Width()
                    && shot.pixel(0, 0) == qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
            },
            20000));
        int wrongColumn = -1, wrongRow = -1;
        for (int y = 0; y < dst.Height() && wrongRow < 0; ++y)
            for (int x = 0; x < dst.Width(); ++x) {
                const COLORREF c = image->m_bmpDisplay.GetPixelColor(window.top + y, window.left + x);
                if (shot.pixel(x, y) != qRgb(GetRValue(c), GetGValue(c), GetBValue(c))) {
                    wrongColumn = x;
                    wrongRow = y;
                    break;
                }
            }
        EXPECT_EQ(wrongColumn, -1) << "first wrong pixel at " << wrongColumn << "," << wrongRow << " of "
                                   << dst.Width() << " x " << dst.Height();
        dlg.reject();
    });
    curves->trigger();
}
