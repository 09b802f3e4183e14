/*
 * Drives the move, selection and crop tools with made-up mouse events on a small image, then
 * checks pixels, mask, history and the image's own invariants. In the move tests a flat 4 x 4
 * square is lifted or pasted as a floating piece and dragged, and the whole picture may be
 * compared with a prediction. The crop tests read the frame that the tool leaves in the image. A
 * drag is a press, a move and a release, in that order. The background colour is global, so tests
 * that check cleared source pixels set it first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../test_bitmaps.h"
#include "filters/filter_commands.h"
#include "image/canvas_transform.h"
#include "image/edit_ops.h"
#include "image/global_colors.h"
#include "image/image_commands.h"
#include "image/text_mask.h"
#include "../image/image_fixtures.h"
#include "selection_fixture.h"
#include "tools/move_crop_tools.h"
#include "tools/selection_commands.h"
#include "tools/selection_tools.h"

namespace {

// A selected, lifted square (x, y) .. (x + 4, y + 4) of a flat colour.
void LiftSquare(SelectionFixture& f, int x, int y)
{
    for (int r = y; r < y + 4; ++r)
        for (int c = x; c < x + 4; ++c) {
            // A pixel is three bytes stored blue, green, red, so 10, 20, 30 here reads back as
            // kSquare, RGB(30, 20, 10).
            BYTE* p = f.image.m_bmpDisplay.RowPtr(r) + c * 3;
            p[0] = 10;
            p[1] = 20;
            p[2] = 30;
        }
    // The colour has to be in both bitmaps before the lift, so that the piece and the picture
    // beneath it start out in agreement. The mask's right and bottom ends are exclusive, which
    // makes the piece exactly 4 x 4.
    f.image.m_bmpBase = f.image.m_bmpDisplay;
    f.SetMask(x, y, x + 4, y + 4, 255);
    LiftMaskBox(f.image, 0);
}

const COLORREF kSquare = RGB(30, 20, 10);

// Drags the floating selection dx pixels to the right along row 1.
void DragRight(SelectionFixture& f, int fromX, int dx)
{
    // Row 1 and fromX must lie on the piece: for a piece at x 5, callers press at 6. Each call
    // uses a new tool, so nothing a tool remembers can carry over from one drag to the next; only
    // the image and the host do.
    CMoveTool move;
    move.OnLButtonDown(&f.host, MK_LBUTTON, {fromX, 1});
    move.OnMouseMove(&f.host, MK_LBUTTON, {fromX + dx, 1});
    move.OnLButtonUp(&f.host, 0, {fromX + dx, 1});
}

// The picture of a 30 x 20 fixture once the 4 x 4 square lies at x 10; one
// lifted from (0, 0) left the background (white) there.
Bitmap WithSquareAt10(Bitmap picture, bool lifted)
{
    // Only rows 0 to 3 are touched. Columns 10 to 13 get the square, and columns 0 to 3 turn white
    // for a lifted piece; a pasted one must leave them as they were. The bitmap calls take the row
    // before the column. The picture is passed by value, so the caller's bitmap stays unchanged.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 14; ++x) {
            if (x >= 10)
                picture.PutPixelColor(y, x, kSquare);
            else if (lifted && x < 4)
                picture.PutPixelColor(y, x, RGB(255, 255, 255));
        }
    return picture;
}

// How many pixels of the image differ from expected; first gets the first.
int WrongPixels(const SelectionFixture& f, const Bitmap& expected, CPoint* first = nullptr)
{
    int wrong = 0;
    // The order of the conditions matters: the count goes up only for a differing pixel, and it
    // does so before first is tested, so a null first still gives a full count. The scan runs row
    // by row, so first receives the topmost difference, and the leftmost one in that row.
    for (int y = 0; y < f.image.m_nHeight; ++y)
        for (int x = 0; x < f.image.m_nWidth; ++x)
            if (f.Pixel(x, y) != expected.GetPixelColor(y, x) && wrong++ == 0 && first)
                *first = CPoint(x, y);
    return wrong;
}

// A step: a fresh Tool pressed at from, moved and released at to; x counts
// from the floating piece's left edge when fromPiece is set.
template <class Tool>
std::function<bool(SelectionFixture&)> DragWith(CPoint from, CPoint to, bool fromPiece = false)
{
    // The points are captured by value because the returned step runs long after this call has
    // ended.
    return [=](SelectionFixture& f) {
        // Read when the step runs, not when the table is built, since the piece starts at x 0 when
        // pasted and at x 2 when lifted and moved.
        const int dx = fromPiece ? f.image.m_nFloatX : 0;
        Tool tool;
        tool.OnLButtonDown(&f.host, MK_LBUTTON, {from.x + dx, from.y});
        tool.OnMouseMove(&f.host, MK_LBUTTON, {to.x + dx, to.y});
        tool.OnLButtonUp(&f.host, 0, {to.x + dx, to.y});
        // The tool calls give no result to pass on, so a drag counts as done and the caller's
        // checks decide whether it worked.
        return true;
    };
}

} // namespace

TEST(MoveTool, DragMovesByImagePixelsAndUndoes)
{
    SelectionFixture f(30, 20);
    g_crBackground() = RGB(255, 255, 255);
    LiftSquare(f, 2, 2);
    const Bitmap original = f.image.m_bmpDisplay;
    // At zoom 2 the press at 6 is image pixel 3, inside the square at 2 to 5. The release at 26 is
    // pixel 13, so the piece moves 10 pixels, from x 2 to x 12.
    f.host.zoom = 2;
    CMoveTool move;
    move.OnLButtonDown(&f.host, MK_LBUTTON, {6, 6});
    EXPECT_EQ(f.host.marqueeSuspends, 1);
    move.OnMouseMove(&f.host, MK_LBUTTON, {16, 6});
    // The second move replaces the first rather than adding to it: offsets of 5 and then 10 from
    // the press must end at 12, not 17.
    move.OnMouseMove(&f.host, MK_LBUTTON, {26, 6});
    move.OnLButtonUp(&f.host, 0, {26, 6});
    EXPECT_EQ(f.host.marqueeResumes, 1);
    EXPECT_EQ(f.NewestCode(), UNDO_SELECT_MOVE);
    EXPECT_EQ(f.image.m_nFloatX, 12);
    EXPECT_EQ(f.Pixel(12, 2), kSquare);
    EXPECT_EQ(f.Pixel(2, 2), RGB(255, 255, 255)); // the source was cleared to the background
    EXPECT_EQ(f.MaskAt(12, 2), 255);
    EXPECT_EQ(f.MaskAt(2, 2), 0);
    EXPECT_EQ(f.image.CheckInvariants(), "");
    // The whole drag is one history step, so a single undo restores both the picture and the
    // position.
    ASSERT_TRUE(UndoLastStep(&f.image));
    EXPECT_TRUE(f.image.m_bmpDisplay == original);
    EXPECT_EQ(f.image.m_nFloatX, 2);
}

TEST(MoveTool, KeepPixelsAndOpacity)
{
    for (int keep : {0, 1}) {
        SelectionFixture f(30, 20);
        g_crBackground() = RGB(255, 255, 255);
        LiftSquare(f, 2, 2);
        f.options.values["Move/Keep"] = keep;
        f.options.values["Move/Opacity"] = 50;
        // Taken before the drag, which blends the square over this very pixel.
        const COLORREF under = f.Pixel(12, 2);
        CMoveTool move;
        move.OnLButtonDown(&f.host, MK_LBUTTON, {3, 3});
        move.OnMouseMove(&f.host, MK_LBUTTON, {13, 3});
        move.OnLButtonUp(&f.host, 0, {13, 3});
        // Opacity affects only where the piece lands. The source is either kept whole or cleared
        // fully to the background.
        EXPECT_EQ(f.Pixel(2, 2), keep ? kSquare : RGB(255, 255, 255)) << keep;
        // Half way between what lies under it and the moved pixels.
        const COLORREF moved = f.Pixel(12, 2);
        // The tolerance of 1 leaves room for rounding in the blend.
        EXPECT_NEAR(GetRValue(moved), (GetRValue(under) + 30) / 2, 1);
        EXPECT_NEAR(GetBValue(moved), (GetBValue(under) + 10) / 2, 1);
    }
}

TEST(MoveTool, PartlyOffTheImageAndBack)
{
    SelectionFixture f(30, 20);
    LiftSquare(f, 2, 2);
    CMoveTool move;
    move.OnLButtonDown(&f.host, MK_LBUTTON, {5, 5});
    move.OnMouseMove(&f.host, MK_LBUTTON, {0, 5}); // the edge stops the cursor at x 0: 5 to the left
    move.OnLButtonUp(&f.host, 0, {0, 5});
    EXPECT_EQ(f.image.m_nFloatX, -3);
    EXPECT_EQ(f.image.m_pFloatMask.Width(), 4); // never cut
    // From x -3 the four columns cover -3 to 0, so only column 0 of the image is still selected.
    EXPECT_EQ(f.MaskAt(0, 2), 255);
    EXPECT_EQ(f.MaskAt(1, 2), 0);
    // The press lands on the one column still visible, and 10 to the right of -3 is 7. All four
    // columns must then show the square, which proves that the part outside the image was kept.
    move.OnLButtonDown(&f.host, MK_LBUTTON, {0, 5});
    move.OnMouseMove(&f.host, MK_LBUTTON, {10, 5});
    move.OnLButtonUp(&f.host, 0, {10, 5});
    EXPECT_EQ(f.image.m_nFloatX, 7);
    for (int x = 7; x < 11; ++x)
        EXPECT_EQ(f.Pixel(x, 3), kSquare) << x;
}

TEST(MoveTool, NothingToMoveAndAClickFirst)
{
    SelectionFixture f(30, 20);
    CMoveTool move;
    const std::size_t steps = f.Steps();
    const Bitmap shown = f.image.m_bmpDisplay;
    ImageStateBreaker::SetSelectionActive(f.image, TRUE); // the flag claims a selection that is not there
    EXPECT_NE(f.image.CheckInvariants(), "");
    move.OnLButtonDown(&f.host, MK_LBUTTON, {5, 5});
    move.OnMouseMove(&f.host, MK_LBUTTON, {9, 9});
    move.OnLButtonUp(&f.host, 0, {9, 9});
    // The whole drag must pass without a history step or a changed pixel, although the flag says
    // there is something to move.
    EXPECT_EQ(f.Steps(), steps);
    EXPECT_TRUE(f.image.m_bmpDisplay == shown);
    // The false flag is taken back so that the second half starts from a consistent image.
    ImageStateBreaker::SetSelectionActive(f.image, FALSE);

    // A click without a drag does not stop the next drag from clearing the source.
    g_crBackground() = RGB(255, 255, 255);
    LiftSquare(f, 2, 2);
    // The same tool object takes both the click and the drag, so anything the click left in it
    // would show up here. The piece must still count as not detached after the click, because the
    // first real move is what clears the source.
    move.OnLButtonDown(&f.host, MK_LBUTTON, {3, 3});
    move.OnLButtonUp(&f.host, 0, {3, 3});
    EXPECT_FALSE(f.image.FloatDetached());
    move.OnLButtonDown(&f.host, MK_LBUTTON, {3, 3});
    move.OnMouseMove(&f.host, MK_LBUTTON, {13, 3});
    move.OnLButtonUp(&f.host, 0, {13, 3});
    EXPECT_EQ(f.Pixel(2, 2), RGB(255, 255, 255));
}

// However the history goes back to a pasted or moved piece, what lies under
// it comes back with it: moving it once more uncovers the image, never the
// background colour (a pasted piece stays pasted).
TEST(MoveTool, WhatLiesUnderAPieceSurvivesUndoRedoAndHistoryJumps)
{
    using Steps = std::function<void(SelectionFixture&)>;
    // A fatal assertion only returns from the function it stands in, so a failed paste ends this
    // lambda and not the whole case.
    const auto paste = [](SelectionFixture& f) {
        ASSERT_TRUE(PasteAsFloating(f.image, test_bitmaps::Solid(4, 4, kSquare), nullptr, TRUE));
    };
    const struct {
        const char* name;
        bool lifted; // lifted from the image at (0, 0) rather than pasted there
        Steps steps; // ends with the piece at x 10
    } cases[] = {
        {"paste, move, undo, move", false,
         [&](SelectionFixture& f) {
             paste(f);
             DragRight(f, 1, 10);
             ASSERT_TRUE(UndoLastStep(&f.image));
             DragRight(f, 1, 10);
         }},
        {"paste, move, back to the paste row, move", false,
         [&](SelectionFixture& f) {
             paste(f);
             // Remembers the history row of the paste. The two drags take the piece to 4 and then
             // 8, and the jump goes back over both at once, to x 0.
             const int row = f.image.m_nHistoryIndex;
             DragRight(f, 1, 4);
             DragRight(f, 5, 4);
             JumpToHistoryRow(&f.image, row);
             DragRight(f, 1, 10);
         }},
        {"paste, move, undo, redo, move", false,
         [&](SelectionFixture& f) {
             paste(f);
             DragRight(f, 1, 5);
             ASSERT_TRUE(UndoLastStep(&f.image));
             ASSERT_TRUE(RedoLastStep(&f.image));
             // The redo has put the piece back at x 5, so the press at 6 hits it and 5 more pixels
             // bring it to 10.
             DragRight(f, 6, 5);
         }},
        {"paste, clear, undo, move", false,
         [&](SelectionFixture& f) {
             paste(f);
             ASSERT_TRUE(ClearToBackground(f.image, g_crBackground(), FALSE));
             ASSERT_TRUE(UndoLastStep(&f.image));
             DragRight(f, 1, 10);
         }},
        {"paste, flip, undo, move", false,
         [&](SelectionFixture& f) {
             paste(f);
             // The undo copy has to be saved before the flip, or the undo would bring back the
             // flipped piece.
             ASSERT_TRUE(SaveUndoRect(&f.image, 0, 0, 30, 20, UNDO_FLIP_SELECTION_HORZ));
             f.image.FlipSelectionHorz();
             filters::MergeFloatingResult(f.image);
             ASSERT_TRUE(UndoLastStep(&f.image));
             DragRight(f, 1, 10);
         }},
        {"lift, move, move, undo, move", true,
         [&](SelectionFixture& f) {
             // The piece goes from 0 to 5 to 8, the undo returns it to 5, and the last drag ends
             // at 10.
             LiftSquare(f, 0, 0);
             DragRight(f, 1, 5);
             DragRight(f, 6, 3);
             ASSERT_TRUE(UndoLastStep(&f.image));
             DragRight(f, 6, 5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionFixture f(30, 20);
        g_crBackground() = RGB(255, 255, 255);
        f.image.StartHistory(UNDO_NEW_IMAGE);
        // Built from the untouched picture before the steps run, so it can't inherit a mistake
        // they make.
        const Bitmap expected = WithSquareAt10(f.image.m_bmpDisplay, c.lifted);
        c.steps(f);
        // Fatal, because the comparison below means nothing unless the piece lies at x 10.
        ASSERT_EQ(f.image.m_nFloatX, 10);
        CPoint first(-1, -1);
        EXPECT_EQ(WrongPixels(f, expected, &first), 0) << "first at " << first.x << "," << first.y;
        EXPECT_TRUE(f.image.FloatDetached());
        EXPECT_EQ(f.image.CheckInvariants(), "");
    }
}

// Every selection step and every whole-picture step made while a pasted or
// moved piece floats, then undone: the piece floats again as it was, so
// moving it uncovers the picture under it; undo and redo of that move agree.
TEST(MoveTool, APieceSurvivesEverySelectionAndWholePictureStepUndone)
{
    using Step = std::function<bool(SelectionFixture&)>; // false: the step failed
    // Each step reports whether it worked, so that a step which did nothing can't pass as one that
    // was undone correctly.
    const struct {
        const char* name;
        Step step;
    } steps[] = {
        {"select none", [](SelectionFixture& f) { return DeselectImage(f.image, true); }},
        {"select all", [](SelectionFixture& f) { return SelectAllImage(f.image); }},
        {"inverse", [](SelectionFixture& f) { return InverseSelection(f.image); }},
        {"expand", [](SelectionFixture& f) { return ExpandSelection(f.image, 2); }},
        {"contract", [](SelectionFixture& f) { return ContractSelection(f.image, 1); }},
        {"new rectangle", DragWith<CRectSelectTool>({15, 10}, {22, 16})},
        {"outline drag", DragWith<CRectSelectTool>({1, 1}, {6, 6}, true)},
        {"rectangle click", DragWith<CRectSelectTool>({25, 15}, {25, 15})},
        {"magic wand elsewhere", DragWith<CMagicWandTool>({25, 15}, {25, 15})},
        {"text selection",
         [](SelectionFixture& f) {
             const TextSamples glyphs{{1, 0, 1, 1, 1, 0}, 3, 2, 1};
             return InsertTextSelection(f.image, 20, 12, glyphs);
         }},
        {"rotate 180", [](SelectionFixture& f) { return TransformCanvas(f.image, CanvasOp::Rotate180); }},
        {"rotate left", [](SelectionFixture& f) { return TransformCanvas(f.image, CanvasOp::RotateLeft); }},
        {"flip", [](SelectionFixture& f) { return TransformCanvas(f.image, CanvasOp::FlipVert); }},
        {"image size",
         [](SelectionFixture& f) { return imagecmd::ResizeImage(f.image, 40, 25, SIZE_NORMAL) == imagecmd::CMD_DONE; }},
        {"canvas size",
         [](SelectionFixture& f) {
             return imagecmd::RebuildCanvas(f.image, 24, 30, 4, RGB(0, 0, 255)) == imagecmd::CMD_DONE;
         }},
        {"colour mode",
         [](SelectionFixture& f) {
             return imagecmd::ConvertColorMode(f.image, imagecmd::MODE_GRAY, 0, UNDO_COLOR_MODE);
         }},
        {"crop",
         [](SelectionFixture& f) {
             // Left, top, right, bottom: the crop keeps 20 x 13 pixels. The piece lies in rows 0
             // to 3, wholly above the frame, so the undo has to bring back a piece that the
             // cropped picture doesn't contain.
             const int frame[4] = {5, 5, 25, 18};
             std::copy(frame, frame + 4, f.image.m_rcCrop);
             f.image.m_bCropPending = TRUE;
             return f.image.ApplyCrop() != FALSE;
         }},
    };
    const struct {
        const char* name;
        bool lifted; // lifted from (0, 0) and moved, not pasted
    } starts[] = {{"pasted", false}, {"moved", true}};
    // One case at a time: a fatal failure ends its case, not the table.
    const auto run = [&](const auto& start, const auto& s) {
            SelectionFixture f(30, 20);
            g_crBackground() = RGB(255, 255, 255);
            ASSERT_TRUE(f.image.StartHistory(UNDO_NEW_IMAGE));
            const Bitmap expected = WithSquareAt10(f.image.m_bmpDisplay, start.lifted);
            if (start.lifted) {
                LiftSquare(f, 0, 0);
                DragRight(f, 1, 2);
            } else {
                ASSERT_TRUE(PasteAsFloating(f.image, test_bitmaps::Solid(4, 4, kSquare), nullptr, TRUE));
            }
            // This is 0 for the pasted piece and 2 for the moved one; the final drag uses it to
            // reach x 10 from either start.
            const int at = f.image.m_nFloatX;
            const Bitmap before = f.image.m_bmpDisplay;
            const std::size_t rows = f.Steps();

            ASSERT_TRUE(s.step(f));
            EXPECT_EQ(f.image.CheckInvariants(), "") << "after the step";
            ASSERT_TRUE(UndoLastStep(&f.image));
            EXPECT_EQ(f.image.CheckInvariants(), "") << "after its undo";
            ASSERT_TRUE(RedoLastStep(&f.image));
            EXPECT_EQ(f.image.CheckInvariants(), "") << "after its redo";
            // The second undo starts from the state that the redo rebuilt, so a redo that loses
            // part of the piece shows up here even if the first undo was right.
            ASSERT_TRUE(UndoLastStep(&f.image));
            ASSERT_EQ(f.Steps(), rows);
            EXPECT_TRUE(f.image.m_bmpDisplay == before);
            // Matching pixels aren't enough: the piece must float again, detached and at its old
            // place, or the next drag would clear the picture under it instead of uncovering it.
            ASSERT_TRUE(f.image.HasFloatingSelection());
            EXPECT_TRUE(f.image.FloatDetached());
            EXPECT_EQ(f.image.m_nFloatX, at);

            // Presses on the second column of the piece and moves it by what is left to x 10: 10
            // pixels when pasted, 8 when moved.
            DragRight(f, at + 1, 10 - at);
            ASSERT_EQ(f.image.m_nFloatX, 10);
            EXPECT_EQ(WrongPixels(f, expected), 0) << "after the move";
            ASSERT_TRUE(UndoLastStep(&f.image));
            EXPECT_TRUE(f.image.m_bmpDisplay == before) << "the move undone";
            ASSERT_TRUE(RedoLastStep(&f.image));
            EXPECT_EQ(WrongPixels(f, expected), 0) << "the move redone";
            EXPECT_TRUE(f.image.FloatDetached());
            EXPECT_EQ(f.image.CheckInvariants(), "");
    };
    for (const auto& start : starts)
        for (const auto& s : steps) {
            SCOPED_TRACE(testing::Message() << start.name << " piece, " << s.name);
            run(start, s);
        }
}

// Part 2 is the top-left handle, 3 the bottom-right, 1 either of the other two corners, 4 the
// inside and 0 everything else. The handles reach at least 10 pixels into the frame, as (20, 20)
// still gives 2. A point on an edge away from the corners, such as (10, 30), counts as outside.
TEST(CropTool, HitTestTable)
{
    const CRect frame(10, 10, 110, 60);
    struct Case {
        CPoint p;
        int part;
    } cases[] = {
        {{10, 10}, 2}, {{20, 20}, 2},  {{110, 60}, 3}, {{100, 50}, 3}, {{110, 10}, 1}, {{10, 60}, 1},
        {{50, 30}, 4}, {{9, 30}, 0},   {{10, 30}, 0},  {{111, 30}, 0}, {{50, 60}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCropTool::HitTest(frame, c.p), c.part) << c.p.x << "," << c.p.y;
    // A 6-pixel frame: its handles cover its inside.
    const CRect thin(0, 0, 6, 6);
    // On so small a frame no point along the middle row may count as the inside, so a press there
    // can't be taken for the click that crops.
    for (int x = 1; x < 6; ++x)
        EXPECT_NE(CCropTool::HitTest(thin, {x, 3}), 4) << x;
    EXPECT_EQ(CCropTool::CursorForPart(2), IDC_CROP_RESIZE);
    EXPECT_EQ(CCropTool::CursorForPart(0), IDC_CROP_NEW);
}

TEST(CropTool, DrawReshapeAndCropWithUndo)
{
    SelectionFixture f(300, 250);
    // Leaves a floating piece in the image, so that the crop further down has one to dispose of.
    f.SetMask(0, 0, 5, 5, 255);
    LiftMaskBox(f.image, 0);
    CCropTool crop;
    // Dragged down and to the left on purpose: the stored frame must still have left below right
    // and top below bottom.
    crop.OnLButtonDown(&f.host, MK_LBUTTON, {100, 80});
    crop.OnMouseMove(&f.host, MK_LBUTTON, {40, 200});
    crop.OnLButtonUp(&f.host, 0, {40, 200});
    ASSERT_TRUE(f.image.m_bCropPending);
    EXPECT_EQ(CRect(f.image.m_rcCrop[0], f.image.m_rcCrop[1], f.image.m_rcCrop[2], f.image.m_rcCrop[3]),
              CRect(40, 80, 100, 200));
    ASSERT_TRUE(f.host.overlay.Has(OverlayKey::kCrop));

    // The top-left handle dragged past the bottom-right corner pushes it along.
    crop.OnLButtonDown(&f.host, MK_LBUTTON, {42, 82});
    crop.OnMouseMove(&f.host, MK_LBUTTON, {122, 222});
    crop.OnLButtonUp(&f.host, 0, {122, 222});
    EXPECT_EQ(CRect(f.image.m_rcCrop[0], f.image.m_rcCrop[1], f.image.m_rcCrop[2], f.image.m_rcCrop[3]),
              CRect(120, 220, 120, 220));

    // A press outside starts a new frame; a click inside crops to it.
    crop.OnLButtonDown(&f.host, MK_LBUTTON, {20, 30});
    crop.OnMouseMove(&f.host, MK_LBUTTON, {70, 60});
    crop.OnLButtonUp(&f.host, 0, {70, 60});
    // The frame's top-left pixel is remembered because the crop makes it pixel (0, 0).
    const COLORREF corner = f.Pixel(20, 30);
    const std::size_t steps = f.Steps();
    // The point is inside the 50 x 30 frame and clear of its handles. Press and release without a
    // move is what triggers the crop, and it adds exactly one history step.
    crop.OnLButtonDown(&f.host, MK_LBUTTON, {45, 45});
    crop.OnLButtonUp(&f.host, 0, {45, 45});
    EXPECT_EQ(f.Steps(), steps + 1);
    EXPECT_EQ(f.NewestCode(), UNDO_CROP);
    EXPECT_EQ(f.image.m_nWidth, 50);
    EXPECT_EQ(f.image.m_nHeight, 30);
    EXPECT_EQ(f.Pixel(0, 0), corner);
    EXPECT_FALSE(f.image.HasFloatingSelection());
    EXPECT_TRUE(f.Flags(0, 0, 0));
    EXPECT_FALSE(f.image.m_bCropPending);
    EXPECT_FALSE(f.host.overlay.Has(OverlayKey::kCrop));
    EXPECT_EQ(f.image.CheckInvariants(), "");
    ASSERT_TRUE(UndoLastStep(&f.image));
    EXPECT_EQ(f.image.m_nWidth, 300);
}

TEST(CropTool, FrameIsClampedAndSurvivesZoom)
{
    SelectionFixture f(40, 30);
    CCropTool crop;
    // Started on the grey beside the image and dragged over it.
    crop.OnLButtonDown(&f.host, MK_LBUTTON, {-20, -10});
    crop.OnMouseMove(&f.host, MK_LBUTTON, {10, 12});
    crop.OnLButtonUp(&f.host, 0, {10, 12});
    EXPECT_EQ(CRect(f.image.m_rcCrop[0], f.image.m_rcCrop[1], f.image.m_rcCrop[2], f.image.m_rcCrop[3]),
              CRect(0, 0, 10, 12));
    // Zoomed in before the crop: the click inside still crops what was framed.
    f.host.zoom = 2;
    crop.OnLButtonDown(&f.host, MK_LBUTTON, {5, 12});
    crop.OnLButtonUp(&f.host, 0, {5, 12});
    EXPECT_EQ(f.image.m_nWidth, 10);
    EXPECT_EQ(f.image.m_nHeight, 12);

    // A frame wholly outside the image crops nothing and records nothing.
    const std::size_t steps = f.Steps();
    // The image is now 10 x 12, so a frame from 50 to 60 misses it in both directions. It is set
    // by hand and marked pending, as if a tool had left it, to reach ApplyCrop directly.
    f.image.m_rcCrop[0] = 50;
    f.image.m_rcCrop[1] = 50;
    f.image.m_rcCrop[2] = 60;
    f.image.m_rcCrop[3] = 60;
    f.image.m_bCropPending = TRUE;
    EXPECT_FALSE(f.image.ApplyCrop());
    EXPECT_EQ(f.Steps(), steps);
    EXPECT_EQ(f.image.m_nWidth, 10);
}
