/*
 * Turns pictures from the two clipboards, screen captures, the composite dialog and ready bitmaps
 * into new documents, and runs the commands that ask for them. Each path builds a CPaintImage on
 * the heap and ends in OpenReadyImage, which takes the pointer over and gives back a document or
 * null. Only then is the first history step recorded, on the image the document holds. Size and
 * creation flag travel through fields of theApp, colour count and palette through globals, so the
 * order of these calls matters.
 */
#include "app/app_image_sources.h"

#include "app/dlg_open_image.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>

#include "app/app_capture.h"
#include "app/dlg_open_image.h"
#include "app/doc_manager.h"
#include "app/main_frame.h"
#include "app/paint_app.h"
#include "app/paint_doc.h"
#include "image/paint_image.h"
#include "image/global_colors.h"
#include "platform/bitmap.h"
#include "platform/clipboard.h"
#include "platform/message_sink.h"
#include "platform/screen_capture.h"
#include "platform/string_table.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"
#include "view/dlg_blend.h"
#include "view/dlg_capture.h"

CPaintDoc* OpenReadyImage(CPaintImage* image)
{
    if (!image)
        return nullptr;
    CDocManager* mgr = theApp.EnsureDocManager();
    // Activating the new view recomputes both from the placeholder image.
    const unsigned int colors = g_nImageColors();
    RGBQUAD* const palette = g_pImagePalette();

    // OpenDocumentFile is called without arguments, so the size and the blank flag have to stand
    // in theApp before it runs.
    theApp.m_nNewWidth = image->m_bmpDisplay.GetWidth();
    theApp.m_nNewHeight = image->m_bmpDisplay.GetHeight();
    theApp.m_bCreateBlank = TRUE;
    CPaintDoc* doc = nullptr;
    try {
        doc = mgr->OpenDocumentFile();
    } catch (const std::bad_alloc&) {
        doc = nullptr;
        ReportOutOfMemory(false);
    }
    if (!doc) {
        // AdoptCreatedImage is not reached on this path, so the flag is cleared here; left set, it
        // would still stand at the next open. The image goes too, since callers gave up the
        // pointer and must not use it after a null return.
        theApp.m_bCreateBlank = FALSE;
        delete image;
        return nullptr;
    }
    doc->AdoptCreatedImage(image); // resets m_bCreateBlank

    // The saved colour count goes back in either case. When no palette was saved, the one current
    // after the activation is passed instead of null.
    SetImageColors(colors, palette ? palette : g_pImagePalette());
    // The panels bound themselves to the placeholder while the window opened.
    if (CMainFrame* frame = theApp.m_pMainWnd; frame && frame->GetActiveDocument() == doc)
        emit frame->activeDocumentChanged(doc);
    return doc;
}

BOOL RecordFirstHistoryStep(CPaintImage& image, int code)
{
    return image.StartHistory(code);
}

CPaintDoc* OpenBitmapAsDocument(Bitmap&& bmp, int historyCode)
{
    if (!bmp.IsAllocated())
        return nullptr;
    auto* image = new CPaintImage;
    try {
        // ColorRes runs only for other depths: a 24-bit bitmap passes untouched, an 8-bit one is
        // converted in place, which changes the caller's object.
        if (bmp.GetBitsPerPixel() != 24 && bmp.ColorRes(24) != BITMAP_SUCCESS) {
            delete image;
            return nullptr;
        }
        image->SetDisplayBitmap(std::move(bmp));
    } catch (const std::bad_alloc&) {
        delete image;
        return nullptr;
    }
    image->m_nBitsPerPixel = 24;
    image->m_nColorMode = 4;
    image->m_bIndexed = FALSE;
    image->SetPaletteTable({});
    // Set before OpenReadyImage, which reads the global count first and puts it back after the
    // activation; set later, the count of an earlier image would be restored.
    SetImageColors(CPaintImage::ColorCountForBits(24), nullptr);
    CPaintDoc* doc = OpenReadyImage(image);
    if (doc)
        RecordFirstHistoryStep(*doc->GetImage(), historyCode);
    return doc;
}

// ---------------------------------------------------------------- commands

namespace {

CPaintImage* ActiveImage()
{
    CMainFrame* frame = theApp.m_pMainWnd;
    CPaintDoc* doc = frame ? frame->GetActiveDocument() : nullptr;
    return doc ? doc->GetImage() : nullptr;
}

} // namespace

// Returned by reference, so a caller installs a runner by assigning to the call's result. While it
// is empty, OnImageComposite runs the dialog's own exec.
std::function<bool(CDlgBlend&)>& CompositeDialogRunner()
{
    static std::function<bool(CDlgBlend&)> runner;
    return runner;
}

std::function<bool(CDlgCapture&)>& CaptureSettingsRunner()
{
    static std::function<bool(CDlgCapture&)> runner;
    return runner;
}

namespace {

// A pasted picture made by make (false: nothing to paste) opens as a new
// document whose first edit can be undone. No room for it is said, not
// passed over in silence.
void OpenPastedImage(const std::function<bool(CPaintImage&)>& make)
{
    std::unique_ptr<CPaintImage> image;
    try {
        image = std::make_unique<CPaintImage>();
        if (!make(*image))
            return;
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(false);
        return;
    }
    // Until release the unique_ptr frees the image when make returns false or memory runs out;
    // from here OpenReadyImage owns it, and reports a shortage during the opening itself.
    if (CPaintDoc* doc = OpenReadyImage(image.release()))
        RecordFirstHistoryStep(*doc->GetImage(), UNDO_PASTE);
}

} // namespace

void OnPasteNewWindow()
{
    CMainFrame* frame = theApp.m_pMainWnd;
    if (!frame || !frame->m_bClipFull)
        return;
    OpenPastedImage([frame](CPaintImage& image) {
        return image.CreateFromFrameClipboard(frame->m_bmpClip, frame->m_pClipMask, frame->m_nClipBits,
                                              frame->m_nClipMode, frame->m_bClipFull) != FALSE;
    });
}

void OnPasteFromSystemClipboard()
{
    // The clipboard may have changed since the menu was enabled.
    OpenPastedImage([](CPaintImage& image) { return image.PasteFromClipboard() != FALSE; });
}

void OnEmptySystemClipboard() { TheSystemClipboard().Empty(); }

CaptureOptions CaptureOptionsFromSettings()
{
    const CPaintSettings& s = theApp.m_settings;
    CaptureOptions o;
    o.hotKey = s.m_nHotKey;
    o.modifier = s.m_nModifier;
    o.cancelKey = s.m_nCancelKey;
    o.delay = s.m_nDelay;
    o.areaType = s.m_nAreaType;
    o.cornerWidth = s.m_nAreaWidth;
    o.cornerHeight = s.m_nAreaHeight;
    // 1 gives black, 2 and 3 the current foreground and background colours, and any other stored
    // number, 0 included, white.
    switch (s.m_nBackColor) {
    case 1: o.backColor = RGB(0, 0, 0); break;
    case 2: o.backColor = g_crForeground(); break;
    case 3: o.backColor = g_crBackground(); break;
    default: o.backColor = RGB(255, 255, 255); break;
    }
    return o;
}

void OnCaptureCommand(UINT id)
{
    if (!TheScreenCaptureSource().CanReadScreen()) {
        AfxMessageBox(LoadStringRes(IDS_SCREEN_UNREADABLE), MB_OK | MB_ICONWARNING);
        return;
    }
    const CaptureOptions options = CaptureOptionsFromSettings();
    auto* image = new CPaintImage;
    switch (id) {
    case ID_CAPTURE_FULL_SCREEN: image->CaptureFullScreen(options); break;
    case ID_CAPTURE_WINDOW: image->CaptureActiveWindow(options); break;
    case ID_CAPTURE_CLIENT: image->CaptureActiveClient(options); break;
    case ID_CAPTURE_OBJECT: image->CaptureObject(options); break;
    case ID_CAPTURE_REGION: image->CaptureArea(options); break;
    case ID_CAPTURE_CURSOR: image->CaptureCursor(options); break;
    case ID_CAPTURE_MENU: image->CaptureMenu(options); break;
    default: break;
    }
    // Success is judged by the size alone, as the capture calls report nothing here: 1 by 300
    // counts as cancelled, 2 by 2 opens.
    if (image->m_nWidth <= 1 || image->m_nHeight <= 1) {
        delete image;
        // Ended because the program closes: nobody waits for the message.
        if (TakeCaptureEnded())
            return;
        AfxMessageBox(LoadStringRes(IDS_CAPTURE_CANCELLED), MB_OK);
        return;
    }
    // Every capture starts with a step, so its first edit can be undone.
    if (CPaintDoc* doc = OpenReadyImage(image))
        RecordFirstHistoryStep(*doc->GetImage(), UNDO_NEW_IMAGE);
}

void OnCaptureSettings()
{
    CPaintSettings& s = theApp.m_settings;
    // Nothing is saved here after exec: SaveCapture runs only when the dialog calls the function
    // it is given. Cancel key and delay are not passed in.
    CDlgCapture dlg({s.m_nHotKey, s.m_nModifier, s.m_nAreaType, s.m_nAreaWidth, s.m_nAreaHeight, s.m_nBackColor},
                    [] { theApp.m_settings.SaveCapture(); }, theApp.m_pMainWnd);
    if (CaptureSettingsRunner())
        CaptureSettingsRunner()(dlg);
    else
        dlg.exec();
}

bool CompositeToBitmap(const BYTE* rgb, int width, int height, Bitmap& out)
{
    if (!rgb || width <= 0 || height <= 0)
        return false;
    try {
        if (out.Create(width, height, 24) != BITMAP_SUCCESS)
            return false;
        for (int y = 0; y < height; ++y) {
            // Source rows are packed without padding: at width 5, row 2 starts at byte 30. The
            // cast comes first so the product is not computed in int, which 30000 by 30000 pixels
            // (2.7 billion bytes) would overflow.
            const BYTE* src = rgb + std::size_t(y) * width * 3;
            BYTE* dst = out.RowPtr(y);
            for (int x = 0; x < width; ++x) {
                // Red and blue change places, since the bitmap stores blue first: 10, 20, 30
                // becomes 30, 20, 10.
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void OnImageComposite()
{
    CPaintImage* first = ActiveImage();
    if (!first || !first->m_bmpDisplay.IsAllocated())
        return;
    CDlgBlend dlg(first, theApp.m_pMainWnd);
    // Browse: the program's open-image dialog, with its preview and the Open
    // command's file types, over the composite dialog.
    dlg.promptPath = [&dlg] {
        if (theApp.promptOpen)
            return theApp.promptOpen();
        // Qt separates file filters by two semicolons. A cancelled dialog yields an empty path.
        CDlgImageFile file(true, QString(), QString(), CPaintApp::OpenFilters().join(QStringLiteral(";;")), &dlg);
        return file.exec() == QDialog::Accepted ? file.ChosenPath() : QString();
    };
    const bool accepted = CompositeDialogRunner() ? CompositeDialogRunner()(dlg) : dlg.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    const imagecmd::CompositeResult& r = dlg.m_result;
    // CompositeToBitmap gets a bare pointer without a length, so the buffer is measured here: 100
    // by 50 needs 15000 bytes. A negative side counts as 0 instead of wrapping to a huge size;
    // CompositeToBitmap then refuses it.
    if (r.pixels.size() < std::size_t(std::max(0, r.width)) * std::max(0, r.height) * 3)
        return;
    Bitmap bmp;
    if (!CompositeToBitmap(r.pixels.data(), r.width, r.height, bmp))
        return;
    OpenBitmapAsDocument(std::move(bmp), UNDO_NEW_IMAGE);
}

// The result tells whether the id belongs here, not whether the command is enabled.
bool UpdateImageSourceCommand(CCmdUI& cmdUI)
{
    switch (cmdUI.m_nID) {
    case ID_EDIT_PASTE_NEW: cmdUI.Enable(theApp.m_pMainWnd && theApp.m_pMainWnd->m_bClipFull); return true;
    case ID_EDIT_PASTE_FROM_CLIPBOARD: cmdUI.Enable(CPaintImage::CanPasteDib()); return true;
    case ID_PURGE_CLIPBOARD: cmdUI.Enable(TheSystemClipboard().HasAnyFormat()); return true;
    case ID_CAPTURE_FULL_SCREEN:
    case ID_CAPTURE_WINDOW:
    case ID_CAPTURE_CLIENT:
    case ID_CAPTURE_OBJECT:
    case ID_CAPTURE_REGION:
    case ID_CAPTURE_CURSOR:
    case ID_CAPTURE_MENU:
    case ID_CAPTURE_SETTINGS:
    // These stay enabled throughout; OnCaptureCommand checks for a readable screen and
    // OnImageComposite for an active image when they run.
    case ID_IMAGE_MERGE: cmdUI.Enable(TRUE); return true;
    default: return false;
    }
}
