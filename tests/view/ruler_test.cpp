// Rulers and guides: tick spacing and labels by zoom, tick lengths, the
// guide colour text, and on real widgets the guide drag, the right-click
// menu, the corner box's zero point and the cursor marker.
#include <QApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "image/history_code.h"
#include "tools/view_overlay.h"
#include "view/ruler_bar.h"
#include "view/ruler_math.h"
#include "view_test_support.h"

using namespace ruler_math;

TEST(RulerMath, SpacingAndLabelsByZoom)
{
    const struct {
        int W; // ten image pixels in view pixels: trunc(10 x zoom)
        float s;
        bool fine;
        int labelEvery;  // ticks between labels, 0 = none
        int labelScale;  // label = k * scale
    } cases[] = {
        {1, 1.0f, false, 10, 10},  {10, 10.0f, false, 10, 10}, {18, 18.0f, false, 10, 10}, // zoom 0.125, 1, 1.9
        {20, 2.0f, true, 50, 1},   {30, 3.0f, true, 10, 1},    {40, 4.0f, true, 10, 1},    // zoom 2, 3, 4
        {50, 5.0f, true, 10, 1},   {100, 10.0f, true, 5, 1},   {320, 32.0f, true, 5, 1},   // zoom 5, 10, 32
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.W);
        const Spacing sp = TickSpacing(c.W);
        EXPECT_FLOAT_EQ(sp.s, c.s);
        EXPECT_EQ(sp.fine, c.fine);
        for (int k = 0; k <= 100; ++k) {
            int v = -1;
            const bool labelled = TickLabel(sp, k, &v);
            EXPECT_EQ(labelled, k % c.labelEvery == 0) << k;
            if (labelled) {
                EXPECT_EQ(v, k * c.labelScale);
            }
        }
    }
}

TEST(RulerMath, NoTicksForAZeroWidthAndPixelTicksBeyondTheZoomSteps)
{
    EXPECT_EQ(TickSpacing(0).s, 0.0f);
    EXPECT_EQ(TickSpacing(-3).s, 0.0f);
    const Spacing wide = TickSpacing(400); // a fit zoom of 40
    EXPECT_TRUE(wide.fine);
    EXPECT_FLOAT_EQ(wide.s, 40.0f);
}

TEST(RulerMath, TickLengths)
{
    // Zoom 0.5 and below: ends at 9, 12 and 15; above: 12 - 16, 9 and 11.
    EXPECT_EQ(TickEnd(0.5f, 0), 9);
    EXPECT_EQ(TickEnd(0.5f, 5), 12);
    EXPECT_EQ(TickEnd(0.5f, 3), 15);
    EXPECT_EQ(TickEnd(0.75f, 10), -4);
    EXPECT_EQ(TickEnd(0.75f, 15), 9);
    EXPECT_EQ(TickEnd(0.75f, 7), 11);
}

namespace {

// A window laid out as the child frame lays out its rulers and view.
struct RulerScene {
    RulerScene()
    {
        image = MakeImage(doc, 300, 200);
        image->StartHistory(UNDO_NEW_IMAGE);
        auto* grid = new QGridLayout(&window);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        view = new CPaintView(&doc, &window);
        view->setFrameShape(QFrame::NoFrame);
        top = new CRulerBar(&window);
        left = new CRulerBarV(&window);
        corner = new CButtonBar(&window);
        corner->CreateFixedSize(kRulerThickness, kRulerThickness);
        corner->SetRulers(top, left);
        top->SetView(view);
        left->SetView(view);
        grid->addWidget(corner, 0, 0);
        grid->addWidget(top, 0, 1);
        grid->addWidget(left, 1, 0);
        grid->addWidget(view, 1, 1);
        window.resize(217, 167); // a 200 x 150 view
        window.show();
        QCoreApplication::processEvents();
    }
    // A point of the view's client area in a bar's coordinates.
    QPoint InBar(QWidget* bar, QPoint viewClient) const
    {
        return bar->mapFromGlobal(view->viewport()->mapToGlobal(viewClient));
    }

    RecordingHooks hooks;
    CPaintDoc doc;
    CPaintImage* image = nullptr;
    QWidget window;
    CPaintView* view = nullptr;
    CRulerBar* top = nullptr;
    CRulerBar* left = nullptr;
    CButtonBar* corner = nullptr;
};

} // namespace

TEST(Rulers, LeftRulerLabelsFitTheRulerWhole)
{
    RulerScene scene;
    const int room = scene.left->width() - 1;
    // one digit keeps its natural width; longer numbers are narrowed only as far as needed
    EXPECT_EQ(LeftRulerLabelFont(QStringLiteral("5"), room), LeftRulerLabelFont(QStringLiteral("5"), 1000));
    for (const char* number : {"100", "250", "1000", "5000"}) {
        const QString text = QString::fromLatin1(number);
        const QFont font = LeftRulerLabelFont(text, room);
        const int width = QFontMetrics(font).horizontalAdvance(text);
        EXPECT_LE(width, room) << number;
        EXPECT_GE(width, room * 3 / 4) << number; // not shrunk further than it must
    }
}

TEST(Rulers, DraggingAGuideOutOfTheTopRuler)
{
    RulerScene s;
    s.view->ScrollToPosition(CPoint(0, 20));
    // Within two pixels of the ruler nothing shows; past it the preview line does.
    QTest::mousePress(s.top, Qt::LeftButton, {}, QPoint(50, 5));
    QTest::mouseMove(s.top, QPoint(50, 17));
    EXPECT_FALSE(s.view->Overlay().Has(OverlayKey::kGuide));
    QTest::mouseMove(s.top, s.InBar(s.top, QPoint(50, 40)));
    ASSERT_TRUE(s.view->Overlay().Has(OverlayKey::kGuide));
    const OverlayItem line = s.view->Overlay().Get(OverlayKey::kGuide)->front();
    EXPECT_EQ(line.points[0].y, 40);
    QTest::mouseRelease(s.top, Qt::LeftButton, {}, s.InBar(s.top, QPoint(50, 40)));
    EXPECT_FALSE(s.view->Overlay().Has(OverlayKey::kGuide));
    // Kept in view logical coordinates: client plus the scroll position.
    EXPECT_EQ(s.doc.m_guidesHorz, GuideList{60});
    EXPECT_TRUE(s.doc.m_guidesVert.empty());

    // A click on the left ruler without moving still adds a guide.
    QTest::mouseClick(s.left, Qt::LeftButton, {}, QPoint(8, 60));
    ASSERT_EQ(s.doc.m_guidesVert.size(), 1u);
    EXPECT_EQ(s.doc.m_guidesVert.front(), s.InBar(s.left, QPoint(0, 0)).x() * -1 + 8);
}

TEST(Rulers, RightClickMenuPicksTheFirstGuideUnderTheClick)
{
    RulerScene s;
    EXPECT_EQ(s.top->GuideMenuCommands(CPoint(30, 8)),
              (std::vector<UINT>{ID_RULER_CLEAR_GUIDES, ID_RULER_COLOR, ID_RULER_GUIDE_COLOR, ID_FILE_PREFERENCES}));
    EXPECT_EQ(s.left->GuideMenuCommands(CPoint(8, 30)),
              (std::vector<UINT>{ID_RULER_CLEAR_GUIDES, ID_RULER_COLOR, ID_RULER_GUIDE_COLOR}));
    s.doc.m_guidesHorz = {100, 40, 43};
    // The guide's value read along the ruler: x = 40 in view logical coordinates.
    const QPoint at = s.InBar(s.top, QPoint(42, 0));
    EXPECT_EQ(s.top->GuideMenuCommands(CPoint(at.x(), 8)),
              (std::vector<UINT>{ID_RULER_DELETE_GUIDE, ID_RULER_CLEAR_GUIDES}));
    EXPECT_EQ(s.doc.m_posSelectedGuide, 1);
    s.top->GuideMenuCommands(CPoint(at.x() + 100, 8));
    EXPECT_EQ(s.doc.m_posSelectedGuide, -1);
    EXPECT_FALSE(s.top->DeleteGuide(-1));
    EXPECT_TRUE(s.top->DeleteGuide(1));
    EXPECT_EQ(s.doc.m_guidesHorz, (GuideList{100, 43}));
}

TEST(Rulers, CornerBoxSetsAndClearsTheZero)
{
    RulerScene s;
    s.view->SetZoom(2.0f);
    QCoreApplication::processEvents();
    const QPoint drop = s.InBar(s.corner, QPoint(40, 30));
    QTest::mousePress(s.corner, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(s.corner, drop);
    QTest::mouseRelease(s.corner, Qt::LeftButton, {}, drop);
    ASSERT_TRUE(s.top->m_bZeroSet);
    ASSERT_TRUE(s.left->m_bZeroSet);
    // The zero stays on the image pixel it was dropped on, at any zoom.
    const CPoint pixel = s.view->ClientToImage(CPoint(40, 30));
    EXPECT_EQ(s.top->m_ptZero, pixel);
    s.top->UpdateGeometry();
    EXPECT_EQ(s.top->m_ptStart, s.view->ImageToClient(pixel));
    EXPECT_FALSE(s.view->Overlay().Has("ruler-cross"));

    // A release inside the box clears it; so does a double-click.
    QTest::mousePress(s.corner, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(s.corner, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(s.top->m_bZeroSet);
    s.top->m_bZeroSet = s.left->m_bZeroSet = TRUE;
    QTest::mouseDClick(s.corner, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(s.top->m_bZeroSet || s.left->m_bZeroSet);

    // With Shift held no crosshair shows, but the zero is still set.
    QTest::mousePress(s.corner, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, drop, s.corner->mapToGlobal(drop), Qt::NoButton, Qt::LeftButton,
                     Qt::ShiftModifier);
    QApplication::sendEvent(s.corner, &move);
    EXPECT_FALSE(s.view->Overlay().Has("ruler-cross"));
    QTest::mouseRelease(s.corner, Qt::LeftButton, Qt::ShiftModifier, drop);
    EXPECT_TRUE(s.top->m_bZeroSet);
}

TEST(Rulers, UnsetZeroIsTheImageCornerAndTheMarkerFollowsTheMouse)
{
    RulerScene s;
    s.top->UpdateGeometry();
    EXPECT_EQ(s.top->m_sizeTen, CSize(10, 10));
    EXPECT_EQ(s.top->m_ptStart, s.view->ImageToClient(CPoint(0, 0)));
    s.top->TrackCursor(30, 40);
    s.top->TrackCursor(70, 45);
    EXPECT_EQ(s.top->m_ptMarker.x, s.InBar(s.top, QPoint(70, 0)).x());
    s.left->TrackCursor(70, 45);
    EXPECT_EQ(s.left->m_ptMarker.y, s.InBar(s.left, QPoint(0, 45)).y());
}

TEST(Rulers, CrosshairFromTheHotSpotLeavesNothingBehind)
{
    RulerScene s;
    QTest::mousePress(s.top, Qt::LeftButton, {}, QPoint(2, 8));
    EXPECT_TRUE(s.top->m_bCrossTracking);
    QTest::mouseMove(s.top, s.InBar(s.top, QPoint(60, 50)));
    ASSERT_TRUE(s.view->Overlay().Has("ruler-cross"));
    QTest::mouseRelease(s.top, Qt::LeftButton, {}, s.InBar(s.top, QPoint(60, 50)));
    EXPECT_FALSE(s.view->Overlay().Has("ruler-cross"));
    EXPECT_FALSE(s.top->m_bCrossTracking);
    EXPECT_TRUE(s.doc.m_guidesHorz.empty()); // measuring adds no guide
}
