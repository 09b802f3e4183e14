// What an image tells the user interface about changes it makes by itself
// (undo, redo, history trimming, compositing). The History panel mirrors the
// history rows from these calls; the view repaints and resizes from them.
// Every call has an empty default so an observer overrides what it needs.
#pragma once

#include "platform/wintypes.h"

class ImageObserver {
public:
    virtual ~ImageObserver() = default;

    // History rows are the undo list oldest first, then the redo list
    // (CPaintImage::GetHistoryCodes). Rows from nRows on were deleted.
    virtual void OnHistoryRowsTruncated(int nRows) { (void)nRows; }
    // A row was appended for a new step; its text and icon come from
    // GetUndoActionName / GetUndoActionIcon of the code.
    virtual void OnHistoryRowAppended(int nCode) { (void)nCode; }
    // The oldest step was trimmed off: row 0 was deleted.
    virtual void OnHistoryFirstRowDropped() {}
    // The current row (m_nHistoryIndex) changed.
    virtual void OnHistoryIndexChanged(int nRow) { (void)nRow; }
    // The image's size changed (whole-image undo or redo).
    virtual void OnImageResized(int nWidth, int nHeight) { (void)nWidth; (void)nHeight; }
    // Pixels or the selection changed inside rcImage (image coordinates).
    virtual void OnAreaChanged(const CRect& rcImage) { (void)rcImage; }
};
