// Real drags with the clone stamp and the blur brush in a document window of
// the main frame, sent through the X server with xdotool. Needs a real X server.
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include "mouse_in_frame.h"
#include "../tools/test_images.h"
#include "app/child_frame.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "models/brush_library.h"
#include "models/brush_shapes.h"
#include "tools/clone_stamp.h"
#include "view/paint_view.h"
#include "../real_paint.h"

namespace {





// Stripes three pixels wide on the left, white on the right.
COLORREF Scene(int x, int y)
{
    if (x >= 120)
        return RGB(255, 255, 255);
    return (x / 3 + y / 3) % 2 ? RGB(20, 20, 20) : RGB(240, 240, 240);
}

} // namespace

using RetouchInFrame = MouseInFrameTest;

TEST_F(RetouchInFrame, CloneStampAndBlurChangeWhatTheMouseDrags)
{
    BrushLibrary& lib = TheBrushLibrary();
    lib.m_listTips = {MakeRoundTip(15, 1.0)};
    lib.m_nCurrentTip = 0;
    ASSERT_TRUE(lib.BuildCurrentDab());

    CPaintView* view = OpenDocument(240, 160);
    ASSERT_NE(view, nullptr);
    CPaintImage* image = m_doc->GetImage();
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x)
            image->m_bmpDisplay.PutPixelColor(y, x, Scene(x, y));
    image->m_bmpBase.Copy(image->m_bmpDisplay);
    view->Invalidate();
    QCoreApplication::processEvents();
    const std::size_t steps = image->m_undoList.size();

    // Clone: the source at (30, 40), a stroke from (160, 40) to (200, 40).
    ASSERT_TRUE(view->OnCommand(ID_TOOL_STAMP));
    ASSERT_TRUE(CtrlClick(view, {30, 40}));
    EXPECT_EQ(g_ptCloneSource(), CPoint(30, 40));
    EXPECT_EQ(image->m_undoList.size(), steps); // the Ctrl+click records nothing
    ASSERT_TRUE(Drag(view, {{160, 40}, {180, 40}, {200, 40}}));
    EXPECT_EQ(image->m_undoList.size(), steps + 1);
    for (int x = 162; x <= 198; x += 4)
        EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(40, x), Scene(x - 130, 40)) << x;
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(100, 180), RGB(255, 255, 255));

    // Blur across the stripes of row 110.
    const int before = tool_test::Roughness(image->m_bmpDisplay, 20, 100, 110);
    const int elsewhere = tool_test::Roughness(image->m_bmpDisplay, 20, 100, 20);
    ASSERT_TRUE(view->OnCommand(ID_TOOL_BLUR));
    ASSERT_TRUE(Drag(view, {{20, 110}, {60, 110}, {100, 110}}));
    EXPECT_EQ(image->m_undoList.size(), steps + 2);
    EXPECT_LT(tool_test::Roughness(image->m_bmpDisplay, 20, 100, 110), before * 3 / 4);
    EXPECT_EQ(tool_test::Roughness(image->m_bmpDisplay, 20, 100, 20), elsewhere);
    EXPECT_EQ(image->m_bmpBase, image->m_bmpDisplay);

    // What the screen shows: the cloned stripes at the destination.
    const CPoint first = view->ImageToClient({170, 40});
    const COLORREF firstWant = Scene(170 - 130, 40);
    const QImage shot = GrabUntil(view->viewport(), [&](const QImage& s) {
        return (s.pixel(first.x, first.y) & 0xFFFFFF) ==
               (qRgb(GetRValue(firstWant), GetGValue(firstWant), GetBValue(firstWant)) & 0xFFFFFF);
    });
    shot.save(realpaint::ShotPath(QStringLiteral("retouch_in_frame.png")));
    for (int x : {170, 190}) {
        const CPoint c = view->ImageToClient({x, 40});
        const COLORREF want = Scene(x - 130, 40);
        EXPECT_EQ(shot.pixel(c.x, c.y) & 0xFFFFFF, qRgb(GetRValue(want), GetGValue(want), GetBValue(want)) & 0xFFFFFF);
    }
}
