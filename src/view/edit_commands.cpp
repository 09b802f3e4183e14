// The view's canvas rotate and flip commands, the selection flips, and the
// Edit menu's clear, cut, copy and paste into the window. The pixel work is in
// image/canvas_transform and image/edit_ops; here the commands find their
// image, the internal clipboard and the windows to refresh.
#include <cstring>
#include <new>
#include <vector>

#include "image/canvas_transform.h"
#include "image/edit_ops.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "platform/message_sink.h"
#include "image/text_mask.h"
#include "image/undo.h"
#include "platform/fonts_qt.h"
#include "platform/string_table.h"
#include "string_ids.h"
#include "tools/text_render.h"
#include "tools/transform_tools.h"
#include "view/dlg_text_input.h"
#include "tools/tool_options.h"
#include "view/paint_view.h"
#include "view/view_shell_hooks.h"

namespace {

// The clipboard of a view without a main frame around it.
struct OwnClip {
    Bitmap bitmap;
    // One byte for each bitmap pixel, width times height in all.
    std::vector<BYTE> mask;
    // False until the first copy is stored; nothing sets it back.
    bool full = false;
};
// One clip for all views that use the default hooks, so a copy in one can be pasted in another.
OwnClip& LocalClip()
{
    static OwnClip clip;
    return clip;
}

// Looks the option up at each call, so a changed setting applies to the next cut or clear.
BOOL KeepCopy() { return CurrentToolOptions().GetValue({"Move", "Keep"}) != 0 ? TRUE : FALSE; }

} // namespace

// ------------------------------------------------------------------ default clipboard

void ViewShellHooks::SetInternalClip(const Bitmap& bmp, const BYTE* mask, int, int)
{
    OwnClip& clip = LocalClip();
    clip.bitmap = bmp;
    // Both sides are widened before multiplying, so a large bitmap cannot overflow int. A null
    // mask means the whole bitmap counts, and every byte becomes 255.
    const std::size_t n = std::size_t(bmp.GetWidth()) * std::size_t(bmp.GetHeight());
    if (mask)
        clip.mask.assign(mask, mask + n);
    else
        clip.mask.assign(n, 255);
    // Set last: if the first copy runs out of memory above, the clip still reads as empty.
    clip.full = true;
}

bool ViewShellHooks::GetInternalClip(const Bitmap** bmp, const BYTE** mask) const
{
    // The pointers handed out lead into the stored clip, so they are good only until the next
    // SetInternalClip. When the clip is empty they are left as they were.
    const OwnClip& clip = LocalClip();
    if (!clip.full)
        return false;
    *bmp = &clip.bitmap;
    *mask = clip.mask.data();
    return true;
}

// ------------------------------------------------------------------ command table

bool CPaintView::HasEditCommandHandler(UINT id)
{
    // Lists the same ids as OnEditCommand; a new command has to be added to both.
    switch (id) {
    case ID_IMAGE_ROTATE_LEFT:
    case ID_IMAGE_ROTATE_RIGHT:
    case ID_IMAGE_ROTATE_180:
    case ID_IMAGE_FLIP_HORZ:
    case ID_IMAGE_FLIP_VERT:
    case ID_IMAGE_FLIP_SELECTION_HORZ:
    case ID_IMAGE_FLIP_SELECTION_VERT:
    case ID_EDIT_ERASE:
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE_INTO:
        return true;
    default:
        return false;
    }
}

bool CPaintView::OnEditCommand(UINT id)
{
    switch (id) {
    case ID_IMAGE_ROTATE_LEFT: OnRotateLeft(); return true;
    case ID_IMAGE_ROTATE_RIGHT: OnRotateRight(); return true;
    case ID_IMAGE_ROTATE_180: OnRotate180(); return true;
    case ID_IMAGE_FLIP_HORZ: OnFlipCanvasHorz(); return true;
    case ID_IMAGE_FLIP_VERT: OnFlipCanvasVert(); return true;
    case ID_IMAGE_FLIP_SELECTION_HORZ: OnFlipSelectionHorz(); return true;
    case ID_IMAGE_FLIP_SELECTION_VERT: OnFlipSelectionVert(); return true;
    case ID_EDIT_ERASE: OnEditClear(); return true;
    case ID_EDIT_CUT: OnEditCut(); return true;
    case ID_EDIT_COPY:
        // OnEditCopy has no result to report, so running out of memory arrives here as an
        // exception.
        try {
            OnEditCopy();
        } catch (const std::bad_alloc&) {
            ReportOutOfMemory(true); // a copy changes nothing
        }
        return true;
    case ID_EDIT_PASTE_INTO: OnPasteInto(); return true;
    default: return false;
    }
}

bool CPaintView::OnUpdateEditCommand(CCmdUI& cmdUI)
{
    if (cmdUI.m_nID == ID_EDIT_PASTE_INTO) {
        OnUpdatePasteInto(cmdUI);
        return true;
    }
    return false; // the others are always enabled
}

// ------------------------------------------------------------------ rotate and flip

void CPaintView::TransformCanvasCommand(int op)
{
    CPaintImage* image = GetViewImage();
    if (!HasPixels(image))
        return;
    const CanvasOp canvasOp = static_cast<CanvasOp>(op);
    // Noted before the work begins, because ReportRefused gets it to tell where the undo list
    // stood. The other changing commands follow the same pattern.
    const UndoStep* newestBefore = NewestUndoStep(*image);
    BOOL done = FALSE;
    {
        // The inner block ends the wait cursor before a message can appear.
        WaitCursor wait(*this);
        done = TransformCanvas(*image, canvasOp);
    }
    if (!done) {
        Invalidate();
        ReportRefused(newestBefore);
        return;
    }
    // Only a turn that exchanges width and height, such as 640 x 480 to 480 x 640, needs the
    // layout redone; for the other operations the repaint below is enough.
    if (SwapsSize(canvasOp)) {
        // New scroll sizes, the frame refitted and its caption's size.
        if (CViewDocument* doc = GetDocument())
            doc->UpdateAllViews(nullptr, 0);
        ShrinkFrameToImage();
        RefreshRulers();
    }
    Invalidate();
}

// The operation travels as an int and is cast back without a check, so only CanvasOp values may be
// passed.
void CPaintView::OnRotateLeft() { TransformCanvasCommand(int(CanvasOp::RotateLeft)); }
void CPaintView::OnRotateRight() { TransformCanvasCommand(int(CanvasOp::RotateRight)); }
void CPaintView::OnRotate180() { TransformCanvasCommand(int(CanvasOp::Rotate180)); }
void CPaintView::OnFlipCanvasHorz() { TransformCanvasCommand(int(CanvasOp::FlipHorz)); }
void CPaintView::OnFlipCanvasVert() { TransformCanvasCommand(int(CanvasOp::FlipVert)); }

void CPaintView::FlipSelectionCommand(bool horizontal)
{
    CPaintImage* image = GetViewImage();
    if (!HasPixels(image))
        return;
    // The flip works on a floating selection; without one the user is told and no undo step is
    // recorded.
    if (!image->HasFloatingSelection()) {
        MessageBox(kNoSelectionMessage, MB_OK);
        return;
    }
    const UndoStep* newestBefore = NewestUndoStep(*image);
    bool done = false;
    {
        WaitCursor wait(*this);
        // The merge can be refused too: the step is then taken back and the
        // rows it ended come back with it.
        done = RunRecorded(
            *image,
            [&] {
                // The step covers the whole canvas, not just the selection. SaveUndoRect reports
                // failure by its result, and the exception passes that on to RunRecorded.
                if (!SaveUndoRect(image, 0, 0, image->m_nWidth, image->m_nHeight,
                                  horizontal ? UNDO_FLIP_SELECTION_HORZ : UNDO_FLIP_SELECTION_VERT))
                    throw std::bad_alloc(); // no step, no change
            },
            [&] {
                if (horizontal)
                    image->FlipSelectionHorz();
                else
                    image->FlipSelectionVert();
                // Merging inside the recorded change lets the flip and the merge be undone as one
                // step. The flip comes first, while the selection still floats.
                MergeFloatingResult();
            });
    }
    Invalidate();
    // Reported after the repaint was requested and the wait cursor is gone.
    if (!done)
        ReportRefused(newestBefore);
}

void CPaintView::OnFlipSelectionHorz() { FlipSelectionCommand(true); }
void CPaintView::OnFlipSelectionVert() { FlipSelectionCommand(false); }

// ------------------------------------------------------------------ clear, cut, copy, paste

void CPaintView::OnEditCopy()
{
    CPaintImage* image = GetViewImage();
    if (!HasPixels(image))
        return;
    WaitCursor wait(*this);
    // The source supplies the bitmap and mask together, and the clip takes both from it so that
    // they match in size.
    const ClipSource src = GetClipSource(*image);
    ViewShellHooks& hooks = CurrentViewShellHooks();
    hooks.SetInternalClip(*src.bitmap, src.mask, image->m_nBitsPerPixel, image->m_nColorMode);
    // Offers the size of the copied piece, not of the whole image, for the next new image: copying
    // 300 x 200 pixels proposes 300 by 200.
    hooks.SetNewImageProposal(src.bitmap->GetWidth(), src.bitmap->GetHeight(), image->m_nColorMode);
}

void CPaintView::OnEditCut()
{
    CPaintImage* image = GetViewImage();
    if (!HasPixels(image))
        return;
    // The copy has to be taken before the pixels are replaced by the background colour.
    OnEditCopy();
    const UndoStep* newestBefore = NewestUndoStep(*image);
    BOOL done = FALSE;
    {
        WaitCursor wait(*this);
        done = CutToBackground(*image, g_crBackground(), KeepCopy());
    }
    Invalidate();
    if (!done)
        ReportRefused(newestBefore);
}

// Like a cut without the copy: the internal clipboard keeps what it held.
void CPaintView::OnEditClear()
{
    CPaintImage* image = GetViewImage();
    if (!HasPixels(image))
        return;
    const UndoStep* newestBefore = NewestUndoStep(*image);
    BOOL done = FALSE;
    {
        WaitCursor wait(*this);
        done = ClearToBackground(*image, g_crBackground(), KeepCopy());
    }
    Invalidate();
    if (!done)
        ReportRefused(newestBefore);
}

void CPaintView::OnUpdatePasteInto(CCmdUI& cmdUI)
{
    const Bitmap* bmp = nullptr;
    const BYTE* mask = nullptr;
    // The pointers are only there to satisfy the call; whether a clip exists decides if the
    // command is enabled.
    cmdUI.Enable(CurrentViewShellHooks().GetInternalClip(&bmp, &mask) ? TRUE : FALSE);
}

void CPaintView::OnPasteInto()
{
    CPaintImage* image = GetViewImage();
    const Bitmap* bmp = nullptr;
    const BYTE* mask = nullptr;
    // The clip is asked for again here instead of relying on the menu state, and a null bitmap
    // ends the command even if the hooks report a clip. The mask is passed on unchecked.
    if (!HasPixels(image) || !CurrentViewShellHooks().GetInternalClip(&bmp, &mask) || !bmp)
        return;
    const UndoStep* newestBefore = NewestUndoStep(*image);
    BOOL done = FALSE;
    {
        WaitCursor wait(*this);
        // Runs while the clip's pointers are still valid, as nothing stores a new clip in between.
        done = PasteAsFloating(*image, *bmp, mask, TRUE);
    }
    Invalidate();
    if (!done)
        ReportRefused(newestBefore);
}

// ------------------------------------------------------------------ text insertion

void CPaintView::InsertText(CPoint client)
{
    CPaintImage* image = GetViewImage();
    if (!HasPixels(image))
        return;
    // The click is converted before the dialog opens, so the text goes where the user clicked even
    // if the view has moved since.
    const CPoint at = ClientToImage(client);
    // A new dialog for each click, so every insertion starts from the default font and an empty
    // text.
    CDlgTextInput dlg(nullptr);
    if (RunTextDialog(dlg) != IDOK)
        return;
    TextStyle style;
    // The settings are read from the closed dialog's members, which its handlers kept up to date;
    // Cancel has already returned above.
    style.face = MapFontFace(dlg.m_strFontName).toStdString();
    style.nSize = dlg.m_nSize;
    style.bBold = dlg.m_bBold;
    style.bItalic = dlg.m_bItalic;
    style.bUnderline = dlg.m_bUnderline;
    style.bStrikeOut = dlg.m_bStrikeOut;
    style.bAntialias = dlg.m_bAntialias;
    // Nothing to select (no text, a click beside the image) records nothing.
    const TextSamples samples = RenderTextSamples(style, dlg.m_strText.toStdString());
    // Repaints only when a selection was really inserted.
    if (InsertTextSelection(*image, at.x, at.y, samples))
        Invalidate();
}
