/*
 * Does the arithmetic and pixel work for changing an image's size, canvas and fill, and for
 * joining two images. The two size commands build the new bitmap apart from the image, then hand
 * it to a shared step that records the undo picture, moves the bitmap in and sends the
 * notifications. The fill is recorded in the same way, but it blends in scratch buffers and then
 * writes the rows in place. The placement, preview and composite functions work from their
 * arguments and change no image object. Bitmap rows are blue-green-red, while the blend and
 * composite buffers are red-green-blue.
 */
#include "image/image_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "image/blend.h"
#include "image/paint_image.h"
#include "image/undo.h"

namespace imagecmd {

// ------------------------------------------------------------------ sizes and units

int MemoryFigure(int width, int height, int bits)
{
    // The sizes come from what was typed and may be anything an int holds:
    // a side below zero counts as none, and the figure stops at the largest int.
    constexpr std::int64_t kLargest = 0x7FFFFFFF;
    const std::int64_t w = std::max(width, 0);
    const std::int64_t h = std::max(height, 0);
    // Rows are packed to whole bytes without further padding: 10 pixels at 4 bits take (40 + 7) /
    // 8 = 5 bytes.
    std::int64_t rowBytes = 0;
    if (bits == 8)
        rowBytes = w;
    else if (bits == 24 || bits == 32)
        rowBytes = w * 3;
    else
        rowBytes = (w * std::clamp(bits, 1, 64) + 7) / 8;
    // Compared by division, because the product itself can pass 64 bits: two sides of 2147483647
    // at 64 bits a pixel would need about 2^65 bytes.
    if (h > 0 && rowBytes > kLargest * 1024 / h)
        return static_cast<int>(kLargest);
    return static_cast<int>(rowBytes * h / 1024);
}

int UsableDpi(int dpi) { return dpi > 0 ? dpi : 72; }

float CmFromPixelsTruncating(int pixels, int dpi)
{
    // The integer division does the truncating: 100 pixels at 72 dpi give 25400 / 72 = 352, so
    // 3.52 cm, where the float version gives about 3.528. The product is taken in 64 bits so that
    // a large pixel count cannot overflow it.
    return static_cast<float>(static_cast<long long>(pixels) * 254 / UsableDpi(dpi) / 100.0);
}

float CmFromPixelsFloat(int pixels, int dpi) { return static_cast<float>(pixels * 254.0 / UsableDpi(dpi) / 100.0); }

namespace {

// Truncation toward zero into int, saturating (typed values can be huge).
int TruncToInt(float v)
{
    // Only a NaN differs from itself, and converting one to int is undefined.
    if (!(v == v))
        return 0;
    // This is the largest float below 2^31. Converting anything from 2^31 up would be undefined,
    // so the limits are tested before the cast.
    if (v >= 2147483520.0f)
        return 0x7FFFFFFF;
    if (v <= -2147483520.0f)
        return -0x7FFFFFFF;
    return static_cast<int>(v);
}

} // namespace

int PixelsFromCm(float cm, int dpi)
{
    const float r = static_cast<float>(UsableDpi(dpi));
    // The result is truncated, so a quotient that lands just under a whole number loses a pixel.
    // The float type and the order of multiplying and dividing are therefore part of the result.
    const float v = r * cm / 2.54f;
    return TruncToInt(v);
}

int CanvasToPixels(float value, int unit)
{
    switch (unit) {
    case 1: return TruncToInt(value * 72.0f);
    case 2: return TruncToInt(value * 72.0f / 2.54f);
    default: return TruncToInt(value); // pixels, points (1 pt = 1 px at 72 dpi)
    }
}

int CanvasGroup(int curW, int curH, int newW, int newH)
{
    return (newW < curW ? 1 : 0) + (newH < curH ? 2 : 0);
}

CanvasPlacement PlaceOnCanvas(int curW, int curH, int newW, int newH, int cell)
{
    CanvasPlacement p;
    // The copied block is the smaller of the two sizes on each axis, so with the offsets below it
    // stays inside both the old picture and the new canvas.
    p.width = std::min(curW, newW);
    p.height = std::min(curH, newH);
    // d is the growth of one axis. Growth moves the block on the canvas and shrinkage skips old
    // pixels, so at most one of the two offsets is nonzero; position 0 leaves both at zero.
    const auto place = [](int d, int position, int& dst, int& src) {
        dst = src = 0;
        if (position == 1) { // centre: halves truncated toward zero
            if (d >= 0)
                dst = d / 2;
            else
                src = -(d / 2);
        } else if (position == 2) {
            if (d >= 0)
                dst = d;
            else
                src = -d;
        }
    };
    // Cells count row by row from the top left, so cell 5 is column 2, row 1. With it, a width
    // going from 100 to 141 gives dstX 41, and a height going from 100 to 61 gives srcY 19, half
    // of 39 truncated.
    place(newW - curW, cell % 3, p.dstX, p.srcX);
    place(newH - curH, cell / 3, p.dstY, p.srcY);
    return p;
}

// ------------------------------------------------------------------ size changes

namespace {

bool SizeAccepted(int width, int height) { return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide; }

// Records step code, then makes pixels the image's picture. Any failure on
// the way leaves the image and its history as they were.
int AdoptRecorded(CPaintImage& image, Bitmap& pixels, int code)
{
    const bool done = RunRecorded(
        image,
        [&] {
            // The lambda returns nothing, so a step that could not be saved has to leave it as an
            // exception; otherwise the picture would be replaced with no way back.
            if (!SaveUndoImage(&image, code))
                throw std::bad_alloc();
        },
        [&] {
            // Moved, not copied: nothing can fail between the step and the new picture.
            image.m_bmpDisplay = std::move(pixels);
            // Has to follow the move, because it takes the new picture from m_bmpDisplay.
            FinishSizeChange(image);
        });
    return done ? CMD_DONE : CMD_NO_MEMORY;
}

} // namespace

void FinishSizeChange(CPaintImage& image)
{
    // The same as adopting a new picture: base copy, empty mask, no selection.
    image.AdoptDisplayBitmap(); // leaves the mask empty, its box known
    // The new size is announced before the changed area, whose rectangle is already in the
    // coordinates of the new picture.
    image.NotifyImageResized();
    image.NotifyAreaChanged(CRect(0, 0, image.m_nWidth, image.m_nHeight));
}

int ResizeImage(CPaintImage& image, int width, int height, std::uint32_t flags)
{
    if (!SizeAccepted(width, height))
        return CMD_BAD_SIZE;
    // The new pixels are made first, so a failure costs nothing.
    Bitmap pixels;
    try {
        // The resize runs on a copy, and the size it produced is checked as well as its return
        // code: a bitmap of other dimensions is refused like a failed allocation.
        if (pixels.Copy(image.m_bmpDisplay) != BITMAP_SUCCESS || pixels.Size(width, height, flags) != BITMAP_SUCCESS
            || pixels.GetWidth() != width || pixels.GetHeight() != height)
            return CMD_NO_MEMORY;
    } catch (const std::bad_alloc&) {
        return CMD_NO_MEMORY;
    }
    return AdoptRecorded(image, pixels, UNDO_RESIZE_IMAGE);
}

int RebuildCanvas(CPaintImage& image, int width, int height, int cell, COLORREF background)
{
    if (!SizeAccepted(width, height))
        return CMD_BAD_SIZE;
    // A reference to the live display bitmap, not a copy. It may be read only until AdoptRecorded
    // moves the canvas into that bitmap.
    const Bitmap& old = image.m_bmpDisplay;
    Bitmap canvas;
    try {
        if (canvas.Create(width, height, 24) != BITMAP_SUCCESS)
            return CMD_NO_MEMORY;
        // The canvas is a new bitmap, so the resolution has to be carried over by hand.
        canvas.SetXResolution(old.GetXResolution());
        canvas.SetYResolution(old.GetYResolution());
        const CanvasPlacement p = PlaceOnCanvas(old.GetWidth(), old.GetHeight(), width, height, std::clamp(cell, 0, 8));
        // The background goes down first and the old pixels over it; the other order would paint
        // them out. Going from 100 x 100 to 60 x 140 with cell 4 copies 60 x 100 pixels from
        // column 20 to row 20.
        if (canvas.Fill(background) != BITMAP_SUCCESS
            || canvas.Combine(old, p.width, p.height, p.dstX, p.dstY, p.srcX, p.srcY, 0x320) != BITMAP_SUCCESS)
            return CMD_NO_MEMORY;
    } catch (const std::bad_alloc&) {
        return CMD_NO_MEMORY;
    }
    return AdoptRecorded(image, canvas, UNDO_RESIZE_CANVAS);
}

// ------------------------------------------------------------------ fill

COLORREF FillColor(int contents, COLORREF foreground, COLORREF background)
{
    switch (contents) {
    case 0: return foreground;
    case 1: return background;
    case 2: return RGB(0, 0, 0);
    case 3: return RGB(128, 128, 128);
    default: return RGB(255, 255, 255);
    }
}

namespace {

// The floating rectangle on the image and the offsets into the floating bitmap.
struct FloatClip {
    int left = 0, top = 0, ox = 0, oy = 0, width = 0, height = 0;
};

FloatClip ClipFloat(const CPaintImage& image)
{
    FloatClip f;
    const CRect& rc = image.m_rcFloat;
    // A selection hanging over the left or top edge has a negative position. At m_nFloatX = -10
    // the first ten columns of the floating bitmap lie off the image and are skipped.
    f.ox = image.m_nFloatX < 0 ? -image.m_nFloatX : 0;
    f.oy = image.m_nFloatY < 0 ? -image.m_nFloatY : 0;
    f.left = std::max(0, static_cast<int>(rc.left));
    f.top = std::max(0, static_cast<int>(rc.top));
    // The right and bottom edges are cut to the smaller of display and base, since the fill reads
    // one and writes the other with the same rectangle.
    f.width = std::min<int>(rc.right, std::min(image.m_bmpDisplay.GetWidth(), image.m_bmpBase.GetWidth())) - f.left;
    f.height = std::min<int>(rc.bottom, std::min(image.m_bmpDisplay.GetHeight(), image.m_bmpBase.GetHeight())) - f.top;
    // The mask has its own width and height, so the clip must fit the mask as well as the floating
    // bitmap.
    f.width = std::min({f.width, image.m_bmpFloat.GetWidth() - f.ox, image.m_nFloatWidth - f.ox});
    f.height = std::min({f.height, image.m_bmpFloat.GetHeight() - f.oy, image.m_nFloatHeight - f.oy});
    // Without an overlap the difference is negative; as a size_t byte count it would become huge,
    // so it is raised to zero.
    f.width = std::max(0, f.width);
    f.height = std::max(0, f.height);
    return f;
}

} // namespace

bool FillImage(CPaintImage& image, COLORREF color, int mode, int opacityPercent)
{
    const int w = image.m_bmpDisplay.GetWidth();
    const int h = image.m_bmpDisplay.GetHeight();
    // An empty image counts as success, because false is kept for running out of memory.
    if (w <= 0 || h <= 0)
        return true;
    const bool floating = image.m_pFloatMask != nullptr;
    if (image.m_bmpBase.GetWidth() != w || image.m_bmpBase.GetHeight() != h
        || image.m_bmpBase.GetBitsPerPixel() != 24 || image.m_bmpDisplay.GetBitsPerPixel() != 24)
        return true; // nothing consistent to fill
    // The percentage becomes a weight from 0 to 255, truncated: 50 gives 127 and 100 gives 255.
    const int alpha = static_cast<int>(std::clamp(opacityPercent, 0, 100) * 255.0 / 100.0);
    const std::size_t n = static_cast<std::size_t>(w) * h;
    return RunRecorded(
        image,
        [&] {
            if (!SaveUndoRect(&image, 0, 0, w, h, UNDO_FILL_AREA))
                throw std::bad_alloc();
        },
        [&] {
            // B: the base in red-green-blue, with the floating pixels pasted over it.
            std::vector<BYTE> B(n * 3);
            for (int y = 0; y < h; ++y) {
                const BYTE* s = image.m_bmpBase.RowPtr(y);
                BYTE* d = &B[static_cast<std::size_t>(y) * w * 3];
                for (int x = 0; x < w; ++x) {
                    d[3 * x] = s[3 * x + 2];
                    d[3 * x + 1] = s[3 * x + 1];
                    d[3 * x + 2] = s[3 * x];
                }
            }
            const FloatClip f = floating ? ClipFloat(image) : FloatClip{};
            // The clipped rectangle is pasted whole, without its mask. The blend thus sees the
            // selection's own colours, and the mask is applied only when the display is composed.
            for (int r = 0; r < f.height; ++r) {
                const BYTE* s = image.m_bmpFloat.RowPtr(f.oy + r) + 3 * f.ox;
                BYTE* d = &B[(static_cast<std::size_t>(f.top + r) * w + f.left) * 3];
                for (int c = 0; c < f.width; ++c) {
                    d[3 * c] = s[3 * c + 2];
                    d[3 * c + 1] = s[3 * c + 1];
                    d[3 * c + 2] = s[3 * c];
                }
            }
            // L: the colour layer; O: the blend of L over B in the chosen mode.
            std::vector<BYTE> L(n * 4);
            for (std::size_t i = 0; i < n; ++i) {
                L[4 * i] = GetRValue(color);
                L[4 * i + 1] = GetGValue(color);
                L[4 * i + 2] = GetBValue(color);
                L[4 * i + 3] = 255;
            }
            std::vector<BYTE> O;
            // The blend modes get an output buffer of their own. In the last branch L is moved
            // into O and must not be read afterwards.
            if (mode == BLEND_DISSOLVE) {
                O.resize(n * 4);
                BlendDissolve(B.data(), L.data(), O.data(), w, h, nullptr, alpha, w, h, 0, 0, 4);
            } else if (mode >= BLEND_MULTIPLY && mode <= BLEND_VALUE) {
                O.resize(n * 4);
                BlendByMode(mode, B.data(), L.data(), O.data(), w, h, w, h, 0, 0, 4);
            } else {
                O = std::move(L); // normal, behind and anything unknown
            }

            // Everything is allocated by now: from here on the rows are written
            // in place, so the display and its base change together or not at all.
            std::vector<BYTE> row(static_cast<std::size_t>(w) * 3);
            if (!floating) {
                for (int y = 0; y < h; ++y) {
                    const BYTE* o = &O[static_cast<std::size_t>(y) * w * 4];
                    const BYTE* b = &B[static_cast<std::size_t>(y) * w * 3];
                    BYTE* out = image.m_bmpDisplay.RowPtr(y);
                    for (int x = 0; x < w; ++x) {
                        const int a = INT_MULT(o[4 * x + 3], alpha);
                        // Written in the bitmap's blue-green-red order.
                        out[3 * x] = WeightedStep(b[3 * x + 2], o[4 * x + 2], a);
                        out[3 * x + 1] = WeightedStep(b[3 * x + 1], o[4 * x + 1], a);
                        out[3 * x + 2] = WeightedStep(b[3 * x], o[4 * x], a);
                    }
                    // With no floating selection the base must equal the display, so the finished
                    // row is copied across, and the difference rectangle is then set to empty and
                    // known.
                    std::memcpy(image.m_bmpBase.RowPtr(y), out, static_cast<std::size_t>(w) * 3);
                }
                image.m_rcDisplayDiffers = CRect();
                image.m_bDiffersKnown = TRUE;
                image.NotifyAreaChanged(CRect(0, 0, w, h));
                return;
            }
            const int fw = image.m_nFloatWidth;
            // The last allocation on this path. It stands before the first write, so a failure
            // here still leaves the pixels as they were.
            std::vector<BYTE> frow(static_cast<std::size_t>(std::max(f.width, 0)) * 3);
            for (int r = 0; r < f.height; ++r) {
                BYTE* fl = image.m_bmpFloat.RowPtr(f.oy + r) + 3 * f.ox;
                const BYTE* base = image.m_bmpBase.RowPtr(f.top + r) + 3 * f.left;
                // Mask rows are m_nFloatWidth bytes apart, which need not be the row length of the
                // floating bitmap.
                const BYTE* m = image.m_pFloatMask + static_cast<std::size_t>(f.oy + r) * fw + f.ox;
                const BYTE* o = &O[(static_cast<std::size_t>(f.top + r) * w + f.left) * 4];
                for (int c = 0; c < f.width; ++c) {
                    const int la = INT_MULT(o[4 * c + 3], alpha);
                    for (int k = 0; k < 3; ++k) {
                        // bitmap byte k is channel 2 - k of the red-green-blue layer
                        const BYTE nv = WeightedStep(fl[3 * c + k], o[4 * c + 2 - k], la);
                        // Two mixes in a row: the fill changes the floating pixel, then the mask
                        // weighs that new value against the base for the display.
                        frow[3 * c + k] = nv;
                        row[3 * c + k] = WeightedStep(base[3 * c + k], nv, m[c]);
                    }
                }
                // The floating bitmap keeps the filled colour unmasked, and only the display gets
                // the masked mix. The base is left alone, so what lies under the selection is
                // preserved.
                std::memcpy(fl, frow.data(), static_cast<std::size_t>(f.width) * 3);
                std::memcpy(image.m_bmpDisplay.RowPtr(f.top + r) + 3 * f.left, row.data(),
                            static_cast<std::size_t>(f.width) * 3);
            }
            const CRect changed(f.left, f.top, f.left + f.width, f.top + f.height);
            image.NoteDisplayDiffers(changed);
            image.NotifyAreaChanged(changed);
        });
}

// ------------------------------------------------------------------ composite

PreviewPlace PlacePreview(int w, int h, int boxLeft)
{
    PreviewPlace p;
    double s = std::max(w / 260.0, h / 260.0);
    // Small images are not enlarged. 520 x 260 has scale 2 and becomes 260 x 130 at top 95, while
    // 100 x 50 keeps scale 1 at top 135. A very flat image can truncate to nothing: 5200 x 10
    // gives height 0.
    if (w / 260.0 <= 1.0 && h / 260.0 <= 1.0)
        s = 1.0;
    p.scale = s;
    p.width = static_cast<int>(w / s);
    p.height = static_cast<int>(h / s);
    p.left = static_cast<int>((260 - p.width) / 2) + boxLeft;
    p.top = static_cast<int>((260 - p.height) / 2) + 30;
    return p;
}

CompositeRows PlaceCompositeRows(int h1, int h2, int joinRow)
{
    CompositeRows c;
    // v is how far the join row lies below the second image's middle. That image has to move up by
    // v, or the first one down, to bring the join row level with the first's middle.
    const int v = joinRow - h2 / 2;
    const int av = std::abs(v);
    // With heights 100 and 60, join row 40 gives v = 10, height 100 and top2 = 20 - 10 = 10, so
    // the row lands on 50, the first's middle. Join row 60 gives v = 30: the second image would
    // stick out above, so the height grows to 110 and the first image moves down to top1 = 10.
    if (h1 >= h2) {
        c.height = h1 / 2 >= av + h2 / 2 ? h1 : h2 / 2 + av + h1 / 2;
        if (v <= 0) {
            c.top2 = (h1 - h2) / 2 + av;
        } else if (h1 / 2 > v + h2 / 2) {
            c.top2 = (h1 - h2) / 2 - v;
        } else {
            c.top1 = v + h2 / 2 - h1 / 2;
        }
    } else {
        c.height = h2 / 2 >= av + h1 / 2 ? h2 : h1 / 2 + av + h2 / 2;
        if (v > 0) {
            c.top1 = (h2 - h1) / 2 + v;
        } else if (av + h1 / 2 < h2 / 2) {
            c.top1 = (h2 - h1) / 2 - av;
        } else {
            c.top2 = av + h1 / 2 - h2 / 2;
        }
    }
    return c;
}

bool ComposeImages(const BYTE* rgb1, int w1, int h1, const BYTE* rgb2, int w2, int h2, int overlap, int joinRow,
                   int opacityPercent, CompositeResult& out)
{
    overlap = std::clamp(overlap, 0, w1);
    const CompositeRows rows = PlaceCompositeRows(h1, h2, joinRow);
    const int W = w1 + w2 - overlap;
    const int H = rows.height;
    // For widths 100 and 80 with an overlap of 20, the result is 160 wide and the second image
    // starts at column 80.
    const int x2 = w1 - overlap;
    const int t1 = rows.top1, t2 = rows.top2;
    const int opacity = std::clamp(opacityPercent, 0, 100);
    // The fade runs over the overlap; with no overlap there is nothing to fade.
    const double step = overlap > 0 ? 255.0 / overlap : 0.0;
    try {
        out.pixels.assign(static_cast<std::size_t>(W) * H * 3, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    out.width = W;
    out.height = H;
    for (int y = 0; y < H; ++y) {
        // The fade starts again in each row and advances only on pixels that both images cover.
        double a = 0.0;
        const bool rowIn1 = y >= t1 && y < t1 + h1;
        const bool rowIn2 = y >= t2 && y < t2 + h2;
        BYTE* d = &out.pixels[static_cast<std::size_t>(y) * W * 3];
        for (int x = 0; x < W; ++x, d += 3) {
            const bool in1 = rowIn1 && x < w1;
            const bool in2 = rowIn2 && x >= x2 && x < x2 + w2;
            const bool in3 = in1 && in2;
            if (in1 && !in3) {
                std::memcpy(d, rgb1 + (static_cast<std::size_t>(y - t1) * w1 + x) * 3, 3);
            } else if (in2 && !in3) {
                std::memcpy(d, rgb2 + (static_cast<std::size_t>(y - t2) * w2 + (x - x2)) * 3, 3);
            } else if (in3) {
                // q is the first image's weight, a rounded product divided by 255 through shifts.
                // At the left edge with full opacity 255 * 255 + 128 = 65153 comes out as 255; a
                // lower opacity lets the second image through there too.
                const int g = static_cast<int>(a);
                int q = (255 - g) * (opacity * 255 / 100) + 128;
                q = (q + (q >> 8)) >> 8;
                const BYTE* p1 = rgb1 + (static_cast<std::size_t>(y - t1) * w1 + x) * 3;
                const BYTE* p2 = rgb2 + (static_cast<std::size_t>(y - t2) * w2 + (x - x2)) * 3;
                for (int k = 0; k < 3; ++k) {
                    // The same rounding on a difference that may be negative. Values 200 and 100
                    // with q = 127 give 12828, then 50, so the pixel becomes 150.
                    const int dd = (p1[k] - p2[k]) * q + 128;
                    d[k] = static_cast<BYTE>(p2[k] + ((dd + (dd >> 8)) >> 8));
                }
                a += step;
            } else {
                d[0] = 255;
                d[1] = 0;
                d[2] = 0;
            }
        }
    }
    return true;
}

std::vector<BYTE> RgbPixels(const Bitmap& bmp)
{
    const int w = bmp.GetWidth(), h = bmp.GetHeight();
    std::vector<BYTE> out(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const BYTE* s = bmp.RowPtr(y);
        BYTE* d = &out[static_cast<std::size_t>(y) * w * 3];
        if (bmp.GetBitsPerPixel() == 24) {
            for (int x = 0; x < w; ++x) {
                d[3 * x] = s[3 * x + 2];
                d[3 * x + 1] = s[3 * x + 1];
                d[3 * x + 2] = s[3 * x];
            }
        } else {
            for (int x = 0; x < w; ++x) {
                // GetPixelColor takes the row first and the column second.
                const COLORREF c = bmp.GetPixelColor(y, x);
                d[3 * x] = GetRValue(c);
                d[3 * x + 1] = GetGValue(c);
                d[3 * x + 2] = GetBValue(c);
            }
        }
    }
    return out;
}

} // namespace imagecmd
