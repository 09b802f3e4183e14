// The colour box docked in the real main window on an X server, with the
// textures and swatch library the build generated: both pages photographed
// (the screenshots go where ShotPath says).
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include "../app/shell_fixture.h"
#include "controls/page_tab_ctrl.h"
#include "panels/color_bar_qt.h"
#include "panels/color_mixer_qt.h"
#include "models/color_mixer_state.h"
#include "panels/color_palette_qt.h"
#include "panels/color_wnd_qt.h"

#include "../controls/wait_for.h"
#include "../real_paint.h"
#include "../test_paths.h"

namespace {

int Colours(const QImage& shot, const QRect& part)
{
    QSet<QRgb> seen;
    const QRect r = part.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2)
            seen.insert(shot.pixel(x, y));
    return int(seen.size());
}

} // namespace

class ColorBoxOnScreen : public ShellTest {};

TEST_F(ColorBoxOnScreen, DockedInTheFrameWithTheGeneratedData)
{
    const QDir build(QString::fromUtf8(testpaths::kBuildDir));
    MakeFrame();
    frame->resize(900, 640);
    CColorBar& box = frame->m_wndColorBox;
    box.StartUp(build.filePath(QStringLiteral("Textures")),
                build.filePath(QStringLiteral("Swatch Libraries/Default.pal")));
    box.setFloating(false);
    frame->addDockWidget(Qt::RightDockWidgetArea, &box);
    box.show();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->resizeDocks({&box}, {220}, Qt::Horizontal);
    frame->resizeDocks({&box}, {190}, Qt::Vertical);
    ASSERT_SOON(TheColorMixer().HasPattern(), 10000); // the generated textures hold bitmaps

    CDlgColorMixer* mixer = box.m_pMixer;
    mixer->ShowColor(RGB(40, 120, 200));
    ASSERT_SOON(mixer->grab().toImage().pixel(10, 10) == qRgb(40, 120, 200), 5000);
    const QImage page = mixer->grab().toImage();
    // the hue field and the pattern swatch are drawn in many colours
    EXPECT_GT(Colours(page, QRect(mixer->m_rcHueField.left, mixer->m_rcHueField.top, mixer->m_rcHueField.Width(),
                                  mixer->m_rcHueField.Height())),
              50);
    EXPECT_EQ(page.pixel(10, 10), qRgb(40, 120, 200));
    frame->grab().save(realpaint::ShotPath(QStringLiteral("color_box_mixer.png")));

    box.m_wndTabs->SetCurSel(1);
    CColorWnd* grid = box.m_pPalette->m_pColorWnd;
    ASSERT_SOON(grid->isVisible() && Colours(grid->grab().toImage(), grid->rect()) > 40, 5000);
    frame->grab().save(realpaint::ShotPath(QStringLiteral("color_box_swatches.png")));
}
