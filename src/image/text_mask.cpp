/*
 * Turns drawn text into a floating selection. TextBoxInImage finds the image pixels the text
 * covers, and InsertTextSelection counts the covered samples of each to make its weight, then
 * records an undo step and places the lifted pixels with those weights. SplitTextPieces separately
 * cuts typed text into lines.
 */
#include "image/text_mask.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "image/paint_image.h"
#include "image/undo.h"

std::vector<std::string> SplitTextPieces(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        // With no line feed left, end is the text's size, so this steps past it and ends the loop.
        // "a\r\n\r\nb" gives "a\r", "\r" and "b".
        start = end + 1;
    }
    return pieces;
}

CRect TextBoxInImage(int x, int y, const TextSamples& s, int imageWidth, int imageHeight)
{
    if (s.factor <= 0 || s.width <= 0 || s.height <= 0)
        return {};
    // Division drops an incomplete last block, so 100 samples at factor 3 make 33 pixels and each
    // pixel has its full f x f samples.
    const int w = s.width / s.factor, h = s.height / s.factor;
    CRect box(x, y, x + w, y + h);
    CRect clipped;
    if (!clipped.IntersectRect(box, CRect(0, 0, imageWidth, imageHeight)))
        return {};
    return clipped;
}

BOOL InsertTextSelection(CPaintImage& image, int x, int y, const TextSamples& s)
{
    const int W = image.m_nWidth, H = image.m_nHeight;
    if (!image.m_bmpDisplay.IsAllocated() || s.covered.size() < std::size_t(s.width) * std::size_t(s.height))
        return FALSE;
    const CRect box = TextBoxInImage(x, y, s, W, H);
    if (box.IsRectEmpty())
        return FALSE;
    const int f = s.factor;
    // The lifted pixels and their weights are made first: running out of
    // memory then changes nothing.
    Bitmap pixels;
    Mask weights;
    if (!image.CopyBox(box, pixels, weights))
        return FALSE;
    for (int Y = box.top; Y < box.bottom; ++Y) {
        BYTE* m = weights + std::size_t(Y - box.top) * box.Width();
        // Offsets are from the text's own corner, not the clipped box: with x = -5, image column 0
        // reads text column 5.
        const int i = Y - y;
        for (int X = box.left; X < box.right; ++X) {
            const int j = X - x;
            int k = 0;
            for (int a = 0; a < f; ++a) {
                const BYTE* row = s.covered.data() + std::size_t(i * f + a) * s.width + std::size_t(j) * f;
                for (int b = 0; b < f; ++b)
                    k += row[b] ? 1 : 0;
            }
            // For example, 4 covered samples of 9 give 113.
            m[X - box.left] = CoverageWeight(k, f);
        }
    }
    const bool done = RunRecorded(
        image,
        [&] {
            // A refused recording is raised as an exception, so the changes below never run
            // without their undo step.
            if (!SaveUndoSelection(&image, UNDO_TEXT_MASK))
                throw std::bad_alloc();
        },
        [&] {
            if (!image.m_pMask.Fits(W, H))
                image.ResetMask();
            // A floating selection is put down first: a moved one's pixels
            // live only in the displayed image, and the new selection is
            // lifted from there.
            image.PutDownFloating();
            image.PlaceFloating(std::move(pixels), std::move(weights), box.left, box.top, FALSE);
            image.MaskFromFloating();
        });
    if (!done)
        return FALSE;
    image.m_bMaskEmpty = FALSE;
    image.m_bMaskBoxValid = TRUE;
    image.m_nMaskX1 = box.left;
    image.m_nMaskY1 = box.top;
    image.m_nMaskX2 = box.right;
    image.m_nMaskY2 = box.bottom;
    image.InvalidateMaskBounds();
    // The whole image is reported because the replaced selection may have lain outside the box.
    image.NotifyAreaChanged(CRect(0, 0, W, H));
    return TRUE;
}
