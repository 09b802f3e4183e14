// The view inside the real main frame: a document window with its image
// centred, the zoom ladder with the status pane and caption following,
// scrolling and printing. Needs a real X server.
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPrinter>
#include <QScreen>
#include <QTest>

#include "../app/shell_fixture.h"
#include "../controls/wait_for.h"
#include "app/child_frame.h"
#include "controls/view_option_panels.h"
#include "image/paint_image.h"
#include "view/paint_view.h"
#include "../real_paint.h"

class ViewInFrame : public ShellTest {};

TEST_F(ViewInFrame, ZoomsScrollsAndPrintsInADocumentWindow)
{
    MakeFrame();
    // The document window keeps its size while zooming here.
    frame->m_wndOptionBar.m_pZoomOpt->m_nResizeWindow = 0;
    frame->resize(1000, 800);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CPaintDoc* doc = NewBlankDocument(160, 90);
    ASSERT_NE(doc, nullptr);
    CChildFrame* child = frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    CPaintView* view = child->GetActiveView();
    ASSERT_NE(view, nullptr);
    CPaintImage* image = doc->GetImage();
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
            image->m_bmpDisplay.PutPixelColor(y, x, RGB(x, y, 128));
    image->m_bmpBase.Copy(image->m_bmpDisplay);
    child->resize(400, 300);
    view->Invalidate();

    // Centred in the client area.
    ASSERT_SOON(view->GetImageOrigin().x == (view->viewport()->width() - 160) / 2 &&
                    view->GetImageOrigin().y == (view->viewport()->height() - 90) / 2,
                5000);
    const CPoint origin = view->GetImageOrigin();
    QImage shot = GrabUntil(view->viewport(), [&](const QImage& s) {
        return (s.pixel(origin.x + 10, origin.y + 20) & 0xFFFFFF) == (qRgb(10, 20, 128) & 0xFFFFFF);
    });
    shot.save(realpaint::ShotPath(QStringLiteral("view_in_frame.png")));
    EXPECT_EQ(shot.pixel(origin.x + 10, origin.y + 20) & 0xFFFFFF, qRgb(10, 20, 128) & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(origin.x - 1, origin.y) & 0xFFFFFF, qRgb(192, 192, 192) & 0xFFFFFF);

    // The ladder, with the status pane and the caption following.
    struct Step {
        UINT command;
        const char* pane;
        const char* caption;
    } steps[] = {{ID_VIEW_ZOOMIN, "  200 %", "( 200%)"},
                 {ID_VIEW_ZOOMIN, "  300 %", "( 300%)"},
                 {ID_VIEW_ZOOMOUT, "  200 %", "( 200%)"},
                 {ID_VIEW_ACTUAL_SIZE, "  100 %", "( 100%)"},
                 {ID_VIEW_ZOOMOUT, "   75 %", "(  75%)"}};
    for (const Step& s : steps) {
        ASSERT_TRUE(view->OnCommand(s.command));
        EXPECT_EQ(frame->m_pPaneZoom->text().toStdString(), s.pane);
        EXPECT_TRUE(child->windowTitle().contains(QString::fromLatin1(s.caption)))
            << child->windowTitle().toStdString() << " / " << s.caption;
    }

    // Scrolling a zoomed image.
    view->OnCommand(ID_VIEW_ACTUAL_SIZE);
    for (int i = 0; i < 5; ++i)
        view->OnCommand(ID_VIEW_ZOOMIN);
    view->ScrollToPosition({0, 0});
    view->ScrollToPosition({120, 80});
    EXPECT_EQ(view->GetScrollPosition(), CPoint(120, 80));
    EXPECT_EQ(view->ClientToImage({0, 0}), CPoint(20, 13));

    // The position pane in image pixels.
    view->OnMouseMove(0, {6, 6});
    EXPECT_EQ(frame->m_pPanePosition->text().toStdString(), "X = 21  Y = 14");

    // Printing to a PDF file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path(QStringLiteral("image.pdf")));
    EXPECT_TRUE(view->PrintImage(printer));
    EXPECT_GT(QFileInfo(Path(QStringLiteral("image.pdf"))).size(), 0);
}
