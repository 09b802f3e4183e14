// Images from outside a file open as new documents: a ready picture becomes
// an untitled, modified RGB document whose first edit can be undone, and the
// History panel shows its first row.
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>

#include "app/app_image_sources.h"
#include "app/dlg_open_image.h"
#include "app/history_bar.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/screen_capture.h"
#include "res/menus/command_ids.h"
#include "view/dlg_blend.h"
#include "view/dlg_capture.h"
#include "next_dialog.h"
#include "shell_fixture.h"

// Checks the ways a picture that has no file becomes a document: a ready bitmap, the desktop
// clipboard, the program's own clip, a composite and a screen capture. Most tests make the frame
// first, send a command through theApp, then read the newest document's image for its colour mode,
// pixels and history codes. Dialogs and the screen are replaced through hooks that outlive a
// single test, so a hook is set before the command that uses it and put back to null afterwards.
// The desktop clipboard is shared between tests in the same way.
class ImageSourcesTest : public ShellTest {};

TEST_F(ImageSourcesTest, ReadyBitmapOpensAsRgbDocumentWithOneUndoableStep)
{
    MakeFrame();
    Bitmap bmp;
    ASSERT_EQ(bmp.Create(5, 3, 32), BITMAP_SUCCESS);
    // Coordinates are row first, then column: this is row 1, column 2 of a bitmap 5 wide and 3
    // high.
    bmp.PutPixelColor(1, 2, RGB(10, 20, 30));
    CPaintDoc* doc = OpenBitmapAsDocument(std::move(bmp));
    ASSERT_NE(doc, nullptr);
    CPaintImage* image = doc->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->CheckInvariants(), "");
    // The source has 32 bits per pixel, so 24 here shows that the document does not simply keep
    // the depth it was given.
    EXPECT_EQ(image->m_bmpDisplay.GetBitsPerPixel(), 24);
    EXPECT_EQ(image->m_nWidth, 5);
    EXPECT_EQ(image->m_nColorMode, 4);
    EXPECT_EQ(g_nImageColors(), 16777216u) << "never counted as indexed";
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(1, 2), RGB(10, 20, 30));
    EXPECT_EQ(image->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});
    EXPECT_EQ(image->m_nHistoryIndex, 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(theApp.m_bCreateBlank);
    EXPECT_EQ(frame->GetActiveDocument(), doc);
    EXPECT_EQ(frame->m_wndHistoryBox.Dialog()->List()->count(), 1) << "the panel follows the new image";

    // The first edit is undoable.
    ASSERT_TRUE(SaveUndoRect(image, 0, 0, 5, 3, UNDO_PENCIL));
    // The pixel is written after SaveUndoRect, which has to see the old colour; with the two
    // swapped, undo would bring back red instead of RGB(10, 20, 30).
    image->m_bmpDisplay.PutPixelColor(1, 2, RGB(255, 0, 0));
    // One row for the new image and one for the pencil step.
    EXPECT_EQ(frame->m_wndHistoryBox.Dialog()->List()->count(), 2);
    ASSERT_TRUE(UndoLastStep(image));
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(1, 2), RGB(10, 20, 30));
}

TEST_F(ImageSourcesTest, NothingOpensForAnEmptyBitmap)
{
    MakeFrame();
    // A Bitmap on which Create was never called has no pixels; the result must be null, with no
    // document left in the list.
    EXPECT_EQ(OpenBitmapAsDocument(Bitmap()), nullptr);
    EXPECT_TRUE(theApp.m_pDocManager->Documents().empty());
    EXPECT_FALSE(theApp.m_bCreateBlank);
}

// ---------------------------------------------------------------- clipboards

TEST_F(ImageSourcesTest, CompositeBrowseShowsTheOpenImageDialogWithPreviewAndFileTypes)
{
    MakeFrame();
    NewBlankDocument(4, 3);
    int filters = 0;
    bool preview = false;
    // Runs in place of showing the composite dialog. The handler for the file dialog is set up
    // before the click, since the click is what opens that dialog.
    CompositeDialogRunner() = [&](CDlgBlend& dlg) {
        OnNextDialog<CDlgImageFile>([&](CDlgImageFile& file) {
            filters = int(file.nameFilters().size());
            // Both pointers must be set: the preview check box and the frame it belongs with.
            preview = file.m_checkPreview && file.m_pPreviewFrame;
            file.reject();
        });
        dlg.findChild<QPushButton*>(QStringLiteral("24201"))->click();
        dlg.reject();
        // False reports the dialog as not accepted, which is why the document count below stays at
        // 1.
        return false;
    };
    theApp.OnCommand(ID_IMAGE_MERGE);
    // The runner holds references to this test's locals, so it is cleared before they go out of
    // scope.
    CompositeDialogRunner() = nullptr;
    EXPECT_EQ(filters, int(CPaintApp::OpenFilters().size()));
    EXPECT_GE(filters, 22);
    EXPECT_TRUE(preview);
    EXPECT_EQ(theApp.m_pDocManager->Documents().size(), 1u);
}

namespace {

bool Enabled(UINT id)
{
    // The update must also be answered by some handler; otherwise a command nobody handles could
    // pass for one that is merely disabled.
    CCmdUI ui(id);
    EXPECT_TRUE(theApp.OnUpdateCommandUI(ui));
    return ui.m_bEnabled;
}

// An image in colour mode 0..4 with a few distinct pixels.
std::unique_ptr<CPaintImage> ImageInMode(int mode)
{
    auto img = std::make_unique<CPaintImage>();
    if (mode == 1 || mode == 2) {
        const int bits = mode == 1 ? 4 : 8;
        // 16 entries for mode 1 and 256 for mode 2.
        std::vector<RGBQUAD> pal(1 << bits);
        // The casts wrap at 256, yet no two entries are equal: 7 is odd, so i * 7 gives a
        // different byte for each i up to 255. Entry 9, for example, is blue 63, green 196, red
        // 117.
        for (std::size_t i = 0; i < pal.size(); ++i)
            pal[i] = RGBQUAD{BYTE(i * 7), BYTE(200 - i / 2), BYTE(i * 13), 0};
        Bitmap bmp;
        bmp.Create(6, 4, bits, pal.data(), int(pal.size()));
        // Index 9 still fits in 4 bits, whose highest value is 15, so the same pixels serve both
        // palette depths.
        bmp.SetIndex(1, 2, 9);
        bmp.SetIndex(3, 5, 3);
        std::vector<BYTE> dib;
        bmp.ConvertToDIB(dib);
        EXPECT_TRUE(img->PasteFromDib(dib.data(), dib.size()));
    } else {
        img->Create(6, 4, 0, mode == 0 ? 0 : mode == 3 ? 1 : 2);
        // Only mode 4 gets a real colour and only mode 3 a grey; mode 0 gets black alone. Row 3,
        // column 5 is the last pixel of the 6 by 4 image.
        img->m_bmpDisplay.PutPixelColor(1, 2, mode == 4 ? RGB(200, 10, 30) : RGB(0, 0, 0));
        img->m_bmpDisplay.PutPixelColor(3, 5, mode == 3 ? RGB(77, 77, 77) : RGB(0, 0, 0));
    }
    EXPECT_EQ(img->m_nColorMode, mode);
    return img;
}

} // namespace

// Copy puts the image on the desktop clipboard in its colour mode; pasting
// it as a new window gives a document of the same mode, palette and pixels,
// with a first step.
TEST_F(ImageSourcesTest, ClipboardRoundTripKeepsEveryColourMode)
{
    MakeFrame();
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        std::unique_ptr<CPaintImage> src = ImageInMode(mode);
        ASSERT_TRUE(src->CopyToClipboard());
        ASSERT_TRUE(Enabled(ID_EDIT_PASTE_FROM_CLIPBOARD));
        // Documents of the earlier modes stay open, so the count is compared with the one before
        // the paste, and the new document is taken from the back of the list.
        const std::size_t before = theApp.m_pDocManager->Documents().size();
        ASSERT_TRUE(theApp.OnCommand(ID_EDIT_PASTE_FROM_CLIPBOARD));
        ASSERT_EQ(theApp.m_pDocManager->Documents().size(), before + 1);
        CPaintImage* got = theApp.m_pDocManager->Documents().back()->GetImage();
        EXPECT_EQ(got->CheckInvariants(), "");
        EXPECT_EQ(got->m_nColorMode, mode);
        EXPECT_EQ(got->m_nBitsPerPixel, src->m_nBitsPerPixel);
        EXPECT_EQ(got->m_bIndexed, src->m_bIndexed);
        EXPECT_EQ(got->m_paletteTable.size(), src->m_paletteTable.size());
        EXPECT_EQ(got->m_bmpDisplay, src->m_bmpDisplay);
        EXPECT_EQ(got->GetHistoryCodes(), std::vector<int>{UNDO_PASTE});
        EXPECT_EQ(g_pImagePalette(), got->m_pPalette) << "the palette survives the new view's activation";
    }
}

TEST_F(ImageSourcesTest, EnableStatesFollowBothClipboards)
{
    MakeFrame();
    // Text or a picture left by an earlier test would enable the commands, so the clipboard is
    // emptied first.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Enabled(ID_PURGE_CLIPBOARD));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE_FROM_CLIPBOARD));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE_NEW));
    for (UINT id : {ID_CAPTURE_FULL_SCREEN, ID_CAPTURE_MENU, ID_CAPTURE_SETTINGS, ID_IMAGE_MERGE})
        EXPECT_TRUE(Enabled(id));

    QGuiApplication::clipboard()->setText(QStringLiteral("글자"));
    EXPECT_TRUE(Enabled(ID_PURGE_CLIPBOARD)) << "any format";
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE_FROM_CLIPBOARD)) << "no picture";
    theApp.OnCommand(ID_PURGE_CLIPBOARD);
    EXPECT_FALSE(Enabled(ID_PURGE_CLIPBOARD));
    // Nothing to paste: no empty document opens.
    theApp.OnCommand(ID_EDIT_PASTE_FROM_CLIPBOARD);
    EXPECT_TRUE(theApp.m_pDocManager->Documents().empty());

    Bitmap clip;
    clip.Create(2, 2, 24);
    // This fills the frame's own clip, not the desktop clipboard; ID_EDIT_PASTE_NEW is the command
    // that depends on it. No mask is passed.
    frame->SetClipContent(clip, nullptr, 24, 4);
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE_NEW));
}

TEST_F(ImageSourcesTest, PasteAsNewWindowKeepsTheClipboardsColourMode)
{
    MakeFrame();
    Bitmap clip;
    ASSERT_EQ(clip.Create(4, 2, 24), BITMAP_SUCCESS);
    clip.Fill(RGB(200, 30, 90));
    // One byte per pixel, 4 * 2 = 8. Only the first, row 0 column 0, is zero and so left out of
    // the clip.
    std::vector<BYTE> mask(8, 255);
    mask[0] = 0;
    // The pixels have 24 bits, but the clip is declared as 8 bits in mode 2, and it is the
    // declared mode the new document must take.
    frame->SetClipContent(clip, mask.data(), 8, 2);
    ASSERT_TRUE(theApp.OnCommand(ID_EDIT_PASTE_NEW));
    ASSERT_EQ(theApp.m_pDocManager->Documents().size(), 1u);
    CPaintDoc* doc = theApp.m_pDocManager->Documents().front();
    CPaintImage* img = doc->GetImage();
    EXPECT_EQ(frame->GetActiveDocument(), doc);
    EXPECT_EQ(img->m_nColorMode, 2);
    EXPECT_TRUE(img->m_bIndexed);
    EXPECT_EQ(g_nImageColors(), 256u);
    ASSERT_NE(img->m_pPalette, nullptr);
    EXPECT_EQ(g_pImagePalette(), img->m_pPalette);
    EXPECT_EQ(img->m_bmpDisplay.GetPixelColor(0, 0), RGB(255, 255, 255)) << "unmasked pixel over white";
    // The clip's colour has to come through the reduction to a palette exactly, not as a near
    // match.
    EXPECT_EQ(img->m_bmpDisplay.GetPixelColor(1, 3), RGB(200, 30, 90));
    EXPECT_EQ(img->GetHistoryCodes(), std::vector<int>{UNDO_PASTE});
    EXPECT_TRUE(doc->IsModified());
}

// The copy command of a document goes through the same colour-mode path.
TEST_F(ImageSourcesTest, DocumentCopyPutsTheImageInItsModeOnTheClipboard)
{
    MakeFrame();
    CPaintDoc* doc = NewBlankDocument(5, 3);
    ASSERT_NE(doc, nullptr);
    // release() gives up the pointer; a plain get() would let the temporary delete the image at
    // the end of this statement while the document still held it.
    doc->SetImage(ImageInMode(0).release());
    ASSERT_TRUE(doc->OnCommand(ID_EDIT_COPY_TO_CLIPBOARD));
    const QImage img = QGuiApplication::clipboard()->image();
    EXPECT_EQ(img.format(), QImage::Format_Mono);
    // 6 is the width of the image set above; the blank document was 5 wide.
    EXPECT_EQ(img.width(), 6);
}

// ---------------------------------------------------------------- composite and capture

TEST_F(ImageSourcesTest, CompositeBufferIsWrittenInBlueGreenRedOrder)
{
    const BYTE rgb[6] = {255, 0, 0, 0, 0, 255}; // red, blue
    Bitmap bmp;
    ASSERT_TRUE(CompositeToBitmap(rgb, 2, 1, bmp));
    EXPECT_EQ(bmp.GetPixelColor(0, 0), RGB(255, 0, 0));
    // Row 0, column 1: the second pixel of the buffer.
    EXPECT_EQ(bmp.GetPixelColor(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(bmp.RowPtr(0)[2], 255) << "red is the third byte";

    MakeFrame();
    NewBlankDocument(4, 3);
    // Accepts the dialog as it opens, so the result comes from its default settings.
    CompositeDialogRunner() = [](CDlgBlend& dlg) {
        dlg.accept();
        return dlg.result() == QDialog::Accepted;
    };
    theApp.OnCommand(ID_IMAGE_MERGE);
    CompositeDialogRunner() = nullptr;
    ASSERT_EQ(theApp.m_pDocManager->Documents().size(), 2u);
    CPaintImage* img = theApp.m_pDocManager->Documents().back()->GetImage();
    // 4 + 4 = 8 across, with the height unchanged at 3.
    EXPECT_EQ(img->m_nWidth, 8) << "the image joined with a copy of itself";
    EXPECT_EQ(img->m_nHeight, 3);
    EXPECT_EQ(img->CheckInvariants(), "");
    EXPECT_FALSE(img->SelectionOn());
    EXPECT_EQ(img->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});
}

namespace {

// Stands in for the screen: it notes each kind asked for and returns a picture of the size set in
// w and h.
struct FakeScreen : ScreenCaptureSource {
    bool CanReadScreen() const override { return readable; }
    Bitmap Capture(CaptureKind kind, const CaptureOptions&) override
    {
        kinds.push_back(kind);
        Bitmap b;
        // A zero side gives back an empty Bitmap.
        if (w > 0 && h > 0) {
            b.Create(w, h, 24);
            b.ColorRes(32);
        }
        return b;
    }
    bool readable = true;
    int w = 10, h = 7;
    std::vector<CaptureKind> kinds;
};

} // namespace

TEST_F(ImageSourcesTest, CapturesOpenDocumentsAndTinyOrUnreadableOnesDoNot)
{
    MakeFrame();
    FakeScreen fake;
    SetScreenCaptureSource(&fake);
    const UINT ids[] = {ID_CAPTURE_FULL_SCREEN, ID_CAPTURE_WINDOW, ID_CAPTURE_CLIENT, ID_CAPTURE_OBJECT,
                        ID_CAPTURE_REGION,      ID_CAPTURE_CURSOR, ID_CAPTURE_MENU};
    for (UINT id : ids)
        ASSERT_TRUE(theApp.OnCommand(id));
    // The kinds must come in the order of ids, which ties each command to its own kind.
    EXPECT_EQ(fake.kinds, (std::vector<CaptureKind>{CaptureKind::FullScreen, CaptureKind::ActiveWindow,
                                                    CaptureKind::ActiveClient, CaptureKind::Object,
                                                    CaptureKind::Area, CaptureKind::Cursor, CaptureKind::Menu}));
    ASSERT_EQ(theApp.m_pDocManager->Documents().size(), 7u);
    for (CPaintDoc* doc : theApp.m_pDocManager->Documents()) {
        CPaintImage* img = doc->GetImage();
        EXPECT_EQ(img->m_bmpDisplay.GetBitsPerPixel(), 24);
        EXPECT_EQ(img->m_nColorMode, 4);
        EXPECT_EQ(img->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});
    }
    EXPECT_EQ(g_nImageColors(), 16777216u);
    EXPECT_TRUE(sink.entries.empty());

    // A side of 1 is too small however long the other is, and 0 by 0 yields an empty bitmap; all
    // three must end in the same message.
    struct Size {
        int w, h;
    } tiny[] = {{1, 50}, {50, 1}, {0, 0}};
    for (const Size& s : tiny) {
        fake.w = s.w;
        fake.h = s.h;
        // Cleared each round so that exactly one message can be expected.
        sink.entries.clear();
        theApp.OnCommand(ID_CAPTURE_FULL_SCREEN);
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].text, "갈무리가 취소되었습니다.");
    }
    // The height is still 0 from the last round, which does not matter: an unreadable screen must
    // be reported before Capture is called.
    fake.w = 20;
    fake.readable = false;
    sink.entries.clear();
    fake.kinds.clear();
    theApp.OnCommand(ID_CAPTURE_REGION);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_NE(sink.entries[0].text.find("화면을 읽을 수 없어"), std::string::npos);
    EXPECT_TRUE(fake.kinds.empty()) << "nothing else is tried";
    EXPECT_EQ(theApp.m_pDocManager->Documents().size(), 7u);
    // The source is a local of this test, so it is taken out before it is destroyed.
    SetScreenCaptureSource(nullptr);
}

TEST_F(ImageSourcesTest, CaptureSettingsDialogWritesTheCaptureSection)
{
    MakeFrame();
    // Starts from a value other than the expected 4, so that the dialog must really change it.
    theApp.m_settings.m_nAreaType = 2;
    CaptureSettingsRunner() = [](CDlgCapture& dlg) {
        // The stored value is the list index plus one: index 3 is saved as 4.
        dlg.findChild<QComboBox*>(QStringLiteral("1023"))->setCurrentIndex(3);
        dlg.accept();
        return true;
    };
    theApp.OnCommand(ID_CAPTURE_SETTINGS);
    CaptureSettingsRunner() = nullptr;
    EXPECT_EQ(theApp.m_settings.m_nAreaType, 4);
    // The default of 0 would show if the entry had not been written to the profile.
    EXPECT_EQ(AppProfile().GetProfileInt("Capture", "Area Type", 0), 4);
    EXPECT_EQ(CaptureOptionsFromSettings().areaType, 4);
}
