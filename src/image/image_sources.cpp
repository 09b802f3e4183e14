// Pictures that come from the two clipboards or a screen capture, and the
// copy of an image to the system clipboard.
#include <algorithm>
#include <cstring>
#include <new>

#include "image/paint_image.h"
#include "platform/clipboard.h"
#include "platform/screen_capture.h"

namespace {

// Put together byte by byte, so the little-endian fields of a DIB header are read correctly at any
// alignment.
std::uint32_t Read32(const BYTE* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24; }
WORD Read16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

// The depth a colour mode reduces to when the stored bits do not fit it.
int BitsForMode(int mode, int bits)
{
    // Stored bits that already fit the mode are kept: 16 colours accept 1 or 4 bits and turn 8
    // into 4, while 256 colours accept 1 to 8 and turn 24 into 8.
    switch (mode) {
    case 0: return 1;
    case 1: return bits == 1 || bits == 4 ? bits : 4;
    case 2: return bits >= 1 && bits <= 8 ? bits : 8;
    default: return bits;
    }
}

// One row of BGR pixels over white through weights m (255 keeps the pixel).
void OverWhite(BYTE* row, const BYTE* mask, int width, bool hard)
{
    for (int x = 0; x < width; ++x) {
        int m = mask ? mask[x] : 255;
        // A hard mask knows only all or nothing: 128 keeps the pixel, 127 makes it white.
        if (hard)
            m = m > 127 ? 255 : 0;
        for (int c = 0; c < 3; ++c) {
            // Computes 255 + (value - 255) * m / 255, rounded by shifts. Weight 0 gives exactly
            // 255, and weight 255 gives the value back: for 100, t is -39397 and the shifted sum
            // is -155.
            const int t = (int(row[3 * x + c]) - 255) * m + 128;
            row[3 * x + c] = BYTE(255 + (((t >> 8) + t) >> 8));
        }
    }
}

// Whether a bitmap call succeeded; one that failed for memory goes on as
// std::bad_alloc, so that the caller can tell it from a picture that is not there.
bool Succeeded(int rc)
{
    if (rc == BITMAP_ERROR_NO_MEMORY)
        throw std::bad_alloc();
    return rc == BITMAP_SUCCESS;
}

int ToWorkingForm(Bitmap& pixels)
{
    return pixels.GetBitsPerPixel() == 24 ? BITMAP_SUCCESS : pixels.ColorRes(24, CRF_BYTEORDERBGR);
}

std::vector<RGBQUAD> TableOf(const Bitmap& bmp, std::size_t entries)
{
    // The table has exactly the requested length: missing entries stay black and surplus ones are
    // dropped.
    std::vector<RGBQUAD> table(entries, RGBQUAD{0, 0, 0, 0});
    const std::vector<RGBQUAD>& own = bmp.GetPalette();
    std::copy_n(own.begin(), std::min(own.size(), entries), table.begin());
    for (RGBQUAD& e : table)
        e.rgbReserved = 0;
    return table;
}

} // namespace

// ---------------------------------------------------------------- DIB readers

WORD CPaintImage::DibColorCount(const void* header)
{
    // No length is passed in, so the caller must make sure that the header fields read here exist.
    const BYTE* h = static_cast<const BYTE*>(header);
    int bitCount = 0;
    if (Read32(h) == 40) {
        // In the 40-byte header a nonzero colours-used field takes precedence over the count that
        // follows from the depth.
        const std::uint32_t used = Read32(h + 32);
        if (used != 0)
            return WORD(used & 0xFFFF);
        bitCount = Read16(h + 14);
    } else {
        bitCount = Read16(h + 10);
    }
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

WORD CPaintImage::DibPaletteSize(const void* header)
{
    const BYTE* h = static_cast<const BYTE*>(header);
    // Entries take four bytes behind a 40-byte header and three otherwise, so 256 colours need
    // 1024 or 768 bytes.
    return WORD(DibColorCount(header) * (Read32(h) == 40 ? 4 : 3));
}

const BYTE* CPaintImage::DibBits(const void* header)
{
    const BYTE* h = static_cast<const BYTE*>(header);
    // The pixels follow the header and its table: a 40-byte header with 256 colours puts them at
    // offset 1064.
    return h + (Read32(h) & 0xFFFF) + DibPaletteSize(header);
}

// ---------------------------------------------------------------- internal clipboard

BOOL CPaintImage::CreateFromFrameClipboard(const Bitmap& clip, const BYTE* clipMask, int clipBits, int clipMode,
                                           BOOL clipFull)
{
    if (!clipFull || !clip.IsAllocated())
        return FALSE;
    const int w = clip.GetWidth(), h = clip.GetHeight();
    // Works on its own bitmap, since the clipboard's picture is const and can be pasted again.
    Bitmap pixels = clip;
    std::vector<RGBQUAD> table;
    BOOL indexed = FALSE;
    if (!Succeeded(ToWorkingForm(pixels)))
        return FALSE;
    // The clipboard's colours are brought to its colour mode first.
    const int bits = BitsForMode(clipMode, clipBits);
    int rc = BITMAP_SUCCESS;
    switch (clipMode) {
    case 0:
        rc = pixels.ColorRes(bits, 0x10001);
        table = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        break;
    case 1:
    case 2:
        rc = pixels.ColorRes(bits, m_dwColorResFlags);
        // The table is read while the pixels are still indexed; the return to 24 bits below would
        // leave nothing to read. The pixels keep the reduced colours even in that form.
        table = TableOf(pixels, ColorCountForBits(bits));
        indexed = TRUE;
        break;
    case 3:
        rc = pixels.GrayScale(8);
        table.resize(256);
        for (int i = 0; i < 256; ++i)
            table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        break;
    default: break;
    }
    if (!Succeeded(rc) || !Succeeded(ToWorkingForm(pixels)))
        return FALSE;

    // The conversions are over before the first member is set, so a FALSE return leaves the image
    // as it was.
    m_nBitsPerPixel = clipBits;
    m_nColorMode = clipMode;
    m_bIndexed = indexed;
    SetPaletteTable(table);
    // The table shown before belongs to another image.
    SetImageColors(ColorCountForBits(clipBits), m_paletteTable.empty() ? nullptr : m_pPalette);

    const bool hard = UsesHardMask();
    // The mask is read at a row length of w and must therefore hold w * h bytes. Without one each
    // weight is 255 and the pixels stay unchanged.
    for (int y = 0; y < h; ++y)
        OverWhite(pixels.RowPtr(y), clipMask ? clipMask + std::size_t(y) * w : nullptr, w, hard);

    if (g_nImageColors() > 256)
        SetPaletteTable({});
    SetDisplayBitmap(std::move(pixels));
    return TRUE;
}

// ---------------------------------------------------------------- system clipboard

BOOL CPaintImage::CanPasteDib() { return TheSystemClipboard().HasDib() ? TRUE : FALSE; }

BOOL CPaintImage::PasteFromClipboard()
{
    std::vector<BYTE> dib;
    if (!TheSystemClipboard().GetDib(dib))
        return FALSE;
    return PasteFromDib(dib.data(), dib.size());
}

BOOL CPaintImage::PasteFromDib(const BYTE* dib, std::size_t size)
{
    // Outside input: the header is read only once the decoder accepted it.
    if (!dib || size < 16)
        return FALSE;
    Bitmap pixels;
    ImageSourceInfo info;
    // FALSE means that the data is no usable picture; lack of memory leaves as std::bad_alloc
    // instead.
    if (!Succeeded(pixels.ConvertFromDIB(dib, size)) || !pixels.IsAllocated())
        return FALSE;
    const std::uint32_t headerSize = Read32(dib);
    // The 16-byte minimum checked above covers both reads, the farther one ending at byte 15.
    info.nBitsPerPixel = headerSize >= 40 ? Read16(dib + 14) : Read16(dib + 10);
    // For an indexed picture the decoded bitmap's depth replaces the header's. Depth, palette and
    // greyness are noted before the conversion to 24 bits, which would lose them.
    if (pixels.GetBitsPerPixel() <= 8) {
        info.nBitsPerPixel = pixels.GetBitsPerPixel();
        info.palette = pixels.GetPalette();
        info.bGrayScale = pixels.IsGrayScale();
    }
    if (!Succeeded(ToWorkingForm(pixels)))
        return FALSE;
    ApplyColorModeRule(info);
    SetDisplayBitmap(std::move(pixels));
    return TRUE;
}

// Returns either the image's own display bitmap or out, so the result is valid only while both
// exist and the image is unchanged. A null result means that a conversion failed for a reason
// other than memory.
const Bitmap* CPaintImage::BuildClipboardPicture(Bitmap& out) const
{
    const bool floating = HasFloatingSelection() && m_bmpFloat.IsAllocated();
    if (!floating && m_nColorMode > 3)
        return &m_bmpDisplay; // nothing changes on the way: no copy
    if (floating) {
        const int w = m_bmpFloat.GetWidth(), h = m_bmpFloat.GetHeight();
        if (!Succeeded(out.Create(w, h, 24)))
            return nullptr;
        const bool hard = UsesHardMask();
        for (int y = 0; y < h; ++y) {
            BYTE* row = out.RowPtr(y);
            std::memcpy(row, m_bmpFloat.RowPtr(y), std::size_t(w) * 3);
            // A mask of other dimensions than the floating bitmap is not used; the selection is
            // then copied as fully opaque.
            const BYTE* mask = m_pFloatMask.Fits(w, h) ? m_pFloatMask.get() + std::size_t(y) * w : nullptr;
            OverWhite(row, mask, w, hard);
        }
    } else {
        out.Share(m_bmpDisplay); // a conversion below makes pixels of its own
    }
    int rc = BITMAP_SUCCESS;
    // The reduction comes after the mix with white, so the blended edge colours are also brought
    // to the image's mode. Mode 4 with a floating selection stays at 24 bits.
    switch (m_nColorMode) {
    case 0: rc = out.ColorRes(BitsForMode(0, m_nBitsPerPixel), 0x10001); break;
    case 1:
    case 2: rc = out.ColorRes(BitsForMode(m_nColorMode, m_nBitsPerPixel), m_dwColorResFlags); break;
    case 3: rc = out.GrayScale(8); break;
    default: break;
    }
    return Succeeded(rc) ? &out : nullptr;
}

BOOL CPaintImage::CopyToClipboard()
{
    Bitmap converted;
    // converted is declared outside the call because picture may point to it until the clipboard
    // has taken the picture.
    const Bitmap* picture = BuildClipboardPicture(converted);
    return picture && TheSystemClipboard().PutPicture(*picture) ? TRUE : FALSE;
}

// ---------------------------------------------------------------- screen capture

BOOL CPaintImage::AdoptCapture(Bitmap&& shot)
{
    if (!shot.IsAllocated())
        return FALSE;
    // Lack of memory ends here as FALSE, unlike in the paste methods, which let std::bad_alloc
    // through to their caller.
    try {
        // The screen's own depth (often 32 bits) would count as indexed.
        if (shot.GetBitsPerPixel() != 24 && shot.ColorRes(24, CRF_BYTEORDERBGR) != BITMAP_SUCCESS)
            return FALSE;
        // Set only after the conversion to 24 bits worked, so a shot that cannot be converted
        // leaves mode and palette alone.
        m_nBitsPerPixel = 24;
        m_nColorMode = 4;
        m_bIndexed = FALSE;
        SetPaletteTable({});
        SetImageColors(ColorCountForBits(24), nullptr);
        SetDisplayBitmap(std::move(shot));
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

// The result is dropped on purpose here and in the methods below: a capture that yields no bitmap
// changes nothing and is not reported.
void CPaintImage::CaptureFullScreen(const CaptureOptions& o) { (void)AdoptCapture(TheScreenCaptureSource().Capture(CaptureKind::FullScreen, o)); }
void CPaintImage::CaptureActiveWindow(const CaptureOptions& o) { (void)AdoptCapture(TheScreenCaptureSource().Capture(CaptureKind::ActiveWindow, o)); }
void CPaintImage::CaptureActiveClient(const CaptureOptions& o) { (void)AdoptCapture(TheScreenCaptureSource().Capture(CaptureKind::ActiveClient, o)); }
void CPaintImage::CaptureObject(const CaptureOptions& o) { (void)AdoptCapture(TheScreenCaptureSource().Capture(CaptureKind::Object, o)); }
void CPaintImage::CaptureArea(const CaptureOptions& o) { (void)AdoptCapture(TheScreenCaptureSource().Capture(CaptureKind::Area, o)); }
void CPaintImage::CaptureMenu(const CaptureOptions& o) { (void)AdoptCapture(TheScreenCaptureSource().Capture(CaptureKind::Menu, o)); }
void CPaintImage::CaptureCursor(const CaptureOptions& o)
{
    // The cursor is shown over white, whatever the area background is.
    CaptureOptions white = o;
    // The options are const and belong to the caller, so the white background is set in a copy.
    white.backColor = RGB(255, 255, 255);
    (void)AdoptCapture(TheScreenCaptureSource().Capture(CaptureKind::Cursor, white));
}
