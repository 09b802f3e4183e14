// The whole-image commands from the view's command route: each filter
// without a dialog changes the image, adds exactly one History row with its
// code, and Undo brings back the exact bytes; with a floating selection only
// the selection's area changes; filters whose dialog is missing stay off; a
// dialog filter changes the image only after OK, as one step.
#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include "app/history_bar.h"
#include "filterdlg/filter_dialogs.h"
#include "filters/filter_commands.h"
#include "filters/filter_descriptors.h"
#include "image/undo.h"
#include "platform/message_sink.h"
#include "platform/profile.h"
#include "view_test_support.h"
#include "../image/image_fixtures.h"
#include "../test_bitmaps.h"
#include "../app/next_dialog.h"
#include "../scoped_profile.h"

namespace {

// A document whose image has its first History row, in an active view with
// the History panel showing it.
struct HistoryScene {
    explicit HistoryScene(int w = 16, int h = 12, unsigned seed = 5)
    {
        image = MakeImage(doc, w, h);
        image->ResetMask();
        test_bitmaps::FillNoise(image->m_bmpDisplay, seed);
        image->m_bmpBase.Copy(image->m_bmpDisplay);
        image->StartHistory(UNDO_NEW_IMAGE);
        view = MakeView(doc, 80, 80);
        view->OnActivateView(true);
        history.SetDocument(&doc);
    }
    ~HistoryScene() { view->OnActivateView(false); }

    CCmdUI Update(UINT id)
    {
        CCmdUI ui(id);
        view->OnUpdateCommandUI(ui);
        return ui;
    }
    std::string HistoryRow(int row) const { return history.List()->item(row)->text().toStdString(); }

    CPaintDoc doc;
    CPaintImage* image = nullptr;
    std::unique_ptr<CPaintView> view;
    CDlgHistory history;
};

} // namespace

TEST(ViewFilterCommands, EachFilterWithoutDialogIsOneUndoableStep)
{
    int simple = 0;
    for (const filters::FilterDescriptor& cmd : filters::FilterCommandTable()) {
        if (cmd.kind != filters::FilterCommandKind::Simple)
            continue;
        ++simple;
        SCOPED_TRACE(cmd.nID);
        HistoryScene s;
        const Bitmap original = s.image->m_bmpDisplay;
        EXPECT_TRUE(s.Update(cmd.nID).m_bEnabled);

        ASSERT_TRUE(s.view->OnCommand(cmd.nID));
        const Bitmap filtered = s.image->m_bmpDisplay;
        EXPECT_FALSE(filtered == original);
        EXPECT_TRUE(s.image->m_bmpBase == filtered);
        EXPECT_EQ(s.image->GetHistoryCodes(), (std::vector<int>{2, cmd.nHistoryCode}));
        ASSERT_EQ(s.history.List()->count(), 2);
        EXPECT_EQ(s.HistoryRow(1), GetUndoActionName(cmd.nHistoryCode));
        EXPECT_EQ(s.history.List()->currentRow(), 1);

        ASSERT_TRUE(s.view->OnCommand(ID_EDIT_UNDO));
        EXPECT_TRUE(s.image->m_bmpDisplay == original);
        EXPECT_TRUE(s.image->m_bmpBase == original);
        EXPECT_EQ(s.history.List()->currentRow(), 0);

        ASSERT_TRUE(s.view->OnCommand(ID_EDIT_REDO));
        EXPECT_TRUE(s.image->m_bmpDisplay == filtered);
    }
    EXPECT_EQ(simple, 7); // blur, desaturate, equalize, invert, scratches, Sobel, normalize
}

TEST(ViewFilterCommands, FloatingSelectionChangesOnlyItsArea)
{
    HistoryScene s;
    CPaintImage& img = *s.image;
    const CRect box(3, 2, 9, 7);
    image_test::SelectAndLift(img, box);
    const Bitmap original = img.m_bmpDisplay;

    ASSERT_TRUE(s.view->OnCommand(ID_COLOR_INVERT)); // invert
    for (int y = 0; y < img.m_nHeight; ++y) {
        for (int x = 0; x < img.m_nWidth; ++x) {
            const BYTE* before = original.RowPtr(y) + 3 * x;
            const BYTE* now = img.m_bmpDisplay.RowPtr(y) + 3 * x;
            const bool inside = box.PtInRect(CPoint(x, y));
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(now[k], inside ? 255 - before[k] : before[k]) << x << "," << y;
        }
    }
    // The base still holds what lies under the selection, which keeps its place.
    EXPECT_TRUE(img.m_bmpBase == original);
    EXPECT_TRUE(img.HasFloatingSelection());
    EXPECT_EQ(img.m_rcFloat, box);
    EXPECT_EQ(img.GetHistoryCodes().back(), UNDO_FILTER_INVERT);

    ASSERT_TRUE(s.view->OnCommand(ID_EDIT_UNDO));
    EXPECT_TRUE(img.m_bmpDisplay == original);
}

TEST(ViewFilterCommands, CommandsWithoutTheirDialogStayOffAndInertIdsOnlyMerge)
{
    HistoryScene s;
    const Bitmap original = s.image->m_bmpDisplay;
    int off = 0, inert = 0, withDialog = 0;
    for (const filters::FilterDescriptor& cmd : filters::FilterCommandTable()) {
        SCOPED_TRACE(cmd.nID);
        switch (cmd.kind) {
        case filters::FilterCommandKind::Simple: continue;
        case filters::FilterCommandKind::Inert:
            ++inert;
            EXPECT_TRUE(s.Update(cmd.nID).m_bEnabled);
            EXPECT_TRUE(s.view->OnCommand(cmd.nID));
            break;
        default:
            if (HasFilterDialog(cmd.nID)) {
                ++withDialog;
                EXPECT_TRUE(s.Update(cmd.nID).m_bEnabled);
                EXPECT_TRUE(s.view->HasCommandHandler(cmd.nID));
                continue;
            }
            ++off; // a dialog, not there yet
            EXPECT_FALSE(s.Update(cmd.nID).m_bEnabled);
            EXPECT_FALSE(s.view->HasCommandHandler(cmd.nID));
            EXPECT_FALSE(s.view->OnCommand(cmd.nID));
            break;
        }
        EXPECT_TRUE(s.image->m_bmpDisplay == original);
        EXPECT_EQ(s.image->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});
    }
    EXPECT_EQ(off + withDialog, 34);
    EXPECT_EQ(off, 0); // every filter dialog is there
    EXPECT_EQ(withDialog, static_cast<int>(filters::FilterDescriptors().size()));
    EXPECT_EQ(inert, 13);
    EXPECT_EQ(s.history.List()->count(), 1);
}

TEST(ViewFilterCommands, NothingToDoWithoutAnImage)
{
    CPaintDoc doc;
    auto view = MakeView(doc, 40, 40);
    for (UINT id : {30019u, 30002u, 30041u, UINT(ID_IMAGE_COLOR_COUNT)}) {
        CCmdUI ui(id);
        EXPECT_TRUE(view->OnUpdateCommandUI(ui));
        EXPECT_FALSE(ui.m_bEnabled) << id;
        EXPECT_TRUE(view->OnCommand(id)); // handled, and nothing happens
    }
}

TEST(ViewFilterCommands, ColourCountShowsTheNumberOfColours)
{
    RecordingMessageSink sink;
    ScopedMessageSink scoped(&sink);
    HistoryScene s(6, 4);
    const Bitmap before = s.image->m_bmpDisplay;
    struct Case {
        int colours; // 1: one colour; 2: a second one in one pixel
        const char* text;
    } cases[] = {{1, " 1개의 색상이 사용되고 있습니다."}, {2, " 2개의 색상이 사용되고 있습니다."}};
    for (const Case& c : cases) {
        s.image->m_bmpDisplay.Fill(RGB(10, 20, 30));
        if (c.colours == 2)
            s.image->m_bmpDisplay.PutPixelColor(3, 5, RGB(10, 20, 31));
        s.image->m_bmpBase = s.image->m_bmpDisplay; // the picture, not a change shown over it
        sink.entries.clear();
        EXPECT_TRUE(s.Update(ID_IMAGE_COLOR_COUNT).m_bEnabled);
        ASSERT_TRUE(s.view->OnCommand(ID_IMAGE_COLOR_COUNT));
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].text, c.text);
        EXPECT_EQ(sink.entries[0].type & 0xF, UINT(MB_OK));
    }
    EXPECT_EQ(s.image->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE}); // counting changes nothing
}

namespace {

// Answers the next modal dialog with OK or Cancel once it shows.
void AnswerNextDialog(bool ok)
{
    OnNextDialog<QDialog>([ok](QDialog& dlg) { ok ? dlg.accept() : dlg.reject(); });
}

} // namespace

TEST(ViewFilterCommands, DialogFilterAppliesAfterOkAsOneStepAndCancelChangesNothing)
{
    MemoryProfile profile;
    const ScopedAppProfile useProfile(&profile);
    HistoryScene s(40, 30);
    const Bitmap original = s.image->m_bmpDisplay;

    AnswerNextDialog(false);
    ASSERT_TRUE(s.view->OnCommand(30021)); // threshold, cancelled
    EXPECT_TRUE(s.image->m_bmpDisplay == original);
    EXPECT_EQ(s.image->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});
    EXPECT_TRUE(profile.values.empty());

    AnswerNextDialog(true);
    ASSERT_TRUE(s.view->OnCommand(30021));
    EXPECT_EQ(s.image->GetHistoryCodes(), (std::vector<int>{UNDO_NEW_IMAGE, UNDO_FILTER_THRESHOLD}));
    EXPECT_EQ(profile.GetProfileInt("Threshold", "Amount", -1), 128);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const COLORREF c = s.image->m_bmpDisplay.GetPixelColor(y, x);
            ASSERT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255)) << x << "," << y;
        }
    EXPECT_TRUE(s.image->m_bmpBase == s.image->m_bmpDisplay);
    ASSERT_TRUE(s.view->OnCommand(ID_EDIT_UNDO));
    EXPECT_TRUE(s.image->m_bmpDisplay == original);
}

// Each dialog row of the filter table is reached through its command: the
// dialog it opens is that row's, OK records one step with the row's history
// code, and undo brings the image back.
TEST(ViewFilterCommands, EveryDialogCommandOpensItsRowsDialogAndOkIsOneUndoableStep)
{
    MemoryProfile profile;
    const ScopedAppProfile useProfile(&profile);
    for (const filters::FilterDescriptor& row : filters::FilterDescriptors()) {
        SCOPED_TRACE(row.pszDialog);
        HistoryScene s(24, 18);
        const Bitmap original = s.image->m_bmpDisplay;
        UINT opened = 0;
        OnNextDialog<QDialog>([&opened](QDialog& dlg) {
            if (auto* filter = qobject_cast<CDlgFilterPreview*>(&dlg))
                opened = filter->Descriptor().nID;
            dlg.accept();
        });
        ASSERT_TRUE(s.view->OnCommand(row.nID));
        EXPECT_EQ(opened, row.nID);
        EXPECT_EQ(s.image->GetHistoryCodes(), (std::vector<int>{2, row.nHistoryCode}));
        ASSERT_TRUE(s.view->OnCommand(ID_EDIT_UNDO));
        EXPECT_TRUE(s.image->m_bmpDisplay == original);
    }
}
