// The view's Select menu: select all, deselect, inverse and the four
// commands that ask for a number first; and the frame set-up of the
// selection transform commands.
#include <functional>
#include <string>

#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/message_sink.h"
#include "tools/selection_commands.h"
#include "tools/selection_tools.h"
#include "tools/transform_tools.h"
#include "view/paint_view.h"
#include "view/selection_dialogs.h"

namespace {

// The static lives inside the function, so it exists by its first use whatever the start-up order,
// and the returned reference lets the setter replace it. It is empty until a runner is set.
std::function<bool(CDlgSelectionValue&)>& DialogRunner()
{
    static std::function<bool(CDlgSelectionValue&)> runner;
    return runner;
}

// A runner that is set stands in for exec() entirely: its true counts as OK, its false as Cancel.
bool RunDialog(CDlgSelectionValue& dlg)
{
    if (DialogRunner())
        return DialogRunner()(dlg);
    return dlg.exec() == QDialog::Accepted;
}

bool IsSelectCommand(UINT id)
{
    switch (id) {
    case ID_SELECT_ALL:
    case ID_SELECT_NONE:
    case ID_SELECT_INVERSE:
    case ID_SELECT_FEATHER:
    case ID_SELECT_BORDER:
    case ID_SELECT_EXPAND:
    case ID_SELECT_CONTRACT: return true;
    default: return false;
    }
}

} // namespace

void SetSelectionDialogRunner(std::function<bool(CDlgSelectionValue&)> runner) { DialogRunner() = std::move(runner); }

bool CPaintView::HasSelectionCommandHandler(UINT id) { return IsSelectCommand(id); }

bool CPaintView::OnUpdateSelectionCommand(CCmdUI& cmdUI)
{
    if (!IsSelectCommand(cmdUI.m_nID))
        return false;
    const CPaintImage* image = GetViewImage();
    const bool hasImage = HasPixels(image);
    // Select all needs just an image; the other commands also need a selection that is on. The
    // hasImage test comes first because image is dereferenced after it.
    cmdUI.Enable(hasImage && (cmdUI.m_nID == ID_SELECT_ALL || image->SelectionOn()));
    return true;
}

// False means the id is not a Select command. A view without a picture and a cancelled dialog both
// give true, and neither repaints.
bool CPaintView::OnSelectionCommand(UINT id)
{
    if (!IsSelectCommand(id))
        return false;
    CPaintImage* image = GetViewImage();
    if (!image || !image->m_bmpDisplay.IsAllocated())
        return true;
    BOOL done = TRUE;
    std::string message;
    const UndoStep* newestBefore = NewestUndoStep(*image);
    // Runs f under the wait cursor and ends the cursor on both ways out, so an exception from f
    // cannot leave it on; the exception is then passed on.
    auto wait = [this](auto&& f) {
        BeginWaitCursor();
        try {
            f();
        } catch (...) {
            EndWaitCursor();
            throw;
        }
        EndWaitCursor();
    };
    switch (id) {
    case ID_SELECT_ALL: done = SelectAllImage(*image); break;
    case ID_SELECT_NONE: done = DeselectImage(*image, true); break;
    case ID_SELECT_INVERSE: done = InverseSelection(*image); break;
    case ID_SELECT_FEATHER: {
        CDlgFeather dlg;
        if (!RunDialog(dlg))
            return true;
        wait([&] { done = FeatherSelection(*image, dlg.GetValue()); });
        break;
    }
    case ID_SELECT_BORDER: {
        CDlgBorder dlg;
        if (!RunDialog(dlg))
            return true;
        done = BorderSelection(*image, dlg.GetValue(), &message);
        break;
    }
    case ID_SELECT_EXPAND: {
        CDlgExpand dlg;
        if (!RunDialog(dlg))
            return true;
        wait([&] { done = ExpandSelection(*image, dlg.GetValue()); });
        break;
    }
    case ID_SELECT_CONTRACT: {
        CDlgContract dlg;
        if (!RunDialog(dlg))
            return true;
        wait([&] { done = ContractSelection(*image, dlg.GetValue()); });
        break;
    }
    default: break;
    }
    // A message, which BorderSelection alone is given the means to set, takes the place of the
    // refusal report, so the two never appear together.
    if (!message.empty())
        AfxMessageBox(message, MB_OK);
    else if (!done)
        ReportRefused(newestBefore); // a command refused short of memory
    Invalidate();
    return true;
}

void CPaintView::DrawTransformFrame()
{
    // The active view is preferred to this one, and its own image and overlay are used together.
    CPaintView* view = GetActiveView() ? GetActiveView() : this;
    CPaintImage* image = view->GetViewImage();
    if (!image || !image->m_bmpDisplay.IsAllocated())
        return;
    // A failed set-up clears the key, so no earlier frame stays on the picture.
    if (!SetUpTransformFrame(*view, *image))
        view->Overlay().Clear(OverlayKey::kTransform);
}
