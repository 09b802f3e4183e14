// The docking panels' base: caption geometry, gradient, collapse, font.
#include <QMainWindow>
#include <QTest>

#include "controls/sizing_control_bar.h"
#include "shell_fixture.h"

using Side = CSizingControlBarG::Side;

// Docked at the top or bottom, the caption is a vertical band at the left; docked left or right,
// or floating, it is a horizontal band at the top. Both shapes use a 1 px edge and a 12 px
// thickness, so the client area starts at 1 + 12 = 13.
TEST(DockingBar, CaptionGeometryBySide)
{
    const QRect window(0, 0, 200, 150);
    for (Side side : {Side::Top, Side::Bottom}) {
        const auto lay = CSizingControlBarG::CalcCaptionLayout(window, side);
        EXPECT_TRUE(lay.leftBand);
        EXPECT_EQ(lay.client.left(), 1 + 12);
        EXPECT_EQ(lay.band, QRect(0, 1, 12, 148)); // the caption's whole thickness
        EXPECT_EQ(lay.closeOrigin, QPoint(0, 1));
        EXPECT_FALSE(lay.hasCollapse);
    }
    for (Side side : {Side::Left, Side::Right, Side::Floating}) {
        const auto lay = CSizingControlBarG::CalcCaptionLayout(window, side);
        EXPECT_FALSE(lay.leftBand);
        EXPECT_EQ(lay.client.top(), 1 + 12);
        // The band gives up the edge at both ends: 200 - 2 * 1 = 198 wide.
        EXPECT_EQ(lay.band, QRect(1, 0, 198, 12));
        EXPECT_EQ(lay.closeOrigin, QPoint(200 - 1 - 12, 0));
        // Just a floating panel gets a collapse button. Its origin is 18 px left of the close
        // button's: 187 - 18 = 169 here.
        EXPECT_EQ(lay.hasCollapse, side == Side::Floating);
        if (lay.hasCollapse) {
            EXPECT_EQ(lay.collapseOrigin, lay.closeOrigin - QPoint(18, 0));
        }
    }
    // Origins are relative to the window's corner wherever it is.
    EXPECT_EQ(CSizingControlBarG::CalcCaptionLayout(QRect(500, 300, 200, 150), Side::Right).closeOrigin,
              QPoint(187, 0));
}

// The text colour is passed through untouched, so legibility has to come from moving the band's
// colours. 4.5 : 1 is the WCAG AA minimum for normal text.
TEST(DockingBar, CaptionColoursKeepTheTitleLegibleOverTheWholeBand)
{
    struct Case {
        QColor highlight, text;
        bool unchanged; // the system's colours read well already
    };
    const Case cases[] = {
        {QColor(48, 140, 198), Qt::white, false},  // a common light blue: its light end was 1.6 : 1
        {QColor(200, 220, 255), Qt::white, false}, // very light
        {QColor(0, 0, 128), Qt::white, true},      // dark blue
        {QColor(200, 220, 255), Qt::black, true},  // dark text on a light band
        {QColor(40, 40, 90), Qt::black, false},    // dark text on a dark band: lightened
        {QColor(120, 120, 120), QColor(128, 128, 128), false},
    };
    for (const Case& c : cases)
        for (bool gradient : {true, false}) {
            SCOPED_TRACE(c.highlight.name().toStdString() + " on " + c.text.name().toStdString() +
                         (gradient ? " gradient" : " solid"));
            const auto colors = CSizingControlBarG::CaptionColorsFor(c.highlight, c.text, gradient);
            EXPECT_EQ(colors.text, c.text);
            // Each slice is measured, not just the two ends, because the letters may lie over any
            // shade. The ASSERT ends the test at the first slice that is too weak.
            for (const auto& slice : CSizingControlBarG::CaptionSlices(QRect(0, 0, 200, 12), false, colors.start,
                                                                       colors.end, gradient))
                ASSERT_GE(CSizingControlBarG::ContrastRatio(slice.color, colors.text), 4.5) << slice.color.name().toStdString();
            // A false flag claims nothing about the start colour; a true one demands the highlight
            // exactly as given.
            if (c.unchanged) {
                EXPECT_EQ(colors.start, c.highlight);
            }
            // Guards against reaching the contrast by flattening both ends to one colour; with the
            // gradient off the two must be equal.
            EXPECT_EQ(colors.start != colors.end, gradient); // still a gradient
        }
    // The largest possible ratio: (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(CSizingControlBarG::ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
}

// A gradient band is cut into 64 shades, so a 128 px band gives slices 2 px wide.
TEST(DockingBar, GradientSlices)
{
    const QColor start(0, 64, 128), end(64, 128, 255);
    const QRect band(10, 20, 128, 9);
    auto top = CSizingControlBarG::CaptionSlices(band, false, start, end, true);
    ASSERT_EQ(top.size(), 64u);
    EXPECT_EQ(top[0].rect, QRect(10, 20, 2, 9));
    EXPECT_EQ(top[0].color, start);
    // The last slice must end on the band's last column, 10 + 128 - 1 = 137, or a strip would stay
    // unpainted.
    EXPECT_EQ(top[63].rect.right(), band.right());
    // Slice i mixes (64 - i) parts of start with i parts of end in integer arithmetic. Slice 32 is
    // therefore (32, 96, 191), the blue being 191.5 cut down.
    EXPECT_EQ(top[32].color, QColor((0 * 32 + 64 * 32) / 64, (64 * 32 + 128 * 32) / 64, (128 * 32 + 255 * 32) / 64));

    const QRect vband(0, 0, 9, 64);
    auto left = CSizingControlBarG::CaptionSlices(vband, true, start, end, true);
    ASSERT_EQ(left.size(), 64u);
    EXPECT_EQ(left[0].rect, QRect(0, 63, 9, 1)); // the first shade at the bottom
    EXPECT_EQ(left[63].rect, QRect(0, 0, 9, 1));

    // Narrow bands skip the empty slices; with the setting off the band is solid.
    EXPECT_EQ(CSizingControlBarG::CaptionSlices(QRect(0, 0, 10, 9), false, start, end, true).size(), 10u);
    auto solid = CSizingControlBarG::CaptionSlices(band, false, start, end, false);
    ASSERT_EQ(solid.size(), 1u);
    EXPECT_EQ(solid[0].rect, band);
    EXPECT_EQ(solid[0].color, start);
}

// The predicate stands for the font lookup, so the result does not depend on the fonts installed
// on the machine. Arial is returned even when the predicate refuses every face.
TEST(DockingBar, CaptionFontFallsBackToArial)
{
    EXPECT_EQ(CSizingControlBarG::ChooseCaptionFace([](const QString&) { return true; }), QStringLiteral("Tahoma"));
    EXPECT_EQ(CSizingControlBarG::ChooseCaptionFace([](const QString&) { return false; }), QStringLiteral("Arial"));
}

TEST(DockingBar, CollapseKeepsTheWidthAndExpandRestoresIt)
{
    // The frame is declared first so that the bar is destroyed before it; addDockWidget makes the
    // frame the bar's parent, and a parent deletes the children it still has.
    QMainWindow frame;
    CSizingControlBarG bar;
    ASSERT_TRUE(bar.Create("패널", &frame, QSize(198, 144), FALSE, 5001));
    // QMainWindow's saveState and restoreState recognise a dock by its object name, which is built
    // from the id given to Create.
    EXPECT_EQ(bar.objectName(), QStringLiteral("Bar-5001"));
    frame.addDockWidget(Qt::RightDockWidgetArea, &bar);

    // Expand before any collapse while docked: the remembered width is the bar's own.
    bar.ToggleCollapse(144);
    EXPECT_TRUE(bar.IsCollapsed());
    bar.ToggleCollapse(144);
    EXPECT_EQ(bar.FloatingSize(), QSize(198, 144));

    bar.setFloating(true);
    bar.resize(230, 160);
    // The caller passes the new height and the bar supplies the width. 230 x 160 becomes 230 x 24
    // and then 230 x 160 again, and while floating the window itself is resized too.
    bar.ToggleCollapse(24);
    EXPECT_TRUE(bar.IsCollapsed());
    EXPECT_EQ(bar.FloatingSize(), QSize(230, 24));
    EXPECT_EQ(bar.size(), QSize(230, 24));
    bar.ToggleCollapse(160);
    EXPECT_FALSE(bar.IsCollapsed());
    EXPECT_EQ(bar.size(), QSize(230, 160));
    bar.setFloating(false);
    frame.removeDockWidget(&bar);
}

TEST(DockingBar, CloseButtonHidesAndTitleTitleBarFollows)
{
    QMainWindow frame;
    // On the heap this time: the frame owns the bar once it is docked and deletes it at the end of
    // the test.
    auto* bar = new CSizingControlBarG;
    ASSERT_TRUE(bar->Create("색상 상자", &frame, QSize(198, 144), FALSE, 5001));
    frame.addDockWidget(Qt::TopDockWidgetArea, bar);
    frame.show();
    EXPECT_TRUE(bar->features() & QDockWidget::DockWidgetVerticalTitleBar); // left band when docked on top
    bar->setFloating(true);
    EXPECT_FALSE(bar->features() & QDockWidget::DockWidgetVerticalTitleBar);
    bar->resize(198, 144);
    bar->show();
    // The close button sits at the caption's right end.
    const QPoint close = bar->titleBarWidget()->mapTo(bar, QPoint(bar->titleBarWidget()->width() - 8, 5));
    EXPECT_EQ(bar->CaptionHitTest(close), CSizingControlBarG::HT_CLOSE);
    // 18 px is the distance between the two button origins, so this hits the same spot within the
    // collapse button.
    EXPECT_EQ(bar->CaptionHitTest(close - QPoint(18, 0)), CSizingControlBarG::HT_COLLAPSE);
    bar->OnNcLButtonUp(CSizingControlBarG::HT_CLOSE, close);
    // Closing only hides the bar. The object must survive, as the title is still set on it below.
    EXPECT_FALSE(bar->isVisible());
    bar->setWindowTitle(QStringLiteral("새 제목"));
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("새 제목"));
}

// The caption's letters lie inside the painted band, docked on top (a band
// on the left, reading upwards) or floating (a band on top).
TEST(DockingBar, CaptionLettersStayInsideTheBand)
{
    // Pure red letters over a blue highlight and a black window let the pixel loop tell ink from
    // background by the red channel.
    const QColor ink(255, 0, 0);
    QMainWindow frame;
    auto* bar = new CSizingControlBarG;
    ASSERT_TRUE(bar->Create(QStringLiteral("명령 사용 내역"), &frame, QSize(198, 144), FALSE, 5004));
    QPalette pal = bar->palette();
    pal.setColor(QPalette::HighlightedText, ink);
    pal.setColor(QPalette::Highlight, QColor(0, 0, 255));
    pal.setColor(QPalette::Window, Qt::black);
    bar->setPalette(pal);
    bar->setWidget(new QWidget);
    frame.setCentralWidget(new QWidget);
    frame.addDockWidget(Qt::TopDockWidgetArea, bar);
    frame.resize(400, 300);
    frame.show();
    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating ? "floating" : "docked on top");
        bar->setFloating(floating);
        bar->resize(198, 144);
        QWidget* band = bar->titleBarWidget();
        QCoreApplication::processEvents(); // the resize reaches the band
        const QImage shot = band->grab().toImage();
        // Laid out from the band widget's own rectangle, so that the layout and the grabbed
        // picture share one origin.
        const auto lay = CSizingControlBarG::CalcCaptionLayout(QRect(0, 0, band->width(), band->height()),
                                                               floating ? Side::Floating : Side::Top);
        int inside = 0, outside = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Faint smoothing pixels are left out. An even mix of red and blue, about (128, 0,
                // 128), fails the second test, while half-strength red on black, about 127, still
                // counts.
                if (c.red() > 120 && c.red() > c.blue())
                    (lay.band.contains(x, y) ? inside : outside) += 1;
            }
        // Without a minimum of ink, a caption that drew no letters would pass the check for none
        // outside.
        EXPECT_GT(inside, 20);
        EXPECT_EQ(outside, 0);
    }
    // The font that fits is as large as the band allows, never larger.
    for (int thickness : {9, 12}) {
        const auto text = CSizingControlBarG::CaptionTextFor(QStringLiteral("NanumGothic"),
                                                             QStringLiteral("이미지 탐색 상자"), thickness);
        // The rectangle is relative to the baseline, so its top is normally negative. Adding the
        // baseline gives rows of the band, which must lie within 0 to 11 for a thickness of 12.
        const QRect r = QFontMetrics(text.font).tightBoundingRect(QStringLiteral("이미지 탐색 상자"));
        EXPECT_GE(text.baseline + r.top(), 0);
        EXPECT_LE(text.baseline + r.bottom(), thickness - 1);
        // The lower bound rejects a font that fits merely by being tiny: at least 7 px of ink for
        // 9, and 10 px for 12.
        EXPECT_GE(r.height(), thickness - 2);
    }
}
