// Memory running out inside a view command: the user reads the program's own
// Korean text, never the library's English what().
//
// This program's operator new can be told to refuse large blocks.
#include <functional>
#include <new>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/history_bar.h"
#include "image/edit_ops.h"
#include "image/global_colors.h"
#include "image/history_code.h"
#include "image/image_commands.h"
#include "image/undo.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"
#include "view/selection_marquee.h"
#include "view_test_support.h"
#include "../controls/wait_for.h"
#include "../image/image_fixtures.h"
#include "../image/kept_history.h"
#include "../out_of_memory.h"
#include "../test_bitmaps.h"

TEST(ViewGuard, OutOfMemoryInACommandShowsTheKoreanMessage)
{
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    CPaintDoc doc;
    CPaintImage* image = MakeImage(doc, 1000, 800);
    image->StartHistory(UNDO_NEW_IMAGE);
    auto view = MakeView(doc, 200, 200);
    const Bitmap before = image->m_bmpDisplay;
    // The dialog opens without a copy of the picture (2.4 MB); its OK is taken.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->accept();
    });
    closer.start(20);
    // The blur's result cannot be made, nor a preview of pixels of its own.
    {
        out_of_memory::RefuseBlocksFrom refuse(std::size_t(1) << 20);
        view->OnCommand(ID_FILTER_GAUSSIAN_BLUR);
        EXPECT_TRUE(refuse.Failed());
    }
    closer.stop();
    ASSERT_GE(sink.entries.size(), 1u);
    for (const auto& e : sink.entries)
        EXPECT_EQ(e.text, OutOfMemoryText(true));
    EXPECT_TRUE(image->m_bmpDisplay == before);
    EXPECT_EQ(image->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});
}

// Clear, Cut, Paste Into and the selection flips with each allocation
// refused in turn, with no History rows, below the History's depth, with a
// redo row and with a full History: the program goes on, and either the command completed or the
// image and every History row are as they were (the rows given back still
// undo and redo) and the user was told.
TEST(ViewGuard, EditCommandsShortOfMemoryTellTheUser)
{
    using namespace image_test;
    for (const UINT id : {UINT(ID_EDIT_ERASE), UINT(ID_EDIT_CUT), UINT(ID_EDIT_PASTE_INTO),
                          UINT(ID_IMAGE_FLIP_SELECTION_HORZ), UINT(ID_IMAGE_FLIP_SELECTION_VERT)}) {
        for (const KeptHistory history : kKeptHistories) {
            SCOPED_TRACE(testing::Message() << id << KeptHistoryName(history));
            int told = 0;
            long n = 0;
            for (; n < 100000; ++n) {
                RecordingMessageSink sink;
                ScopedMessageSink use(&sink);
                RecordingObserver panel; // outlives the image
                ViewScene scene(12, 9, 100, 80); // MakeKeptHistory paints it
                CPaintImage* image = scene.image;
                ASSERT_NO_FATAL_FAILURE(MakeKeptHistory(*image, history, [](CPaintImage& img) {
                    img.m_pMask[std::size_t(3) * 12 + 2] = 255;
                    img.m_pMask[std::size_t(4) * 12 + 3] = 255;
                    img.InvalidateMaskBounds();
                    ASSERT_TRUE(img.LiftBox(CRect(2, 3, 4, 5)));
                }));
                ASSERT_TRUE(scene.view->OnCommand(ID_EDIT_COPY)); // the clipboard Paste Into takes
                ListenAsPanel(*image, panel);
                const ImageSnapshot before(*image);
                const UndoStep* newestBefore = NewestUndoStep(*image);
                bool refused = false;
                {
                    out_of_memory::FailAllocation fail(n);
                    scene.view->OnCommand(id);
                    refused = fail.Failed();
                }
                if (!refused)
                    break;
                SCOPED_TRACE(n);
                ASSERT_LE(sink.entries.size(), 1u);
                if (!sink.entries.empty()) {
                    ++told;
                    EXPECT_TRUE(sink.entries[0].text == OutOfMemoryText(true)
                                || sink.entries[0].text == OutOfMemoryText(false))
                        << sink.entries[0].text;
                    EXPECT_EQ(NewestUndoStep(*image), newestBefore) << "a refused step is taken back";
                    ExpectHistoryKept(*image, before, panel, history);
                } else {
                    // The refusal was got round: the step stands.
                    EXPECT_NE(NewestUndoStep(*image), newestBefore);
                    EXPECT_EQ(panel.rows, image->GetHistoryCodes());
                    EXPECT_EQ(panel.current, image->m_nHistoryIndex);
                }
                EXPECT_EQ(image->CheckInvariants(), "");
            }
            EXPECT_GT(told, 0);
        }
    }
}

namespace {

// A scene whose image has a pasted piece floating at (3, 2), then step made.
struct PieceScene : ViewScene {
    explicit PieceScene(const std::function<void(PieceScene&)>& step) : ViewScene(30, 20, 100, 80)
    {
        g_crBackground() = RGB(255, 255, 255);
        EXPECT_TRUE(PasteAsFloating(*image, test_bitmaps::Solid(5, 4, RGB(200, 30, 10)), nullptr, TRUE));
        EXPECT_TRUE(SaveUndoBitmap(image, UNDO_SELECT_MOVE));
        image->MoveFloatingTo(3, 2, g_crBackground(), FALSE, 100);
        image->MaskFromFloating();
        step(*this);
    }
};

// Whether the user was told that memory ran out.
bool ToldOutOfMemory(const RecordingMessageSink& sink)
{
    return sink.entries.size() == 1 && sink.entries[0].text == OutOfMemoryText(true);
}

} // namespace

// Undo, Redo and a History jump of every kind of step made while a pasted
// piece floats, with each allocation refused in turn: the program goes on,
// and either the step was restored or the image, its flags and its history
// are as they were and the user was told.
TEST(ViewGuard, UndoRedoAndHistoryJumpShortOfMemoryCompleteOrChangeNothing)
{
    using Step = std::function<void(PieceScene&)>;
    const struct {
        const char* name;
        Step step;
    } steps[] = {
        {"pixels: the piece flipped", [](PieceScene& s) { s.view->OnCommand(ID_IMAGE_FLIP_SELECTION_HORZ); }},
        {"mask: a lifted selection inverted",
         [](PieceScene& s) {
             s.view->OnCommand(ID_SELECT_NONE);
             image_test::SelectAndLift(*s.image, CRect(10, 8, 16, 12));
             s.view->OnCommand(ID_SELECT_INVERSE);
         }},
        {"whole state: select none", [](PieceScene& s) { s.view->OnCommand(ID_SELECT_NONE); }},
        {"whole state: select all", [](PieceScene& s) { s.view->OnCommand(ID_SELECT_ALL); }},
        {"whole state: the move", [](PieceScene&) {}},
        {"whole picture: rotate 180", [](PieceScene& s) { s.view->OnCommand(ID_IMAGE_ROTATE_180); }},
        {"whole picture: image size",
         [](PieceScene& s) { imagecmd::ResizeImage(*s.image, 40, 25, SIZE_NORMAL); }},
        {"colour mode",
         [](PieceScene& s) { imagecmd::ConvertColorMode(*s.image, imagecmd::MODE_GRAY, 0, UNDO_COLOR_MODE); }},
    };
    // Each op gives whether the user was told that memory ran out. The
    // History panel's list is left out: Qt's own allocations are not refused
    // here (ARefusedUndoKeepsItsStepToBeTriedAgain goes through the panel).
    using Op = std::function<bool(PieceScene&, const RecordingMessageSink&)>;
    const struct {
        const char* name;
        std::function<void(PieceScene&)> prepare; // without refusals
        Op run;
    } ops[] = {
        {"undo", [](PieceScene&) {},
         [](PieceScene& s, const RecordingMessageSink& sink) {
             s.view->OnCommand(ID_EDIT_UNDO);
             return ToldOutOfMemory(sink);
         }},
        {"redo", [](PieceScene& s) { s.view->OnCommand(ID_EDIT_UNDO); },
         [](PieceScene& s, const RecordingMessageSink& sink) {
             s.view->OnCommand(ID_EDIT_REDO);
             return ToldOutOfMemory(sink);
         }},
        // Two rows back: a refusal on the second takes the first back too.
        {"history jump", [](PieceScene&) {},
         [](PieceScene& s, const RecordingMessageSink&) {
             bool outOfMemory = false;
             MoveHistoryTo(*s.image, s.image->m_nHistoryIndex - 2, &outOfMemory);
             return outOfMemory;
         }},
    };
    int refusals = 0, toldTotal = 0;
    for (const auto& step : steps) {
        for (const auto& op : ops) {
            SCOPED_TRACE(testing::Message() << step.name << ", " << op.name);
            std::unique_ptr<image_test::ImageSnapshot> done;
            {
                RecordingMessageSink sink;
                ScopedMessageSink use(&sink);
                PieceScene s(step.step);
                ASSERT_GE(s.image->m_nHistoryIndex, 2);
                op.prepare(s);
                const int row = s.image->m_nHistoryIndex;
                ASSERT_FALSE(op.run(s, sink));
                ASSERT_NE(s.image->m_nHistoryIndex, row);
                ASSERT_TRUE(sink.entries.empty());
                done = std::make_unique<image_test::ImageSnapshot>(*s.image);
            }
            int told = 0;
            long n = 0;
            for (; n < 100000; ++n) {
                RecordingMessageSink sink;
                ScopedMessageSink use(&sink);
                PieceScene s(step.step);
                op.prepare(s);
                const image_test::ImageSnapshot before(*s.image);
                bool refused = false, toldNow = false;
                {
                    out_of_memory::FailAllocation fail(n);
                    toldNow = op.run(s, sink);
                    refused = fail.Failed();
                }
                if (!refused)
                    break;
                SCOPED_TRACE(n);
                if (s.image->m_nHistoryIndex == before.index) {
                    ++told;
                    before.ExpectSame(*s.image);
                    EXPECT_TRUE(toldNow) << "a refused step says why";
                } else {
                    done->ExpectSame(*s.image);
                }
                EXPECT_EQ(s.image->CheckInvariants(), "");
            }
            refusals += int(n);
            toldTotal += told;
        }
    }
    // Some restores need no memory at all; the others were refused and said so.
    EXPECT_GT(refusals, 20);
    EXPECT_GT(toldTotal, 10);
}

// The undo of a whole-picture cut needs no block the size of the picture. A
// refused undo keeps its step: tried again once memory is there, it brings
// the picture back (the undo of Image Size, with no block the size of the
// larger picture's mask to be had; its pixels are the step's own).
TEST(ViewGuard, ARefusedUndoKeepsItsStepToBeTriedAgain)
{
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    ViewScene scene(600, 400, 100, 80);
    CPaintImage* image = scene.image;
    const Bitmap picture = image->m_bmpDisplay;
    ASSERT_TRUE(scene.view->OnCommand(ID_EDIT_CUT));
    ASSERT_FALSE(image->m_bmpDisplay == picture);
    {
        out_of_memory::RefuseBlocksFrom refuse(std::size_t(1) << 19);
        scene.view->OnCommand(ID_EDIT_UNDO);
    }
    EXPECT_TRUE(image->m_bmpDisplay == picture) << "the cut undone";
    ASSERT_TRUE(sink.entries.empty());
    ASSERT_EQ(imagecmd::ResizeImage(*image, 300, 200, SIZE_NORMAL), imagecmd::CMD_DONE);
    const image_test::ImageSnapshot resized(*image);
    {
        out_of_memory::RefuseBlocksFrom refuse(std::size_t(1) << 17);
        scene.view->OnCommand(ID_EDIT_UNDO);
        EXPECT_TRUE(refuse.Failed());
    }
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, OutOfMemoryText(true));
    resized.ExpectSame(*image);
    EXPECT_EQ(image->CheckInvariants(), "");
    ASSERT_TRUE(scene.Enabled(ID_EDIT_UNDO)) << "the step is still there";
    scene.view->OnCommand(ID_EDIT_UNDO);
    EXPECT_TRUE(image->m_bmpDisplay == picture);
    EXPECT_EQ(image->m_nWidth, 600);
    EXPECT_EQ(image->m_nHistoryIndex, 0);
    EXPECT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(image->CheckInvariants(), "");

    // The same through the History panel: its row stays, the user is told.
    CDlgHistory history;
    history.SetDocument(&scene.doc);
    scene.view->OnCommand(ID_EDIT_REDO);
    const image_test::ImageSnapshot redone(*image);
    {
        out_of_memory::RefuseBlocksFrom refuse(std::size_t(1) << 17);
        history.OnSelChange(0);
        EXPECT_TRUE(refuse.Failed());
    }
    redone.ExpectSame(*image);
    EXPECT_EQ(history.List()->currentRow(), 1);
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[1].text, OutOfMemoryText(true));
    history.OnSelChange(0);
    EXPECT_EQ(image->m_nWidth, 600);
}

TEST(ViewGuard, AnOutlineThatCannotBeHeldIsReportedOnceAfterThePaint)
{
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    CPaintDoc doc;
    CPaintImage* image = MakeImage(doc, 400, 400);
    image->ResetMask();
    for (int y = 0; y < 400; ++y) // chequered: 320000 segments, 6.4 MB
        for (int x = 0; x < 400; ++x)
            image->m_pMask[y * 400 + x] = (x + y) % 2 ? 255 : 0;
    image->InvalidateMaskBounds();
    auto view = MakeView(doc, 200, 200);
    {
        out_of_memory::RefuseBlocksFrom refuse(std::size_t(1) << 20);
        Grab(*view);
        EXPECT_TRUE(out_of_memory::failed);
    }
    EXPECT_TRUE(sink.entries.empty()) << "no box from inside the paint";
    EXPECT_TRUE(view->GetMarquee()->Segments().empty()); // no outline
    ASSERT_SOON(!sink.entries.empty(), 10000);
    EXPECT_EQ(sink.entries[0].text, "make_seg(): Unable to reallocate segments array for mask boundary.");
    // Further repaints of the same state say nothing more.
    Grab(*view);
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.entries.size(), 1u);
}
