// Real drags with the pencil, the brush and the eraser in a document window
// of the main frame, sent through the X server with xdotool. Needs a real X
// server.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include "mouse_in_frame.h"
#include "app/child_frame.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "models/brush_library.h"
#include "view/paint_view.h"
#include "../real_paint.h"
#include "../test_paths.h"

using PaintingInFrame = MouseInFrameTest;

// Draws a pencil line along row 40, a brush line along row 110 and an eraser line down column 180
// across both, then checks the image and after it the screen. Drag points and ImageToClient take
// (x, y), while GetPixelColor takes the row first, so (40, 60) is x = 60 on the pencil line.
TEST_F(PaintingInFrame, PencilBrushAndEraserPaintWhereTheMouseDrags)
{
    // The brush sets the build drew beside the program.
    const QString brushes = QFileInfo(QString::fromUtf8(testpaths::kPaintBinary)).dir().filePath(QStringLiteral("Brushes"));
    ASSERT_FALSE(TheBrushLibrary().StartUp(brushes.toStdString()).empty());
    ASSERT_NE(TheBrushLibrary().m_pDabMask, nullptr);

    CPaintView* view = OpenDocument(240, 160);
    ASSERT_NE(view, nullptr);
    CPaintImage* image = m_doc->GetImage();
    image->m_bmpDisplay.Fill(RGB(255, 255, 255));
    // Both bitmaps start equal, so their comparison after the strokes shows that the base received
    // the paint as well.
    image->m_bmpBase.Copy(image->m_bmpDisplay);
    view->Invalidate();
    QCoreApplication::processEvents();

    g_crForeground() = RGB(200, 0, 0);
    g_crBackground() = RGB(0, 0, 220);
    const std::size_t steps = image->m_undoList.size();

    ASSERT_TRUE(view->OnCommand(ID_TOOL_PENCIL));
    ASSERT_TRUE(Drag(view, {{20, 40}, {80, 40}, {140, 40}, {220, 40}}));
    ASSERT_TRUE(view->OnCommand(ID_TOOL_BRUSH));
    ASSERT_TRUE(Drag(view, {{20, 110}, {120, 110}, {220, 110}}));
    ASSERT_TRUE(view->OnCommand(ID_TOOL_ERASER)); // across both strokes
    ASSERT_TRUE(Drag(view, {{180, 10}, {180, 80}, {180, 150}}));

    EXPECT_EQ(image->m_undoList.size(), steps + 3); // one step a stroke
    EXPECT_EQ(image->m_bmpBase, image->m_bmpDisplay);
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(40, 60), RGB(200, 0, 0));  // pencil
    const COLORREF brushed = image->m_bmpDisplay.GetPixelColor(110, 60);
    // A range lets a soft dab pass: with plain blending over white, coverage c leaves green at 255
    // x (1 - c), so a value below 60 needs about 77 percent.
    EXPECT_GT(GetRValue(brushed), 150);
    EXPECT_LT(GetGValue(brushed), 60);
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(40, 180), RGB(0, 0, 220)); // erased
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(110, 180), RGB(0, 0, 220));
    // Row 75 lies 35 rows from either stroke, and column 60 lies 120 columns left of the eraser's
    // path.
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(75, 60), RGB(255, 255, 255)); // untouched

    // What the screen shows.
    const CPoint probe = view->ImageToClient({180, 40});
    // Waits for the eraser's colour where it crossed the pencil line, as that stroke came last.
    // QRgb and COLORREF hold red and blue in opposite places, so screen pixels are compared with
    // qRgb, alpha masked off.
    const QImage shot = GrabUntil(view->viewport(), [&](const QImage& s) {
        return (s.pixel(probe.x, probe.y) & 0xFFFFFF) == (qRgb(0, 0, 220) & 0xFFFFFF);
    });
    shot.save(realpaint::ShotPath(QStringLiteral("painting_in_frame.png")));
    auto screenAt = [&](int x, int y) {
        const CPoint c = view->ImageToClient({x, y});
        return shot.pixel(c.x, c.y) & 0xFFFFFF;
    };
    EXPECT_EQ(screenAt(60, 40), qRgb(200, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(screenAt(180, 40), qRgb(0, 0, 220) & 0xFFFFFF);
    EXPECT_EQ(screenAt(60, 75), qRgb(255, 255, 255) & 0xFFFFFF);
}
