// The Select menu's commands on an image (select all, deselect, inverse,
// feather, border, expand, contract) and the mask routines behind them.
// Each records one mask step before it changes the mask and ends with the
// selection lifted afresh at the mask's box, or with no selection at all
// when no pixel is left selected.
#pragma once

#include <string>
#include <vector>

#include "image/history_code.h"
#include "platform/wintypes.h"

class CPaintImage;

// Each returns FALSE, the image unchanged, when it cannot run (no image,
// memory ran out).
BOOL SelectAllImage(CPaintImage& image);
BOOL InverseSelection(CPaintImage& image);
BOOL FeatherSelection(CPaintImage& image, double radius);
// A negative width shows nothing here: message gets the text to show.
BOOL BorderSelection(CPaintImage& image, int width, std::string* message = nullptr);
BOOL ExpandSelection(CPaintImage& image, int radius);
BOOL ContractSelection(CPaintImage& image, int radius);

// The common finish: what is shown becomes the base, the floating selection
// is put down and the mask's box lifted anew (or the selection ends).
BOOL LiftSelection(CPaintImage& image);

// circ[i + r] for i in -r..r: the half-height of the round window at column offset i.
std::vector<int> ComputeBorderProfile(int r);
// 255 for a selected byte of b (above 127) with an unselected 8-neighbour
// (below 128) in a, b or c; columns beyond the row have none.
void ComputeTransition(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* c, int n);
// Grows the selection by the round window of radius r (maximum).
void ExpandMask(BYTE* mask, int width, int height, int r);
// Shrinks it (the image's outermost pixels are cleared first, then the
// minimum over the round window).
void ContractMask(BYTE* mask, int width, int height, int r);
// The band of width r around the selection's edge, fading with the distance
// to the nearest edge pixel.
void BorderMask(BYTE* mask, int width, int height, int r);
