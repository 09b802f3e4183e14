// Needs a real X server: the view on screen, grabbed from the screen.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "view_test_support.h"
#include "../controls/wait_for.h"
#include "../real_paint.h"

// At zoom 1 the 100 x 50 image starts at ((300 - 100) / 2, (200 - 50) / 2) = (100, 75), so its
// last pixel lands on (199, 124). The probes sit on both sides of those edges, where a shift of
// one pixel shows.
TEST(ViewOnScreen, ShowsTheImageCentredAndZoomed)
{
    CPaintDoc doc;
    MakeImage(doc, 100, 50);
    auto view = MakeView(doc, 300, 200);
    view->setWindowTitle(QStringLiteral("view"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);

    // Grabbed until the probe pixel shows what the program painted there.
    auto shoot = [&](const char* name, QPoint probe, QRgb want) {
        // The bounds test comes first because pixel() needs a point inside the image. The mask
        // drops the alpha byte, which qRgb sets to 0xFF and a grab need not.
        QImage shot = GrabUntil(view->viewport(), [&](const QImage& s) {
                          return s.rect().contains(probe) && (s.pixel(probe) & 0xFFFFFF) == (want & 0xFFFFFF);
                      }).convertToFormat(QImage::Format_RGB32);
        shot.save(realpaint::ShotPath(QString::fromLatin1(name)));
        return shot;
    };
    QImage shot = shoot("view_screenshot_100.png", QPoint(199, 124), qRgb(99, 49, 0));
    ASSERT_EQ(shot.size(), QSize(300, 200));
    EXPECT_EQ(shot.pixel(99, 75), qRgb(192, 192, 192));
    EXPECT_EQ(shot.pixel(100, 75), qRgb(0, 0, 0)); // image pixel (0, 0)
    EXPECT_EQ(shot.pixel(199, 124), qRgb(99, 49, 0));
    EXPECT_EQ(shot.pixel(200, 124), qRgb(192, 192, 192));

    // Zoom 2 gives 200 x 100 pixels from (50, 50), so (51, 51) still shows image pixel (0, 0).
    view->OnCommand(ID_VIEW_ZOOMIN);
    shot = shoot("view_screenshot_200.png", QPoint(249, 149), qRgb(99, 49, 0));
    EXPECT_EQ(shot.pixel(49, 50), qRgb(192, 192, 192));
    EXPECT_EQ(shot.pixel(51, 51), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(249, 149), qRgb(99, 49, 0));
}
