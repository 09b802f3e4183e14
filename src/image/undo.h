// The undo engine: the ways to record a change before making it, undo
// and redo, trimming to the history depth, and the table of history codes.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "image/history_code.h"
#include "image/mask.h"
#include "image/undo_step.h"
#include "platform/bitmap.h"
#include "platform/uninit_bytes.h"
#include "platform/wintypes.h"

class CPaintImage;

using UndoList = std::list<std::unique_ptr<UndoStep>>;

// What each kind of step keeps, and what its undo (or redo: restoring is a
// swap, so both directions alike) puts back. A restore either completes or,
// when memory runs out, changes nothing and gives 0.
//
// Rectangle step (SaveUndoRect: strokes, fills, filters): the pixels of a
// rectangle of the displayed image. Its undo swaps them back; the base
// follows the display there, except under a detached piece, whose base keeps
// what lies under it; a floating selection is lifted again from the restored
// pixels at its place, its flags unchanged.
struct RectPayload {
    // Rows of (right - left) * 3 bytes. A stroke records the whole image
    // this way, so the bytes are not cleared before they are copied in.
    UninitBytes pixels;
    // A step over the whole picture keeps it here instead, holding the
    // picture's own memory until either of them changes.
    Bitmap whole;
    int left = 0, top = 0, right = 0, bottom = 0;
};
// Mask step (SaveUndoMask: the selection commands and tools while no
// detached piece floats): the whole-image mask inside its box, no bytes when
// it was empty. Its undo writes the mask back and lifts its box again as an
// attached selection, or ends the selection for an empty mask.
struct MaskPayload {
    std::vector<BYTE> bytes;
    bool hasBytes = false;
    int left = 0, top = 0, width = 0, height = 0;
};
// Whole-state step (SaveUndoBitmap, and SaveUndoImage: paste, cut, clear,
// move, transforms, whole-picture steps, the selection commands while a
// detached piece floats): the displayed image with its size, the floating
// bitmap and mask with position and flags, the whole mask (none when it was
// empty), and the base where it differs from the display (under a detached
// piece). Its undo gives all of these back: a pasted piece floats again,
// still pasted, over what lay under it; size, mask box and composite
// rectangle follow.
struct BitmapSnapshot {
    Bitmap display;
    Bitmap floating;
    Mask mask;
    Mask floatMask;
    UninitBytes base; // rows of rcBase's width * 3
    CRect rcBase;
    bool selection = false, active = false, detached = false;
    int floatX = 0, floatY = 0, floatWidth = 0, floatHeight = 0;
};
// The colour-mode step (image/color_mode.cpp) keeps the whole state with the
// mode fields and the colour table and swaps all of it.

int RestoreRectStep(CPaintImage& image, RectPayload& payload);
int RestoreMaskStep(CPaintImage& image, MaskPayload& payload);
int RestoreBitmapStep(CPaintImage& image, BitmapSnapshot& payload);

// The recorders return FALSE, leaving the image and its history as they
// were, when memory runs out.
// Records the pixels of the rectangle (clamped to the image; the mask's box
// while a floating selection exists).
[[nodiscard]] BOOL SaveUndoRect(CPaintImage* image, int left, int top, int right, int bottom, int code);
// Records the whole state before a step that replaces the whole picture.
[[nodiscard]] BOOL SaveUndoImage(CPaintImage* image, int code);
// Records the whole-image mask inside its box.
[[nodiscard]] BOOL SaveUndoMask(CPaintImage* image, int code);
// Records the whole selection state: display, floating bitmap and mask, the
// mask, the base under a detached piece, position and flags.
[[nodiscard]] BOOL SaveUndoBitmap(CPaintImage* image, int code);
// Records before a selection step: the mask alone, or the whole selection
// state while a detached (pasted or moved) piece floats, since putting it
// down changes the base, which a mask step does not keep.
[[nodiscard]] BOOL SaveUndoSelection(CPaintImage* image, int code);

// The rows a new step ends (every redo row, and the oldest undo rows past
// the depth) while the operation it was recorded for runs, inside a
// KeepEndedRows: a take-back gives them back. The observers hear of the step
// and of the rows it ended once it stands.
struct EndedRows {
    UndoList redo;   // the redo list as it was
    UndoList oldest; // newest first: they go back at the end of the undo list
    const UndoStep* by = nullptr; // the step that ended them; null when none waits
    int index = 0;                // the History row before it, to go back to
    int scopes = 0;
};
// While one lives, a step pushed sets the rows it ends aside (EndedRows);
// when the outermost ends, the newest such step stands: those rows are freed
// and the observers told.
class KeepEndedRows {
public:
    explicit KeepEndedRows(CPaintImage& image) noexcept;
    ~KeepEndedRows();
    KeepEndedRows(const KeepEndedRows&) = delete;
    KeepEndedRows& operator=(const KeepEndedRows&) = delete;

private:
    CPaintImage& m_image;
};
// Frees the rows the waiting step set aside and tells the observers of it;
// nothing when no step waits.
void StandPushedStep(CPaintImage& image) noexcept;

// Ends every redo, trims to the depth, links a step without data at the head
// of the undo list and appends its History row. Returns the step. Inside a
// KeepEndedRows the ended rows are set aside instead, and the row appended
// once the step stands.
UndoStep* PushUndoStep(CPaintImage* image, int code);
// The same for a step of the caller's own kind; its code is set to code.
// Null, nothing changed, when memory runs out.
UndoStep* PushUndoStep(CPaintImage* image, int code, std::unique_ptr<UndoStep> step);
// The step SaveUndoRect records, of bitmap's pixels (the rectangle already
// clamped); throws std::bad_alloc.
std::unique_ptr<UndoStep> MakeRectUndoStep(const Bitmap& bitmap, int left, int top, int right, int bottom);
// Takes back the step recorded for an operation that then ran out of memory
// (UndoStep::TakeBack, which asks for no memory while the image keeps its
// shapes); rows the step set aside come back with it (EndedRows). Should
// the take-back be refused all the same, the step stays to be undone later and the observers hear that the whole image may have
// changed; false then. Never throws.
bool TakeBackLastStep(CPaintImage& image) noexcept;
// Drops the newest step without putting anything back (but the rows it set
// aside): for a step whose operation has not begun. Never throws.
void ForgetLastStep(CPaintImage& image) noexcept;
// The newest step of the undo list, null when it is empty.
UndoStep* NewestUndoStep(const CPaintImage& image);
// A step recorded at one event for an operation that runs then or at later
// ones (a command; a tool's press, then its moves, timer, release or commit):
// the one way a recorded step is made and taken back. While it is pending
// the rows the step ends stay aside (KeepEndedRows), so a take-back gives
// them back; End, or the destructor, lets it stand. A tool keeps one from
// its press until the press ends, which is before its image goes.
class PendingStep {
public:
    PendingStep() = default;
    ~PendingStep() { End(); }
    PendingStep(const PendingStep&) = delete;
    PendingStep& operator=(const PendingStep&) = delete;

    // Ends any step still pending, then runs record (std::bad_alloc when it
    // cannot) and has a step it pushed reserve its take-back. When memory
    // runs out, a step recorded on the way is taken back, nothing is pending
    // and the result is false.
    template <class Recorder>
    bool Record(CPaintImage& image, Recorder&& record);
    // Runs operation while a step is pending. When memory runs out in it
    // (std::bad_alloc), the newest step, when pushed since Record and still
    // pending, is taken back (TakeBackLastStep), nothing is pending any more
    // and the result is false; false too with nothing pending.
    template <class Operation>
    bool Run(Operation&& operation);
    // The step stands: the rows it ended are freed and the observers told
    // (at once unless an outer KeepEndedRows still holds the image).
    void End() noexcept;
    // The same, but a step whose operation changed nothing is taken back
    // (UndoStep::Unchanged): no History row, and the rows it ended return.
    void EndIfChanged() noexcept;
    // Takes the step back, for an operation that in the end did nothing.
    void TakeBack() noexcept { GiveUp(true); }

private:
    // Takes the newest step back (putBack) or forgets it, when it is one
    // pushed since Record that still waits, and ends.
    void GiveUp(bool putBack) noexcept;

    CPaintImage* m_image = nullptr;
    const UndoStep* m_before = nullptr; // the newest step before Record
    UndoStep* m_reserved = nullptr;
    std::optional<KeepEndedRows> m_keep;
};

template <class Recorder>
bool PendingStep::Record(CPaintImage& image, Recorder&& record)
{
    End();
    m_keep.emplace(image);
    m_image = &image;
    m_before = NewestUndoStep(image);
    bool recorded = false;
    try {
        record();
        if (UndoStep* now = NewestUndoStep(image); now && now != m_before) {
            recorded = true;
            now->Reserve(image);
            m_reserved = now;
        }
    } catch (const std::bad_alloc&) {
        // A step whose reserve was refused has changed nothing yet.
        GiveUp(!recorded);
        return false;
    }
    return true;
}

template <class Operation>
bool PendingStep::Run(Operation&& operation)
{
    if (!m_image)
        return false;
    try {
        operation();
    } catch (const std::bad_alloc&) {
        GiveUp(true);
        return false;
    }
    return true;
}

// Runs record, then operation (PendingStep). When memory runs out in either,
// the result is false and a step recorded on the way is taken back
// (TakeBackLastStep), so the image and its history, redo rows and oldest row
// too, are as they were: the step reserves what its take-back needs before
// the operation runs. Only an operation that leaves the image in shapes the
// step did not record can have its take-back refused as well; the step then
// stays, to be undone later, and a caller tells the two apart by whether
// NewestUndoStep is still the one from before. (A template: wrapping the
// callables could itself run out of memory.)
template <class Record, class Operation>
bool RunRecorded(CPaintImage& image, Record&& record, Operation&& operation)
{
    PendingStep step;
    return step.Record(image, record) && step.Run(operation);
}

// Undo and redo of the newest step; each moves m_nHistoryIndex one row and
// tells the observers once the step has moved (an observer short of memory
// does not undo it). FALSE, and nothing changes, when the list is empty or
// when memory runs out (the step stays where it was, to be tried again);
// neither throws.
BOOL UndoLastStep(CPaintImage* image);
BOOL RedoLastStep(CPaintImage* image);
// Undoes or redoes step by step until m_nHistoryIndex is row (clamped to the
// rows). FALSE when a step cannot be restored for want of memory: the steps
// already taken are taken back as far as memory allows.
BOOL JumpToHistoryRow(CPaintImage* image, int row);
// The common body of the two: restores the head of from, moves it to the
// head of to, sets the history row and tells the observers. FALSE on an
// empty from-list and when the restore ran out of memory, which leaves image
// and lists unchanged and tells nobody.
BOOL TransferUndoStep(CPaintImage* image, UndoList& from, UndoList& to, int direction);
// Drops the oldest steps beyond the history depth (0 keeps every step).
void TrimUndoList(CPaintImage* image);
// Drops the History rows after the current one, appends the newest step's row
// and makes it current.
void UpdateHistoryList(CPaintImage* image);
// Releases every step of a list and empties it.
void FreeUndoList(CPaintImage* image, int reason, UndoList& list);

// Bytes held by the steps of a list.
std::size_t UndoListBytes(const UndoList& list);

constexpr int kUndoActionCount = kHistoryCodeCount;
struct UndoActionInfoEntry {
    int nCode;
    int nIcon;        // index into the History panel's icons, 0..41
    const char* name; // UTF-8
};
extern const UndoActionInfoEntry UndoActionInfo[kUndoActionCount];
// Empty text and icon 0 for a code no entry has.
std::string GetUndoActionName(int code);
int GetUndoActionIcon(int code);
