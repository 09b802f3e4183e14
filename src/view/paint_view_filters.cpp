// The view's whole-image commands: each records one undo step of the whole
// image with its history code before anything changes, runs the filter on
// the image (its floating selection, when there is one), merges the result
// into the displayed image and repaints. The History panel follows through
// the image observer.
#include <cinttypes>
#include <cstdio>
#include <new>

#include <QString>

#include "filterdlg/filter_dialogs.h"
#include "filters/filter_commands.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "string_ids.h"
#include "view/paint_view.h"

namespace {

// The commands that run now: no dialog, or nothing but the merge.
bool RunsWithoutDialog(const filters::FilterDescriptor& cmd)
{
    return cmd.kind == filters::FilterCommandKind::Simple || cmd.kind == filters::FilterCommandKind::Inert;
}

// The commands whose dialog exists.
bool RunsWithDialog(const filters::FilterDescriptor& cmd)
{
    return (cmd.kind == filters::FilterCommandKind::Dialog || cmd.kind == filters::FilterCommandKind::DialogWrites ||
            cmd.kind == filters::FilterCommandKind::Camera) &&
           HasFilterDialog(cmd.nID);
}

} // namespace

void CPaintView::MergeFloatingResult()
{
    if (CPaintImage* image = GetViewImage())
        filters::MergeFloatingResult(*image);
}

void CPaintView::OnFilterBlur() { OnSimpleFilter(ID_FILTER_BLUR); }

void CPaintView::OnSimpleFilter(UINT id)
{
    CPaintImage* image = GetViewImage();
    const filters::FilterDescriptor* cmd = filters::FindFilterCommand(id);
    if (!HasPixels(image) || !cmd || !RunsWithoutDialog(*cmd))
        return;
    const int width = image->m_bmpDisplay.GetWidth();
    const int height = image->m_bmpDisplay.GetHeight();
    const UndoStep* newestBefore = NewestUndoStep(*image);
    bool outOfMemory = false;
    {
        WaitCursor wait(*this);
        filters::RunSimpleFilterCommand(
            *image, id,
            [&](CPaintImage& img, int code) {
                if (!SaveUndoRect(&img, 0, 0, width, height, code))
                    throw std::bad_alloc(); // no step, no change
            },
            &outOfMemory);
    }
    Invalidate();
    if (outOfMemory)
        ReportRefused(newestBefore);
}

void CPaintView::OnFilterDialog(UINT id)
{
    CPaintImage* image = GetViewImage();
    const filters::FilterDescriptor* cmd = filters::FindFilterCommand(id);
    if (!HasPixels(image) || !cmd || !RunsWithDialog(*cmd))
        return;
    std::unique_ptr<CDlgFilterPreview> dlg;
    try {
        dlg = CreateFilterDialog(id, image, window());
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(true); // the dialog could not open: nothing was done
        return;
    }
    if (!dlg || dlg->exec() != QDialog::Accepted)
        return;
    const UndoStep* newestBefore = NewestUndoStep(*image);
    bool done = true;
    {
        WaitCursor wait(*this);
        // The step holds the image as it was before the dialog's values
        // (or a dialog that writes the image itself) change it.
        done = RunRecorded(*image, [] {}, [&] {
            dlg->ApplyToImage([&](CPaintImage& img, int code) {
                if (!SaveUndoRect(&img, 0, 0, img.m_bmpDisplay.GetWidth(), img.m_bmpDisplay.GetHeight(), code))
                    throw std::bad_alloc(); // no step, no change
            });
        });
    }
    dlg.reset();
    Invalidate();
    if (!done)
        ReportRefused(newestBefore);
}

void CPaintView::OnCameraEnhance() { OnFilterDialog(ID_COLOR_CAMERA_ENHANCE); }

void CPaintView::OnColorCount()
{
    CPaintImage* image = GetViewImage();
    if (!HasPixels(image))
        return;
    std::int64_t count = 0;
    {
        WaitCursor wait(*this);
        count = image->m_bmpDisplay.GetColorCount();
    }
    if (count == BITMAP_ERROR_NO_MEMORY) {
        ReportOutOfMemory(true); // counting changes nothing
        return;
    }
    if (count < 0)
        return; // nothing to count
    char number[32];
    std::snprintf(number, sizeof number, "%" PRId64, count);
    const QString text = LoadQString(IDS_COLOR_COUNT).arg(QString::fromLatin1(number));
    MessageBox(text.toStdString(), MB_OK);
}

bool CPaintView::HasImageCommandHandler(UINT id)
{
    if (id == ID_IMAGE_COLOR_COUNT || HasImageDialogCommandHandler(id))
        return true;
    const filters::FilterDescriptor* cmd = filters::FindFilterCommand(id);
    return cmd && (RunsWithoutDialog(*cmd) || RunsWithDialog(*cmd));
}

bool CPaintView::OnImageCommand(UINT id)
{
    if (OnImageDialogCommand(id))
        return true;
    if (id == ID_IMAGE_COLOR_COUNT) {
        OnColorCount();
        return true;
    }
    if (id == ID_FILTER_BLUR) {
        OnFilterBlur();
        return true;
    }
    if (!HasImageCommandHandler(id))
        return false;
    if (id == ID_COLOR_CAMERA_ENHANCE)
        OnCameraEnhance();
    else if (RunsWithoutDialog(*filters::FindFilterCommand(id)))
        OnSimpleFilter(id);
    else
        OnFilterDialog(id);
    return true;
}

bool CPaintView::OnUpdateImageCommand(CCmdUI& cmdUI)
{
    if (OnUpdateImageDialogCommand(cmdUI))
        return true;
    if (cmdUI.m_nID != ID_IMAGE_COLOR_COUNT && !filters::FindFilterCommand(cmdUI.m_nID))
        return false;
    // A command without a handler stays off.
    cmdUI.Enable(HasImageCommandHandler(cmdUI.m_nID) && HasPixels(GetViewImage()));
    return true;
}
