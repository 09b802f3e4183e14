/*
 * Keeps undo and redo for an image as two lists of steps, newest at the front.
 * RecordImageSnapshot() must run before the image is changed, as it stores the picture that undo
 * brings back. Undo and redo are one transfer with the lists exchanged.
 */
#include "view/undo_bridge.h"

#include <utility>

#include "image/paint_image.h"
#include "image/undo_step.h"

namespace {

struct SnapshotStep : UndoStep {
    Bitmap display;
};

void Restore(CPaintImage& image, UndoStep& step)
{
    if (auto* snap = dynamic_cast<SnapshotStep*>(&step)) {
        // After the swap the step holds the picture just replaced, so it serves the opposite
        // direction next.
        std::swap(image.m_bmpDisplay, snap->display);
        image.m_bmpBase.Copy(image.m_bmpDisplay);
        // The snapshot may differ in size from the picture it replaces.
        image.m_nWidth = image.m_bmpDisplay.GetWidth();
        image.m_nHeight = image.m_bmpDisplay.GetHeight();
    }
}

bool Transfer(CPaintImage& image, std::list<std::unique_ptr<UndoStep>>& from,
              std::list<std::unique_ptr<UndoStep>>& to)
{
    if (from.empty())
        return false;
    std::unique_ptr<UndoStep> step = std::move(from.front());
    from.pop_front();
    Restore(image, *step);
    to.push_front(std::move(step));
    return true;
}

} // namespace

bool HistoryUndo(CPaintImage& image) { return Transfer(image, image.m_undoList, image.m_redoList); }
bool HistoryRedo(CPaintImage& image) { return Transfer(image, image.m_redoList, image.m_undoList); }

std::string HistoryActionName(int code)
{
    switch (code) {
    case 0: return "새 이미지";
    case 1: return "열기";
    default: return "작업 " + std::to_string(code);
    }
}

// Codes outside 0 to 23 share icon 0.
int HistoryActionIcon(int code) { return code >= 0 && code < 24 ? code : 0; }

void RecordImageSnapshot(CPaintImage& image, int code)
{
    auto step = std::make_unique<SnapshotStep>();
    step->nCode = code;
    step->display = image.m_bmpDisplay;
    step->nBytes = step->display.DataSize();
    // Undone steps no longer follow from the picture once a new action starts.
    image.m_redoList.clear();
    image.m_undoList.push_front(std::move(step));
    image.m_nHistoryIndex = int(image.m_undoList.size()) - 1;
}
