// The colour picker on a real X server: a pick in the field, photographed
// from the screen. Screenshots go where ShotPath says.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "controls/num_edit.h"
#include "panels/dlg_color_picker_qt.h"
#include "../real_paint.h"

namespace {

// The window as the X server shows it, grabbed until ready holds for it: the
// window system draws what was just shown a little later.
QImage ShootWindow(QWidget& w, const std::function<bool(const QImage&)>& ready)
{
    QImage shot;
    QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            const QRect frame = w.frameGeometry();
            shot = w.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
            return ready(shot);
        },
        10000);
    return shot;
}

} // namespace

TEST(ColorPickerOnScreen, PickInTheFieldAndPhotograph)
{
    CDlgColorPicker dlg;
    dlg.m_nRed = 255;
    dlg.m_nGreen = 0;
    dlg.m_nBlue = 0;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Client coordinates inside the shot.
    const QPoint client = dlg.mapToGlobal(QPoint(0, 0)) - dlg.frameGeometry().topLeft();
    auto at = [&](const QImage& img, int x, int y) { return img.pixelColor(client + QPoint(x, y)); };
    const QImage opened = ShootWindow(dlg, [&](const QImage& s) { return at(s, 290, 40).red() == 255; });
    opened.save(realpaint::ShotPath(QStringLiteral("color_picker_opened.png")));

    // The saturation layout: value across, hues down; a press at V 78, hue 120.
    QTest::mouseClick(dlg.ChannelButton(PICKER_SATURATION), Qt::LeftButton);
    QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(13 + 200, 30 + 85));
    QTest::mouseMove(&dlg, QPoint(13 + 200, 30 + 86));
    QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(13 + 200, 30 + 86));
    EXPECT_EQ(dlg.m_nHue, 121);
    EXPECT_EQ(dlg.m_nValue, 78);
    EXPECT_EQ(dlg.Edit(PICKER_VALUE)->text(), "78%");
    const QColor now(dlg.m_nRed, dlg.m_nGreen, dlg.m_nBlue);
    const QImage picked = ShootWindow(dlg, [&](const QImage& s) { return at(s, 370, 35) == now; });
    picked.save(realpaint::ShotPath(QStringLiteral("color_picker_picked.png")));

    EXPECT_EQ(at(picked, 370, 35), now);                 // the upper swatch follows
    EXPECT_EQ(at(picked, 370, 60), QColor(255, 0, 0));   // the lower keeps the opening colour
    EXPECT_EQ(at(opened, 290, 40).red(), 255);           // hue strip: red near the top
    EXPECT_EQ(at(picked, 290, 30), QColor(255, 255, 255)); // saturation strip: light at the top
    // The field shows greens in the middle rows for a saturated colour.
    const QColor green = at(picked, 13 + 240, 30 + 86);
    EXPECT_GT(green.green(), 200);
    EXPECT_LT(green.red(), 60);
}
