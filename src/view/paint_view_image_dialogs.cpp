// The view's commands that run an image dialog: fill, image size, canvas
// size, the colour modes, the palette and the brush tip editor. Each records its one history step
// before the image changes (the dialog's OK does it for the two size
// commands) and repaints; Cancel changes nothing.
#include <QMessageBox>

#include "image/global_colors.h"
#include "image/history_code.h"
#include "image/image_commands.h"
#include "image/paint_image.h"
#include "panels/dlg_brush_tip_qt.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "string_ids.h"
#include "view/dlg_canvas_size.h"
#include "view/dlg_color_mode.h"
#include "view/dlg_fill.h"
#include "view/dlg_image_size.h"
#include "view/paint_view.h"
#include "view/view_shell_hooks.h"

namespace {

// Gives the imagecmd mode for a colour mode command and -1 for every other id. The handlers below
// take a result of 0 or more to mean a mode command, so a new mode needs its case here before it
// can be enabled or run.
int ModeOf(UINT id)
{
    switch (id) {
    case ID_MODE_BITMAP: return imagecmd::MODE_BITMAP;
    case ID_MODE_16_COLORS: return imagecmd::MODE_16;
    case ID_MODE_256_COLORS: return imagecmd::MODE_256;
    case ID_MODE_GRAYSCALE: return imagecmd::MODE_GRAY;
    case ID_MODE_RGB: return imagecmd::MODE_RGB;
    default: return -1;
    }
}

} // namespace

void CPaintView::OnEditFill()
{
    CPaintImage* image = GetViewImage();
    if (!HasPixels(image))
        return;
    CDlgFill dlg(window());
    if (dlg.exec() != QDialog::Accepted)
        return;
    const COLORREF color = imagecmd::FillColor(dlg.m_nContents, g_crForeground(), g_crBackground());
    // Must be read before the fill, which may add a step of its own; a refused fill hands this
    // earlier state to ReportRefused.
    const UndoStep* newestBefore = NewestUndoStep(*image);
    BeginWaitCursor();
    const bool done = imagecmd::FillImage(*image, color, dlg.m_nMode, dlg.m_nOpacity);
    EndWaitCursor();
    Invalidate();
    if (!done)
        ReportRefused(newestBefore);
}

void CPaintView::OnImageSize()
{
    CPaintImage* image = GetViewImage();
    if (!HasPixels(image))
        return;
    CDlgImageSize dlg(image, window());
    if (dlg.exec() == QDialog::Accepted)
        Invalidate();
}

void CPaintView::OnCanvasSize()
{
    CPaintImage* image = GetViewImage();
    if (!HasPixels(image))
        return;
    CDlgCanvasSize dlg(image, g_crBackground(), window());
    if (dlg.exec() == QDialog::Accepted)
        Invalidate();
}

// Some target modes ask first: grayscale wants a confirmation, 16 and 256 colours open the index
// colour dialog, while bitmap and RGB convert at once with flags 0. Picking the mode the image
// already has does nothing.
void CPaintView::OnColorMode(UINT id)
{
    CPaintImage* image = GetViewImage();
    const int mode = ModeOf(id);
    if (!HasPixels(image) || mode < 0 || image->m_nColorMode == mode)
        return;
    std::uint32_t flags = 0;
    if (mode == imagecmd::MODE_GRAY) {
        if (MessageBox(LoadStringRes(IDS_GRAYSCALE_CONFIRM), MB_OKCANCEL | MB_ICONERROR) != IDOK)
            return;
    } else if (mode == imagecmd::MODE_16 || mode == imagecmd::MODE_256) {
        // The dialog takes bits per pixel, not a count of colours: 4 bits give 16 colours, 8 bits
        // give 256.
        CDlgIndexColor dlg(mode == imagecmd::MODE_16 ? 4 : 8, window());
        if (dlg.exec() != QDialog::Accepted)
            return;
        flags = dlg.m_dwPalette | dlg.m_dwDither;
    }
    const UndoStep* newestBefore = NewestUndoStep(*image);
    BeginWaitCursor();
    const bool done = imagecmd::ConvertColorMode(*image, mode, flags, UNDO_COLOR_MODE);
    EndWaitCursor();
    // Title and picture are refreshed even after a refused conversion, before the refusal is
    // reported.
    CurrentViewShellHooks().UpdateFrameTitle(this);
    Invalidate();
    if (!done)
        ReportRefused(newestBefore);
}

void CPaintView::OnEditPalette()
{
    CPaintImage* image = GetViewImage();
    if (!image)
        return;
    // The image's own table: the globals follow the active view, this is the view's image.
    const std::vector<RGBQUAD>& table = image->m_paletteTable;
    // Flattens the table to three bytes per entry in red, green, blue order, unlike RGBQUAD, which
    // stores blue first and has a fourth byte. A table of 16 entries becomes 48 bytes.
    std::vector<BYTE> colors;
    colors.reserve(table.size() * 3);
    for (const RGBQUAD& q : table) {
        colors.push_back(q.rgbRed);
        colors.push_back(q.rgbGreen);
        colors.push_back(q.rgbBlue);
    }
    CDlgPalette dlg(colors, unsigned(table.size()), window());
    dlg.exec();
}

void CPaintView::OnEditBrush()
{
    CDlgBrushTip dlg(window());
    dlg.exec();
}

// Names the same ids as the switch in OnImageDialogCommand. OnUpdateImageDialogCommand relies on
// it to know its own commands, so an id added in one place must be added in the other.
bool CPaintView::HasImageDialogCommandHandler(UINT id)
{
    return id == ID_EDIT_FILL || id == ID_IMAGE_RESIZE || id == ID_IMAGE_CANVAS_SIZE || ModeOf(id) >= 0
           || id == ID_COLOR_EDIT_PALETTE || id == ID_EDIT_GRADIENT || id == ID_EDIT_BRUSH;
}

// True means the id belongs to this group, not that the image changed: a cancelled dialog or a
// view without pixels still gives true.
bool CPaintView::OnImageDialogCommand(UINT id)
{
    switch (id) {
    case ID_EDIT_FILL: OnEditFill(); return true;
    case ID_IMAGE_RESIZE: OnImageSize(); return true;
    case ID_IMAGE_CANVAS_SIZE: OnCanvasSize(); return true;
    case ID_COLOR_EDIT_PALETTE: OnEditPalette(); return true;
    case ID_EDIT_GRADIENT: CurrentViewShellHooks().EditGradient(); return true;
    case ID_EDIT_BRUSH: OnEditBrush(); return true;
    default:
        if (ModeOf(id) < 0)
            return false;
        OnColorMode(id);
        return true;
    }
}

bool CPaintView::OnUpdateImageDialogCommand(CCmdUI& cmdUI)
{
    const UINT id = cmdUI.m_nID;
    if (!HasImageDialogCommandHandler(id))
        return false;
    CPaintImage* image = GetViewImage();
    // HasPixels must stay first in these tests, since image is dereferenced after it. The last
    // branch is left with fill, image size and canvas size.
    if (ModeOf(id) >= 0)
        cmdUI.Enable(HasPixels(image) && image->m_nColorMode != ModeOf(id));
    else if (id == ID_COLOR_EDIT_PALETTE)
        cmdUI.Enable(HasPixels(image) && image->m_bIndexed && !image->m_paletteTable.empty());
    else if (id == ID_EDIT_GRADIENT || id == ID_EDIT_BRUSH)
        cmdUI.Enable(TRUE);
    else
        cmdUI.Enable(HasPixels(image));
    return true;
}
