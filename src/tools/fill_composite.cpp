/*
 * Builds the RGB picture that fills read and blends a generated layer back into the image.
 * CompositeFillLayer works row by row: it asks the callback for a full-width layer row, blends it
 * with the old pixels, and writes the result to the displayed bitmap or, with a floating
 * selection, to the floating bitmap first and then through its mask to the display. Bitmaps hold
 * blue, green, red while layers and work rows hold red, green, blue, so channels swap at each
 * crossing.
 */
#include "tools/fill_composite.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "image/blend.h"
#include "image/paint_image.h"
#include "platform/parallel_rows.h"

namespace {

// Multiplies three 0..255 values as fractions of 255, with rounding and without a division: 255,
// 255, 128 gives 128, and three times 255 gives 255.
inline int Mul3(int a, int b, int c)
{
    const int p = a * b * c + 0x7F5B;
    return ((p >> 7) + p) >> 16;
}

// The base as the fills read it: the displayed bitmap when no base of the
// same size exists.
const Bitmap& BaseOf(const CPaintImage& image)
{
    const Bitmap& display = image.m_bmpDisplay;
    const Bitmap& base = image.m_bmpBase;
    return base.GetWidth() == display.GetWidth() && base.GetHeight() == display.GetHeight() ? base : display;
}

// A full step lands on the new value: opaque pixels are plain copies.
constexpr bool FullStepIsNewValue()
{
    for (int o = 0; o < 256; ++o)
        for (int n = 0; n < 256; ++n)
            if (WeightedStep(o, n, 255) != n)
                return false;
    return true;
}
// CompositeFillLayer copies the layer colour outright when alpha is 255. That matches the weighted
// path only while this holds, so a change to WeightedStep that breaks it stops the build.
static_assert(FullStepIsNewValue());

void BgrToRgb(const BYTE* src, BYTE* dst, int n)
{
    for (int i = 0; i < n; ++i, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
    }
}

} // namespace

FloatPlacement GetFloatPlacement(const CPaintImage& image)
{
    FloatPlacement p;
    if (!image.HasFloatingSelection() || !image.m_bmpFloat.IsAllocated())
        return p;
    const int w = image.m_bmpDisplay.GetWidth(), h = image.m_bmpDisplay.GetHeight();
    const int fx = image.m_nFloatX, fy = image.m_nFloatY;
    const int fw = image.m_bmpFloat.GetWidth(), fh = image.m_bmpFloat.GetHeight();
    // Clips the floating bitmap to the image. At x = -5 with width 20 on an image 100 wide, the
    // rectangle spans 0 to 15 and ox is 5, the first floating column that shows.
    p.rect = CRect(std::max(0, fx), std::max(0, fy), std::min(w, fx + fw), std::min(h, fy + fh));
    if (p.rect.right <= p.rect.left || p.rect.bottom <= p.rect.top)
        p.rect = CRect();
    p.ox = fx < 0 ? -fx : 0;
    p.oy = fy < 0 ? -fy : 0;
    return p;
}

void WorkImageRow(const CPaintImage& image, int y, BYTE* row)
{
    const int w = image.m_bmpDisplay.GetWidth();
    BgrToRgb(BaseOf(image).RowPtr(y), row, w);
    const FloatPlacement fp = GetFloatPlacement(image);
    // The base row is written first and the floating pixels then overwrite their span. The mask is
    // not consulted.
    if (!fp.rect.IsRectEmpty() && y >= fp.rect.top && y < fp.rect.bottom)
        BgrToRgb(image.m_bmpFloat.RowPtr(y - fp.rect.top + fp.oy) + std::size_t(fp.ox) * 3,
                 row + std::size_t(fp.rect.left) * 3, fp.rect.Width());
}

std::vector<BYTE> BuildWorkImage(const CPaintImage& image)
{
    const int w = image.m_bmpDisplay.GetWidth(), h = image.m_bmpDisplay.GetHeight();
    std::vector<BYTE> work(std::size_t(w) * std::size_t(h) * 3);
    // Bands write separate rows of a buffer sized beforehand, so they need no locking.
    ParallelRows(h, std::int64_t(w) * 6, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            WorkImageRow(image, y, work.data() + std::size_t(y) * w * 3);
    });
    return work;
}

void CompositeFillLayer(CPaintImage& image, const FillCompositeParams& params, const FillLayerRow& layerRow)
{
    const int w = image.m_bmpDisplay.GetWidth(), h = image.m_bmpDisplay.GetHeight();
    if (w <= 0 || h <= 0)
        return;
    const FloatPlacement fp = GetFloatPlacement(image);
    const bool floating = image.HasFloatingSelection();
    if (floating && fp.rect.IsRectEmpty())
        return; // the selection lies off the image: nothing shows
    const CRect rc = floating ? fp.rect : CRect(0, 0, w, h);
    const int mode = params.blendMode >= 0 && params.blendMode <= 15 ? params.blendMode : BLEND_NORMAL;
    const int opacity = std::clamp(params.opacity, 0, 255);
    // The keep mask matters in one combination, transparent mode with Dissolve; otherwise it stays
    // empty and must not be indexed.
    const bool keep = params.transparentMode && mode == BLEND_DISSOLVE;
    const int fr = GetRValue(params.color), fg = GetGValue(params.color), fb = GetBValue(params.color);
    const Bitmap& base = BaseOf(image);
    const int n = rc.Width();
    // Normal and Behind use the layer colours unchanged, so without a selection or transparent
    // mode the blended row and the work copy can be skipped. Here rc is the whole image and n
    // equals w.
    const bool direct =
        !floating && !params.transparentMode && (mode == BLEND_NORMAL || mode == BLEND_BEHIND);

    ParallelRows(rc.Height(), std::int64_t(w) * 16, [&](int j0, int j1) {
        // Per band: the layer of a whole row, the blended row, the keep mask,
        // the work (old) pixels of the rectangle's part of the row.
        std::vector<BYTE> layer(std::size_t(w) * 4), out(std::size_t(w) * 4), keepMask(keep ? w : 0);
        std::vector<BYTE> work(std::size_t(n) * 3);
        for (int j = j0; j < j1; ++j) {
            const int y = rc.top + j;
            // The callback fills the whole image row even when a narrow selection floats, so later
            // reads are offset by rc.left.
            layerRow(y, layer.data());
            if (direct) {
                // Normal and Behind straight from the layer onto the image.
                const BYTE* l = layer.data();
                const BYTE* src = base.RowPtr(y);
                BYTE* dst = image.m_bmpDisplay.RowPtr(y);
                int i = 0;
                if constexpr (std::endian::native == std::endian::little) {
                    // Four opaque layer pixels at full opacity: 12 bytes of their colours.
                    for (; opacity == 255 && i + 4 <= n; i += 4, l += 16, src += 12, dst += 12) {
                        std::uint32_t p[4];
                        std::memcpy(p, l, 16);
                        // On little-endian machines alpha is the top byte of each word. The AND
                        // reaches 0xFF000000 only if all four alphas are 255; a single 254 breaks
                        // out, and the loop below finishes the row.
                        if ((p[0] & p[1] & p[2] & p[3]) < 0xFF000000u)
                            break;
                        const auto bgr = [](std::uint64_t v) { return ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16); };
                        // Packs four 3-byte pixels: lo takes pixels 0 and 1 and the first two
                        // bytes of pixel 2, hi takes its third byte and pixel 3.
                        const std::uint64_t lo = bgr(p[0]) | (bgr(p[1]) << 24) | (bgr(p[2]) << 48);
                        const std::uint32_t hi = std::uint32_t(bgr(p[2]) >> 16) | std::uint32_t(bgr(p[3]) << 8);
                        std::memcpy(dst, &lo, 8);
                        std::memcpy(dst + 8, &hi, 4);
                    }
                }
                for (; i < n; ++i, l += 4, src += 3, dst += 3) {
                    int alpha = INT_MULT(l[3], opacity);
                    // Hard alpha splits at the middle: 127 becomes 0 and 128 becomes 255.
                    if (params.hardAlpha)
                        alpha = alpha > 127 ? 255 : 0;
                    if (alpha == 255) {
                        dst[0] = l[2];
                        dst[1] = l[1];
                        dst[2] = l[0];
                    } else {
                        dst[2] = WeightedStep(src[2], l[0], alpha);
                        dst[1] = WeightedStep(src[1], l[1], alpha);
                        dst[0] = WeightedStep(src[0], l[2], alpha);
                    }
                }
                continue;
            }
            BYTE* outRow = out.data() + std::size_t(rc.left) * 4;
            const BYTE* layerPart = layer.data() + std::size_t(rc.left) * 4;
            BYTE* floatRow = floating ? image.m_bmpFloat.RowPtr(j + fp.oy) + std::size_t(fp.ox) * 3 : nullptr;
            // The old pixels are copied out before the loop below overwrites them in the floating
            // row.
            BgrToRgb(floating ? floatRow : base.RowPtr(y) + std::size_t(rc.left) * 3, work.data(), n);
            // Dissolve is given the full row with the image's own width and y, which is why out
            // and keepMask are as wide as the image and are read from rc.left on.
            if (mode == BLEND_DISSOLVE)
                BlendDissolveRow(layer.data(), out.data(), keep ? keepMask.data() : nullptr, w, y, 4);
            else if (!BlendByMode(mode, work.data(), layerPart, outRow, n, 1, n, 1, 0, 0, 4))
                std::memcpy(outRow, layerPart, std::size_t(n) * 4); // Normal, Behind
            BYTE* dst = floating ? floatRow : image.m_bmpDisplay.RowPtr(y) + std::size_t(rc.left) * 3;
            const BYTE* o = outRow;
            const BYTE* l = layerPart;
            const BYTE* wk = work.data();
            for (int i = 0; i < n; ++i, o += 4, l += 4, wk += 3, dst += 3) {
                int alpha, r, g, b;
                // Transparent mode takes its amount from the layer's red and its colour from
                // params, so the blended row is not read. A red of 0 leaves the old pixel as it
                // was.
                if (params.transparentMode) {
                    alpha = keep ? Mul3(l[0], keepMask[rc.left + i], opacity) : INT_MULT(l[0], opacity);
                    r = fr;
                    g = fg;
                    b = fb;
                } else {
                    alpha = INT_MULT(o[3], opacity);
                    if (params.hardAlpha)
                        alpha = alpha > 127 ? 255 : 0;
                    r = o[0];
                    g = o[1];
                    b = o[2];
                }
                dst[2] = WeightedStep(wk[0], r, alpha);
                dst[1] = WeightedStep(wk[1], g, alpha);
                dst[0] = WeightedStep(wk[2], b, alpha);
            }
            if (!floating)
                continue;
            // The displayed pixels: the new floating pixels over the base through the mask.
            const BYTE* fmask = image.m_pFloatMask.get() + std::size_t(j + fp.oy) * image.m_pFloatMask.Width() + fp.ox;
            const BYTE* nrow = floatRow;
            const BYTE* brow = base.RowPtr(y) + std::size_t(rc.left) * 3;
            BYTE* drow = image.m_bmpDisplay.RowPtr(y) + std::size_t(rc.left) * 3;
            for (int i = 0; i < n; ++i) {
                int m = INT_MULT(fmask[i], 255);
                if (params.hardAlpha)
                    m = m > 127 ? 255 : 0;
                // All three rows are in bitmap order here, so the channels need no swap.
                for (int k = 0; k < 3; ++k)
                    drow[3 * i + k] = WeightedStep(brow[3 * i + k], nrow[3 * i + k], m);
            }
        }
    });
    image.NoteDisplayDiffers(rc);
}
