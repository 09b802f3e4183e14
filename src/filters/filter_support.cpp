/*
 * Resolves a filter call into a FilterPass and carries pixel rows from its input to its output.
 * BeginFilterPass comes first: it picks the bitmaps, fixes the area and detaches shared pixels, so
 * that later row writes can run in parallel. A filter then either reads the area into a packed
 * buffer and hands back finished rows, or gives ApplyRowMapper a function to run on each row.
 * WriteResultRow applies the preview blend, so filters compute their result without regard to the
 * mask.
 */
#include "filters/filter_support.h"

#include <algorithm>
#include <cstring>

#include "image/paint_image.h"

namespace filters {

namespace {

bool Is24(const Bitmap* bmp) { return bmp != nullptr && bmp->IsAllocated() && bmp->GetBitsPerPixel() == 24; }

// The far edges are taken before x and y are raised to 0, so a part cut off at the left or top
// also shrinks the size: x = -5, w = 20 in a 100 wide bitmap gives x = 0, w = 15. An area wholly
// outside ends with size 0, not a negative one.
void ClipTo(const Bitmap& bmp, int& x, int& y, int& w, int& h)
{
    const int x2 = std::min(x + w, bmp.GetWidth());
    const int y2 = std::min(y + h, bmp.GetHeight());
    x = std::max(x, 0);
    y = std::max(y, 0);
    w = std::max(x2 - x, 0);
    h = std::max(y2 - y, 0);
}

} // namespace

FilterPass BeginFilterPass(CPaintImage& image, Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth,
                           int nHeight, BOOL bApply, ApplyInput input, PassWrites writes)
{
    FilterPass pass;
    pass.pImage = &image;
    pass.bApply = bApply != 0;
    if (pass.bApply) {
        // A floating selection overrides the bitmaps, window, input and writes passed in; nX and
        // nY stay 0.
        if (image.m_pFloatMask != nullptr) {
            if (!Is24(&image.m_bmpFloat))
                return pass;
            pass.pIn = pass.pOut = &image.m_bmpFloat;
            pass.nWidth = image.m_bmpFloat.GetWidth();
            pass.nHeight = image.m_bmpFloat.GetHeight();
            return pass;
        }
        const Bitmap* in = (input == ApplyInput::Display || pbmpSrc == nullptr) ? &image.m_bmpDisplay : pbmpSrc;
        if (!Is24(in) || !Is24(&image.m_bmpDisplay))
            return pass;
        // Rows of its own before the bands write them (std::bad_alloc here).
        // Written whole, they need not be copied: the pixels held with
        // others (the base, the history) are read where they are.
        Bitmap& display = image.m_bmpDisplay;
        // With unequal sizes the pass covers just the common area, so the display pixels beyond it
        // must survive and the copying branch is taken.
        if (writes == PassWrites::Whole && in->GetWidth() == display.GetWidth() &&
            in->GetHeight() == display.GetHeight()) {
            // Input and output are the same bitmap here, and its old bytes are lost to it once it
            // is detached for overwriting. The second holder keeps them readable, and pKeptInput
            // keeps that holder alive as long as the pass.
            if (in == &display && display.PixelHolders() > 1) {
                auto kept = std::make_shared<Bitmap>();
                kept->Share(display);
                pass.pKeptInput = kept;
                in = kept.get();
            }
            display.UnshareToOverwrite();
        } else {
            display.Unshare();
        }
        pass.pIn = in;
        pass.pOut = &image.m_bmpDisplay;
        pass.nWidth = std::min(in->GetWidth(), image.m_bmpDisplay.GetWidth());
        pass.nHeight = std::min(in->GetHeight(), image.m_bmpDisplay.GetHeight());
        return pass;
    }

    if (!Is24(pbmpSrc) || !Is24(pbmpDst))
        return pass;
    // Clipping to one bitmap after the other leaves the window common to both.
    ClipTo(*pbmpSrc, nX, nY, nWidth, nHeight);
    ClipTo(*pbmpDst, nX, nY, nWidth, nHeight);
    pbmpDst->Unshare();
    pass.pIn = pbmpSrc;
    pass.pOut = pbmpDst;
    pass.nX = nX;
    pass.nY = nY;
    pass.nWidth = nWidth;
    pass.nHeight = nHeight;
    // The blend needs the base and the whole-image mask under the window.
    pass.bBlend = image.m_pFloatMask != nullptr && image.m_pMask != nullptr && Is24(&image.m_bmpBase) &&
                  nX + nWidth <= std::min(image.m_nWidth, image.m_bmpBase.GetWidth()) &&
                  nY + nHeight <= std::min(image.m_nHeight, image.m_bmpBase.GetHeight());
    return pass;
}

FilterPass BeginInPlacePass(CPaintImage& image)
{
    // TRUE selects apply mode, which works out its own area, so the window given here has no
    // effect.
    return BeginFilterPass(image, nullptr, nullptr, 0, 0, image.m_nWidth, image.m_nHeight, TRUE,
                           ApplyInput::Display);
}

// For example base 100, filtered 200 and mask 128 give t = 12928, and the result is 100 + 50 =
// 150.
void BlendRowOverBase(BYTE* bgr, const BYTE* base, const BYTE* mask, int nPixels)
{
    for (int j = 0; j < nPixels; ++j) {
        const int a = mask[j];
        for (int c = 0; c < 3; ++c) {
            const int k = 3 * j + c;
            bgr[k] = static_cast<BYTE>(BlendChannel(base[k], bgr[k], a));
        }
    }
}

void WriteResultRow(const FilterPass& pass, int i, BYTE* bgr)
{
    const int row = pass.nY + i;
    if (pass.bBlend) {
        const CPaintImage& img = *pass.pImage;
        const BYTE* base = img.m_bmpBase.RowPtr(row) + 3 * pass.nX;
        // The mask is packed at one byte per pixel with the image width as stride: row 2, column 5
        // of a 100 wide image is byte 205.
        const BYTE* mask = img.m_pMask + static_cast<std::size_t>(row) * img.m_nWidth + pass.nX;
        BlendRowOverBase(bgr, base, mask, pass.nWidth);
    }
    BYTE* out = pass.pOut->RowPtr(row) + 3 * pass.nX;
    // A caller may have built the row directly in the output; memcpy must not be given overlapping
    // ranges.
    if (out != bgr)
        std::memcpy(out, bgr, static_cast<std::size_t>(pass.nWidth) * 3);
}

void WriteResultRowRgb(const FilterPass& pass, int i, const BYTE* rgb)
{
    // The blend changes the row it gets, so it works on this copy.
    std::vector<BYTE> row(static_cast<std::size_t>(pass.nWidth) * 3);
    SwapRedBlue(rgb, row.data(), pass.nWidth);
    WriteResultRow(pass, i, row.data());
}

// All three bytes are read before any is written, so in and out may be the same buffer.
void SwapRedBlue(const BYTE* in, BYTE* out, int nPixels)
{
    for (int j = 0; j < nPixels; ++j) {
        const BYTE b = in[3 * j];
        const BYTE g = in[3 * j + 1];
        const BYTE r = in[3 * j + 2];
        out[3 * j] = r;
        out[3 * j + 1] = g;
        out[3 * j + 2] = b;
    }
}

ScratchBuffer ReadArea(const Bitmap& src, int x, int y, int w, int h, bool bRgb)
{
    ScratchBuffer buf(static_cast<std::size_t>(std::max(w, 0)) * std::max(h, 0) * 3);
    const std::size_t stride = static_cast<std::size_t>(w) * 3;
    ParallelRows(h, static_cast<std::int64_t>(stride), [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            const BYTE* in = src.RowPtr(y + r) + 3 * x;
            // Rows are packed without padding, so each band fills its own separate range of the
            // buffer.
            BYTE* out = buf.data() + r * stride;
            if (bRgb)
                SwapRedBlue(in, out, w);
            else
                std::memcpy(out, in, stride);
        }
    });
    return buf;
}

ScratchBuffer ReadPassArea(const FilterPass& pass, bool bRgb)
{
    // An empty pass may have no input bitmap to dereference.
    if (pass.IsEmpty())
        return {};
    return ReadArea(*pass.pIn, pass.nX, pass.nY, pass.nWidth, pass.nHeight, bRgb);
}

// The mapper is called from several bands at once, so it must not change unguarded shared state.
void ApplyRowMapper(const FilterPass& pass, const RowMapper& map)
{
    if (pass.IsEmpty())
        return;
    const bool inPlace = pass.pIn == pass.pOut && !pass.bBlend;
    const std::size_t bytes = static_cast<std::size_t>(pass.nWidth) * 3;
    ParallelRows(pass.nHeight, static_cast<std::int64_t>(bytes), [&](int r0, int r1) {
        // One buffer per band, reused for its rows; the input stays unmodified while the mapper
        // works on the copy.
        std::vector<BYTE> row(inPlace ? 0 : bytes);
        for (int i = r0; i < r1; ++i) {
            if (inPlace) {
                map(pass.pOut->RowPtr(pass.nY + i) + 3 * pass.nX, pass.nWidth);
                continue;
            }
            std::memcpy(row.data(), pass.InRow(i), bytes);
            map(row.data(), pass.nWidth);
            WriteResultRow(pass, i, row.data());
        }
    });
}

} // namespace filters
