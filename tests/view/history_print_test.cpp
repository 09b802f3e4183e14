/*
 * Drives the history list, the view's undo and redo commands, printing, the selection outline and
 * the overlay on small images made for each test. The history tests record steps with
 * SaveUndoImage, move between them through view commands, list rows or MoveHistoryTo, and then
 * compare whole bitmaps, the undo and redo lists and the rows shown. A step has to be recorded
 * before the pixels change, since undo brings back what was there at that moment. The drawing
 * tests grab the view into a QImage and compare chosen pixels, and the print test reads back the
 * PDF it wrote.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "app/history_bar.h"
#include "view/selection_marquee.h"
#include "image/undo.h"
#include "view_test_support.h"

namespace {

// One step is already recorded when a test starts, so its undo list has size 1 and n edits bring
// it to n + 1.
class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        image = MakeImage(doc, 8, 6);
        SaveUndoImage(image, UNDO_INVALID); // the step that made the image
        view = MakeView(doc, 60, 60);
    }
    // Also runs after tests that left the view inactive, so deactivating must work without an
    // earlier activation.
    void TearDown() override
    {
        view->OnActivateView(false);
    }
    // One edit: record, then paint the whole image in a colour of its own.
    Bitmap Edit(int code, COLORREF colour)
    {
        // Recording comes first, while the bitmaps still hold the pixels undo must restore.
        // Painting first would make undo bring back the new colour.
        SaveUndoImage(image, code);
        image->m_bmpDisplay.Fill(colour);
        // The base bitmap has to match the display one, because the undo test compares both with
        // the original.
        image->m_bmpBase.Copy(image->m_bmpDisplay);
        return image->m_bmpDisplay;
    }

    // Members are destroyed in reverse order, so the view declared below goes before the document
    // it was made on.
    CPaintDoc doc;
    CPaintImage* image = nullptr;
    std::unique_ptr<CPaintView> view;
};

// Each query starts from a fresh CCmdUI, so the enabled state of an earlier one can't leak into
// the next.
CCmdUI Update(CPaintView& view, UINT id)
{
    CCmdUI ui(id);
    view.OnUpdateCommandUI(ui);
    return ui;
}

} // namespace

TEST_F(HistoryTest, UndoAndRedoRestoreExactPixelsAndMoveTheSelection)
{
    CDlgHistory history;
    view->OnActivateView(true);
    history.SetDocument(&doc);
    const Bitmap original = image->m_bmpDisplay;
    EXPECT_FALSE(Update(*view, ID_EDIT_UNDO).m_bEnabled); // the first step is never undone
    const Bitmap edited = Edit(22, RGB(10, 20, 30));
    history.Rebuild();
    EXPECT_TRUE(Update(*view, ID_EDIT_UNDO).m_bEnabled);
    EXPECT_FALSE(Update(*view, ID_EDIT_REDO).m_bEnabled);
    EXPECT_EQ(history.List()->count(), 2);
    EXPECT_EQ(history.List()->currentRow(), 1);

    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_TRUE(image->m_bmpDisplay == original);
    EXPECT_TRUE(image->m_bmpBase == original);
    EXPECT_FALSE(Update(*view, ID_EDIT_UNDO).m_bEnabled);
    EXPECT_TRUE(Update(*view, ID_EDIT_REDO).m_bEnabled);
    EXPECT_EQ(history.List()->currentRow(), 0);
    // The undone step keeps its row and is greyed, which leaves it there to be redone.
    EXPECT_TRUE(history.List()->IsRowGrey(1));

    view->OnCommand(ID_EDIT_REDO);
    EXPECT_TRUE(image->m_bmpDisplay == edited);
    EXPECT_EQ(history.List()->currentRow(), 1);
    EXPECT_EQ(image->m_nHistoryIndex, 1);
}

TEST_F(HistoryTest, ChoosingARowWalksStepByStep)
{
    CDlgHistory history;
    view->OnActivateView(true);
    history.SetDocument(&doc);
    std::vector<Bitmap> states = {image->m_bmpDisplay};
    // Edit 1 has code 21 and RGB(40, 0, 215), edit 4 has code 24 and RGB(160, 0, 95). No two
    // states share a colour, so a walk that ends one step off fails the bitmap comparison.
    for (int i = 1; i <= 4; ++i)
        states.push_back(Edit(20 + i, RGB(i * 40, 0, 255 - i * 40)));
    history.Rebuild();
    ASSERT_EQ(history.List()->count(), 5);

    history.List()->setCurrentRow(0); // four undos
    // The five steps are split between the two lists: the first stays in the undo list and the
    // other four move to the redo list.
    EXPECT_EQ(image->m_undoList.size(), 1u);
    EXPECT_EQ(image->m_redoList.size(), 4u);
    EXPECT_TRUE(image->m_bmpDisplay == states[0]);
    for (int row = 1; row < 5; ++row)
        EXPECT_TRUE(history.List()->IsRowGrey(row));

    // Three redos from row 0 leave four steps to undo and one to redo, so row 4 alone is still
    // grey.
    history.List()->setCurrentRow(3); // three redos
    EXPECT_EQ(image->m_nHistoryIndex, 3);
    EXPECT_TRUE(image->m_bmpDisplay == states[3]);
    EXPECT_FALSE(history.List()->IsRowGrey(3));
    EXPECT_TRUE(history.List()->IsRowGrey(4));

    // No row, or the row already reached: nothing moves.
    history.OnSelChange(-1);
    history.OnSelChange(3);
    EXPECT_EQ(image->m_undoList.size(), 4u);
    EXPECT_TRUE(image->m_bmpDisplay == states[3]);
}

TEST_F(HistoryTest, NoDocumentMeansAnEmptyListThatDoesNothing)
{
    CDlgHistory history;
    Edit(22, RGB(1, 2, 3));
    EXPECT_EQ(history.List()->count(), 0); // no document shown
    // With the document shown, row 0 would undo the edit; without one, both steps must stay in the
    // undo list.
    history.OnSelChange(0);
    EXPECT_EQ(image->m_undoList.size(), 2u);
    // Steps added while the document is shown arrive as the image's events.
    history.SetDocument(&doc);
    // Setting the document fills the list with steps recorded earlier, with no call to Rebuild.
    EXPECT_EQ(history.List()->count(), 2);
    Edit(23, RGB(4, 5, 6));
    EXPECT_EQ(history.List()->count(), 3);
    EXPECT_EQ(history.List()->currentRow(), 2);
    EXPECT_EQ(history.List()->item(2)->text().toStdString(), GetUndoActionName(23));
    history.SetDocument(nullptr);
    EXPECT_EQ(history.List()->count(), 0);
    Edit(24, RGB(7, 8, 9)); // no longer listening
    EXPECT_EQ(history.List()->count(), 0);
}

TEST_F(HistoryTest, EveryListenerHearsTheImageAndADocumentMayGoFirst)
{
    // Two panels and the view listen to one image; undo from the view reaches both panels.
    CDlgHistory first, second;
    first.SetDocument(&doc);
    second.SetDocument(&doc);
    view->OnActivateView(true);
    Edit(22, RGB(1, 2, 3));
    for (CDlgHistory* h : {&first, &second}) {
        EXPECT_EQ(h->List()->count(), 2);
        EXPECT_EQ(h->List()->currentRow(), 1);
    }
    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(first.List()->currentRow(), 0);
    EXPECT_EQ(second.List()->currentRow(), 0);

    // A document closed while shown empties the list; nothing touches its image afterwards.
    auto other = std::make_unique<CPaintDoc>();
    CPaintImage* otherImage = MakeImage(*other, 4, 4);
    SaveUndoImage(otherImage, UNDO_INVALID);
    first.SetDocument(other.get());
    EXPECT_EQ(first.List()->count(), 1);
    // The document dies while the first panel still shows it, so the panel must let go of it by
    // itself and be ready for another document.
    other.reset();
    EXPECT_EQ(first.List()->count(), 0);
    EXPECT_EQ(first.ShownDocument(), nullptr);
    first.SetDocument(&doc);
    EXPECT_EQ(first.List()->count(), 2);
}

TEST(HistoryRows, MoveStopsWhenAListRunsOut)
{
    CPaintDoc doc;
    CPaintImage* image = MakeImage(doc, 2, 2);
    SaveUndoImage(image, UNDO_INVALID);
    SaveUndoImage(image, UNDO_BRUSH);
    EXPECT_EQ(MoveHistoryTo(*image, -1), 1); // no row chosen: nothing undone
    EXPECT_EQ(image->m_undoList.size(), 2u);
    EXPECT_EQ(MoveHistoryTo(*image, 0), 0);
    EXPECT_EQ(MoveHistoryTo(*image, 0), 0); // never below the first step
    EXPECT_EQ(image->m_undoList.size(), 1u);
    // The result is the row reached, not the one asked for: with two steps, a request for row 9
    // stops at row 1 once the redo list is empty.
    EXPECT_EQ(MoveHistoryTo(*image, 9), 1);
    EXPECT_EQ(image->m_redoList.size(), 0u);
}

// ------------------------------------------------------------------ printing

TEST(ViewPrint, PrintsOnePageWithTheImageToTheChosenPrinter)
{
    CPaintDoc doc;
    MakeImage(doc, 120, 80);
    auto view = MakeView(doc, 100, 100);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(view->PrintImage(printer));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The character after "/Page" matters: a plain search for "/Type /Page" would also count the
    // "/Type /Pages" node of the page tree.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
    EXPECT_TRUE(pdf.contains("/Subtype /Image"));

    // This document has no image, and printing it must report failure.
    CPaintDoc empty;
    CPaintView blank(&empty);
    QPrinter other(QPrinter::HighResolution);
    other.setOutputFormat(QPrinter::PdfFormat);
    other.setOutputFileName(dir.filePath(QStringLiteral("none.pdf")));
    EXPECT_FALSE(blank.PrintImage(other));
}

// ------------------------------------------------------------------ marquee and overlay

TEST(Marquee, PhasesSuspendAndRetrace)
{
    CPaintDoc doc;
    CPaintImage* image = MakeImage(doc, 20, 10);
    auto view = MakeView(doc, 40, 30); // image at (10, 10)
    CSelectionMarquee& ants = *view->GetMarquee();
    Grab(*view);
    EXPECT_TRUE(ants.Segments().empty()); // no selection: nothing, timer kept
    EXPECT_TRUE(ants.IsTimerRunning());
    const int start = ants.Phase();
    // The pattern repeats after eight steps, so the phase comes back to its start.
    for (int i = 0; i < 8; ++i)
        ants.Step();
    EXPECT_EQ(ants.Phase(), start);

    image->ResetMask();
    for (int y = 2; y < 6; ++y)
        for (int x = 3; x < 9; ++x)
            image->m_pMask[y * 20 + x] = 255;
    image->InvalidateMaskBounds();
    view->Invalidate();
    Grab(*view);
    ASSERT_EQ(ants.Segments().size(), 4u);
    // Image pixel (3, 2) lies at client (13, 12). The selection ends before column 9 and row 6, at
    // client 19 and 16, and the exclusive bounds go one further to take in the outline there.
    EXPECT_EQ(ants.Bounds(), CRect(13, 12, 20, 17));

    ants.Suspend();
    const int traces = ants.TraceCount();
    view->Invalidate();
    QImage shot = Grab(*view);
    EXPECT_EQ(ants.TraceCount(), traces); // neither retraced nor drawn
    // Client (13, 12) is image pixel (3, 2), whose column and row show up as its red and green.
    EXPECT_EQ(shot.pixel(13, 12), qRgb(3, 2, 0)); // the image, no ants
    EXPECT_FALSE(ants.IsTimerRunning());
    ants.Resume();
    ants.Resume(); // unbalanced: ignored
    EXPECT_FALSE(ants.IsSuspended());
    // The outline is kept in client coordinates, so a zoom makes the old trace useless.
    view->SetZoom(2.0f); // retraced at the new scale at the next repaint
    Grab(*view);
    EXPECT_GT(ants.TraceCount(), traces);
    EXPECT_EQ(view->ImageToClient({3, 2}), CPoint(ants.Bounds().left, ants.Bounds().top));
}

TEST(Marquee, DrawsThePhasePatternAlongTheOutline)
{
    CPaintDoc doc;
    CPaintImage* image = MakeImage(doc, 40, 20);
    image->m_bmpDisplay.Fill(RGB(100, 100, 100));
    image->ResetMask();
    for (int x = 0; x < 40; ++x)
        for (int y = 5; y < 20; ++y)
            image->m_pMask[y * 40 + x] = 200;
    image->InvalidateMaskBounds();
    // View and image are both 40 by 20, so client and image coordinates are the same.
    auto view = MakeView(doc, 40, 20);
    const QImage shot = Grab(*view);
    const int phase = view->GetMarquee()->Phase();
    const QImage pattern = CSelectionMarquee::PatternBrush(phase).textureImage();
    // The top edge of the selection, row 5: the band pattern of the phase.
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(shot.pixel(x, 5) & 0xFFFFFF, pattern.pixel(x % 8, 5 % 8) & 0xFFFFFF) << x;
    EXPECT_EQ(shot.pixel(4, 3), qRgb(100, 100, 100));
}

TEST(Overlay, FiguresAreDrawnInvertedAndVanishWhenCleared)
{
    CPaintDoc doc;
    CPaintImage* image = MakeImage(doc, 50, 50);
    image->m_bmpDisplay.Fill(RGB(200, 100, 50));
    auto view = MakeView(doc, 50, 50);
    view->Overlay().Set(OverlayKey::kTool, OverlayItem::MakeRect({10, 10, 30, 20}));
    QImage shot = Grab(*view);
    // Each channel is inverted: 255 - 200 = 55, 255 - 100 = 155, 255 - 50 = 205.
    EXPECT_EQ(shot.pixel(10, 10), qRgb(55, 155, 205));
    EXPECT_EQ(shot.pixel(29, 19), qRgb(55, 155, 205));
    EXPECT_EQ(shot.pixel(20, 15), qRgb(200, 100, 50)); // inside the outline
    EXPECT_EQ(shot.pixel(30, 15), qRgb(200, 100, 50)); // right edge is exclusive
    view->Overlay().Clear(OverlayKey::kTool);
    shot = Grab(*view);
    EXPECT_EQ(shot.pixel(10, 10), qRgb(200, 100, 50));
}
