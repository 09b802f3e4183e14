/*
 * Exercises the undo and redo history of a CPaintImage. A step is recorded before the picture
 * changes, so undoing it restores what it captured and redoing it brings the change back. Steps
 * travel between m_undoList and m_redoList, and m_nHistoryIndex and the rows told to observers
 * have to follow them. MakePattern supplies the picture together with the first history row, so
 * counts after it start from one step, not zero. The later tests attach observers that detach
 * themselves or throw, and check that history and picture still agree.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "image/image_commands.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "image_fixtures.h"

namespace {

using namespace image_test;

// Writes v into the middle byte, green in a 24-bit bitmap, of the pixels in the half-open
// rectangle x1..x2, y1..y2. Nothing is clipped, so the rectangle must lie inside the image.
void Scribble(CPaintImage& img, int x1, int y1, int x2, int y2, BYTE v)
{
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            img.m_bmpDisplay.RowPtr(y)[x * 3 + 1] = v;
    // The base is made to match the display, so a step that restores just one of the two bitmaps
    // shows up in the PIXELS or BASE comparison.
    img.m_bmpBase = img.m_bmpDisplay;
}

// What a step brings back, by kind: a rectangle step the pixels, an image
// step the pixels and size, a mask step the selection, a bitmap step the
// displayed and floating pixels with both masks and the floating position.
enum Fields { PIXELS = 1, BASE = 2, SIZE = 4, MASK = 8, FLOATING = 16 };

// Groups left out of a capture keep these defaults, so the defaulted comparison weighs just what
// the case asked for. Two states are comparable when both were taken with the same fields.
struct State {
    Bitmap display, base, floating;
    std::vector<BYTE> mask, floatMask;
    int w = 0, h = 0, fx = 0, fy = 0, fw = 0, fh = 0;
    BOOL selection = FALSE;
    bool hasFloat = false;
    bool operator==(const State&) const = default;
};

// Copies the chosen groups into the state, so an earlier capture stays as it was while the image
// goes on changing.
State Capture(const CPaintImage& img, int fields)
{
    State s;
    if (fields & PIXELS)
        s.display = img.m_bmpDisplay;
    if (fields & BASE)
        s.base = img.m_bmpBase;
    if (fields & SIZE) {
        s.w = img.m_nWidth;
        s.h = img.m_nHeight;
    }
    if (fields & MASK) {
        s.mask = MaskBytes(img);
        s.selection = img.SelectionOn();
        s.hasFloat = img.HasFloatingSelection();
    }
    if (fields & FLOATING) {
        s.floating = img.m_bmpFloat;
        // The float mask is a bare array without a length. It has one byte per pixel of the
        // floating bitmap, so the size is taken from there. Without a mask the vector stays empty,
        // which does not compare equal to a mask of zeros.
        if (img.m_pFloatMask)
            s.floatMask.assign(img.m_pFloatMask.get(), img.m_pFloatMask.get() + img.m_bmpFloat.GetWidth() * img.m_bmpFloat.GetHeight());
        s.fx = img.m_nFloatX;
        s.fy = img.m_nFloatY;
        s.fw = img.m_nFloatWidth;
        s.fh = img.m_nFloatHeight;
    }
    return s;
}

TEST(Undo, EachStepKindRoundTripsExactly)
{
    struct Case {
        const char* what;
        int fields;
        // Plain function pointers: the lambdas below cannot capture anything and have to work from
        // the image alone.
        void (*record)(CPaintImage&);
        void (*change)(CPaintImage&);
    } cases[] = {
        {"rect", PIXELS | BASE | MASK, [](CPaintImage& i) { SaveUndoRect(&i, 2, 1, 6, 4, UNDO_FILTER_BLUR); },
         [](CPaintImage& i) { Scribble(i, 2, 1, 6, 4, 99); }},
        {"rect under a floating selection", PIXELS | BASE | MASK,
         [](CPaintImage& i) { SelectAndLift(i, CRect(1, 1, 4, 3)); SaveUndoRect(&i, 0, 0, i.m_nWidth, i.m_nHeight, UNDO_FLIP_SELECTION_HORZ); },
         [](CPaintImage& i) { Scribble(i, 1, 1, 4, 3, 5); }},
        {"image (crop)", PIXELS | BASE | SIZE | MASK, [](CPaintImage& i) { SaveUndoImage(&i, UNDO_CROP); },
         [](CPaintImage& i) {
             // The 3 x 2 bitmap replaces the 8 x 5 pattern, so the size changes along with the
             // pixels.
             Bitmap small;
             small.Create(3, 2, 24);
             i.SetDisplayBitmap(std::move(small));
         }},
        {"mask from empty", MASK, [](CPaintImage& i) { SaveUndoMask(&i, UNDO_SELECT_RECT); },
         [](CPaintImage& i) { SelectAndLift(i, CRect(2, 2, 5, 4)); }},
        {"mask to empty", MASK, [](CPaintImage& i) { SelectAndLift(i, CRect(2, 2, 5, 4), 200); SaveUndoMask(&i, UNDO_SELECT_NONE); },
         [](CPaintImage& i) { i.EndSelection(); }},
        {"bitmap (move)", PIXELS | MASK | FLOATING, [](CPaintImage& i) { SelectAndLift(i, CRect(1, 1, 3, 3)); SaveUndoBitmap(&i, UNDO_SELECT_MOVE); },
         [](CPaintImage& i) {
             // A move done by hand: wipe the old place, shift the position from x 1 to x 4, draw
             // the selection there, and move the mask by the same 4 - 1 = 3. Position, box and
             // mask then agree on x 4..6.
             i.ClearSelectionToBackground(RGB(0, 0, 0), FALSE);
             i.m_nFloatX = 4;
             i.m_rcFloat = CRect(4, 1, 6, 3);
             i.CompositeSelection(4, 1, 2, 2, 100);
             i.OffsetMask(3, 0);
         }},
    };
    for (const Case& c : cases) {
        CPaintImage img;
        MakePattern(img, 8, 5);
        c.record(img);
        EXPECT_IMAGE_COHERENT(img) << c.what;
        // Taken after record, because some cases lift a selection there before they save their
        // step.
        const State before = Capture(img, c.fields);
        c.change(img);
        EXPECT_IMAGE_COHERENT(img) << c.what;
        const State after = Capture(img, c.fields);
        // A change outside the captured fields would let the undo comparison below pass without
        // proving anything.
        ASSERT_FALSE(before == after) << c.what << ": the change must show";
        // Restore the steps recorded by the change itself first.
        const std::size_t extra = img.m_undoList.size() - 2;
        // Two steps are accounted for, the one from MakePattern and the one from record. A list of
        // 3 gives extra = 1, and one undo here takes off the step the change added.
        for (std::size_t k = 0; k < extra; ++k)
            ASSERT_TRUE(UndoLastStep(&img));
        // A redo brings back a single step, so it leads to this state, which differs from the one
        // after the change if the change recorded steps of its own.
        const State afterOwnSteps = Capture(img, c.fields);
        ASSERT_TRUE(UndoLastStep(&img)) << c.what;
        EXPECT_TRUE(Capture(img, c.fields) == before) << c.what << ": undo";
        EXPECT_IMAGE_COHERENT(img) << c.what;
        ASSERT_TRUE(RedoLastStep(&img)) << c.what;
        EXPECT_TRUE(Capture(img, c.fields) == afterOwnSteps) << c.what << ": redo";
        EXPECT_IMAGE_COHERENT(img) << c.what;
        // Undoing once more shows that the redo left a step behind that can still restore the old
        // state.
        ASSERT_TRUE(UndoLastStep(&img));
        EXPECT_TRUE(Capture(img, c.fields) == before) << c.what << ": second undo";
        EXPECT_IMAGE_COHERENT(img) << c.what;
    }
}

// The step is saved while nothing is selected, so undo has to drop the floating selection
// altogether and redo has to lift it anew.
TEST(Undo, MaskStepFromEmptySelection)
{
    CPaintImage img;
    MakePattern(img, 8, 5);
    SaveUndoMask(&img, UNDO_SELECT_RECT);
    SelectAndLift(img, CRect(2, 1, 4, 3));
    ASSERT_TRUE(UndoLastStep(&img));
    EXPECT_FALSE(img.HasFloatingSelection());
    EXPECT_FALSE(img.SelectionOn());
    int x1, y1, x2, y2;
    // With no pixel selected there are no bounds: the call returns false and the four values are
    // not read.
    EXPECT_FALSE(img.GetMaskBounds(x1, y1, x2, y2));
    ASSERT_TRUE(RedoLastStep(&img));
    ASSERT_TRUE(img.HasFloatingSelection()) << "redo lifts the selection again";
    EXPECT_TRUE(img.SelectionOn() && img.SelectionActive());
    EXPECT_EQ(img.m_rcFloat, CRect(2, 1, 4, 3));
    // GetPixelColor takes the row first. The box starts at x = 2, y = 1, so the corner of the
    // float equals display pixel (1, 2).
    EXPECT_EQ(img.m_bmpFloat.GetPixelColor(0, 0), img.m_bmpDisplay.GetPixelColor(1, 2));
}

TEST(Undo, CropUndoRestoresSizeAndTellsTheView)
{
    CPaintImage img;
    RecordingObserver obs;
    MakePattern(img, 8, 5);
    img.AddObserver(&obs);
    const Bitmap original = img.m_bmpDisplay;
    // Saved before the new bitmap goes in, since the step has to hold the 8 x 5 picture and its
    // size.
    SaveUndoImage(&img, UNDO_CROP);
    Bitmap cropped;
    cropped.Create(3, 2, 24);
    img.SetDisplayBitmap(std::move(cropped));
    EXPECT_IMAGE_COHERENT(img);
    UndoLastStep(&img);
    EXPECT_IMAGE_COHERENT(img);
    EXPECT_EQ(img.m_nWidth, 8);
    EXPECT_EQ(img.m_nHeight, 5);
    EXPECT_TRUE(img.m_bmpDisplay == original);
    // One resize notice in total: installing the cropped bitmap and undoing it add up to a single
    // call.
    EXPECT_EQ(obs.resized, 1);
    RedoLastStep(&img);
    EXPECT_IMAGE_COHERENT(img);
    EXPECT_EQ(img.m_nWidth, 3);
    EXPECT_EQ(img.m_nHeight, 2);
    // The mask has one byte per pixel, so after the redo it must hold 3 * 2 = 6.
    EXPECT_EQ(MaskBytes(img).size(), 6u);
}

// A depth of 20 allows 20 steps back, so the list holds 21 entries with the bottom row. Here 1 +
// 25 = 26 steps are recorded and the oldest 5 drop out: the new-image row and the codes
// UNDO_FILTER_BLUR + 0 to + 3.
TEST(Undo, DepthLimitDropsTheOldestStep)
{
    CPaintImage img;
    RecordingObserver obs;
    img.AddObserver(&obs);
    img.SetHistoryDepth(20);
    MakePattern(img, 4, 4); // first step, UNDO_NEW_IMAGE
    for (int i = 0; i < 25; ++i)
        SaveUndoRect(&img, 0, 0, 1, 1, UNDO_FILTER_BLUR + i);
    EXPECT_EQ(img.m_undoList.size(), 21u);
    EXPECT_EQ(img.GetHistoryCodes().front(), UNDO_FILTER_BLUR + 4) << "row 0 is the fifth change";
    EXPECT_EQ(obs.rows, img.GetHistoryCodes());
    EXPECT_EQ(img.m_nHistoryIndex, 20);
    int undos = 0;
    // Stops while the bottom row is still in the list, which leaves the index at 0.
    while (img.m_undoList.size() > 1 && UndoLastStep(&img))
        ++undos;
    EXPECT_EQ(undos, 20);
    EXPECT_EQ(obs.current, 0);

    CPaintImage unlimited;
    // Depth 0 lifts the limit, so all 1 + 60 steps stay.
    unlimited.SetHistoryDepth(0);
    MakePattern(unlimited, 4, 4);
    for (int i = 0; i < 60; ++i)
        SaveUndoRect(&unlimited, 0, 0, 1, 1, UNDO_PENCIL);
    EXPECT_EQ(unlimited.m_undoList.size(), 61u);
    // A negative depth is not stored but replaced by 20.
    unlimited.SetHistoryDepth(-3);
    EXPECT_EQ(unlimited.GetHistoryDepth(), 20);
}

TEST(Undo, NewStepEndsRedo)
{
    CPaintImage img;
    RecordingObserver obs;
    img.AddObserver(&obs);
    MakePattern(img, 4, 4);
    SaveUndoRect(&img, 0, 0, 2, 2, UNDO_PENCIL);
    SaveUndoRect(&img, 0, 0, 2, 2, UNDO_BRUSH);
    SaveUndoRect(&img, 0, 0, 2, 2, UNDO_ERASER);
    UndoLastStep(&img);
    UndoLastStep(&img);
    // Two of the three steps are undone, so the pencil at row 1 is current. The codes still list
    // the undone rows after it.
    EXPECT_EQ(img.m_nHistoryIndex, 1);
    EXPECT_EQ(img.GetHistoryCodes(), (std::vector<int>{UNDO_NEW_IMAGE, UNDO_PENCIL, UNDO_BRUSH, UNDO_ERASER}));
    // Recording from row 1 discards the brush and eraser rows, and the bucket becomes row 2.
    SaveUndoRect(&img, 0, 0, 2, 2, UNDO_BUCKET);
    EXPECT_TRUE(img.m_redoList.empty());
    EXPECT_EQ(img.GetHistoryCodes(), (std::vector<int>{UNDO_NEW_IMAGE, UNDO_PENCIL, UNDO_BUCKET}));
    EXPECT_EQ(obs.rows, img.GetHistoryCodes());
    EXPECT_EQ(obs.current, 2);
}

TEST(Undo, JumpToHistoryRow)
{
    CPaintImage img;
    MakePattern(img, 4, 4);
    // Row 0 is the picture before the first scribble, and row k the picture after k of them.
    const Bitmap first = img.m_bmpDisplay;
    for (int i = 0; i < 3; ++i) {
        SaveUndoRect(&img, 0, 0, 4, 4, UNDO_PENCIL);
        Scribble(img, 0, 0, 4, 4, BYTE(100 + i));
    }
    const Bitmap last = img.m_bmpDisplay;
    JumpToHistoryRow(&img, 0);
    EXPECT_EQ(img.m_nHistoryIndex, 0);
    EXPECT_TRUE(img.m_bmpDisplay == first);
    // A row past the end is held to the last one, here 3, so a single call redoes three steps.
    JumpToHistoryRow(&img, 99);
    EXPECT_EQ(img.m_nHistoryIndex, 3);
    EXPECT_TRUE(img.m_bmpDisplay == last);
}

// Without MakePattern both lists are empty, and undo, redo and a direct transfer must return
// FALSE.
TEST(Undo, EmptyListsAreNoOps)
{
    CPaintImage img;
    EXPECT_FALSE(UndoLastStep(&img));
    EXPECT_FALSE(RedoLastStep(&img));
    EXPECT_FALSE(TransferUndoStep(&img, img.m_redoList, img.m_undoList, 1));
}

TEST(Undo, RectStepClampsAndUsesTheMaskBoxWhileFloating)
{
    CPaintImage img;
    MakePattern(img, 10, 8);
    // The rectangle is clamped to x 0..3 and y 0..8, so 3 * 8 pixels of 3 bytes make 72. The
    // newest step sits at the front of m_undoList.
    SaveUndoRect(&img, -5, -5, 3, 100, UNDO_FILTER_BLUR);
    EXPECT_EQ(img.m_undoList.front()->nBytes, std::size_t(3 * 8 * 3));
    SelectAndLift(img, CRect(4, 2, 7, 5));
    // While a selection floats, the requested rectangle gives way to the mask box, x 4..7 and y
    // 2..5: 3 * 3 * 3 = 27 bytes, not the whole image.
    SaveUndoRect(&img, 0, 0, 10, 8, UNDO_FILTER_BLUR);
    EXPECT_EQ(img.m_undoList.front()->nBytes, std::size_t(3 * 3 * 3));

    // A snapshot of a floating selection dragged past the right edge: after
    // its restore the box stays inside the image.
    img.m_nFloatX = 8;
    SaveUndoBitmap(&img, UNDO_SELECT_MOVE);
    SaveUndoRect(&img, 0, 0, 1, 1, UNDO_FILTER_BLUR);
    // The first undo takes off the blur step, the second goes through the snapshot with the float
    // at x 8, and the redo comes back across it.
    UndoLastStep(&img);
    UndoLastStep(&img);
    RedoLastStep(&img);
    // The box would span x 8..11 on an image 10 wide. Cut to 8..10 it has 2 * 3 pixels, which is
    // 18 bytes.
    SaveUndoRect(&img, 0, 0, 10, 8, UNDO_FILTER_BLUR);
    EXPECT_EQ(img.m_undoList.front()->nBytes, std::size_t(2 * 3 * 3));
}

TEST(Undo, RectRestoreReliftsAFloatingSelectionOutsideTheImage)
{
    CPaintImage img;
    MakePattern(img, 6, 6);
    SelectAndLift(img, CRect(0, 0, 3, 3));
    SaveUndoRect(&img, 0, 0, 6, 6, UNDO_FILTER_BLUR);
    // The 3 x 3 float now spans x -2..1 and y 4..7 of a 6 x 6 image, so just column 2 of its rows
    // 0 and 1 lies inside. The undo lifts the pixels again at this position.
    img.m_nFloatX = -2; // dragged partly off the image
    img.m_nFloatY = 4;
    UndoLastStep(&img);
    ASSERT_TRUE(img.HasFloatingSelection());
    EXPECT_EQ(img.m_bmpFloat.GetPixelColor(0, 0), 0u) << "outside pixels come out black";
    EXPECT_EQ(img.m_pFloatMask[0], 0) << "and unselected";
    // Row 0, column 2 of the float lies at x = -2 + 2 = 0, y = 4, which is inside the image.
    EXPECT_EQ(img.m_bmpFloat.GetPixelColor(0, 2), img.m_bmpDisplay.GetPixelColor(4, 0));
}

TEST(Undo, ActionNamesAndIcons)
{
    struct Case {
        int code;
        const char* name;
        int icon;
    } cases[] = {
        {UNDO_INVALID, "<<invalid>>", 0},
        {UNDO_ORIGINAL_IMAGE, "<< 원본 이미지 >>", 0},
        {UNDO_NEW_IMAGE, "<< 새로운 이미지 >>", 0},
        {UNDO_PASTE, "붙여넣기", 1},
        {UNDO_SELECT_RECT, "[영역선택] 사각형", 2},
        {UNDO_SELECT_MOVE, "선택영역 이동", 7},
        {UNDO_STAMP, "[브러시] 영역복사(도장 도구)", 12},
        {UNDO_CROP, "이미지 자르기", 22},
        {UNDO_IMAGE_SCALE, "Image scale", 30},
        {UNDO_GUIDE, "Guide", 34},
        {UNDO_TEXT_MASK, "문자 입력", 23},
        {UNDO_FLIP_SELECTION_VERT, "선택영역 수직 대칭", 1},
        {UNDO_FILTER_BLUR, "[필터] 흐리게", 1},
        {UNDO_FILTER_CAMERA_ENHANCE, "[필터] 디지털카메라 화질향상", 1},
        {UNDO_MISC, "Misc", 41},
        {UNDO_COLOR_MODE, "색상 모드 변경", 1},
        {kHistoryCodeCount, "", 0},
        {-1, "", 0},
    };
    // Codes outside the valid range, such as -1 and kHistoryCodeCount, give an empty name and icon
    // 0.
    for (const Case& c : cases) {
        EXPECT_EQ(GetUndoActionName(c.code), c.name) << c.code;
        EXPECT_EQ(GetUndoActionIcon(c.code), c.icon) << c.code;
    }
    // Entries must stand at the index of their own code. One inserted without a matching code
    // shifts those after it and fails here.
    for (int i = 0; i < kUndoActionCount; ++i) {
        EXPECT_EQ(UndoActionInfo[i].nCode, i);
        EXPECT_GE(UndoActionInfo[i].nIcon, 0);
        EXPECT_LE(UndoActionInfo[i].nIcon, 41);
        EXPECT_FALSE(GetUndoActionName(i).empty());
    }
}

TEST(Undo, CustomStepsAndMarkerSteps)
{
    // The history owns the step, so the count is kept in the test and reached through a pointer.
    struct CountingStep : UndoStep {
        int* restores;
        explicit CountingStep(int* r) : restores(r) {}
        int Restore(CPaintImage&, int) override { ++*restores; return 1; }
    };
    CPaintImage img;
    MakePattern(img, 2, 2);
    int restores = 0;
    // Ownership passes in with the unique_ptr, and the plain pointer returned serves to look at
    // the step.
    UndoStep* s = PushUndoStep(&img, UNDO_GUIDE, std::make_unique<CountingStep>(&restores));
    EXPECT_EQ(s->nCode, UNDO_GUIDE);
    // Pushed without a step object, this one just marks a row in the history.
    PushUndoStep(&img, UNDO_MISC);
    UndoLastStep(&img);
    UndoLastStep(&img);
    RedoLastStep(&img);
    // The first undo crosses the marker. The second undo and the redo restore the counting step
    // once each, which makes 2.
    EXPECT_EQ(restores, 2);
}

} // namespace

TEST(Undo, EveryObserverHearsEachChangeAndMayDetachMidCall)
{
    CPaintImage img;
    MakePattern(img, 4, 4);
    RecordingObserver first, second;
    // Detaches itself and the recorder after it from inside a notification.
    struct Detacher : RecordingObserver {
        CPaintImage* image = nullptr;
        ImageObserver* other = nullptr;
        void OnHistoryIndexChanged(int row) override
        {
            // The row is recorded before the removals, so current shows that this call arrived.
            RecordingObserver::OnHistoryIndexChanged(row);
            image->RemoveObserver(this);
            // The other observer is still waiting for the same notice, so whoever is calling the
            // observers has to cope with entries vanishing during the round.
            image->RemoveObserver(other);
        }
    } detacher;
    detacher.image = &img;
    detacher.other = &second;
    img.AddObserver(&first);
    img.AddObserver(&first); // one entry only
    img.AddObserver(&detacher);
    img.AddObserver(&second);

    SaveUndoRect(&img, 0, 0, 2, 2, UNDO_PENCIL);
    // A single row: first was attached after the new-image row existed and was entered once.
    EXPECT_EQ(first.rows, std::vector<int>{21});
    EXPECT_EQ(detacher.current, 1);
    EXPECT_TRUE(second.rows.empty()) << "removed before its turn";
    EXPECT_FALSE(img.HasObserver(&detacher));
    EXPECT_FALSE(img.HasObserver(&second));

    UndoLastStep(&img);
    EXPECT_EQ(first.current, 0);
    EXPECT_EQ(detacher.current, 1) << "no call after removal";
    img.RemoveObserver(&first);
    RedoLastStep(&img);
    // first was removed before the redo, so it keeps row 0 although the history has moved on to
    // row 1.
    EXPECT_EQ(first.current, 0);
}

namespace {

// An observer that runs out of memory at one kind of news.
struct RefusingObserver : ImageObserver {
    // Selects the one notice that throws; the other two pass quietly. The default is the area
    // notice.
    enum What { kArea, kSize, kRow } what = kArea;
    void OnAreaChanged(const CRect&) override { Refuse(kArea); }
    void OnImageResized(int, int) override { Refuse(kSize); }
    void OnHistoryIndexChanged(int) override { Refuse(kRow); }
    void Refuse(What at) const
    {
        if (at == what)
            throw std::bad_alloc();
    }
};

} // namespace

// An observer short of memory while an undo, a redo or a History jump tells
// of it does not make the step look refused: the step moves, the picture
// follows it, the observers after it are still told, and the next step goes
// on from there rather than putting the change back.
TEST(Undo, AnObserverShortOfMemoryLeavesStepAndPictureAgreeing)
{
    using Make = void (*)(CPaintImage&, int);
    // The steps for k = 1 and k = 2 differ, so landing on the wrong row shows in the comparison.
    // The pixel kind, for example, paints x 1..4 with 90 and then x 2..5 with 180.
    const struct {
        const char* name;
        Make make; // one history step, k = 1 or 2
    } kinds[] = {
        {"pixels",
         [](CPaintImage& i, int k) {
             ASSERT_TRUE(SaveUndoRect(&i, 0, 0, i.m_nWidth, i.m_nHeight, UNDO_PENCIL));
             Scribble(i, k, 1, k + 3, 3, BYTE(90 * k));
         }},
        {"whole picture, new size",
         [](CPaintImage& i, int k) {
             ASSERT_TRUE(SaveUndoImage(&i, UNDO_CROP));
             Bitmap smaller;
             // The new size is taken from the current one, so the picture goes from 8 x 5 to 7 x 4
             // and then to 5 x 3.
             ASSERT_EQ(smaller.Create(i.m_nWidth - k, i.m_nHeight - 1, 24), BITMAP_SUCCESS);
             smaller.Fill(RGB(10 * k, 20, 30));
             i.SetDisplayBitmap(std::move(smaller));
         }},
        {"selection",
         [](CPaintImage& i, int k) {
             ASSERT_TRUE(SaveUndoMask(&i, UNDO_SELECT_RECT));
             // Lifting adds no step of its own, so this kind too makes one history row per k.
             SelectAndLift(i, CRect(k, 1, k + 2, 3));
         }},
        {"colour mode",
         [](CPaintImage& i, int k) {
             // The conversion records its own step, so no save comes before it as in the other
             // kinds.
             ASSERT_TRUE(imagecmd::ConvertColorMode(i, k == 1 ? imagecmd::MODE_GRAY : imagecmd::MODE_BITMAP, 0,
                                                    UNDO_COLOR_MODE));
         }},
    };
    // Each goes from row 2 (or 0) and comes out at the row after, then goes on.
    const struct {
        const char* name;
        int from;
        std::function<BOOL(CPaintImage&)> go, goOn;
    } ops[] = {
        {"undo", 2, [](CPaintImage& i) { return UndoLastStep(&i); }, [](CPaintImage& i) { return UndoLastStep(&i); }},
        {"redo", 0, [](CPaintImage& i) { return RedoLastStep(&i); }, [](CPaintImage& i) { return RedoLastStep(&i); }},
        {"history jump", 2, [](CPaintImage& i) { return JumpToHistoryRow(&i, 1); },
         [](CPaintImage& i) { return JumpToHistoryRow(&i, 0); }},
    };
    // Four kinds, three operations and three notices make 36 runs, each on a new image so that one
    // run cannot affect the next.
    for (const auto& kind : kinds) {
        for (const auto& op : ops) {
            for (const auto what : {RefusingObserver::kArea, RefusingObserver::kSize, RefusingObserver::kRow}) {
                SCOPED_TRACE(testing::Message() << kind.name << ", " << op.name << ", refused at " << int(what));
                CPaintImage img;
                MakePattern(img, 8, 5);
                ASSERT_TRUE(img.StartHistory(UNDO_NEW_IMAGE));
                // rows[r] keeps the image as it stood at history row r, for expectRow to compare
                // with.
                std::vector<std::unique_ptr<ImageSnapshot>> rows;
                rows.push_back(std::make_unique<ImageSnapshot>(img));
                for (int k = 1; k <= 2; ++k) {
                    kind.make(img, k);
                    rows.push_back(std::make_unique<ImageSnapshot>(img));
                }
                // A redo needs undone steps, so it starts from row 0. The jump happens before the
                // observers are attached and cannot be refused.
                if (op.from == 0) {
                    ASSERT_TRUE(JumpToHistoryRow(&img, 0));
                }
                RefusingObserver refusing;
                refusing.what = what;
                RecordingObserver after;
                img.AddObserver(&refusing);
                // It stands behind the throwing observer, so it hears of the step just if the
                // notices go on past the exception.
                img.AddObserver(&after);
                // Redo climbs through rows 0, 1, 2, while undo and the jump descend through 2, 1,
                // 0.
                const int step = op.from == 0 ? 1 : -1;
                EXPECT_TRUE(op.go(img)) << "the step moved";
                EXPECT_EQ(img.m_nHistoryIndex, op.from + step);
                EXPECT_EQ(after.current, op.from + step) << "the observers after it are told";
                // History codes are the rows'; the index is the row's own.
                auto expectRow = [&](int row) {
                    const ImageSnapshot& want = *rows[std::size_t(row)];
                    EXPECT_TRUE(img.m_bmpDisplay == want.display);
                    EXPECT_EQ(img.m_nWidth, want.width);
                    EXPECT_EQ(img.m_nColorMode, want.mode);
                    EXPECT_EQ(MaskBytes(img), want.mask);
                    EXPECT_EQ(img.SelectionActive(), want.flags[0]);
                    EXPECT_IMAGE_COHERENT(img);
                };
                expectRow(op.from + step);
                // The refusing observer is still attached, so the second move has to get past it
                // as well.
                EXPECT_TRUE(op.goOn(img));
                EXPECT_EQ(img.m_nHistoryIndex, op.from + 2 * step);
                expectRow(op.from + 2 * step);
            }
        }
    }
}

// A recorded operation that runs out of memory is taken back although an
// observer is short of memory too: false, the picture and History as before.
TEST(Undo, RunRecordedTakesTheStepBackPastAnObserverShortOfMemory)
{
    CPaintImage img;
    MakePattern(img, 8, 5);
    ASSERT_TRUE(img.StartHistory(UNDO_NEW_IMAGE));
    const ImageSnapshot before(img);
    RefusingObserver refusing;
    img.AddObserver(&refusing);
    // The first callable records the step and the second does the work. The bad_alloc of the
    // second does not leave RunRecorded, which takes the step back and returns false.
    const bool done = RunRecorded(
        img, [&] { ASSERT_TRUE(SaveUndoRect(&img, 0, 0, img.m_nWidth, img.m_nHeight, UNDO_PENCIL)); },
        [&] {
            // Leaves the picture half changed at the throw, so the step has real pixels to
            // restore.
            Scribble(img, 1, 1, 5, 4, 7);
            throw std::bad_alloc(); // out of memory half way
        });
    EXPECT_FALSE(done);
    before.ExpectSame(img);
    EXPECT_IMAGE_COHERENT(img);
}
