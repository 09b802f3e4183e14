// The view as a user drives it through the X server under a window manager:
// Space held to pan with key auto-repeat on, the selection modes that Shift
// and Ctrl set, the selection flips, the window fit after a size change, and
// a pasted piece moved again after its move was undone.
#include <QDir>
#include <QGuiApplication>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include "../real_paint.h"
#include "mouse_in_frame.h"
#include "app/child_frame.h"
#include "app/history_bar.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "tools/paint_tool.h"
#include "tools/selection_tools.h"
#include "view/paint_view.h"
#include "view/selection_marquee.h"

namespace {

class ViewInput : public MouseInFrameTest {
protected:
    void SetUp() override
    {
        MouseInFrameTest::SetUp();
        if (IsSkipped())
            return;
        realpaint::SharedWindowManager();
    }

    // The view of a new w x h image, shown with the keyboard focus.
    CPaintView* FocusedDocument(int w, int h)
    {
        CPaintView* view = OpenDocument(w, h);
        if (!view)
            return nullptr;
        frame->activateWindow();
        view->setFocus();
        if (!QTest::qWaitFor([&] { return view->hasFocus(); }, 10000))
            return nullptr;
        return view;
    }

    // The screen point of an image point of the view.
    static QPoint ScreenAt(CPaintView* view, CPoint imagePoint)
    {
        const CPoint c = view->ImageToClient(imagePoint);
        return view->viewport()->mapToGlobal(QPoint(c.x, c.y));
    }
};

QStringList MoveArgs(QPoint p) { return {"mousemove", QString::number(p.x()), QString::number(p.y())}; }

// Left half one colour, right half another.
void PaintHalves(CPaintImage& image, COLORREF left, COLORREF right)
{
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x)
            image.m_bmpDisplay.PutPixelColor(y, x, x < image.m_nWidth / 2 ? left : right);
    image.m_bmpBase.Copy(image.m_bmpDisplay);
}

} // namespace

// Space held for well over the auto-repeat delay while the mouse drags: the
// hand keeps its capture for the whole drag, the image scrolls by the whole
// distance, and on the key's release the marquee runs again.
TEST_F(ViewInput, SpaceHeldWithAutoRepeatPansOneDrag)
{
    if (!QStandardPaths::findExecutable(QStringLiteral("xset")).isEmpty())
        realpaint::Run(QStringLiteral("xset"), {"r", "on"});
    CPaintView* view = FocusedDocument(1600, 1200);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->OnCommand(ID_TOOL_RECT_SELECT));
    ASSERT_TRUE(Drag(view, {{20, 20}, {60, 50}, {100, 80}}));
    CPaintImage* image = m_doc->GetImage();
    ASSERT_TRUE(image->HasFloatingSelection());
    ASSERT_FALSE(view->GetMarquee()->IsSuspended());
    ASSERT_EQ(view->GetScrollPosition(), CPoint(0, 0));

    // Press Space, drag up and left in small steps for about two seconds.
    const QPoint start = view->viewport()->mapToGlobal(QPoint(400, 300));
    QStringList args = MoveArgs(start);
    args << "keydown" << "space" << "sleep" << "0.3" << "mousedown" << "1";
    for (int i = 1; i <= 12; ++i)
        args << MoveArgs(start - QPoint(15 * i, 10 * i)) << "sleep" << "0.15";
    args << "mouseup" << "1" << "sleep" << "0.2" << "keyup" << "space";
    ASSERT_TRUE(XDo(args));

    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->m_bSpaceDown; }, 10000));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(180, 120)) << "one drag scrolls the whole way";
    EXPECT_EQ(g_nCurrentTool(), TOOL_RECT_SELECT);
    EXPECT_FALSE(view->GetMarquee()->IsSuspended()) << "the outline shows again";
    EXPECT_TRUE(image->HasFloatingSelection());
}

// Shift and Ctrl set a mode while they are held, with every selection tool:
// an unrelated Ctrl shortcut leaves the next selection selecting.
TEST_F(ViewInput, CtrlShortcutLeavesNoSubtractMode)
{
    CPaintView* view = FocusedDocument(200, 120);
    ASSERT_NE(view, nullptr);
    CPaintImage* image = m_doc->GetImage();
    PaintHalves(*image, RGB(200, 0, 0), RGB(255, 255, 255));
    CSelectTool::SetMode(MASK_COMBINE_NEW);

    struct Case {
        UINT tool;
        const char* keys;
    } cases[] = {{ID_TOOL_MAGIC_WAND, "ctrl+z"}, {ID_TOOL_LASSO_SELECT, "ctrl+d"}, {ID_TOOL_MAGIC_WAND, "ctrl+c"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(view->OnCommand(c.tool));
        auto select = [&] {
            if (c.tool == ID_TOOL_MAGIC_WAND)
                return Click(view, {30, 60});
            return Drag(view, {{20, 20}, {80, 20}, {80, 100}, {20, 100}, {20, 25}});
        };
        ASSERT_TRUE(select());
        ASSERT_TRUE(image->HasFloatingSelection());
        view->setFocus();
        ASSERT_TRUE(XDo({"key", "--clearmodifiers", c.keys}));
        EXPECT_EQ(CSelectTool::Mode(), MASK_COMBINE_NEW);
        // The next selection selects: the tool's own and the rectangle's.
        ASSERT_TRUE(select());
        EXPECT_TRUE(image->HasFloatingSelection());
        EXPECT_EQ(image->m_pMask[std::size_t(60) * 200 + 40], 255);
        ASSERT_TRUE(view->OnCommand(ID_TOOL_RECT_SELECT));
        ASSERT_TRUE(Drag(view, {{110, 10}, {150, 50}}));
        EXPECT_EQ(image->m_pMask[std::size_t(30) * 200 + 130], 255);
    }
    // Held, Ctrl still subtracts: a Ctrl-drag takes a part away.
    ASSERT_TRUE(Drag(view, {{100, 10}, {160, 60}}));
    QStringList args = MoveArgs(ScreenAt(view, {120, 20}));
    args << "keydown" << "ctrl" << "mousedown" << "1" << MoveArgs(ScreenAt(view, {130, 30})) << "sleep" << "0.05"
         << MoveArgs(ScreenAt(view, {140, 40})) << "mouseup" << "1" << "keyup" << "ctrl";
    ASSERT_TRUE(XDo(args));
    EXPECT_EQ(image->m_pMask[std::size_t(30) * 200 + 130], 0);
    EXPECT_EQ(image->m_pMask[std::size_t(50) * 200 + 150], 255);
    EXPECT_EQ(CSelectTool::Mode(), MASK_COMBINE_NEW);
}

// The horizontal flip of an ellipse selection mirrors the lifted pixels
// inside the outline only: the mask, the outline and every unselected pixel
// stay as they were.
TEST_F(ViewInput, FlipOfAnEllipseSelectionKeepsItsOutline)
{
    CPaintView* view = FocusedDocument(160, 100);
    ASSERT_NE(view, nullptr);
    CPaintImage* image = m_doc->GetImage();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            image->m_bmpDisplay.PutPixelColor(y, x, RGB(x, y * 2, 255 - x));
    image->m_bmpBase.Copy(image->m_bmpDisplay);
    ASSERT_TRUE(view->OnCommand(ID_TOOL_ELLIPSE_SELECT));
    // A lopsided ellipse, placed off the image's centre.
    ASSERT_TRUE(Drag(view, {{30, 20}, {80, 50}, {130, 70}}));
    ASSERT_TRUE(image->HasFloatingSelection());
    const std::vector<BYTE> mask(image->m_pMask.get(), image->m_pMask.get() + image->m_pMask.Size());
    const auto outline = view->GetMarqueeOutline();
    const Bitmap before = image->m_bmpDisplay;
    const CRect box = image->m_rcFloat;

    ASSERT_TRUE(view->OnCommand(ID_IMAGE_FLIP_SELECTION_HORZ));
    EXPECT_EQ(std::vector<BYTE>(image->m_pMask.get(), image->m_pMask.get() + image->m_pMask.Size()), mask);
    EXPECT_EQ(view->GetMarqueeOutline().size(), outline.size());
    int mirrored = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x) {
            const BYTE m = mask[std::size_t(y) * 160 + x];
            if (m == 0)
                ASSERT_EQ(image->m_bmpDisplay.GetPixelColor(y, x), before.GetPixelColor(y, x)) << x << "," << y;
            else if (m == 255) {
                ASSERT_EQ(image->m_bmpDisplay.GetPixelColor(y, x),
                          before.GetPixelColor(y, box.left + box.right - 1 - x))
                    << x << "," << y;
                ++mirrored;
            }
        }
    EXPECT_GT(mirrored, 1000);
    ASSERT_TRUE(view->OnCommand(ID_EDIT_UNDO));
    EXPECT_TRUE(image->m_bmpDisplay == before);
}

// After a crop, and after a 90-degree turn is undone, the document window
// shows no more than the image and the scroll bars it needs.
TEST_F(ViewInput, WindowShrinksToTheImageAfterCropAndUndoneTurn)
{
    CPaintView* view = FocusedDocument(300, 200);
    ASSERT_NE(view, nullptr);
    CPaintImage* image = m_doc->GetImage();
    auto showsNoMoreThanTheImage = [&] {
        const QSize most = view->maximumViewportSize();
        const CSize total = view->GetTotalSize();
        const int barW = view->verticalScrollBar()->sizeHint().width();
        const int barH = view->horizontalScrollBar()->sizeHint().height();
        const bool wide = most.width() <= total.cx + (total.cy > most.height() ? barW : 0);
        const bool tall = most.height() <= total.cy + (total.cx > most.width() ? barH : 0);
        return wide && tall;
    };
    ASSERT_FALSE(showsNoMoreThanTheImage()) << "the window starts larger than the image";

    ASSERT_TRUE(view->OnCommand(ID_TOOL_CROP));
    ASSERT_TRUE(Drag(view, {{40, 40}, {120, 60}, {200, 100}}));
    ASSERT_TRUE(Click(view, {120, 70}));
    ASSERT_EQ(image->m_nWidth, 160);
    ASSERT_EQ(image->m_nHeight, 60);
    EXPECT_TRUE(QTest::qWaitFor(showsNoMoreThanTheImage, 5000)) << "the window follows the crop";

    ASSERT_TRUE(view->OnCommand(ID_IMAGE_ROTATE_LEFT));
    ASSERT_EQ(image->m_nWidth, 60);
    EXPECT_TRUE(showsNoMoreThanTheImage());
    view->setFocus();
    ASSERT_TRUE(XDo({"key", "--clearmodifiers", "ctrl+z"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return image->m_nWidth == 160; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor(showsNoMoreThanTheImage, 5000)) << "the window follows the undo";
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0) << "no scrolling along the side that fits";
}

// The green square of PasteGreenSquare, pasted at (0, 0).
struct PastedSquare {
    CRect piece;   // the piece (the square with the selection's feathered rim)
    CPoint middle; // its middle
    bool GreenAt(const CPaintImage& image, int dx) const
    {
        return image.m_bmpDisplay.GetPixelColor(middle.y, middle.x + dx) == RGB(0, 160, 0);
    }
    static bool White(const CPaintImage& image, const CRect& box)
    {
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                if (image.m_bmpDisplay.GetPixelColor(y, x) != RGB(255, 255, 255))
                    return false;
        return true;
    }
};

// A white picture with a green square at (40, 40) .. (60, 60); the square
// selected with the rectangle tool, then Ctrl+C, Ctrl+D, Ctrl+E pastes it
// at (0, 0). The background colour is black, so a wrong fill shows.
void PasteGreenSquare(CPaintView* view, PastedSquare& pasted)
{
    CPaintImage* image = view->GetViewImage();
    image->m_bmpDisplay.Fill(RGB(255, 255, 255));
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 60; ++x)
            image->m_bmpDisplay.PutPixelColor(y, x, RGB(0, 160, 0));
    image->m_bmpBase.Copy(image->m_bmpDisplay);
    view->Invalidate();
    g_crBackground() = RGB(0, 0, 0);
    ASSERT_TRUE(view->OnCommand(ID_TOOL_RECT_SELECT));
    ASSERT_TRUE(Drag(view, {{40, 40}, {50, 50}, {60, 60}}));
    ASSERT_TRUE(image->HasFloatingSelection());
    for (const char* keys : {"ctrl+c", "ctrl+d", "ctrl+e"}) {
        view->setFocus();
        ASSERT_TRUE(XDo({"key", "--clearmodifiers", keys})) << keys;
    }
    ASSERT_TRUE(image->HasFloatingSelection());
    ASSERT_EQ(image->GetHistoryCodes().back(), UNDO_PASTE);
    pasted.piece = CRect(0, 0, image->m_nFloatWidth, image->m_nFloatHeight);
    ASSERT_LT(pasted.piece.right, 40);
    pasted.middle = CPoint(pasted.piece.Width() / 2, pasted.piece.Height() / 2);
    ASSERT_TRUE(pasted.GreenAt(*image, 0));
}

// Ctrl+C, Ctrl+D, Ctrl+E puts a copy of a selected square at (0, 0); it is
// dragged away with the move tool, the drag undone with Ctrl+Z, and dragged
// again: where it landed shows the image, never the background colour. Then
// the same after choosing the paste's row in the History panel.
TEST_F(ViewInput, PastedPieceMovedAgainAfterUndoUncoversTheImage)
{
    CPaintView* view = FocusedDocument(100, 100);
    ASSERT_NE(view, nullptr);
    CPaintImage* image = m_doc->GetImage();
    PastedSquare pasted;
    PasteGreenSquare(view, pasted);
    ASSERT_FALSE(HasFatalFailure());
    const CRect piece = pasted.piece;
    const CPoint middle = pasted.middle;
    const int pasteRow = image->m_nHistoryIndex;
    const auto greenAt = [&](int dx) { return pasted.GreenAt(*image, dx); };
    const auto white = [&](const CRect& box) { return pasted.White(*image, box); };

    ASSERT_TRUE(view->OnCommand(ID_TOOL_MOVE));
    ASSERT_TRUE(DragLine(view, {middle.x, middle.y}, {middle.x + 50, middle.y}));
    ASSERT_TRUE(greenAt(50));
    view->setFocus();
    ASSERT_TRUE(XDo({"key", "--clearmodifiers", "ctrl+z"}));
    ASSERT_TRUE(greenAt(0)) << "the undo put the piece back";
    ASSERT_TRUE(DragLine(view, {middle.x, middle.y}, {middle.x + 50, middle.y}));
    EXPECT_TRUE(greenAt(50));
    EXPECT_TRUE(white(piece)) << "the image shows where the piece landed";

    // Back to the paste through its row in the History panel.
    CIconListBox* list = frame->m_wndHistoryBox.Dialog()->List();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    ASSERT_GT(list->count(), pasteRow);
    list->scrollToItem(list->item(pasteRow));
    // Where the X server has the panel: Qt's idea of a floating window's place can lag.
    QPoint panelAt;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (panelAt = realpaint::ScreenPosition(list->window()->winId())) != QPoint(-1, -1); }, 10000));
    const QPoint row =
        panelAt + list->viewport()->mapTo(list->window(), list->visualItemRect(list->item(pasteRow)).center());
    ASSERT_TRUE(XDo({"mousemove", QString::number(row.x()), QString::number(row.y()), "click", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return image->m_nHistoryIndex == pasteRow; }, 10000));
    ASSERT_TRUE(greenAt(0));
    ASSERT_TRUE(DragLine(view, {middle.x, middle.y}, {middle.x + 50, middle.y}));
    EXPECT_TRUE(greenAt(50));
    EXPECT_TRUE(white(piece)) << "the image shows where the piece landed";

    const QImage shot = GrabUntil(view->viewport(), [&](const QImage& s) {
        const CPoint at = view->ImageToClient(middle);
        return (s.pixel(at.x, at.y) & 0xFFFFFF) == 0xFFFFFF;
    });
    shot.save(realpaint::ShotPath(QStringLiteral("pasted_piece_moved_again.png")));
}

// Select None (Ctrl+D) or Select All (Ctrl+A) while a pasted piece floats,
// then Ctrl+Z: the piece floats again as pasted, so dragging it away shows
// the image where it lay, never the background colour.
TEST_F(ViewInput, PastedPieceMovedAfterASelectionStepUndoneUncoversTheImage)
{
    CPaintView* view = FocusedDocument(100, 100);
    ASSERT_NE(view, nullptr);
    CPaintImage* image = m_doc->GetImage();
    for (const char* key : {"ctrl+d", "ctrl+a"}) {
        SCOPED_TRACE(key);
        PastedSquare pasted;
        PasteGreenSquare(view, pasted);
        ASSERT_FALSE(HasFatalFailure());
        const int pasteRow = image->m_nHistoryIndex;
        view->setFocus();
        ASSERT_TRUE(XDo({"key", "--clearmodifiers", key}));
        ASSERT_EQ(image->m_nHistoryIndex, pasteRow + 1);
        view->setFocus();
        ASSERT_TRUE(XDo({"key", "--clearmodifiers", "ctrl+z"}));
        ASSERT_EQ(image->m_nHistoryIndex, pasteRow);
        ASSERT_TRUE(image->HasFloatingSelection());
        EXPECT_TRUE(image->FloatDetached()) << "still a pasted piece";
        ASSERT_TRUE(view->OnCommand(ID_TOOL_MOVE));
        const CPoint middle = pasted.middle;
        ASSERT_TRUE(DragLine(view, {middle.x, middle.y}, {middle.x + 50, middle.y}));
        EXPECT_TRUE(pasted.GreenAt(*image, 50));
        EXPECT_TRUE(PastedSquare::White(*image, pasted.piece)) << "the image shows where the piece lay";
        EXPECT_EQ(image->CheckInvariants(), "");
        // The next round starts from a picture without a selection.
        ASSERT_TRUE(view->OnCommand(ID_SELECT_NONE));
    }
}
