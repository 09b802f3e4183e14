// The Edit and Image menu commands from the view's command route: rotate
// and flip with Undo, copy, cut, paste and clear through the internal
// clipboard, text insertion through the dialog, and drag and drop.
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "image/undo.h"
#include "image/global_colors.h"
#include "platform/message_sink.h"
#include "view/dlg_text_input.h"
#include "view/view_drop.h"
#include "view_test_support.h"
#include "../image/image_fixtures.h"

namespace {

// Sends edit commands to a view on a small document and checks pixels, selection state and history
// codes, in most tests followed by an undo that must restore the earlier state. Where a dialog or
// a drag would wait for the user, a runner function plays that part, and the test clears it with
// nullptr at its end. ClipScene joins the scene with hooks that keep the last size and kind
// proposed for a new image. Pixel reads through GetPixelColor take the row first, while CPoint and
// PatternColor take x first.
struct ClipHooks : RecordingHooks {
    void SetNewImageProposal(int w, int h, int kind) override
    {
        proposal[0] = w;
        proposal[1] = h;
        proposal[2] = kind;
    }
    // The kind starts at -1, so a copy that proposes nothing cannot pass for one that does.
    int proposal[3] = {0, 0, -1};
};

// Width and height differ by default, so a quarter turn shows in the size: 12 by 8 becomes 8 by
// 12.
struct ClipScene : ViewScene {
    explicit ClipScene(int w = 12, int h = 8) : ViewScene(w, h, 120, 100) {}
    ClipHooks hooks;
};

} // namespace

TEST(ViewEditCommands, RotateAndFlipFromTheMenuWithUndo)
{
    // Size and source corner together tell the five commands apart. Rotate left and the horizontal
    // flip both bring (11, 0) to the origin, but only the rotation swaps the sides; rotate right
    // and the vertical flip share (0, 7) in the same way.
    const struct {
        UINT id;
        int w, h;
        CPoint from; // where output pixel (0, 0) comes from
    } cases[] = {
        {ID_IMAGE_ROTATE_LEFT, 8, 12, {11, 0}},
        {ID_IMAGE_ROTATE_RIGHT, 8, 12, {0, 7}},
        {ID_IMAGE_ROTATE_180, 12, 8, {11, 7}},
        {ID_IMAGE_FLIP_HORZ, 12, 8, {11, 0}},
        {ID_IMAGE_FLIP_VERT, 12, 8, {0, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ClipScene s;
        const Bitmap before = s.image->m_bmpDisplay;
        EXPECT_TRUE(s.Enabled(c.id));
        ASSERT_TRUE(s.view->OnCommand(c.id));
        EXPECT_EQ(s.image->m_nWidth, c.w);
        EXPECT_EQ(s.image->m_nHeight, c.h);
        EXPECT_EQ(s.image->m_bmpDisplay.GetPixelColor(0, 0), PatternColor(c.from.x, c.from.y));
        EXPECT_EQ(s.view->GetTotalSize(), CSize(c.w, c.h));
        // Flips are recorded under the same code as rotations, so one expected list serves all the
        // cases.
        EXPECT_EQ(s.image->GetHistoryCodes(), (std::vector<int>{UNDO_NEW_IMAGE, UNDO_ROTATE_CANVAS}));
        ASSERT_TRUE(s.view->CanUndo());
        ASSERT_TRUE(s.view->OnCommand(ID_EDIT_UNDO));
        EXPECT_TRUE(s.image->m_bmpDisplay == before);
        EXPECT_EQ(s.view->GetTotalSize(), CSize(12, 8));
    }
}

// The two selection flips of the Image menu: without a selection a message
// and no step; with one the box's pixels are mirrored, the rest untouched, and
// Undo brings them back.
TEST(ViewEditCommands, FlipSelectionMirrorsTheSelectedBoxWithUndo)
{
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal);
        const UINT id = horizontal ? ID_IMAGE_FLIP_SELECTION_HORZ : ID_IMAGE_FLIP_SELECTION_VERT;
        ClipScene s;
        CPaintImage& img = *s.image;
        // The command is enabled even without a selection; it answers with the message checked
        // below instead of being greyed out.
        EXPECT_TRUE(s.Enabled(id));
        {
            RecordingMessageSink sink;
            ScopedMessageSink use(&sink);
            ASSERT_TRUE(s.view->OnCommand(id));
            ASSERT_EQ(sink.entries.size(), 1u);
            EXPECT_NE(sink.entries[0].text.find("선택된 영역이 없습니다."), std::string::npos);
            EXPECT_EQ(img.GetHistoryCodes(), (std::vector<int>{UNDO_NEW_IMAGE}));
        }
        const CRect box(3, 2, 9, 7);
        image_test::SelectAndLift(img, box);
        // Taken after the lift, so the comparisons below see only what the flip itself changes.
        const Bitmap before = img.m_bmpDisplay;

        ASSERT_TRUE(s.view->OnCommand(id));
        // Lifting the selection adds no row of its own: the list holds the first row and then the
        // flip, 48 for horizontal or 49 for vertical.
        EXPECT_EQ(img.GetHistoryCodes(), (std::vector<int>{2, horizontal ? 48 : 49}));
        for (int y = 0; y < img.m_nHeight; ++y)
            for (int x = 0; x < img.m_nWidth; ++x) {
                CPoint from(x, y);
                // PtInRect leaves out the right and bottom edges, hence the - 1 in the mirror
                // sums. For the box 3..9 by 2..7, x = 3 reads from 3 + 9 - 1 - 3 = 8, and y = 2
                // reads from 2 + 7 - 1 - 2 = 6.
                if (box.PtInRect(from)) {
                    if (horizontal)
                        from.x = box.left + box.right - 1 - x;
                    else
                        from.y = box.top + box.bottom - 1 - y;
                }
                ASSERT_EQ(img.m_bmpDisplay.GetPixelColor(y, x), before.GetPixelColor(from.y, from.x))
                    << x << "," << y;
            }
        EXPECT_TRUE(img.HasFloatingSelection()) << "the selection stays";
        ASSERT_TRUE(s.view->OnCommand(ID_EDIT_UNDO));
        EXPECT_TRUE(img.m_bmpDisplay == before);
    }
}

TEST(ViewEditCommands, CopyThenPasteIntoASmallerImage)
{
    ClipScene big(10, 10);
    // Nothing is selected, so the whole 10 by 10 image is copied, and its size is what gets
    // proposed.
    ASSERT_TRUE(big.view->OnCommand(ID_EDIT_COPY));
    EXPECT_EQ(big.hooks.proposal[0], 10);
    EXPECT_EQ(big.hooks.proposal[1], 10);
    EXPECT_EQ(big.hooks.proposal[2], 4);
    EXPECT_EQ(big.image->GetHistoryCodes().size(), 1u); // copy changes nothing
    const Bitmap copied = big.image->m_bmpDisplay;
    // The source view goes before the paste, so the copied pixels must outlive the view they came
    // from.
    big.view.reset();

    ClipScene small(5, 5);
    EXPECT_TRUE(small.Enabled(ID_EDIT_PASTE_INTO));
    ASSERT_TRUE(small.view->OnCommand(ID_EDIT_PASTE_INTO));
    CPaintImage& img = *small.image;
    // The floating bitmap keeps its full 10 by 10 pixels although the image is 5 by 5; only
    // m_rcFloat is clipped to the visible part. The paste starts at (0, 0), so pixel (4, 4)
    // matches the same place in the source.
    EXPECT_EQ(img.m_nFloatWidth, 10);
    EXPECT_EQ(img.m_bmpFloat.GetHeight(), 10);
    EXPECT_EQ(img.m_rcFloat, CRect(0, 0, 5, 5));
    EXPECT_TRUE(img.FloatDetached());
    EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(4, 4), copied.GetPixelColor(4, 4));
    EXPECT_EQ(img.GetHistoryCodes().back(), UNDO_PASTE);
    ASSERT_TRUE(small.view->OnCommand(ID_EDIT_UNDO));
    EXPECT_FALSE(img.HasFloatingSelection());
}

TEST(ViewEditCommands, CutAndClearAreUndoable)
{
    // Both commands run without a selection and must clear to the background colour under the same
    // history code.
    for (UINT id : {UINT(ID_EDIT_CUT), UINT(ID_EDIT_ERASE)}) {
        SCOPED_TRACE(id);
        ScopedAppState state;
        ClipScene s;
        state->crBackground = RGB(1, 2, 3);
        const Bitmap before = s.image->m_bmpDisplay;
        ASSERT_TRUE(s.view->OnCommand(id));
        EXPECT_EQ(s.image->m_bmpDisplay.GetPixelColor(3, 5), RGB(1, 2, 3));
        EXPECT_EQ(s.image->GetHistoryCodes().back(), UNDO_CLEAR_AREA);
        ASSERT_TRUE(s.view->OnCommand(ID_EDIT_UNDO));
        EXPECT_TRUE(s.image->m_bmpDisplay == before);
    }
}

TEST(ViewEditCommands, TextInsertionMakesTheLettersTheSelection)
{
    ClipScene s(200, 80);
    int opened = 0;
    CDlgTextInput* seen = nullptr;
    // Stands in for the user at the dialog: it checks the starting values, then types two lines,
    // switches antialiasing off and picks size 24. OnAntialias toggles, so the check that it
    // starts on matters for the call further down.
    SetTextDialogRunner([&](CDlgTextInput& dlg) {
        ++opened;
        seen = &dlg;
        // Each use starts from the same values.
        EXPECT_EQ(dlg.m_nSize, 12);
        EXPECT_EQ(dlg.m_cbSize->currentText(), "12");
        EXPECT_TRUE(dlg.m_bAntialias);
        EXPECT_FALSE(dlg.m_bBold || dlg.m_bItalic || dlg.m_bUnderline || dlg.m_bStrikeOut);
        EXPECT_TRUE(dlg.m_strText.isEmpty());
        dlg.m_edText->setPlainText("WM\nI");
        dlg.OnAntialias(); // off: hard edges
        dlg.m_cbSize->setCurrentText("24");
        return IDOK;
    });
    s.view->InsertText(CPoint(10, 10));
    ASSERT_EQ(opened, 1);
    CPaintImage& img = *s.image;
    EXPECT_EQ(img.GetHistoryCodes().back(), UNDO_TEXT_MASK);
    EXPECT_TRUE(img.HasFloatingSelection());
    // Unlike a paste, which is detached at once, the letters are only a selection on the image's
    // own pixels.
    EXPECT_FALSE(img.FloatDetached());
    int selected = 0;
    for (int i = 0; i < img.m_nWidth * img.m_nHeight; ++i) {
        // Without antialiasing the mask has no partial values; each pixel is either fully selected
        // or not at all.
        EXPECT_TRUE(img.m_pMask[i] == 0 || img.m_pMask[i] == 255);
        selected += img.m_pMask[i] ? 1 : 0;
    }
    EXPECT_GT(selected, 20);
    EXPECT_GE(img.m_rcFloat.left, 10);
    EXPECT_GT(img.m_rcFloat.Height(), 24); // two lines

    // Cancel, and OK on an empty text, record nothing.
    const std::size_t steps = img.GetHistoryCodes().size();
    SetTextDialogRunner([](CDlgTextInput& dlg) {
        dlg.m_edText->setPlainText("X");
        return IDCANCEL;
    });
    s.view->InsertText(CPoint(10, 10));
    SetTextDialogRunner([](CDlgTextInput&) { return IDOK; });
    s.view->InsertText(CPoint(10, 10));
    EXPECT_EQ(img.GetHistoryCodes().size(), steps);
    // The runner is set through a free function and would outlast this test, answering dialogs
    // opened later.
    SetTextDialogRunner(nullptr);
}

TEST(ViewEditCommands, DroppedPngFileBecomesTheFloatingSelection)
{
    QTemporaryDir dir;
    QImage red(6, 4, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QImage blue(3, 3, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    ASSERT_TRUE(red.save(dir.filePath("red.png")));
    ASSERT_TRUE(blue.save(dir.filePath("blue.png")));
    // Opening for writing creates the file, and the temporary QFile closes it again at once, which
    // leaves an empty file with a .png name.
    ASSERT_TRUE(QFile(dir.filePath("bad.png")).open(QIODevice::WriteOnly));

    // The image is narrower than the red picture but taller: 6 by 4 dropped on 4 by 5 is clipped
    // to 4 by 4, so the mask is 255 in rows 0 to 3 and 0 in row 4.
    ClipScene s(4, 5);
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(dir.filePath("red.png")), QUrl::fromLocalFile(dir.filePath("blue.png"))});
    ASSERT_TRUE(s.view->OnDrop(&two));
    CPaintImage& img = *s.image;
    EXPECT_EQ(img.m_nFloatWidth, 6); // only the first file
    EXPECT_EQ(img.m_nFloatHeight, 4);
    EXPECT_EQ(img.m_rcFloat, CRect(0, 0, 4, 4));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(img.m_pMask[y * 4 + x], y < 4 ? 255 : 0);
    EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(img.GetHistoryCodes().back(), UNDO_PASTE);

    // A drop while a selection floats replaces it; Undo brings it back.
    QMimeData second;
    second.setUrls({QUrl::fromLocalFile(dir.filePath("blue.png"))});
    ASSERT_TRUE(s.view->OnDrop(&second));
    EXPECT_EQ(img.m_nFloatWidth, 3);
    ASSERT_TRUE(s.view->OnCommand(ID_EDIT_UNDO));
    EXPECT_EQ(img.m_nFloatWidth, 6);

    // Unreadable file, bad DIB or nothing usable: no change, no step.
    const std::size_t steps = img.GetHistoryCodes().size();
    QMimeData bad;
    bad.setUrls({QUrl::fromLocalFile(dir.filePath("bad.png"))});
    EXPECT_FALSE(s.view->OnDrop(&bad));
    QMimeData dib;
    // The length is given because the zero bytes inside would otherwise end the string early; 14
    // counts the closing zero too.
    dib.setData("image/bmp", QByteArray("BM\x10\0\0\0garbage", 14));
    EXPECT_FALSE(s.view->OnDrop(&dib));
    QMimeData text;
    text.setText("hello");
    EXPECT_FALSE(s.view->OnDrop(&text));
    EXPECT_EQ(img.GetHistoryCodes().size(), steps);
}

TEST(ViewEditCommands, DraggingTheImageOutCarriesItAndChangesNothing)
{
    ClipScene s(6, 4);
    QImage carried;
    int drags = 0;
    // Replaces the real drag and copies the image out while the data is at hand. It reports a move
    // on purpose: even then the source image must stay as it was.
    SetImageDragRunner([&](QMimeData* data) {
        ++drags;
        carried = qvariant_cast<QImage>(data->imageData());
        return Qt::MoveAction;
    });
    const Bitmap before = s.image->m_bmpDisplay;
    s.view->m_bLButtonDown = 0;
    s.view->StartImageDrag();
    EXPECT_EQ(drags, 0); // no press
    s.view->m_bLButtonDown = 1;
    s.view->StartImageDrag();
    ASSERT_EQ(drags, 1);
    EXPECT_TRUE(BitmapFromImage(carried) == before);
    EXPECT_TRUE(s.image->m_bmpDisplay == before);
    // The drag uses up the press, so another one needs a new button down.
    EXPECT_EQ(s.view->m_bLButtonDown, 0);

    // A floating selection is moved instead.
    s.image->m_pFloatMask.Allocate(1, 1, 255);
    // The one-pixel float mask allocated above is enough for the view to see a floating selection,
    // so the drag count must stay at 1 even with the button down.
    s.view->m_bLButtonDown = 1;
    s.view->StartImageDrag();
    EXPECT_EQ(drags, 1);
    // The lambda refers to locals of this test, so it must be dropped before they go out of scope.
    SetImageDragRunner(nullptr);
}
