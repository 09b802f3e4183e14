// The image dialogs from the view's command route: image size, canvas size,
// fill, the colour modes and the palette, each with its values, units,
// limits, one undoable History step after OK and nothing after Cancel.
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "../app/next_dialog.h"
#include "app/history_bar.h"
#include "controls/num_edit.h"
#include "image/global_colors.h"
#include "image/undo.h"
#include "platform/message_sink.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "string_ids.h"
#include "view/dlg_canvas_size.h"
#include "view/dlg_color_mode.h"
#include "view/dlg_fill.h"
#include "view/dlg_image_size.h"
#include "view_test_support.h"
#include "../scoped_profile.h"
#define OUT_OF_MEMORY_CONTROLS_ONLY
#include "../out_of_memory.h"

namespace {

struct ImageDialogScene : ViewScene {
    // Tests choose the image size alone. The resize test relies on the default height of 48.
    explicit ImageDialogScene(int w = 64, int h = 48) : ViewScene(w, h, 120, 120) {}
};

// In these dialogs, id 1 is OK and id 2 is Cancel.
void Click(QWidget& dlg, int id) { Child<QPushButton>(dlg, id)->click(); }

} // namespace

TEST(ImageSizeDialog, LabelsKeepRatioAndCentimetres)
{
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    CPaintImage img;
    img.Create(640, 480, 0, 2);
    img.m_bmpDisplay.SetXResolution(72);
    img.m_bmpDisplay.SetYResolution(72);
    CDlgImageSize dlg(&img);
    EXPECT_EQ(Child<QLabel>(dlg, 4507)->text(), "해상도: 72 x 72 DPI");
    EXPECT_EQ(Child<QLabel>(dlg, 4500)->text(), "너비: 640 pixels");
    // 640 x 480 pixels at 3 bytes each are 921,600 bytes, which is 900K at 1024 bytes a K. The 320
    // x 240 size below gives 230,400 bytes, or 225K.
    EXPECT_EQ(Child<QGroupBox>(dlg, 24338)->title(), " 해상도/크기:  900K ");
    EXPECT_EQ(Child<QLineEdit>(dlg, 24336)->text(), "640");
    EXPECT_EQ(Child<QLineEdit>(dlg, 24337)->text(), "480");

    Child<QCheckBox>(dlg, 24331)->setChecked(true);
    // With the ratio kept, the height follows the width: 320 * 480 / 640 = 240.
    Retype(Child<QLineEdit>(dlg, 24336), "320");
    EXPECT_EQ(Child<QLineEdit>(dlg, 24337)->text(), "240");
    EXPECT_EQ(Child<QGroupBox>(dlg, 24338)->title(), " 해상도/크기: 225K (원본 크기: 900K) ");

    // The ratio is released first, so the centimetre entry is tested on the width by itself.
    Child<QCheckBox>(dlg, 24331)->setChecked(false);
    Retype(Child<QLineEdit>(dlg, 24333), "2.54");
    EXPECT_EQ(dlg.m_nNewWidth, 72) << "2.54 cm at 72 dpi";
    EXPECT_EQ(Child<QLineEdit>(dlg, 24336)->text(), "72");

    EXPECT_TRUE(sink.entries.empty());
    // 5000 is the largest width taken without a message. One more digit makes 50001, which brings
    // up the warning once.
    Retype(Child<QLineEdit>(dlg, 24336), "5000");
    EXPECT_TRUE(sink.entries.empty()) << "5000 is accepted";
    QTest::keyClicks(Child<QLineEdit>(dlg, 24336), "1");
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, LoadStringRes(IDS_WIDTH_TOO_LARGE));
    // The event is sent straight to the field, so the correction on leaving it doesn't depend on
    // real window focus.
    QFocusEvent leave(QEvent::FocusOut); // leaving the field brings it down to the limit
    QApplication::sendEvent(Child<QLineEdit>(dlg, 24336), &leave);
    EXPECT_EQ(Child<QLineEdit>(dlg, 24336)->text(), "5000");
    EXPECT_EQ(CDlgImageSize::SizeFlagFor(0), SIZE_NORMAL);
    EXPECT_EQ(CDlgImageSize::SizeFlagFor(1), SIZE_RESAMPLE);
    EXPECT_EQ(CDlgImageSize::SizeFlagFor(2), SIZE_BICUBIC);
}

TEST(ImageSizeDialog, FromTheMenuOkResizesAsOneStepCancelAndBadSizesChangeNothing)
{
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    ImageDialogScene s;
    const Bitmap original = s.image->m_bmpDisplay;
    EXPECT_TRUE(s.Enabled(ID_IMAGE_RESIZE));

    // The handler is set up before the command because OnCommand doesn't return until the dialog
    // has closed.
    OnNextDialog<CDlgImageSize>([](CDlgImageSize& d) {
        Retype(Child<QLineEdit>(d, 24336), "10");
        Click(d, 2);
    });
    ASSERT_TRUE(s.view->OnCommand(ID_IMAGE_RESIZE));
    EXPECT_EQ(s.image->m_bmpDisplay, original);
    EXPECT_EQ(s.image->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});

    bool stayedOpen = false;
    OnNextDialog<CDlgImageSize>([&](CDlgImageSize& d) {
        Retype(Child<QLineEdit>(d, 24336), "0");
        Click(d, 1); // refused: the dialog stays
        // Noted inside the handler, while the dialog still exists; the check itself waits until
        // the command has returned.
        stayedOpen = d.isVisible();
        Retype(Child<QLineEdit>(d, 24336), "32");
        // Entry 2 is the bicubic method, as SizeFlagFor maps it.
        Child<QComboBox>(d, 32004)->setCurrentIndex(2);
        Click(d, 1);
    });
    ASSERT_TRUE(s.view->OnCommand(ID_IMAGE_RESIZE));
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_EQ(sink.entries[0].text, LoadStringRes(IDS_BAD_IMAGE_SIZE));
    EXPECT_EQ(s.image->m_nWidth, 32);
    // The ratio box was left alone, so the height stays at 48 although the width was halved.
    EXPECT_EQ(s.image->m_nHeight, 48);
    EXPECT_EQ(s.image->GetHistoryCodes(), (std::vector<int>{UNDO_NEW_IMAGE, UNDO_RESIZE_IMAGE}));
    EXPECT_EQ(s.image->CheckInvariants(), "");

    ASSERT_TRUE(s.view->OnCommand(ID_EDIT_UNDO));
    EXPECT_EQ(s.image->m_bmpDisplay, original);
}

TEST(CanvasSizeDialog, UnitsAnchorGroupsAndTheRebuild)
{
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    ScopedAppState state;
    ImageDialogScene s(100, 100);
    const Bitmap original = s.image->m_bmpDisplay;
    state->crBackground = RGB(9, 8, 7);

    OnNextDialog<CDlgCanvasSize>([](CDlgCanvasSize& d) {
        // 100 x 100 pixels at 3 bytes are 30,000 bytes, shown as 29K with the fraction dropped.
        EXPECT_EQ(Child<QGroupBox>(d, 24048)->title(), "현재 크기:  29K ");
        EXPECT_EQ(Child<QLabel>(d, 24045)->text(), "너비:  100 pixels");
        // The anchor cells run from 0 to 8, row by row, so 4 is the centre. Each size-change group
        // adds a multiple of 9: a narrower canvas gives 9 + 4 = 13.
        EXPECT_EQ(d.m_nPicture, 4);
        Retype(Child<QLineEdit>(d, 24041), "50");
        EXPECT_EQ(d.m_nPicture, 13) << "the width-shrink group, same cell";
        Child<QComboBox>(d, 24043)->setCurrentIndex(1); // inches: 50 in is far too wide
        // Changing the unit reads the typed number again instead of converting it: 50 inches at 72
        // dpi are 3600 pixels. The label does convert the current width, 100 / 72 = 1.389.
        EXPECT_EQ(d.m_nNewWidth, 3600);
        EXPECT_EQ(Child<QLabel>(d, 24045)->text(), "너비:  1.389 inches");
        Retype(Child<QLineEdit>(d, 24041), "2");
        EXPECT_EQ(d.m_nNewWidth, 144);
        Child<QComboBox>(d, 24043)->setCurrentIndex(2); // the typed 2 is now centimetres
        // 2 / 2.54 * 72 is 56.69, and the fraction is cut off, not rounded.
        EXPECT_EQ(d.m_nNewWidth, 56);
        Retype(Child<QLineEdit>(d, 24041), "2.54");
        EXPECT_EQ(d.m_nNewWidth, 72);
        Retype(Child<QLineEdit>(d, 24042), "0");
        // This refusal accounts for the single message counted after the command.
        Click(d, 1); // a zero height is refused
        EXPECT_TRUE(d.isVisible());
        Retype(Child<QLineEdit>(d, 24042), "150");
        QWidget* grid = d.childAt(80 + 50, 160 + 50); // the bottom-right anchor
        ASSERT_NE(grid, nullptr);
        // The point is given in dialog coordinates and has to be mapped into the child that
        // receives the click.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->mapFrom(&d, QPoint(80 + 50, 160 + 50)));
        // The remainder by 9 strips the group and leaves the cell, 8 being bottom right.
        EXPECT_EQ(d.m_nPicture % 9, 8);
        Click(d, 1);
    });
    ASSERT_TRUE(s.view->OnCommand(ID_IMAGE_CANVAS_SIZE));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(s.image->m_nWidth, 72);
    EXPECT_EQ(s.image->m_nHeight, 150);
    // Width shrinks from the right anchor (source from column 28), height grows down: band on top.
    EXPECT_EQ(s.image->m_bmpDisplay.GetPixelColor(10, 5), RGB(9, 8, 7));
    // The first argument is the row. The canvas grew by 50 rows on top, so new row 50 is old row
    // 0, and new column 0 is old column 100 - 72 = 28.
    EXPECT_EQ(s.image->m_bmpDisplay.GetPixelColor(50, 0), original.GetPixelColor(0, 28));
    EXPECT_EQ(s.image->GetHistoryCodes(), (std::vector<int>{UNDO_NEW_IMAGE, UNDO_RESIZE_CANVAS}));
    ASSERT_TRUE(s.view->OnCommand(ID_EDIT_UNDO));
    EXPECT_EQ(s.image->m_bmpDisplay, original);

    // Cancel with nothing typed must leave the undone image as it is.
    OnNextDialog<CDlgCanvasSize>([](CDlgCanvasSize& d) { Click(d, 2); });
    ASSERT_TRUE(s.view->OnCommand(ID_IMAGE_CANVAS_SIZE));
    EXPECT_EQ(s.image->m_bmpDisplay, original);
}

// Sizes typed at and beyond the ends of an int, into every size field: the
// figures stay sane (the sanitizer build checks the arithmetic), OK gives
// the range message (or the number message) and the image does not change.
TEST(SizeDialogs, ExtremeTypedSizesAreRefusedAndChangeNothing)
{
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    ImageDialogScene s(100, 100);
    const Bitmap original = s.image->m_bmpDisplay;
    // The range message is for numbers outside the allowed sizes, the other for text that can't be
    // read as an int.
    const std::string range = LoadStringRes(IDS_BAD_IMAGE_SIZE), notInt = LoadStringRes(IDS_PARSE_INT);
    const struct {
        const char* text;
        bool isInt; // within an int, as the pixel fields read it
    } values[] = {{"2147483647", true}, {"2147483648", false}, {"-2147483648", true}, {"1e30", false}};
    for (const auto& v : values) {
        SCOPED_TRACE(v.text);
        const QString text = QString::fromLatin1(v.text);
        // Field 0 stands for both, so each value is tried in the width, in the height and in the
        // two together.
        for (const int field : {24041, 24042, 0}) { // width, height, both
            sink.entries.clear();
            bool stayed = false;
            OnNextDialog<CDlgCanvasSize>([&](CDlgCanvasSize& d) {
                for (const int id : {24041, 24042}) // as pasted
                    if (field == 0 || field == id)
                        Child<QLineEdit>(d, id)->setText(text);
                // A minus sign in the size title would show that the byte count had wrapped round
                // to a negative number.
                EXPECT_FALSE(Child<QGroupBox>(d, 24049)->title().contains(QLatin1Char('-')));
                Click(d, 1);
                stayed = d.isVisible();
                // The refused dialog is still open, and it has to be cancelled before OnCommand
                // can return.
                Click(d, 2);
            });
            ASSERT_TRUE(s.view->OnCommand(ID_IMAGE_CANVAS_SIZE));
            EXPECT_TRUE(stayed) << field;
            ASSERT_FALSE(sink.entries.empty()) << field;
            // The canvas fields also take fractions, so even 1e30 reads as a number here and gets
            // the range message.
            EXPECT_EQ(sink.entries.back().text, range) << field;
        }
        for (const int field : {24336, 24337, 24333, 24335}) {
            sink.entries.clear();
            bool stayed = false;
            const bool pixels = field == 24336 || field == 24337;
            OnNextDialog<CDlgImageSize>([&](CDlgImageSize& d) {
                // Retype enters the text as a user would, so messages can already come up during
                // typing; the check after the command looks at the last one.
                Retype(Child<QLineEdit>(d, field), text);
                EXPECT_FALSE(Child<QGroupBox>(d, 24338)->title().contains(QLatin1Char('-')));
                if (pixels) // the centimetre fields leave the pixel sizes as they were
                    Click(d, 1);
                stayed = d.isVisible();
                Click(d, 2);
            });
            ASSERT_TRUE(s.view->OnCommand(ID_IMAGE_RESIZE));
            EXPECT_TRUE(stayed) << field;
            ASSERT_FALSE(sink.entries.empty()) << field;
            if (pixels) {
                // 2147483648 is one above the largest int and gets the number message, while
                // -2147483648 still fits and gets the range message.
                EXPECT_EQ(sink.entries.back().text, v.isInt ? range : notInt) << field;
            }
        }
        // Checked after each value, so the trace names the one that changed the image.
        EXPECT_EQ(s.image->m_bmpDisplay, original);
        EXPECT_EQ(s.image->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});
    }
}

// A size the memory cannot hold: both size dialogs say it in the one
// out-of-memory message, that the image is as it was, and stay open.
TEST(SizeDialogs, ASizeWithoutRoomSaysOutOfMemoryAndChangesNothing)
{
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    ImageDialogScene s(100, 100);
    const Bitmap original = s.image->m_bmpDisplay;
    const struct {
        UINT command;
        std::function<void(QDialog&)> typeSize; // 400 x 400: 480,000 bytes a bitmap
    } dialogs[] = {
        {ID_IMAGE_RESIZE,
         [](QDialog& d) {
             Retype(Child<QLineEdit>(d, 24336), "400");
             Retype(Child<QLineEdit>(d, 24337), "400");
         }},
        {ID_IMAGE_CANVAS_SIZE,
         [](QDialog& d) {
             Retype(Child<QLineEdit>(d, 24041), "400");
             Retype(Child<QLineEdit>(d, 24042), "400");
         }},
    };
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.command);
        sink.entries.clear();
        bool stayed = false;
        // Waiting for the base class QDialog lets one handler serve both dialogs.
        OnNextDialog<QDialog>([&](QDialog& d) {
            dialog.typeSize(d);
            {
                // Blocks from 200,000 bytes up are refused. The new bitmap needs 400 * 400 * 3 =
                // 480,000 and fails, while the present one of 30,000 is far below the limit. The
                // inner scope ends the refusal right after OK, so closing the dialog runs with
                // normal memory.
                out_of_memory::RefuseBlocksFrom refuse(200000);
                Click(d, 1);
            }
            stayed = d.isVisible();
            Click(d, 2);
        });
        ASSERT_TRUE(s.view->OnCommand(dialog.command));
        EXPECT_TRUE(stayed);
        // Exactly one message: the failure must not be reported a second time on the way out.
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].text, OutOfMemoryText(true));
        EXPECT_EQ(s.image->m_bmpDisplay, original);
        EXPECT_EQ(s.image->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});
        EXPECT_EQ(s.image->CheckInvariants(), "");
    }
}

TEST(FillDialog, OpacityIsRememberedListsStartOverAndTheFillIsOneStep)
{
    // The profile starts without a stored opacity, so the first dialog shows the default of 100.
    MemoryProfile profile;
    const ScopedAppProfile useProfile(&profile);
    {
        CDlgFill dlg;
        // The number is padded with spaces to five characters, hence two before 100 here and three
        // before 50 further down.
        EXPECT_EQ(Child<QLineEdit>(dlg, 20412)->text(), "  100 %");
        EXPECT_EQ(Child<QComboBox>(dlg, 20411)->currentText(), "전경 색상");
        EXPECT_EQ(Child<QComboBox>(dlg, 1466)->currentText(), "정상");
        EXPECT_EQ(Child<QComboBox>(dlg, 1466)->count(), 16);
    }
    ImageDialogScene s(10, 10);
    // Black under a white fill makes the blend easy to work out, and the base bitmap is kept equal
    // to the display one.
    s.image->m_bmpDisplay.Fill(RGB(0, 0, 0));
    s.image->m_bmpBase = s.image->m_bmpDisplay;
    OnNextDialog<CDlgFill>([](CDlgFill& d) {
        Child<QLineEdit>(d, 20412)->setText("40 %");
        Child<QComboBox>(d, 20411)->setCurrentIndex(4); // white
        Click(d, 2);
    });
    ASSERT_TRUE(s.view->OnCommand(ID_EDIT_FILL));
    // Cancel must not store the typed 40 either, so the entry still doesn't exist.
    EXPECT_FALSE(profile.HasEntry("Fill", "Opacity"));
    EXPECT_EQ(s.image->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});

    OnNextDialog<CDlgFill>([](CDlgFill& d) {
        Child<QLineEdit>(d, 20412)->setText("50 %");
        Child<QComboBox>(d, 20411)->setCurrentIndex(4);
        Click(d, 1);
    });
    ASSERT_TRUE(s.view->OnCommand(ID_EDIT_FILL));
    EXPECT_EQ(profile.GetProfileInt("Fill", "Opacity", 0), 50);
    // White at 50 % over black gives 255 * 50 / 100 = 127.5, cut to 127.
    EXPECT_EQ(s.image->m_bmpDisplay.GetPixelColor(4, 4), RGB(127, 127, 127));
    EXPECT_EQ(s.image->GetHistoryCodes(), (std::vector<int>{UNDO_NEW_IMAGE, UNDO_FILL_AREA}));
    {
        CDlgFill dlg;
        EXPECT_EQ(Child<QLineEdit>(dlg, 20412)->text(), "   50 %");
        // The opacity comes back from the profile, but the fill source starts again at its first
        // entry instead of the white chosen before.
        EXPECT_EQ(Child<QComboBox>(dlg, 20411)->currentIndex(), 0);
    }
    profile.WriteProfileInt("Fill", "Opacity", 500);
    {
        CDlgFill dlg;
        EXPECT_EQ(dlg.m_nOpacity, 100) << "a stored value out of range is clamped";
    }
}

TEST(ColorModeCommands, UpdateRulesConfirmationDialogAndUndo)
{
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    ImageDialogScene s(32, 24);
    const Bitmap original = s.image->m_bmpDisplay;
    EXPECT_FALSE(s.Enabled(ID_MODE_RGB)) << "the current mode";
    EXPECT_TRUE(s.Enabled(ID_MODE_BITMAP));
    EXPECT_FALSE(s.Enabled(ID_COLOR_EDIT_PALETTE));

    // The sink answers message boxes in the user's place. Cancelling the question must leave the
    // image in mode 4, its RGB mode.
    sink.answer = IDCANCEL;
    ASSERT_TRUE(s.view->OnCommand(ID_MODE_GRAYSCALE));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, LoadStringRes(IDS_GRAYSCALE_CONFIRM));
    EXPECT_EQ(s.image->m_nColorMode, 4);
    // Put back to OK so that later questions don't stop the commands that follow.
    sink.answer = IDOK;

    OnNextDialog<CDlgIndexColor>([](CDlgIndexColor& d) {
        EXPECT_FALSE(Child<QWidget>(d, 1012)->isEnabled()) << "no web palette for 16 colours";
        Click(d, 2);
    });
    ASSERT_TRUE(s.view->OnCommand(ID_MODE_16_COLORS));
    EXPECT_EQ(s.image->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});

    OnNextDialog<CDlgIndexColor>([](CDlgIndexColor& d) {
        EXPECT_TRUE(Child<QWidget>(d, 1012)->isEnabled());
        // List positions and flag values don't run in the same order: entry 7 gives 0x70000 but
        // entry 6 gives 0x80000, so the index can't simply be shifted into place.
        Child<QComboBox>(d, 1013)->setCurrentIndex(7);
        EXPECT_EQ(d.m_dwDither, 0x70000u) << "Ordered";
        Child<QComboBox>(d, 1013)->setCurrentIndex(6);
        EXPECT_EQ(d.m_dwDither, 0x80000u) << "Clustered";
        Child<QAbstractButton>(d, 1011)->click();
        EXPECT_EQ(d.m_dwPalette, 8u);
        Click(d, 1);
    });
    ASSERT_TRUE(s.view->OnCommand(ID_MODE_256_COLORS));
    EXPECT_EQ(s.image->m_nColorMode, 2);
    // The dither and palette choices are joined in one value: 0x80000 | 8 = 0x80008.
    EXPECT_EQ(s.image->m_dwColorResFlags, 0x80008u);
    EXPECT_FALSE(s.Enabled(ID_MODE_256_COLORS));
    EXPECT_TRUE(s.Enabled(ID_COLOR_EDIT_PALETTE));
    EXPECT_EQ(g_nImageColors(), 256u);
    // The global palette must be the image's own pointer, not a copy with equal colours.
    EXPECT_EQ(g_pImagePalette(), s.image->m_pPalette);

    OnNextDialog<CDlgPalette>([](CDlgPalette& d) {
        // Cells are 18 pixels apart, starting at 10. Both coordinates are 10 + 270 + 9 = 289, the
        // middle of column 15 and row 15, so the index is 15 * 16 + 15 = 255.
        EXPECT_EQ(d.CellAt(QPoint(10 + 18 * 15 + 9, 10 + 18 * 15 + 9)), 255) << "16 rows of 16";
        EXPECT_EQ(d.CellAt(QPoint(10 + 18 + 1, 10 + 9)), -1) << "the gap between cells";
        // x = 10 + 36 + 9 falls in the middle of column 2 in the first row, which is cell 2.
        QTest::mouseClick(&d, Qt::LeftButton, {}, QPoint(10 + 18 * 2 + 9, 10 + 9));
        EXPECT_EQ(d.m_nSelected, 2);
        Click(d, 1);
    });
    ASSERT_TRUE(s.view->OnCommand(ID_COLOR_EDIT_PALETTE));

    ASSERT_TRUE(s.view->OnCommand(ID_MODE_BITMAP));
    EXPECT_EQ(s.image->m_nColorMode, 0);
    EXPECT_FALSE(s.Enabled(ID_COLOR_EDIT_PALETTE));
    // The two mode changes are the only new steps: OK in the palette dialog after merely selecting
    // a cell adds none.
    EXPECT_EQ(s.image->GetHistoryCodes(), (std::vector<int>{UNDO_NEW_IMAGE, UNDO_COLOR_MODE, UNDO_COLOR_MODE}));
    // Undo and redo bring the mode back, and the caption that shows it follows.
    RecordingHooks hooks;
    // The hooks were installed just above, so the title count starts from zero here and leaves out
    // the earlier mode changes.
    ASSERT_TRUE(s.view->OnCommand(ID_EDIT_UNDO));
    EXPECT_EQ(s.image->m_nColorMode, 2);
    EXPECT_EQ(hooks.titles, 1);
    ASSERT_TRUE(s.view->OnCommand(ID_EDIT_REDO));
    EXPECT_EQ(s.image->m_nColorMode, 0);
    EXPECT_EQ(hooks.titles, 2);
    // Two steps back from mode 0: the first returns to the 256-colour mode, the second to the
    // original.
    ASSERT_TRUE(s.view->OnCommand(ID_EDIT_UNDO));
    ASSERT_TRUE(s.view->OnCommand(ID_EDIT_UNDO));
    EXPECT_EQ(s.image->m_nColorMode, 4);
    // Reducing the colours loses detail, so an exact match shows that undo restores saved pixels
    // and doesn't convert back.
    EXPECT_EQ(s.image->m_bmpDisplay, original);
    EXPECT_EQ(s.image->CheckInvariants(), "");
}
