// Rulers and guides in the real main frame on an X server: a guide dragged
// out of the top ruler and one out of the left ruler show in the guide
// colour over the image, and a picture dropped on the view floats there.
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QUrl>

#include "../app/shell_fixture.h"
#include "../controls/wait_for.h"
#include "app/child_frame.h"
#include "controls/view_option_panels.h"
#include "image/paint_image.h"
#include "view/paint_view.h"
#include "view/ruler_bar.h"
#include "../real_paint.h"

class RulersOnScreen : public ShellTest {};

TEST_F(RulersOnScreen, GuidesDraggedOutOfTheRulersShowOverTheImage)
{
    MakeFrame();
    frame->m_wndOptionBar.m_pZoomOpt->m_nResizeWindow = 0;
    frame->resize(1000, 800);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CPaintDoc* doc = NewBlankDocument(300, 200);
    ASSERT_NE(doc, nullptr);
    CChildFrame* child = frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    CPaintView* view = child->GetActiveView();
    CPaintImage* image = doc->GetImage();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            image->m_bmpDisplay.PutPixelColor(y, x, RGB(255, 255, 200 - y / 4));
    image->m_bmpBase.Copy(image->m_bmpDisplay);
    child->resize(420, 320);
    child->OnCommand(ID_VIEW_RULER);
    ASSERT_SOON(child->m_pRulerTop && child->m_pRulerTop->isVisible(), 5000);
    auto* top = qobject_cast<CRulerBar*>(child->m_pRulerTop);
    auto* left = qobject_cast<CRulerBar*>(child->m_pRulerLeft);
    ASSERT_TRUE(top && left && top->isVisible());

    auto toBar = [&](QWidget* bar, QPoint viewClient) {
        return bar->mapFromGlobal(view->viewport()->mapToGlobal(viewClient));
    };
    const CPoint o = view->GetImageOrigin();
    // Drag from the top ruler down to image row 50, from the left ruler to column 80.
    const QPoint rowTarget = toBar(top, QPoint(o.x + 100, o.y + 50));
    QTest::mousePress(top, Qt::LeftButton, {}, QPoint(120, 8));
    QTest::mouseMove(top, QPoint(120, 30));
    QTest::mouseMove(top, rowTarget);
    QTest::mouseRelease(top, Qt::LeftButton, {}, rowTarget);
    const QPoint colTarget = toBar(left, QPoint(o.x + 80, o.y + 100));
    QTest::mousePress(left, Qt::LeftButton, {}, QPoint(8, 120));
    QTest::mouseMove(left, QPoint(30, 120));
    QTest::mouseMove(left, colTarget);
    QTest::mouseRelease(left, Qt::LeftButton, {}, colTarget);
    ASSERT_SOON(doc->m_guidesHorz.size() == 1u && doc->m_guidesVert.size() == 1u, 5000);
    const CPoint scroll = view->GetScrollPosition();
    EXPECT_EQ(doc->m_guidesHorz.front(), o.y + 50 + scroll.y);
    EXPECT_EQ(doc->m_guidesVert.front(), o.x + 80 + scroll.x);

    const QRgb guide = qRgb(0, 128, 255) & 0xFFFFFF;
    auto inFrame = [&](QPoint viewClient) { return frame->mapFromGlobal(view->viewport()->mapToGlobal(viewClient)); };
    // Grabbed once the window system shows both guides.
    const QImage shot = GrabUntil(frame, [&](const QImage& s) {
                            return (s.pixel(inFrame(QPoint(o.x + 10, o.y + 50))) & 0xFFFFFF) == guide &&
                                   (s.pixel(inFrame(QPoint(o.x + 80, o.y + 150))) & 0xFFFFFF) == guide;
                        }).convertToFormat(QImage::Format_RGB32);
    shot.save(realpaint::ShotPath(QStringLiteral("rulers_guides.png")));
    auto onScreen = [&](QPoint viewClient) { return shot.pixel(inFrame(viewClient)) & 0xFFFFFF; };
    EXPECT_EQ(onScreen(QPoint(o.x + 10, o.y + 50)), guide);
    EXPECT_EQ(onScreen(QPoint(o.x + 80, o.y + 150)), guide);
    EXPECT_NE(onScreen(QPoint(o.x + 10, o.y + 60)), guide);
    // The top ruler shows ticks (dark pixels) over a light face.
    const QImage ruler = top->grab().toImage();
    int dark = 0;
    for (int x = 0; x < ruler.width(); ++x)
        dark += qGray(ruler.pixel(x, 14)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 5);

    // A picture dropped on the view floats at its top-left corner.
    QImage png(20, 10, QImage::Format_RGB32);
    png.fill(QColor(200, 0, 0));
    ASSERT_TRUE(png.save(Path("drop.png")));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Path("drop.png"))});
    EXPECT_TRUE(view->OnDrop(&data));
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(5, 5), RGB(200, 0, 0));
    EXPECT_EQ(image->m_nFloatWidth, 20);
}
