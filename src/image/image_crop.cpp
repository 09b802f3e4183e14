// Cropping the image to the crop tool's pending frame.
#include <new>

#include "image/paint_image.h"
#include "image/undo.h"

BOOL CPaintImage::ApplyCrop()
{
    if (!m_bCropPending)
        return FALSE;
    // The corners may come in either order. Normalizing has to precede the intersection, since a
    // reversed rectangle would come out as empty.
    CRect r(m_rcCrop[0], m_rcCrop[1], m_rcCrop[2], m_rcCrop[3]);
    r.NormalizeRect();
    CRect clipped;
    clipped.IntersectRect(r, CRect(0, 0, m_nWidth, m_nHeight));
    auto forgetFrame = [this] {
        for (int& v : m_rcCrop)
            v = 0;
        m_nCropOffsetX = m_nCropOffsetY = 0;
        m_bCropPending = FALSE;
    };
    if (clipped.IsRectEmpty()) {
        // Nothing of the image framed: nothing to crop to, and no history step.
        forgetFrame();
        return FALSE;
    }
    // The new bitmaps and the mask are built in locals first, so the recorded change only has to
    // move them in.
    Bitmap trimmed, base;
    Mask mask;
    try {
        trimmed = m_bmpDisplay;
        if (trimmed.Trim(clipped.left, clipped.top, clipped.Width(), clipped.Height()) != BITMAP_SUCCESS)
            return FALSE;
        base.Share(trimmed);
        mask.Allocate(clipped.Width(), clipped.Height());
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    const bool done = RunRecorded(
        *this,
        [&] {
            if (!SaveUndoImage(this, UNDO_CROP))
                throw std::bad_alloc();
        },
        [&] {
            m_bmpDisplay = std::move(trimmed);
            m_bmpBase = std::move(base);
            // Base and display share the same pixels now, so the difference between them is known
            // to be empty.
            m_rcDisplayDiffers = CRect();
            m_bDiffersKnown = TRUE;
            m_nWidth = clipped.Width();
            m_nHeight = clipped.Height();
            m_pMask = std::move(mask);
            EndSelection();
        });
    // A failure leaves the frame pending, so the same crop can be tried again; a finished crop or
    // an empty frame forgets it.
    if (!done)
        return FALSE;
    forgetFrame();
    NotifyImageResized();
    NotifyAreaChanged(CRect(0, 0, m_nWidth, m_nHeight));
    return TRUE;
}
