/*
 * Exercises a paint view from the outside: what it paints at a zoom and scroll position, how
 * client and image points convert, and how keys, mouse, timers and commands reach the current
 * tool. Each test puts an image into the fixture's document where it needs one, builds a view over
 * it, and reads results from a grabbed picture, from the recording hooks that stand for the frame,
 * or from the log that logging tools write to. The current tool, the colour values and the active
 * view are globals, so the fixture's scoped state comes before everything else.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "view/selection_marquee.h"
#include "tools/tool_commands.h"
#include "view/tool_cursors.h"
#include "view/zoom_math.h"
#include "view_test_support.h"

namespace {

class ViewTest : public ::testing::Test {
protected:
    ScopedAppState appState;

    // The expected pixel as Qt reports it. COLORREF keeps red in its lowest byte while QRgb keeps
    // blue there, so comparing the raw numbers would swap the two.
    QRgb Image(int x, int y) const
    {
        const COLORREF c = PatternColor(x, y);
        return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }

    CPaintDoc doc;
    RecordingHooks hooks;
    std::vector<std::string> log;
};

const QRgb kGrey = qRgb(192, 192, 192);

} // namespace

TEST_F(ViewTest, PaintsTheZoomedImageCentredOnGrey)
{
    MakeImage(doc, 100, 50);
    auto view = MakeView(doc, 300, 200);
    struct Case {
        // The margins are half of what the image leaves free. At zoom 1 that is (300 - 100) / 2 =
        // 100 and (200 - 50) / 2 = 75; at zoom 2 the image is 200 x 100, which leaves 50 on each
        // side.
        float zoom;
        QRect image; // where the image lies in the client area
    } cases[] = {{1.0f, QRect(100, 75, 100, 50)}, {2.0f, QRect(50, 50, 200, 100)}};
    for (const Case& c : cases) {
        view->SetZoom(c.zoom);
        const QImage shot = Grab(*view);
        ASSERT_EQ(shot.size(), QSize(300, 200));
        const QRect r = c.image;
        // Four probes one pixel outside each edge catch an image drawn a pixel too large or
        // shifted. right() and bottom() are still inside the image, hence the + 1.
        EXPECT_EQ(shot.pixel(r.left() - 1, r.top()), kGrey);
        EXPECT_EQ(shot.pixel(r.left(), r.top() - 1), kGrey);
        EXPECT_EQ(shot.pixel(r.right() + 1, r.bottom()), kGrey);
        EXPECT_EQ(shot.pixel(r.right(), r.bottom() + 1), kGrey);
        EXPECT_EQ(shot.pixel(0, 0), kGrey);
        // Every client pixel inside shows the image pixel that ClientToImage names.
        for (QPoint p : {r.topLeft(), r.bottomRight(), r.center(), QPoint(r.left() + 7, r.top() + 3)}) {
            const CPoint ip = view->ClientToImage({p.x(), p.y()});
            EXPECT_EQ(shot.pixel(p), Image(ip.x, ip.y)) << c.zoom << " at " << p.x() << "," << p.y();
        }
    }
}

TEST_F(ViewTest, ScrolledLargeImageStartsAtTheScrollPosition)
{
    MakeImage(doc, 600, 400);
    auto view = MakeView(doc, 300, 200);
    view->ScrollToPosition({100, 50});
    EXPECT_EQ(view->GetScrollPosition(), CPoint(100, 50));
    const QImage shot = Grab(*view);
    // The client size is read back instead of taken as 300 x 200, so the far corner is right
    // whatever room scroll bars take.
    const QSize client = view->viewport()->size();
    EXPECT_EQ(shot.pixel(0, 0), Image(100, 50));
    EXPECT_EQ(shot.pixel(client.width() - 1, client.height() - 1),
              Image(100 + client.width() - 1, 50 + client.height() - 1));
    // At zoom 1 the conversion just adds the scroll position: 5 + 100 = 105 and 6 + 50 = 56. The
    // next line takes it back.
    EXPECT_EQ(view->ClientToImage({5, 6}), CPoint(105, 56));
    EXPECT_EQ(view->ImageToClient({105, 56}), CPoint(5, 6));
}

TEST_F(ViewTest, PositionTextIsInImagePixels)
{
    MakeImage(doc, 100, 50);
    auto view = MakeView(doc, 300, 200);
    // At zoom 1 the image begins at client (100, 75), so (150, 100) reads 50, 25. At zoom 2 it
    // begins at (50, 50), so (150, 100) reads 100 / 2 = 50 and 50 / 2 = 25. The far edge (100, 50)
    // still counts as a position; one pixel beyond it, or left of the image, the text falls back
    // to 0, 0.
    struct Case {
        float zoom;
        CPoint client;
        int x, y;
    } cases[] = {
        {1.0f, {150, 100}, 50, 25}, {1.0f, {200, 125}, 100, 50}, {1.0f, {201, 100}, 0, 0},
        {1.0f, {99, 100}, 0, 0},    {2.0f, {150, 100}, 50, 25},  {2.0f, {250, 150}, 100, 50},
    };
    for (const Case& c : cases) {
        view->SetZoom(c.zoom);
        view->OnMouseMove(0, c.client);
        char expected[64];
        std::snprintf(expected, sizeof expected, "X = %d  Y = %d", c.x, c.y);
        EXPECT_EQ(hooks.status[1], expected) << c.zoom << " " << c.client.x << "," << c.client.y;
    }
}

TEST_F(ViewTest, ActivationKeepsTheColourGlobalsInStep)
{
    CPaintImage* image = MakeImage(doc, 4, 4);
    auto view = MakeView(doc, 50, 50);
    RGBQUAD table[256] = {};
    image->m_nBitsPerPixel = 8;
    image->m_pPalette = table;
    view->OnActivateView(true);
    // Two to the power of the bit depth: 8 bits give 256 colours, and 24 bits give 16777216.
    EXPECT_EQ(g_nImageColors(), 256u);
    EXPECT_EQ(g_pImagePalette(), table);
    EXPECT_EQ(CPaintView::GetActiveView(), view.get());

    image->m_nBitsPerPixel = 24;
    view->OnActivateView(true);
    EXPECT_EQ(g_nImageColors(), 16777216u);
    // The image still points at the table here; the depth alone decides that no palette is
    // published.
    EXPECT_EQ(g_pImagePalette(), nullptr); // no stale table of another image
    image->m_nBitsPerPixel = 32;
    view->OnActivateView(true);
    EXPECT_EQ(g_nImageColors(), 16777216u) << "deeper than 24 bits counts as true colour";

    // Deactivation leaves neutral values behind, 1000 colours and no palette, so nothing keeps
    // using the image of a view that is no longer active.
    view->OnActivateView(false);
    EXPECT_EQ(g_nImageColors(), 1000u);
    EXPECT_EQ(g_pImagePalette(), nullptr);
    EXPECT_EQ(CPaintView::GetActiveView(), nullptr);
    // The table is a local array and the fixture's document outlives this body, so the image must
    // let go of it first.
    image->m_pPalette = nullptr;
}

TEST_F(ViewTest, ZoomCommandsUpdateTextAndCentre)
{
    MakeImage(doc, 400, 300);
    auto view = MakeView(doc, 200, 150);
    float signalled = 0;
    QObject::connect(view.get(), &CPaintView::zoomChanged, [&](float z) { signalled = z; });
    EXPECT_TRUE(view->OnCommand(ID_VIEW_ZOOMIN));
    EXPECT_FLOAT_EQ(view->m_fZoom, 2.0f);
    // One zoom change has to reach the status pane, the zoom list and the signal alike, since each
    // is a separate listener.
    EXPECT_EQ(hooks.status[2], "  200 %");
    EXPECT_EQ(hooks.zoomList, "  200 %");
    EXPECT_FLOAT_EQ(signalled, 2.0f);
    EXPECT_EQ(view->GetTotalSize(), CSize(800, 600));
    // Centred: the client centre shows the image centre.
    const CSize c = {view->viewport()->width() / 2, view->viewport()->height() / 2};
    const CPoint mid = view->ClientToImage({c.cx, c.cy});
    // One pixel of slack allows for rounding when the centre is turned into a whole scroll
    // position and back.
    EXPECT_NEAR(mid.x, 200, 1);
    EXPECT_NEAR(mid.y, 150, 1);

    view->OnCommand(ID_VIEW_ACTUAL_SIZE);
    EXPECT_FLOAT_EQ(view->m_fZoom, 1.0f);
    EXPECT_EQ(hooks.status[2], "  100 %");
    for (int i = 0; i < 6; ++i)
        view->OnCommand(ID_VIEW_ZOOMOUT);
    EXPECT_FLOAT_EQ(view->m_fZoom, 0.125f);
    // 12.5 is shown rounded up to 13, and the number is right-aligned in five characters, as in "
    // 200 %". The zoom ends on 0.125, the smallest value the fit test allows as well.
    EXPECT_EQ(hooks.status[2], "   13 %");
}

TEST_F(ViewTest, FitInATinyWindowStaysUsable)
{
    MakeImage(doc, 400, 300);
    auto view = MakeView(doc, 4, 4);
    view->OnZoomToFit();
    // By the formula below, 4 client pixels for 400 image pixels would give 0.01, so the result
    // has to be held at the lower limit.
    EXPECT_GE(view->m_fZoom, 0.125f);
    EXPECT_EQ(view->ClientToImage({0, 0}).x, view->ClientToImage({0, 0}).x); // no division by zero
    // Width decides here: 416 / 400 = 1.04 is less than 400 / 300 = 1.33, and the smaller ratio is
    // the one that shows the whole image.
    auto roomy = MakeView(doc, 416, 400);
    roomy->OnZoomToFit();
    EXPECT_FLOAT_EQ(roomy->m_fZoom, 1.0f + 16.0f / 400.0f); // (W - 16) / w with W = client + 16
}

TEST_F(ViewTest, ZoomAtPointKeepsTheClickedPixelUnderTheMiddle)
{
    MakeImage(doc, 1000, 800);
    auto view = MakeView(doc, 400, 300);
    // Taken before the zoom, because the same client point names another image pixel afterwards.
    const CPoint before = view->ClientToImage({300, 250});
    view->ZoomAtPoint(TRUE, 300, 250);
    EXPECT_FLOAT_EQ(view->m_fZoom, 2.0f);
    const CPoint mid = view->ClientToImage({view->viewport()->width() / 2, view->viewport()->height() / 2});
    EXPECT_NEAR(mid.x, before.x, 1);
    EXPECT_NEAR(mid.y, before.y, 1);
    EXPECT_EQ(hooks.status[2], "  200 %");
}

TEST_F(ViewTest, ResizeFrameBoxFitsTheFrameOnEveryUpdateAndKeepsScrollProportion)
{
    MakeImage(doc, 1000, 800);
    auto view = MakeView(doc, 200, 150);
    view->ScrollToPosition({400, 300});
    hooks.resizeFrame = true;
    view->SetZoom(2.0f);
    // A single zoom change must fit the frame once, not once for each thing it updates.
    EXPECT_EQ(hooks.fits, 1);
    EXPECT_EQ(view->m_sizeFrame, CSize(2000, 1600));
    // The scroll position grows with the zoom: 400 x 2 = 800 and 300 x 2 = 600.
    EXPECT_EQ(view->GetScrollPosition(), CPoint(800, 600));
}

// ------------------------------------------------------------------ input and tools

TEST_F(ViewTest, SpaceLendsTheHandToolOnceThroughAutoRepeat)
{
    MakeImage(doc, 10, 10);
    auto view = MakeView(doc, 50, 50);
    LoggingTool brush(TOOL_BRUSH, "brush", log);
    LoggingTool hand(TOOL_HAND, "hand", log);
    g_nCurrentTool() = TOOL_BRUSH;
    // The events go through Qt and not straight to OnKeyDown, because the auto-repeat flag exists
    // only on the QKeyEvent.
    auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), repeat);
        QApplication::sendEvent(view.get(), &e);
    };
    send(QEvent::KeyPress, false);
    EXPECT_EQ(g_nCurrentTool(), TOOL_HAND);
    // X11 auto-repeat: release+press pairs flagged as repeats.
    for (int i = 0; i < 3; ++i) {
        // A repeated release must not bring the brush back, and a repeated press must not save the
        // hand as the tool to return to. The log below would show either as extra Deactivate and
        // Activate entries.
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    EXPECT_EQ(g_nCurrentTool(), TOOL_HAND);
    send(QEvent::KeyRelease, false);
    EXPECT_EQ(g_nCurrentTool(), TOOL_BRUSH);
    // The swap comes first on release, yet the key-up goes to the hand, the tool that was current
    // when the key came up. The press itself is used up by the swap: no KeyDown is logged. 32 is
    // the code of Space.
    const std::vector<std::string> expected = {"brush.Deactivate", "hand.Activate", "hand.Deactivate",
                                               "brush.Activate", "hand.KeyUp 32"};
    EXPECT_EQ(log, expected);

    // A release without a press only reaches the tool.
    log.clear();
    view->OnKeyUp(VK_SPACE, 1, 0);
    EXPECT_EQ(log, std::vector<std::string>{"brush.KeyUp 32"});

    // A tool command while held: the release still restores the saved tool.
    view->OnKeyDown(VK_SPACE, 1, 0);
    // The command changes the current tool but not the one saved at the press, so the release
    // returns to the brush and not to the pencil.
    view->OnCommand(1005); // pencil
    view->OnKeyUp(VK_SPACE, 1, 0);
    EXPECT_EQ(g_nCurrentTool(), TOOL_BRUSH);

    // Space with the hand tool current keeps it.
    g_nCurrentTool() = TOOL_HAND;
    view->OnKeyDown(VK_SPACE, 1, 0);
    view->OnKeyUp(VK_SPACE, 1, 0);
    EXPECT_EQ(g_nCurrentTool(), TOOL_HAND);
}

TEST_F(ViewTest, ForwardsInputToTheCurrentToolInOrder)
{
    MakeImage(doc, 10, 10);
    auto view = MakeView(doc, 50, 50);
    LoggingTool pencil(TOOL_PENCIL, "pencil", log);
    g_nCurrentTool() = TOOL_PENCIL;
    const QPointF at(12, 13);
    // Mouse events go to the viewport, which receives them in a scroll area, while the keys below
    // go to the view itself.
    auto mouse = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
        QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), button, buttons, mods);
        QApplication::sendEvent(view->viewport(), &e);
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &key);
    // The double click is not a second press; the clone stamp relies on 9 = left + control.
    const std::vector<std::string> expected = {
        "pencil.LDown 9 12,13", "pencil.Move 9 12,13", "pencil.LUp 0 12,13", "pencil.LDbl 1 12,13",
        "pencil.RDown 6 12,13", "pencil.RUp 0 12,13", "pencil.KeyDown 27"};
    std::vector<std::string> got;
    // Cursor requests are mixed in with the input and are not what this test orders, so they are
    // left out of the comparison.
    for (const std::string& s : log)
        if (s.find("SetCursor") == std::string::npos)
            got.push_back(s);
    EXPECT_EQ(got, expected);
    // The last left-button event was the double click, with no release after it, so the button
    // counts as held.
    EXPECT_EQ(view->m_bLButtonDown, 1);

    // No tool with the current id: nothing is forwarded, the status still follows.
    g_nCurrentTool() = 0x130;
    // Emptied first, so that text found afterwards must come from the move below.
    hooks.status.clear();
    view->OnMouseMove(0, {1, 1});
    view->OnLButtonDown(MK_LBUTTON, {1, 1});
    // Without a tool for the current id, Space has to leave that id alone and not lend the hand.
    view->OnKeyDown(VK_SPACE, 1, 0);
    view->OnTimer(5);
    EXPECT_FALSE(hooks.status[1].empty());
    EXPECT_EQ(g_nCurrentTool(), 0x130);
}

TEST_F(ViewTest, CursorAndTimerReachTheTool)
{
    MakeImage(doc, 10, 10);
    auto view = MakeView(doc, 50, 50);
    LoggingTool zoom(TOOL_ZOOM, "zoom", log);
    g_nCurrentTool() = TOOL_ZOOM;
    zoom.setsCursor = TRUE;
    EXPECT_TRUE(view->OnSetCursor());
    view->SetCapture(); // while the view holds the capture the tool is not asked
    log.clear();
    EXPECT_FALSE(view->OnSetCursor());
    EXPECT_TRUE(log.empty());
    view->ReleaseCapture();
    view->OnTimer(1);
    const int phase = view->GetMarquee()->Phase();
    // The marquee's tick moves the phase on by one and wraps after eight, so 7 is followed by (7 +
    // 1) & 7 = 0. The tool is told of this tick as of any other timer.
    view->OnTimer(view->GetMarquee()->TimerId());
    EXPECT_EQ(log, (std::vector<std::string>{"zoom.Timer 1", "zoom.Timer " + std::to_string(CSelectionMarquee::kTimerId)}));
    EXPECT_EQ(view->GetMarquee()->Phase(), (phase + 1) & 7);
}

TEST_F(ViewTest, MoveToolDragsTheWholeImageOnlyWithTheButtonDown)
{
    MakeImage(doc, 10, 10);
    auto view = MakeView(doc, 50, 50);
    g_nCurrentTool() = TOOL_MOVE;
    view->OnMouseMove(0, {5, 5});
    EXPECT_EQ(hooks.drags, 0);
    view->OnLButtonDown(MK_LBUTTON, {5, 5});
    view->OnMouseMove(MK_LBUTTON, {6, 6});
    EXPECT_EQ(hooks.drags, 1);
    // Starting the drag clears the held flag. That is why the next move starts no second one,
    // although its mask still says the left button is down.
    EXPECT_EQ(view->m_bLButtonDown, 0);
    view->OnMouseMove(MK_LBUTTON, {7, 7}); // the drag is over until the next press
    EXPECT_EQ(hooks.drags, 1);
}

TEST_F(ViewTest, ToolCommandsShowPanelsAndTheBrushBox)
{
    MakeImage(doc, 10, 10);
    auto view = MakeView(doc, 50, 50);
    int count = 0;
    const ToolCommand* all = ToolCommands(&count);
    // A command added to or removed from the table stops the test here until the count is brought
    // in line.
    ASSERT_EQ(count, 41);
    for (int i = 0; i < count; ++i) {
        const ToolCommand& c = all[i];
        // Reset for every row, so a picture number left by the row before cannot satisfy the
        // check.
        hooks.picture = 0;
        // Rows that change the box start from the opposite of the state the row before ended with:
        // after a Hide the box starts visible, after a Show it starts hidden. Rows that leave it
        // alone start with it visible and must keep it so.
        hooks.brushBoxVisible = c.brushBox == BrushBoxAction::Unchanged ? true : !hooks.brushBoxVisible;
        const bool before = hooks.brushBoxVisible;
        ASSERT_TRUE(view->OnCommand(c.command));
        EXPECT_EQ(g_nCurrentTool(), c.tool) << c.command;
        // A row with an effect kind gets the art brush panel whatever its own panel entry says.
        EXPECT_EQ(hooks.panel, c.effectKind >= 0 ? OptionPanel::ArtBrush : c.panel) << c.command;
        EXPECT_EQ(hooks.picture, c.picture) << c.command;
        switch (c.brushBox) {
        case BrushBoxAction::Hide: EXPECT_FALSE(hooks.brushBoxVisible) << c.command; break;
        case BrushBoxAction::ShowLibrary:
        case BrushBoxAction::ShowPicture:
            EXPECT_TRUE(hooks.brushBoxVisible) << c.command;
            EXPECT_EQ(hooks.page, c.brushBox == BrushBoxAction::ShowLibrary ? BrushPage::Library : BrushPage::Picture);
            break;
        case BrushBoxAction::Unchanged: EXPECT_EQ(hooks.brushBoxVisible, before) << c.command; break;
        }
    }
    EXPECT_EQ(view->m_nEffectKind, 13); // the last row, posterise
    // Darken leaves a hidden brush box hidden; photo brush then pencil switch pages.
    view->OnCommand(1001);
    view->OnCommand(1016);
    EXPECT_FALSE(hooks.brushBoxVisible);
    view->OnCommand(1094);
    EXPECT_EQ(hooks.page, BrushPage::Picture);
    view->OnCommand(1005);
    EXPECT_EQ(hooks.page, BrushPage::Library);
    // The sponge button is handled and selects nothing.
    EXPECT_TRUE(view->OnCommand(ID_TOOL_SPONGE));
    EXPECT_EQ(g_nCurrentTool(), TOOL_PENCIL);
    EXPECT_FALSE(view->OnCommand(1010));
}

TEST_F(ViewTest, EffectBrushesSetKindAndArtPanelTexts)
{
    // No image is made here: choosing an effect has to work on an empty document. Until one is
    // chosen the kind is -1.
    auto view = MakeView(doc, 50, 50);
    EXPECT_EQ(view->m_nEffectKind, -1);
    view->OnCommand(1055);
    EXPECT_EQ(view->m_nEffectKind, 11);
    EXPECT_EQ(hooks.artName, "흩뿌림");
    EXPECT_EQ(hooks.artCaption, "크기:");
    EXPECT_TRUE(hooks.artCaptionShown);
    EXPECT_EQ(g_nCurrentTool(), TOOL_DISTORT_BRUSH);
    view->OnCommand(1050);
    EXPECT_EQ(view->m_nEffectKind, 6);
    EXPECT_EQ(hooks.artName, "그레이스케일");
    // The caption shown by the effect before must be hidden again, since this one has no size to
    // name.
    EXPECT_FALSE(hooks.artCaptionShown);
    EXPECT_EQ(g_nCurrentTool(), TOOL_COLOR_EFFECT);
}

TEST_F(ViewTest, ChoosingTheCurrentToolAgainDeactivatesAndActivatesIt)
{
    auto view = MakeView(doc, 50, 50);
    LoggingTool wand(TOOL_MAGIC_WAND, "wand", log);
    g_nCurrentTool() = TOOL_MAGIC_WAND;
    view->OnCommand(1003);
    // There is no shortcut for an unchanged tool: the full pair runs, so the tool starts afresh.
    EXPECT_EQ(log, (std::vector<std::string>{"wand.Deactivate", "wand.Activate"}));
}

TEST_F(ViewTest, EyedropperAndTextSetTheirCursorWhenChosen)
{
    MakeImage(doc, 10, 10);
    auto view = MakeView(doc, 50, 50);
    struct {
        UINT command;
        int cursor;
    } cases[] = {{1024, 902}, {1026, 246}};
    for (const auto& c : cases) {
        // Cleared for each case, so the cursor found at the end was set by this command and not by
        // the one before.
        view->SetToolCursor(0);
        view->OnCommand(1003); // the magic wand first: it sets none
        EXPECT_EQ(view->CurrentCursorId(), 0) << c.command;
        view->OnCommand(c.command);
        EXPECT_EQ(view->CurrentCursorId(), c.cursor) << c.command;
        // Equal cache keys mean that both cursors share one pixmap, so this checks the very
        // picture without comparing pixels.
        EXPECT_EQ(view->viewport()->cursor().pixmap().cacheKey(), ToolCursor(c.cursor).pixmap().cacheKey());
    }
}

TEST_F(ViewTest, FileNamePaneShowsTheImageFileOrKeepsItsText)
{
    CPaintImage* image = MakeImage(doc, 4, 4);
    image->m_bmpDisplay.SetFileName("/tmp/사진.png");
    auto view = MakeView(doc, 20, 20);
    CCmdUI pane(ID_INDICATOR_FILENAME);
    EXPECT_TRUE(view->OnUpdateCommandUI(pane));
    EXPECT_EQ(pane.m_strText, "/tmp/사진.png");
    // A document without an image gives no name. The view then sets no text at all, rather than an
    // empty one, and the pane keeps what it shows.
    CPaintDoc empty;
    CPaintView blank(&empty);
    CCmdUI untouched(ID_INDICATOR_FILENAME);
    blank.OnUpdateCommandUI(untouched);
    EXPECT_FALSE(untouched.m_bTextSet);
}

TEST_F(ViewTest, FileNamePaneKeepsTheDocumentPathAfterOperationsThatReplaceThePicture)
{
    CPaintImage* image = MakeImage(doc, 6, 4);
    // Here the name is set on the document, not on the display bitmap as in the test above,
    // because the commands below may exchange that bitmap.
    doc.SetPathName(QStringLiteral("/tmp/사진.png"), false);
    auto view = MakeView(doc, 20, 20);
    // A new CCmdUI on each call, so no text can be carried over from the previous query.
    auto paneText = [&] {
        CCmdUI pane(ID_INDICATOR_FILENAME);
        view->OnUpdateCommandUI(pane);
        return pane.m_strText;
    };
    EXPECT_EQ(paneText(), "/tmp/사진.png");
    view->OnCommand(ID_IMAGE_ROTATE_180);
    EXPECT_EQ(image->m_nWidth, 6);
    EXPECT_EQ(paneText(), "/tmp/사진.png");
    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(paneText(), "/tmp/사진.png");
    // a picture replaced outright, as the canvas size does
    Bitmap other;
    ASSERT_EQ(other.Create(3, 3, 24), BITMAP_SUCCESS);
    // The new bitmap was never given a file name, so the path can only come from elsewhere than
    // the picture.
    image->SetDisplayBitmap(std::move(other));
    EXPECT_EQ(paneText(), "/tmp/사진.png");
}

TEST(ToolCursors, EveryToolCursorHasItsArt)
{
    // These ids are the art the program can ask for, among them 902 and 246, which the eyedropper
    // and text tools set above.
    for (int id : {147, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 176, 246, 334, 338, 341,
                   342, 343, 344, 387, 390, 392, 818, 901, 902, 904, 906, 15024}) {
        const QCursor cursor = ToolCursor(id);
        // A cursor that fell back to a standard shape would not be a BitmapCursor, so missing art
        // shows up here.
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << id;
        EXPECT_FALSE(cursor.pixmap().isNull()) << id;
    }
}
