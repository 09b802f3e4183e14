// The colour-mode conversions: the displayed pixels are reduced to the
// mode's colours and brought straight back to the 24-bit working form. One
// history step keeps the pixels and the mode fields, so Undo brings back
// both.
#include <algorithm>
#include <new>
#include <utility>

#include "image/image_commands.h"
#include "image/paint_image.h"
#include "image/undo.h"

namespace imagecmd {

namespace {

// Everything a conversion changes.
struct ModeState {
    Bitmap display, base;
    CPaintImage::FloatingState floating;
    int colorMode = 0, bitsPerPixel = 0;
    BOOL indexed = FALSE;
    DWORD colorResFlags = 0;
    std::vector<RGBQUAD> palette;
    // Records only whether m_pPalette was set, not its address: SwapState derives the pointer
    // again from whichever table ends up in the image.
    bool hasPalette = false;
};

// Exchanges instead of copying, so s then holds what the image had and a second call reverses the
// first. Width and height are not part of the exchange; ConvertColorMode refuses a result whose
// size differs from the image's.
void SwapState(CPaintImage& image, ModeState& s)
{
    std::swap(image.m_bmpDisplay, s.display);
    std::swap(image.m_bmpBase, s.base);
    image.SwapFloatingState(s.floating);
    std::swap(image.m_nColorMode, s.colorMode);
    std::swap(image.m_nBitsPerPixel, s.bitsPerPixel);
    std::swap(image.m_bIndexed, s.indexed);
    std::swap(image.m_dwColorResFlags, s.colorResFlags);
    // Asked before the pointer changes below; afterwards the global palette could no longer be
    // matched to this image's old one.
    const bool hadGlobal = g_pImagePalette() != nullptr && g_pImagePalette() == image.m_pPalette;
    const bool had = image.m_pPalette != nullptr;
    std::swap(image.m_paletteTable, s.palette);
    // The vector swap gives the image another buffer, so the pointer is taken from it anew. An
    // empty table yields null even when hasPalette is set.
    image.m_pPalette = s.hasPalette && !image.m_paletteTable.empty() ? image.m_paletteTable.data() : nullptr;
    s.hasPalette = had;
    // The active image's table moved: the globals follow it.
    if (hadGlobal || image.m_pPalette)
        SetImageColors(image.m_pPalette ? static_cast<unsigned>(image.m_paletteTable.size()) : 1000u, image.m_pPalette);
    // With the flag FALSE the empty rectangle is no statement that display and base agree: the
    // bitmaps swapped in may differ.
    image.m_rcDisplayDiffers = CRect();
    image.m_bDiffersKnown = FALSE;
}

struct ModeStep : UndoStep {
    ModeState state;
    // The int argument is ignored because the swap works in either direction: undo puts the old
    // state in the image and leaves the converted one here for the next call.
    int Restore(CPaintImage& image, int) override
    {
        SwapState(image, state);
        image.NotifyAreaChanged(CRect(0, 0, image.m_nWidth, image.m_nHeight));
        return 1;
    }
    void Release(int) override { state = ModeState(); }
};

// Runs before the image is touched and may throw std::bad_alloc, which ConvertColorMode catches.
std::unique_ptr<ModeStep> SnapshotMode(const CPaintImage& image)
{
    auto step = std::make_unique<ModeStep>();
    ModeState& s = step->state;
    s.display = image.m_bmpDisplay;
    s.base = image.m_bmpBase;
    s.floating = image.CopyFloatingState();
    s.colorMode = image.m_nColorMode;
    s.bitsPerPixel = image.m_nBitsPerPixel;
    s.indexed = image.m_bIndexed;
    s.colorResFlags = image.m_dwColorResFlags;
    s.palette = image.m_paletteTable;
    s.hasPalette = image.m_pPalette != nullptr;
    // The step's size counts pixel buffers and the floating mask; the palette table is left out.
    step->nBytes = s.display.DataSize() + s.base.DataSize() + s.floating.pixels.DataSize() + s.floating.mask.Size();
    return step;
}

} // namespace

// Works in three stages: reduce a private copy, snapshot the old state, then record the step and
// commit. Returns true without recording anything when there are no pixels or the mode is out of
// range, and false when a stage fails.
bool ConvertColorMode(CPaintImage& image, int mode, std::uint32_t flags, int historyCode)
{
    if (!image.m_bmpDisplay.IsAllocated() || mode < MODE_BITMAP || mode > MODE_RGB)
        return true;
    // The reduced pixels and the table come first: a failure changes nothing.
    Bitmap reduced;
    std::vector<RGBQUAD> table;
    int bits = 24;
    unsigned colors = 1000;
    BOOL indexed = FALSE;
    try {
        // The conversions fail only for want of memory.
        const auto check = [](int result) {
            if (result != BITMAP_SUCCESS)
                throw std::bad_alloc();
        };
        reduced = image.m_bmpDisplay;
        switch (mode) {
        case MODE_BITMAP:
            bits = 1;
            colors = 2;
            check(reduced.ColorRes(1, 0x10001));
            // Two entries, 0 for black and 255 for white.
            for (int i = 0; i < 2; ++i)
                table.push_back(RGBQUAD{BYTE(i * 255), BYTE(i * 255), BYTE(i * 255), 0});
            break;
        case MODE_GRAY:
            bits = 8;
            colors = 256;
            check(reduced.GrayScale(8));
            for (int i = 0; i < 256; ++i)
                table.push_back(RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0});
            break;
        case MODE_16:
        case MODE_256:
            // The table size follows the depth: 4 bits index 16 entries, 8 bits index 256.
            bits = mode == MODE_16 ? 4 : 8;
            colors = mode == MODE_16 ? 16 : 256;
            indexed = TRUE;
            check(reduced.ColorRes(bits, flags));
            table.assign(colors, RGBQUAD{0, 0, 0, 0});
            // A palette shorter than the table leaves the rest black.
            (void)reduced.GetColors(0, static_cast<int>(colors), table.data());
            break;
        default: break;
        }
        // Expands the reduced pixels to 24 bits again. MODE_RGB made no reduction, so its copy
        // skips this.
        if (mode != MODE_RGB)
            check(reduced.ColorRes(24, CRF_BYTEORDERBGR));
        check(reduced.ChangeViewPerspective(0));
        // The commit below does not update m_nWidth and m_nHeight, and the undo step does not keep
        // them, so a result of another shape must be refused here.
        if (reduced.GetWidth() != image.m_nWidth || reduced.GetHeight() != image.m_nHeight
            || reduced.GetBitsPerPixel() != 24)
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }

    std::unique_ptr<ModeStep> snapshot;
    try {
        // Nothing has changed yet, so a failure here can simply return. The finished snapshot is
        // moved into the history by the first callback.
        snapshot = SnapshotMode(image);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The first callback records the step and the second changes the image, so anything thrown in
    // the second already has a step to be taken back with.
    return RunRecorded(
        image,
        [&] {
            if (!PushUndoStep(&image, historyCode, std::move(snapshot)))
                throw std::bad_alloc();
        },
        [&] {
            image.m_nColorMode = mode;
            image.m_nBitsPerPixel = bits;
            image.m_bIndexed = indexed;
            // The bitmap, grey and RGB modes leave the earlier flags in place.
            if (mode == MODE_16 || mode == MODE_256)
                image.m_dwColorResFlags = flags;
            // Sets the new count with the palette pointer still as it was; the pointer is settled
            // at the end, once the table has been replaced.
            SetImageColors(colors, g_pImagePalette());
            image.m_bmpDisplay = std::move(reduced);
            image.m_bmpBase.Share(image.m_bmpDisplay);
            image.m_rcDisplayDiffers = CRect();
            // Base and display share the same pixels from here, so the empty difference rectangle
            // is exact.
            image.m_bDiffersKnown = TRUE;
            if (image.m_pFloatMask) {
                // Lifted again from the converted pixels at the selection's box.
                int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                // The box has to be read before the floating selection is dropped, as it is needed
                // to lift the same area again.
                image.GetMaskBounds(x1, y1, x2, y2);
                image.DropFloatingSelection();
                if (!image.LiftBox(CRect(x1, y1, x2, y2)))
                    throw std::bad_alloc(); // the step's undo puts everything back
            }
            if (mode == MODE_RGB) {
                image.SetPaletteTable({});
                image.m_pPalette = nullptr;
            } else {
                image.SetPaletteTable(table);
            }
            // Repeated because the image's table has just been replaced. For MODE_RGB this passes
            // 1000 and a null palette, the same pair SwapState uses for an image without one.
            SetImageColors(colors, image.m_pPalette);
            image.NotifyAreaChanged(CRect(0, 0, image.m_nWidth, image.m_nHeight));
        });
}

} // namespace imagecmd
