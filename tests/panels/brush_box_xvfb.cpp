// The brush box on a real X server with the brush sets, textures and picture
// brushes the build generated: both pages shown and photographed. Screenshots
// go where ShotPath says.
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

#include "panels/brush_bar_qt.h"
#include "panels/brush_gallery_qt.h"
#include "models/brush_library.h"
#include "panels/dlg_brush_library_qt.h"
#include "panels/dlg_picture_brush_qt.h"
#include "platform/message_sink.h"

#include "../controls/wait_for.h"
#include "../real_paint.h"

namespace {

// How many pixels of a part of the picture are dark (ink, not background).
int DarkPixels(const QImage& shot, const QRect& part)
{
    int dark = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 80;
    return dark;
}

} // namespace

TEST(BrushBoxOnScreen, BothPagesShowWhatTheBuildGenerated)
{
    const QDir build(QStringLiteral(PAINT_BUILD_DIR));
    BrushLibrary lib;
    QMainWindow frame;
    frame.resize(400, 300);
    CBrushBar bar(lib, &frame);
    frame.setCentralWidget(new QWidget);
    frame.addDockWidget(Qt::RightDockWidgetArea, &bar);
    bar.StartUp(build.filePath(QStringLiteral("Brushes")), build.filePath(QStringLiteral("BrushTexture")));
    bar.m_pPictures->LoadPictures(build.filePath(QStringLiteral("BrushPicture")).toStdString());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // floating, at the size the frame gives it
    bar.setFloating(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_TRUE(realpaint::ResizeTopLevel(bar, {200, 260}))
        << "Qt " << bar.width() << "x" << bar.height() << ", X " << realpaint::ScreenGeometry(bar.winId()).width()
        << "x" << realpaint::ScreenGeometry(bar.winId()).height();

    bar.ShowLibraryPage(true);
    ASSERT_SOON(bar.m_pLibrary->isVisible(), 5000);
    ASSERT_GT(lib.m_listTips.size(), 3u);
    ASSERT_TRUE(lib.m_pDabMask);
    const QImage library = bar.m_pLibrary->grab().toImage();
    library.save(realpaint::ShotPath(QStringLiteral("brush_box_library.png")));
    // the dab picture and the gallery's tips are drawn in ink
    EXPECT_GT(DarkPixels(library, CDlgBrushLibrary::kDabPreview), 0);
    const QRect gallery = bar.m_pLibrary->Gallery()->geometry();
    EXPECT_GT(DarkPixels(library, gallery.intersected(library.rect())), 20);

    bar.ShowLibraryPage(false);
    ASSERT_SOON(bar.m_pPictures->isVisible(), 5000);
    const QImage pictures = bar.m_pPictures->grab().toImage();
    pictures.save(realpaint::ShotPath(QStringLiteral("brush_box_pictures.png")));
    EXPECT_FALSE(bar.m_pPictures->m_pPictureWnd->Pictures().empty());
    // the picture cells are coloured, not the page's plain grey
    const QRect cells = bar.m_pPictures->m_pPictureWnd->geometry().intersected(pictures.rect());
    QSet<QRgb> colours;
    for (int y = cells.top(); y <= cells.bottom(); y += 2)
        for (int x = cells.left(); x <= cells.right(); x += 2)
            colours.insert(pictures.pixel(x, y));
    EXPECT_GT(colours.size(), 10);
}
