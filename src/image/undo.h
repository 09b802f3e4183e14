// The undo engine: the four ways to record a change before making it, undo
// and redo, trimming to the history depth, and the table of history codes.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "image/history_code.h"
#include "image/undo_step.h"
#include "platform/bitmap.h"
#include "platform/uninit_bytes.h"
#include "platform/wintypes.h"

class CPaintImage;

using UndoList = std::list<std::unique_ptr<UndoStep>>;

// Pixels of a rectangle of the displayed image, rows of (right - left) * 3 bytes.
// A stroke records the whole image this way, so the bytes are not cleared
// before they are copied in.
struct RectPayload {
    UninitBytes pixels;
    int left = 0, top = 0, right = 0, bottom = 0;
};
// The whole displayed image with its size.
struct ImagePayload {
    Bitmap pixels;
    int width = 0, height = 0;
};
// The whole-image mask inside its box; no bytes when the mask was empty.
struct MaskPayload {
    std::vector<BYTE> bytes;
    bool hasBytes = false;
    int left = 0, top = 0, width = 0, height = 0;
};
// The whole selection state. The base is kept only where it differs from
// the display (under a pasted or moved selection), rows of rcBase's width * 3.
struct BitmapSnapshot {
    Bitmap display;
    Bitmap floating;
    std::vector<BYTE> mask;
    std::vector<BYTE> floatMask;
    UninitBytes base;
    CRect rcBase;
    bool hasFloatMask = false;
    bool floatDetached = false;
    int floatX = 0, floatY = 0, floatWidth = 0, floatHeight = 0;
};

int RestoreRectStep(CPaintImage& image, RectPayload& payload);
int RestoreImageStep(CPaintImage& image, ImagePayload& payload);
int RestoreMaskStep(CPaintImage& image, MaskPayload& payload);
int RestoreBitmapStep(CPaintImage& image, BitmapSnapshot& payload);

// The four recorders return FALSE, leaving the image and its history as they
// were, when memory runs out.
// Records the pixels of the rectangle (clamped to the image; the mask's box
// while a floating selection exists).
[[nodiscard]] BOOL SaveUndoRect(CPaintImage* image, int left, int top, int right, int bottom, int code);
// Records the whole image and its size.
[[nodiscard]] BOOL SaveUndoImage(CPaintImage* image, int code);
// Records the whole-image mask inside its box.
[[nodiscard]] BOOL SaveUndoMask(CPaintImage* image, int code);
// Records the displayed and floating bitmaps, both masks and the floating position.
[[nodiscard]] BOOL SaveUndoBitmap(CPaintImage* image, int code);

// Ends every redo, trims to the depth, links a step without data at the head
// of the undo list and appends its History row. Returns the step.
UndoStep* PushUndoStep(CPaintImage* image, int code);
// The same for a step of the caller's own kind; its code is set to code.
// Null, nothing changed, when memory runs out.
UndoStep* PushUndoStep(CPaintImage* image, int code, std::unique_ptr<UndoStep> step);
// The step SaveUndoRect records, of bitmap's pixels (the rectangle already
// clamped); throws std::bad_alloc.
std::unique_ptr<UndoStep> MakeRectUndoStep(const Bitmap& bitmap, int left, int top, int right, int bottom);
// Takes back the newest step: restores what it saved and forgets it (no redo).
BOOL DiscardLastStep(CPaintImage* image);
// The newest step of the undo list, null when it is empty.
const UndoStep* NewestUndoStep(const CPaintImage& image);
// Runs record, then operation. When memory runs out in either, the image is
// left as it was (a step recorded on the way is taken back) and the result is
// false. (A template: wrapping the callables could itself run out of memory.)
template <class Record, class Operation>
bool RunRecorded(CPaintImage& image, Record&& record, Operation&& operation)
{
    const UndoStep* before = NewestUndoStep(image);
    try {
        record();
        operation();
    } catch (const std::bad_alloc&) {
        // A step recorded on the way holds the pixels from before: swap them
        // back and forget it.
        if (const UndoStep* now = NewestUndoStep(image); now && now != before)
            DiscardLastStep(&image);
        return false;
    }
    return true;
}

// Undo and redo of the newest step; each moves m_nHistoryIndex one row and
// tells the observer. FALSE, and nothing happens, when the list is empty.
BOOL UndoLastStep(CPaintImage* image);
BOOL RedoLastStep(CPaintImage* image);
// Undoes or redoes step by step until m_nHistoryIndex is row (clamped to the rows).
void JumpToHistoryRow(CPaintImage* image, int row);
// The common body of the two: restores the head of from and moves it to the
// head of to. FALSE on an empty from-list.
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
