// Bitmap: width x height pixels in rows, top row first, with a resolution and,
// for 1/4/8 bits per pixel, a colour table. The working form of the editor is
// 24 bits per pixel in blue-green-red byte order. Rows are packed (no padding):
// GetBytesPerLine() == (width * bits + 7) / 8.
//
// Operations return BITMAP_SUCCESS (1) or a negative error code, never throw.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

enum BitmapResult : int {
    BITMAP_SUCCESS = 1,
    BITMAP_ERROR_NO_MEMORY = -1,
    BITMAP_ERROR_NO_BITMAP = -2,
    BITMAP_ERROR_INV_PARAMETER = -13,
    BITMAP_ERROR_FILE_OPEN = -10,
    BITMAP_ERROR_FILE_READ = -11,
    BITMAP_ERROR_FILE_WRITE = -12,
    BITMAP_ERROR_FILE_FORMAT = -9,
    BITMAP_ERROR_INV_FILENAME = -14,
    BITMAP_ERROR_BAD_DATA = -15,
    BITMAP_ERROR_TOO_LARGE = -16,
    BITMAP_ERROR_NOT_SUPPORTED = -17,
    BITMAP_ERROR_TRUNCATED = -18,     // the file ends before its data does
    BITMAP_ERROR_INTERPRETER = -19,   // the PostScript interpreter failed
    BITMAP_ERROR_BAD_HEADER = -20,    // DIB header malformed
    BITMAP_ERROR_CANCELLED = -21,     // the user stopped the decode
};

// Korean text for a result code (an empty string for success).
std::string BitmapErrorText(int code);

// Flags of Bitmap::ColorRes. A palette choice ORed with a dither method.
// Palettes: for 1 bit fixed is black and white; for 4 bits fixed and Windows are
// the 16 standard colours; for 8 bits fixed and Windows are the 20 system colours,
// the 6x6x6 colour cube and a grey ramp; web is the 6x6x6 cube (8 bits only;
// for fewer bits it falls back to fixed). Optimised is median cut over the
// image, exact when the image has no more colours than the palette holds.
// With no palette flag, optimised is used, or the caller's palette if given.
constexpr std::uint32_t CRF_FIXEDPALETTE = 0x0001;
constexpr std::uint32_t CRF_OPTIMIZEDPALETTE = 0x0002;
constexpr std::uint32_t CRF_BYTEORDERBGR = 0x0004;   // only byte order there is
constexpr std::uint32_t CRF_WINDOWSPALETTE = 0x0008;
constexpr std::uint32_t CRF_USERPALETTE = 0x0010;
constexpr std::uint32_t CRF_WEBPALETTE = 0x0040;
constexpr std::uint32_t CRF_DITHERMASK = 0xF0000;
constexpr std::uint32_t CRF_NODITHERING = 0x00000;
constexpr std::uint32_t CRF_FLOYDSTEINDITHERING = 0x10000;
constexpr std::uint32_t CRF_STUCKIDITHERING = 0x20000;
constexpr std::uint32_t CRF_BURKESDITHERING = 0x30000;
constexpr std::uint32_t CRF_SIERRADITHERING = 0x40000;
constexpr std::uint32_t CRF_STEVENSONARCEDITHERING = 0x50000;
constexpr std::uint32_t CRF_JARVISDITHERING = 0x60000;
constexpr std::uint32_t CRF_ORDEREDDITHERING = 0x70000;
constexpr std::uint32_t CRF_CLUSTEREDDITHERING = 0x80000;

// Flags of Bitmap::Size.
constexpr std::uint32_t SIZE_NORMAL = 0;     // nearest pixel
constexpr std::uint32_t SIZE_RESAMPLE = 2;   // linear interpolation (area-weighted when shrinking)
constexpr std::uint32_t SIZE_BICUBIC = 4;    // cubic interpolation (Catmull-Rom)

// Allocator of pixel buffers. Large buffers are aligned to 2 MiB and asked
// to be backed by huge pages: first touching fresh memory page by page is the
// dominant cost of loading a large picture.
// A large block of pixel memory so aligned and advised, released with
// std::free; null when there is no room.
void* AllocateHugeAdvised(std::size_t bytes) noexcept;

template <class T>
struct PixelAllocator {
    using value_type = T;
    static constexpr std::size_t kHuge = std::size_t(2) << 20;
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}
    T* allocate(std::size_t n);
    void deallocate(T* p, std::size_t n) noexcept;
    // Sized without a value, a vector leaves the new bytes unwritten: a copy
    // over all of them follows, and clearing fresh memory first would write
    // every page twice. A fill value is written as given.
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U>
    bool operator==(const PixelAllocator<U>&) const noexcept { return true; }
};
using PixelBytes = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

class Bitmap {
public:
    // Largest pixel count a bitmap may hold; anything larger fails to allocate
    // with BITMAP_ERROR_TOO_LARGE instead of exhausting memory.
    static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

    Bitmap() = default;
    // (Pixels copied as one block: element by element, as the vector's own
    // copy does with our allocator, costs several times a load's decode.)
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;

    // Becomes other (size, depth, palette, resolution, pixels) holding the
    // same pixel memory, so an equal copy costs nothing: the first access
    // that may write, through either bitmap, gives that one pixels of its
    // own (and throws std::bad_alloc when there is no room for them). Take
    // that access before handing rows to ParallelRows (Unshare), so the copy
    // is made, and may fail, on the calling thread. Throws std::bad_alloc
    // only for the palette and name, and not when those it holds are as
    // large.
    void Share(const Bitmap& other);
    // Pixels of its own from here on; std::bad_alloc when there is no room.
    void Unshare() { (void)Data(); }
    // The same for a caller about to write every byte: pixels that were
    // shared are not copied, the new ones are left unwritten (a copy would
    // cost a pass over fresh memory that the caller's writes then repeat).
    void UnshareToOverwrite()
    {
        if (m_shared.load(std::memory_order_acquire))
            TakeOwnPixels(false);
    }
    // Trades pixel memory with a bitmap of the same size and depth (the
    // rest of each stays); false, nothing changed, for another shape.
    bool SwapPixels(Bitmap& other) noexcept;
    // Holds other's pixel memory and colours in place of its own, as Share
    // does, but only for a bitmap of the same size and depth: it asks for no
    // memory. False, nothing changed, for another shape.
    bool SharePixels(const Bitmap& other) noexcept;
    // True while its pixel memory is another bitmap's too.
    bool SharesPixelsWith(const Bitmap& other) const;
    // How many bitmaps hold its pixel memory (0 without pixels); one means
    // a write makes no copy.
    long PixelHolders() const noexcept { return m_pixels ? m_pixels.use_count() : 0; }
    // The pixels this bitmap holds with follower and with no other, for
    // writing in place what both are to show: no copy is made and follower
    // sees every write. Null when anyone else holds them too.
    std::uint8_t* DataAlongWith(const Bitmap& follower) noexcept
    {
        if (PixelHolders() == 1)
            return m_ptr.load(std::memory_order_relaxed);
        return PixelHolders() == 2 && SharesPixelsWith(follower) ? m_ptr.load(std::memory_order_relaxed) : nullptr;
    }
    // How many times pixels were made one's own inside a band of
    // ParallelRows (which must not happen; tests watch it).
    static long UnsharedInParallelRows();

    // Allocates width x height at bits (1, 4, 8, 16, 24 or 32), zero-filled.
    // Indexed depths get the palette given, else a grey ramp.
    [[nodiscard]] int Create(int width, int height, int bits = 24, const RGBQUAD* palette = nullptr, int paletteCount = 0);
    // The same with the pixels left unwritten, for a decoder that writes
    // every row (or frees the bitmap): clearing a large picture first costs
    // a pass over all of its fresh pages.
    [[nodiscard]] int CreateUnwritten(int width, int height, int bits = 24, const RGBQUAD* palette = nullptr,
                                      int paletteCount = 0);
    void Free();
    bool IsAllocated() const { return m_width > 0 && m_height > 0; }

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBitsPerPixel() const { return m_bits; }
    int GetBytesPerLine() const { return m_stride; }

    // Direct row access (row 0 is the top row); nullptr when out of range.
    std::uint8_t* RowPtr(int row);
    const std::uint8_t* RowPtr(int row) const;
    std::uint8_t* Data()
    {
        if (m_shared.load(std::memory_order_acquire))
            TakeOwnPixels(true);
        return m_ptr.load(std::memory_order_relaxed);
    }
    const std::uint8_t* Data() const { return m_ptr.load(std::memory_order_acquire); }
    std::size_t DataSize() const { return IsAllocated() ? std::size_t(m_stride) * std::size_t(m_height) : 0; }

    // Copy up to bytes of a row into or out of buf; the count is clipped to the
    // row. Returns the number of bytes copied, or a negative error code.
    [[nodiscard]] int GetRow(std::uint8_t* buf, int row, int bytes) const;
    [[nodiscard]] int PutRow(const std::uint8_t* buf, int row, int bytes);
    // The same, starting at pixel column col (whole-byte depths only).
    [[nodiscard]] int GetRowCol(std::uint8_t* buf, int row, int col, int bytes) const;
    [[nodiscard]] int PutRowCol(const std::uint8_t* buf, int row, int col, int bytes);

    // COLORREF (red in the low byte) of one pixel; 0 outside the bitmap.
    COLORREF GetPixelColor(int row, int col) const;
    void PutPixelColor(int row, int col, COLORREF color);

    // Copies the whole bitmap (size, depth, palette, resolution).
    [[nodiscard]] int Copy(const Bitmap& src);
    // Fills every pixel with color (the nearest palette entry for indexed depths).
    [[nodiscard]] int Fill(COLORREF color);

    // Colour table of 1/4/8-bit bitmaps.
    const std::vector<RGBQUAD>& GetPalette() const { return m_palette; }
    // Copies count entries from first; returns the number copied.
    [[nodiscard]] int GetColors(int first, int count, RGBQUAD* out) const;

    int GetXResolution() const { return m_xRes; }
    int GetYResolution() const { return m_yRes; }
    void SetXResolution(int dpi) { m_xRes = dpi; }
    void SetYResolution(int dpi) { m_yRes = dpi; }

    void SetFileName(const std::string& name) { m_fileName = name; }
    const std::string& GetFileName() const { return m_fileName; }

    bool operator==(const Bitmap& other) const;

    // --- shape ----------------------------------------------------------
    // Resizes to width x height (flags: SIZE_NORMAL, SIZE_RESAMPLE, SIZE_BICUBIC).
    // Interpolating modes turn an indexed bitmap into 24 bits first.
    [[nodiscard]] int Size(int width, int height, std::uint32_t flags = SIZE_NORMAL);
    // Keeps the rectangle left, top, width x height (clipped to the bitmap).
    [[nodiscard]] int Trim(int left, int top, int width, int height);
    // Copies width x height pixels of src at (srcX, srcY) to (dstX, dstY), clipped
    // to both bitmaps. Depths must match; flags are accepted for the callers'
    // sake and mean a plain copy.
    [[nodiscard]] int Combine(const Bitmap& src, int width, int height, int dstX, int dstY, int srcX, int srcY,
                std::uint32_t flags = 0);
    // Rows are always top row first; kept so callers read like their design.
    [[nodiscard]] int ChangeViewPerspective(int /*perspective*/) { return IsAllocated() ? BITMAP_SUCCESS : BITMAP_ERROR_NO_BITMAP; }

    // --- colour ---------------------------------------------------------
    // Converts to bits (1, 4, 8, 16, 24 or 32). To 1/4/8 bits the palette and
    // dither method come from flags (CRF_*); palette/colors give a palette of
    // the caller's (CRF_USERPALETTE or no palette flag). Deterministic.
    [[nodiscard]] int ColorRes(int bits, std::uint32_t flags = CRF_OPTIMIZEDPALETTE | CRF_FLOYDSTEINDITHERING,
                 const RGBQUAD* palette = nullptr, int colors = 0);
    // Converts to an 8-bit grey bitmap (luma 0.299/0.587/0.114, grey ramp palette).
    [[nodiscard]] int GrayScale(int bits = 8);
    // True when every colour the bitmap can show is a grey (r == g == b):
    // the palette of an indexed bitmap, the pixels of a deeper one.
    bool IsGrayScale() const;
    // Number of distinct colours the pixels use, or a negative error code.
    [[nodiscard]] std::int64_t GetColorCount() const;

    // --- device-independent bitmaps ---------------------------------------
    // A packed DIB (BITMAPINFOHEADER, colour table, bottom-up rows padded to
    // 4 bytes) at 1/4/8/24 bits; 16 and 32-bit bitmaps are written as 24.
    [[nodiscard]] int ConvertToDIB(std::vector<std::uint8_t>& out) const;
    // Reads a packed DIB of size bytes (core, info, V4 or V5 header; 1/4/8/16/
    // 24/32 bits; uncompressed, RLE4, RLE8 or bit fields). Every offset is
    // checked against size. Keeps the DIB's depth for 1/4/8 bits, else 24.
    [[nodiscard]] int ConvertFromDIB(const std::uint8_t* dib, std::size_t size);

    // --- files (see platform/codecs.h) -------------------------------------
    // Loads the file named by SetFileName. bits 0 keeps the stored depth.
    [[nodiscard]] int Load(int bits = 0);
    // Saves under the file name in format (ImageFileFormat), bits, quality.
    [[nodiscard]] int Save(int format, int bits, int quality) const;

    // Palette index of a pixel of a 1/4/8-bit bitmap (no range check).
    int GetIndex(int row, int col) const;
    void SetIndex(int row, int col, int index);

private:
    int m_width = 0;
    int m_height = 0;
    int m_bits = 24;
    int m_stride = 0;
    int m_xRes = 96;
    int m_yRes = 96;
    // The pixels, and a pointer to them for the row accessors. While
    // m_shared is set another bitmap may hold them too (see Share); the
    // pointer is atomic so that a copy made late, under a lock, inside a
    // band still leaves the other bands reading a valid pointer.
    std::shared_ptr<PixelBytes> m_pixels;
    std::atomic<std::uint8_t*> m_ptr{nullptr};
    mutable std::atomic<bool> m_shared{false};
    std::vector<RGBQUAD> m_palette;
    std::string m_fileName;

    void TakeOwnPixels(bool copy);
    void AdoptPixels(std::shared_ptr<PixelBytes> pixels) noexcept;
    int Make(int width, int height, int bits, const RGBQUAD* palette, int paletteCount, bool clear);
    // Size, depth, stride and resolution as other's; the pixels are not touched.
    void TakeShapeOf(const Bitmap& other) noexcept;
};
