// Two filter dialogs opened from the real menus of the main frame under a real
// X server: the threshold dialog's slider dragged with the mouse and
// cancelled, then the Gaussian blur applied from its dialog. Screenshots of
// both land in the temporary folder (PAINT_SHOTS overrides it).
#include <functional>

#include <QDir>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "../app/menu_item.h"
#include "dialog_menu_xvfb.h"
#include "app/history_bar.h"
#include "platform/shell_commands_qt.h"
#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "filterdlg/filter_dialogs.h"
#include "image/paint_image.h"
#include "res/menus/command_ids.h"

class FilterDialogMenu : public DialogMenuTest {};

TEST_F(FilterDialogMenu, ThresholdSlidesAndCancelsThenGaussianBlurApplies)
{
    CPaintImage* image = OpenPatternImage();
    ASSERT_NE(image, nullptr);
    const Bitmap original = image->m_bmpDisplay;

    QAction* threshold = MenuItem(*frame, ID_COLOR_THRESHOLD);
    ASSERT_NE(threshold, nullptr);
    ASSERT_TRUE(threshold->isEnabled());
    int levelAfterDrag = -1;
    OnNextDialog([&](CDlgFilterPreview& dlg) {
        SettleDialog(dlg);
        CImageSlider* slider = dlg.Slider(0);
        const int y = slider->height() / 2;
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 2, y));
        QTest::mouseMove(slider, QPoint(slider->width() * 3 / 4, y));
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() * 3 / 4, y));
        SettleDialog(dlg);
        levelAfterDrag = static_cast<int>(dlg.Value(0));
        dlg.grab().save(ShotPath("filterdlg_threshold.png"));
        dlg.reject();
    });
    threshold->trigger();
    EXPECT_GT(levelAfterDrag, 128); // dragged right of the middle
    EXPECT_LE(levelAfterDrag, 255);
    EXPECT_TRUE(image->m_bmpDisplay == original);
    EXPECT_EQ(image->GetHistoryCodes(), std::vector<int>{2});

    QAction* gaussian = MenuItem(*frame, ID_FILTER_GAUSSIAN_BLUR);
    ASSERT_NE(gaussian, nullptr);
    ASSERT_TRUE(gaussian->isEnabled());
    OnNextDialog([&](CDlgFilterPreview& dlg) {
        dlg.Edit(0)->setText(QStringLiteral("4"));
        SettleDialog(dlg);
        dlg.grab().save(ShotPath("filterdlg_gaussian.png"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    });
    gaussian->trigger();
    EXPECT_FALSE(image->m_bmpDisplay == original);
    EXPECT_EQ(image->GetHistoryCodes(), (std::vector<int>{2, 51}));
    EXPECT_EQ(profile->GetProfileInt("Gaussian Blur", "Value", -1), 4);
    QCoreApplication::processEvents();
    frame->grab().save(ShotPath("filterdlg_applied.png"));
}
