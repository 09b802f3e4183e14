// Two filter dialogs opened from the real menus of the main frame under a real
// X server: the threshold dialog's slider dragged with the mouse and
// cancelled, then the Gaussian blur applied from its dialog. Screenshots of
// both land in the temporary folder (FILTERDLG_SHOTS overrides it).
#include <functional>

#include <QDir>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "../app/menu_item.h"
#include "../app/shell_fixture.h"
#include "app/history_bar.h"
#include "platform/shell_commands_qt.h"
#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "filterdlg/filter_dialogs.h"
#include "image/paint_image.h"
#include "res/menus/command_ids.h"

namespace {

QString ShotPath(const char* name)
{
    const QString dir = qEnvironmentVariableIsSet("FILTERDLG_SHOTS") ? qEnvironmentVariable("FILTERDLG_SHOTS")
                                                                     : QDir::tempPath();
    return QDir(dir).filePath(QString::fromLatin1(name));
}

// Runs body on the next modal filter dialog once it is on screen.
void OnNextDialog(std::function<void(CDlgFilterPreview&)> body)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, body] {
        auto* dlg = qobject_cast<CDlgFilterPreview*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        body(*dlg);
    });
    timer->start(20);
}

} // namespace

class FilterDialogMenu : public ShellTest {};

TEST_F(FilterDialogMenu, ThresholdSlidesAndCancelsThenGaussianBlurApplies)
{
    MakeFrame();
    frame->resize(900, 700);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CPaintDoc* doc = NewBlankDocument(300, 200);
    ASSERT_NE(doc, nullptr);
    CPaintImage* image = doc->GetImage();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            image->m_bmpDisplay.PutPixelColor(y, x, RGB(x * 255 / 300, y * 255 / 200, (x / 20 + y / 20) % 2 * 200));
    image->m_bmpBase.Copy(image->m_bmpDisplay);
    image->StartHistory(2);
    const Bitmap original = image->m_bmpDisplay;
    QTest::qWait(50);

    QAction* threshold = MenuItem(*frame, ID_COLOR_THRESHOLD);
    ASSERT_NE(threshold, nullptr);
    ASSERT_TRUE(threshold->isEnabled());
    int levelAfterDrag = -1;
    OnNextDialog([&](CDlgFilterPreview& dlg) {
        QTest::qWait(300);
        CImageSlider* slider = dlg.Slider(0);
        const int y = slider->height() / 2;
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 2, y));
        QTest::mouseMove(slider, QPoint(slider->width() * 3 / 4, y));
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() * 3 / 4, y));
        QTest::qWait(400);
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
        QTest::qWait(400);
        dlg.grab().save(ShotPath("filterdlg_gaussian.png"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    });
    gaussian->trigger();
    EXPECT_FALSE(image->m_bmpDisplay == original);
    EXPECT_EQ(image->GetHistoryCodes(), (std::vector<int>{2, 51}));
    EXPECT_EQ(profile->GetProfileInt("Gaussian Blur", "Value", -1), 4);
    QTest::qWait(100);
    frame->grab().save(ShotPath("filterdlg_applied.png"));
}
