// Screen captures on a real X server: the whole screen, the active window
// and an area drawn over the frozen screen each open as a new RGB document
// with one history step, showing what a window the test drew had on screen.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include "app/app_capture.h"
#include "image/history_code.h"
#include "image/paint_image.h"
#include "platform/bitmap_qt.h"
#include "../real_paint.h"
#include "res/menus/command_ids.h"
#include "shell_fixture.h"

namespace {

// Drives the capture commands through theApp.OnCommand on a live X screen and checks the document
// each capture adds to the list. Capturing an area, object, menu or cursor waits for input inside
// the command, so a 50 ms timer started beforehand plays the user from the command's own event
// loop and is stopped once the command returns. Pattern supplies known colours at known positions,
// which makes the expected pixels simple arithmetic. Steps within a test build on each other, as
// documents pile up and the expected count grows with them.
const QColor kMagenta(250, 0, 200);
const QColor kGreen(0, 180, 40);

// A window of two colour bands, at a known place on the screen.
class Pattern : public QWidget {
public:
    // Frameless, so the window manager adds no border and a capture of the window is exactly 240 x
    // 160. It covers x 700 to 939 and y 300 to 459, clear of the main frame, placed at x 20 with a
    // width of 640.
    Pattern() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) { setGeometry(700, 300, 240, 160); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(0, 0, 240, 80, kMagenta);
        p.fillRect(0, 80, 240, 80, kGreen);
    }
};

COLORREF Ref(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

class CaptureOnScreen : public ShellTest {
protected:
    // New documents go to the back of the list, so this is the newest one. back() needs a
    // non-empty list, which is why the tests assert Docs() before they call this.
    CPaintImage* LastImage() { return theApp.m_pDocManager->Documents().back()->GetImage(); }
    std::size_t Docs() { return theApp.m_pDocManager->Documents().size(); }
};

} // namespace

TEST_F(CaptureOnScreen, ScreenWindowAndAreaBecomeDocuments)
{
    MakeFrame();
    frame->setGeometry(20, 20, 640, 480);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    Pattern pattern;
    pattern.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pattern));
    pattern.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pattern));

    // The whole screen.
    ASSERT_TRUE(theApp.OnCommand(ID_CAPTURE_FULL_SCREEN));
    ASSERT_EQ(Docs(), 1u);
    CPaintImage* screen = LastImage();
    EXPECT_EQ(screen->m_nWidth, 1280);
    EXPECT_EQ(screen->m_nHeight, 1024);
    EXPECT_EQ(screen->m_nColorMode, 4);
    EXPECT_EQ(screen->m_bmpDisplay.GetBitsPerPixel(), 24);
    EXPECT_EQ(screen->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});
    // GetPixelColor takes the row first, then the column. Screen row 310, column 710 is row 10,
    // column 10 of the pattern, in its upper band; row 450, column 900 is its row 150, in the
    // lower one.
    EXPECT_EQ(screen->m_bmpDisplay.GetPixelColor(300 + 10, 700 + 10), Ref(kMagenta));
    EXPECT_EQ(screen->m_bmpDisplay.GetPixelColor(300 + 150, 700 + 200), Ref(kGreen));
    BitmapToImage(screen->m_bmpDisplay).save(realpaint::ShotPath(QStringLiteral("capture_full_screen.png")));

    // The active window: the pattern, exactly.
    pattern.activateWindow();
    // Activation is granted asynchronously on X, and the command takes the window that is active,
    // so going on without this wait could capture the main frame.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pattern));
    ASSERT_TRUE(theApp.OnCommand(ID_CAPTURE_WINDOW));
    ASSERT_EQ(Docs(), 2u);
    CPaintImage* window = LastImage();
    EXPECT_EQ(window->m_nWidth, 240);
    EXPECT_EQ(window->m_nHeight, 160);
    EXPECT_EQ(window->m_bmpDisplay.GetPixelColor(0, 0), Ref(kMagenta));
    EXPECT_EQ(window->m_bmpDisplay.GetPixelColor(159, 239), Ref(kGreen));
    EXPECT_EQ(window->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});

    // An ellipse dragged over the pattern; outside it the back colour (black).
    theApp.m_settings.m_nAreaType = 4;
    theApp.m_settings.m_nBackColor = 1;
    theApp.m_settings.m_nDelay = 0;
    bool dragged = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* overlay = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("captureOverlay") && w->isVisible())
                overlay = w;
        if (!overlay || dragged)
            return;
        // Set before any event is sent, so a tick that arrives in the middle of the drag cannot
        // start a second one.
        dragged = true;
        QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(720, 310));
        QTest::mouseMove(overlay, QPoint(800, 380));
        QTest::mouseMove(overlay, QPoint(920, 450));
        overlay->grab().save(realpaint::ShotPath(QStringLiteral("capture_area_overlay.png")));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(920, 450));
    });
    driver.start(50);
    ASSERT_TRUE(theApp.OnCommand(ID_CAPTURE_REGION));
    driver.stop();
    ASSERT_TRUE(dragged);
    ASSERT_EQ(Docs(), 3u);
    CPaintImage* area = LastImage();
    EXPECT_EQ(area->m_nWidth, 200);
    EXPECT_EQ(area->m_nHeight, 140);
    EXPECT_EQ(area->m_bmpDisplay.GetPixelColor(0, 0), RGB(0, 0, 0)) << "outside the ellipse";
    // Row 0, column 0 of the area is row 10, column 20 of the pattern, so area row 40 is pattern
    // row 50 (magenta) and area row 110 is row 120 (green). Both points lie inside the ellipse,
    // whose centre is at row 70, column 100.
    EXPECT_EQ(area->m_bmpDisplay.GetPixelColor(40, 100), Ref(kMagenta));
    EXPECT_EQ(area->m_bmpDisplay.GetPixelColor(110, 100), Ref(kGreen));
    BitmapToImage(area->m_bmpDisplay).save(realpaint::ShotPath(QStringLiteral("capture_area.png")));

    // Object: a click picks the window of ours under the pointer.
    dragged = false;
    // The earlier handler must go first: with dragged cleared it would drag on the new overlay as
    // well.
    QObject::disconnect(&driver, nullptr, nullptr, nullptr);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("captureOverlay") && w->isVisible() && !dragged) {
                dragged = true;
                // The point is 50 across and 30 down inside the pattern, so the whole 240 x 160
                // window is expected.
                QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(750, 330));
            }
    });
    driver.start(50);
    ASSERT_TRUE(theApp.OnCommand(ID_CAPTURE_OBJECT));
    driver.stop();
    ASSERT_EQ(Docs(), 4u);
    EXPECT_EQ(LastImage()->m_nWidth, 240);
    EXPECT_EQ(LastImage()->m_nHeight, 160);
    EXPECT_EQ(LastImage()->m_bmpDisplay.GetPixelColor(100, 10), Ref(kGreen));

    // Escape on the overlay cancels: the message, and no document.
    dragged = false;
    QObject::disconnect(&driver, nullptr, nullptr, nullptr);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("captureOverlay") && w->isVisible() && !dragged) {
                dragged = true;
                QTest::keyClick(w, Qt::Key_Escape);
            }
    });
    driver.start(50);
    sink.entries.clear();
    theApp.OnCommand(ID_CAPTURE_REGION);
    driver.stop();
    EXPECT_EQ(Docs(), 4u);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "갈무리가 취소되었습니다.");
}

// The menu and the cursor are taken when the capture hot key (F11) is pressed.
TEST_F(CaptureOnScreen, HotKeyTakesTheOpenMenuOrTheCursor)
{
    MakeFrame();
    frame->setGeometry(20, 20, 640, 480);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    // 122 is the Windows virtual-key code of F11, the key the driver sends below without a
    // modifier.
    theApp.m_settings.m_nHotKey = 122;
    theApp.m_settings.m_nModifier = 0;

    QMenu menu;
    menu.addAction(QStringLiteral("첫째 항목"));
    menu.addAction(QStringLiteral("둘째 항목"));
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // One tick opens the menu and a later one presses the key. popup() returns at once, where
        // exec() would hold the tick until the menu closed.
        if (!menu.isVisible())
            menu.popup(QPoint(100, 600));
        else
            QTest::keyClick(&menu, Qt::Key_F11);
    });
    driver.start(50);
    ASSERT_TRUE(theApp.OnCommand(ID_CAPTURE_MENU));
    driver.stop();
    ASSERT_EQ(Docs(), 1u);
    EXPECT_EQ(QSize(LastImage()->m_nWidth, LastImage()->m_nHeight), menu.frameGeometry().size());
    EXPECT_EQ(LastImage()->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});
    menu.close();

    // Left connected, the first handler would open the menu again, now that it is closed.
    QObject::disconnect(&driver, nullptr, nullptr, nullptr);
    QObject::connect(&driver, &QTimer::timeout, [&] { QTest::keyClick(frame, Qt::Key_F11); });
    driver.start(50);
    ASSERT_TRUE(theApp.OnCommand(ID_CAPTURE_CURSOR));
    driver.stop();
    ASSERT_EQ(Docs(), 2u) << "the X server's cursor picture";
    EXPECT_GT(LastImage()->m_nWidth, 1);
    EXPECT_EQ(LastImage()->m_nColorMode, 4);
}
