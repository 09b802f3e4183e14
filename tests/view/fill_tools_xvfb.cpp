// The gradient tool dragged and the paint bucket clicked with real mouse
// events (xdotool) in a document window of the main frame; the eyedropper
// then picks from the result. Needs a real X server.
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include "mouse_in_frame.h"
#include "app/child_frame.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "view/paint_view.h"
#include "../real_paint.h"

using FillToolsInFrame = MouseInFrameTest;

TEST_F(FillToolsInFrame, GradientDragBucketClickAndEyedropper)
{
    CPaintView* view = OpenDocument(240, 160);
    ASSERT_NE(view, nullptr);
    CPaintImage* image = m_doc->GetImage();
    image->m_bmpDisplay.Fill(RGB(255, 255, 255));
    image->m_bmpBase.Copy(image->m_bmpDisplay);
    view->Invalidate();
    QCoreApplication::processEvents();
    g_crForeground() = RGB(255, 0, 0);
    g_crBackground() = RGB(0, 0, 255);
    const std::size_t steps = image->m_undoList.size();

    // A linear gradient across the top half's width: red at the left, blue at the right.
    ASSERT_TRUE(view->OnCommand(ID_TOOL_GRADIENT));
    ASSERT_TRUE(DragLine(view, {20, 40}, {220, 40}));
    EXPECT_EQ(image->m_undoList.size(), steps + 1);
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(100, 5), RGB(255, 0, 0));
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(100, 235), RGB(0, 0, 255));
    const COLORREF mid = image->m_bmpDisplay.GetPixelColor(100, 120);
    EXPECT_NEAR(GetRValue(mid), 127, 3);
    EXPECT_NEAR(GetBValue(mid), 127, 3);
    EXPECT_TRUE(view->Overlay().IsEmpty()); // the rubber line went at the release

    // A black box, then the bucket inside it: only the box fills, at the
    // panel's default opacity of 50 %.
    for (int y = 60; y < 100; ++y)
        for (int x = 60; x < 120; ++x) {
            const bool edge = y == 60 || y == 99 || x == 60 || x == 119;
            BYTE* p = image->m_bmpDisplay.RowPtr(y) + 3 * x;
            p[0] = p[1] = p[2] = edge ? 0 : 255;
        }
    image->m_bmpBase.Copy(image->m_bmpDisplay);
    view->Invalidate();
    g_crForeground() = RGB(0, 160, 0);
    ASSERT_TRUE(view->OnCommand(ID_TOOL_BUCKET));
    ASSERT_TRUE(Click(view, {90, 80}));
    EXPECT_EQ(image->m_undoList.size(), steps + 2);
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(80, 90), RGB(128, 208, 128));
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(60, 90), RGB(0, 0, 0));
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(80, 30), image->m_bmpBase.GetPixelColor(80, 30));
    EXPECT_EQ(image->m_bmpBase, image->m_bmpDisplay);

    // The eyedropper takes the gradient's colour back as the foreground.
    ASSERT_TRUE(view->OnCommand(ID_TOOL_EYEDROPPER));
    ASSERT_TRUE(Click(view, {5, 20}));
    EXPECT_EQ(g_crForeground(), RGB(255, 0, 0));
    EXPECT_EQ(image->m_undoList.size(), steps + 2);

    const CPoint probe = view->ImageToClient({5, 20});
    const QImage shot = GrabUntil(view->viewport(), [&](const QImage& s) {
        return (s.pixel(probe.x, probe.y) & 0xFFFFFF) == (qRgb(255, 0, 0) & 0xFFFFFF);
    });
    shot.save(realpaint::ShotPath(QStringLiteral("fill_tools_in_frame.png")));
    auto screenAt = [&](int x, int y) {
        const CPoint c = view->ImageToClient({x, y});
        return shot.pixel(c.x, c.y) & 0xFFFFFF;
    };
    EXPECT_EQ(screenAt(5, 20), qRgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(screenAt(90, 80), qRgb(128, 208, 128) & 0xFFFFFF);
}
