// Images that come from outside a file (the two clipboards, screen captures,
// the image composite, the scanner) open as new untitled documents here, and
// the application commands that make them.
#pragma once

#include "platform/wintypes.h"

class Bitmap;
class CCmdUI;
class CPaintDoc;
class CPaintImage;

// Opens image (owned from now on) as a new untitled document through the
// creation protocol; the document is modified and its views updated. The
// colour count and palette the image set are kept over the activation of the
// new view. Null, the image deleted, when no document results.
CPaintDoc* OpenReadyImage(CPaintImage* image);

// The first history step of a made image: the whole image with code (2 "new
// image", 6 "pasted"), the history position on row 0. FALSE when memory
// runs out (the image then has no step).
BOOL RecordFirstHistoryStep(CPaintImage& image, int code = 2);

// A picture of any depth as a new RGB document in the 24-bit working form,
// with its first history step. Null when the bitmap is empty or no document
// results.
CPaintDoc* OpenBitmapAsDocument(Bitmap&& bmp, int historyCode = 2);
