// Images that come from outside a file (the two clipboards, screen captures,
// the image composite, the scanner) open as new untitled documents here, and
// the application commands that make them.
#pragma once

#include <functional>

#include "image/history_code.h"
#include "platform/wintypes.h"

class Bitmap;
class CCmdUI;
class CDlgBlend;
class CDlgCapture;
class CPaintDoc;
class CPaintImage;
struct CaptureOptions;

// Opens image (owned from now on) as a new untitled document through the
// creation protocol; the document is modified and its views updated. The
// colour count and palette the image set are kept over the activation of the
// new view. Null, the image deleted, when no document results.
CPaintDoc* OpenReadyImage(CPaintImage* image);

// The first history step of a made image: the whole image with code
// (UNDO_NEW_IMAGE, or UNDO_PASTE for a pasted one), the history position on row 0. FALSE when memory
// runs out (the image then has no step).
BOOL RecordFirstHistoryStep(CPaintImage& image, int code = UNDO_NEW_IMAGE);

// A picture of any depth as a new RGB document in the 24-bit working form,
// with its first history step. Null when the bitmap is empty or no document
// results.
CPaintDoc* OpenBitmapAsDocument(Bitmap&& bmp, int historyCode = UNDO_NEW_IMAGE);

// ---------------------------------------------------------------- commands
// Paste as new window: the internal clipboard as a new document.
void OnPasteNewWindow();
// The system clipboard's picture as a new document.
void OnPasteFromSystemClipboard();
void OnEmptySystemClipboard();
// The seven captures (command ids); a capture of 1 pixel or less in either
// direction shows "갈무리가 취소되었습니다." and opens nothing.
void OnCaptureCommand(UINT id);
void OnCaptureSettings();
// The composite dialog over the active image; its picture as a new document.
void OnImageComposite();
// Enable states of the commands above; false for other ids.
bool UpdateImageSourceCommand(CCmdUI& cmdUI);

// The capture options the "Capture" settings give.
CaptureOptions CaptureOptionsFromSettings();
// The composite dialog's rows of red, green and blue as a 24-bit bitmap.
bool CompositeToBitmap(const BYTE* rgb, int width, int height, Bitmap& out);

// Test seams: run the dialogs (true when accepted).
std::function<bool(CDlgBlend&)>& CompositeDialogRunner();
std::function<bool(CDlgCapture&)>& CaptureSettingsRunner();
