// The view's and the History panel's way into the undo engine.
// PLACEHOLDER until the image model's undo engine lands: the functions below
// move steps between the image's lists and restore the simple whole-image
// steps of RecordImageSnapshot; they then delegate to UndoLastStep,
// RedoLastStep, GetUndoActionName and GetUndoActionIcon.
#pragma once

#include <string>

class CPaintImage;

// One step back or forward; false when the list has no step to move.
bool HistoryUndo(CPaintImage& image);
bool HistoryRedo(CPaintImage& image);

// Name and icon index (0 = none) of a history code.
std::string HistoryActionName(int code);
int HistoryActionIcon(int code);

// Records the displayed bitmap as a step with the given history code before
// a change, drops the redo steps and moves the history position to it.
void RecordImageSnapshot(CPaintImage& image, int code);
