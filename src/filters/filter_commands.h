// The pure part of the view's whole-image commands: the merge that brings a
// filter's result into the displayed bitmap, and running a command of the
// filter table that needs no dialog.
#pragma once

#include "filters/filter_descriptors.h"
#include "platform/wintypes.h"

class Bitmap;

class CPaintImage;

namespace filters {

// After an operation in apply mode: without a floating selection the base
// bitmap becomes a copy of the displayed one; with one, the floating bitmap is
// blended over the base through its own mask into the displayed bitmap, over
// m_rcFloat only (the part of the selection left of or above the image is
// skipped).
void MergeFloatingResult(CPaintImage& image);

// The source bitmap a filter dialog hands to its filter: a copy of the
// displayed image in which, while a floating selection exists, the floating
// pixels replace m_rcFloat unblended (no mask). Returns false when the image
// has no pixels.
bool BuildFilterSource(const CPaintImage& image, Bitmap& source);

// Runs a command without a dialog: records the undo step with the command's
// history code (through recordUndo, before any pixel changes), runs the
// operation and merges. Inert ids only merge. Returns false, doing nothing,
// for ids that need a dialog or are unknown.
// A recorder that cannot record throws std::bad_alloc; so does a filter that
// runs out of memory. Then the image is left as it was and *outOfMemory is set.
bool RunSimpleFilterCommand(CPaintImage& image, UINT nID, const RecordUndoFn& recordUndo, bool* outOfMemory = nullptr);

} // namespace filters
