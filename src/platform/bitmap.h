// Bitmap: width x height pixels in rows, top row first, with a resolution and,
// for 1/4/8 bits per pixel, a colour table. The working form of the editor is
// 24 bits per pixel in blue-green-red byte order. Rows are packed (no padding):
// GetBytesPerLine() == (width * bits + 7) / 8.
//
// Operations return BITMAP_SUCCESS (1) or a negative error code, never throw.
#pragma once

#include <cstddef>
#include <cstdint>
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
};

class Bitmap {
public:
    // Largest pixel count a bitmap may hold; anything larger fails to allocate
    // with BITMAP_ERROR_TOO_LARGE instead of exhausting memory.
    static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

    Bitmap() = default;
    Bitmap(const Bitmap&) = default;
    Bitmap& operator=(const Bitmap&) = default;
    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;

    // Allocates width x height at bits (1, 4, 8, 16, 24 or 32), zero-filled.
    // Indexed depths get the palette given, else a grey ramp.
    int Create(int width, int height, int bits = 24, const RGBQUAD* palette = nullptr, int paletteCount = 0);
    void Free();
    bool IsAllocated() const { return m_width > 0 && m_height > 0; }

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBitsPerPixel() const { return m_bits; }
    int GetBytesPerLine() const { return m_stride; }

    // Direct row access (row 0 is the top row); nullptr when out of range.
    std::uint8_t* RowPtr(int row);
    const std::uint8_t* RowPtr(int row) const;
    std::uint8_t* Data() { return m_data.data(); }
    const std::uint8_t* Data() const { return m_data.data(); }
    std::size_t DataSize() const { return m_data.size(); }

    // Copy up to bytes of a row into or out of buf; the count is clipped to the
    // row. Returns the number of bytes copied, or a negative error code.
    int GetRow(std::uint8_t* buf, int row, int bytes) const;
    int PutRow(const std::uint8_t* buf, int row, int bytes);
    // The same, starting at pixel column col (whole-byte depths only).
    int GetRowCol(std::uint8_t* buf, int row, int col, int bytes) const;
    int PutRowCol(const std::uint8_t* buf, int row, int col, int bytes);

    // COLORREF (red in the low byte) of one pixel; 0 outside the bitmap.
    COLORREF GetPixelColor(int row, int col) const;
    void PutPixelColor(int row, int col, COLORREF color);

    // Copies the whole bitmap (size, depth, palette, resolution).
    int Copy(const Bitmap& src);
    // Fills every pixel with color (the nearest palette entry for indexed depths).
    int Fill(COLORREF color);

    // Colour table of 1/4/8-bit bitmaps.
    const std::vector<RGBQUAD>& GetPalette() const { return m_palette; }
    void SetPalette(const std::vector<RGBQUAD>& palette) { m_palette = palette; }
    // Copies count entries from first; returns the number copied.
    int GetColors(int first, int count, RGBQUAD* out) const;

    int GetXResolution() const { return m_xRes; }
    int GetYResolution() const { return m_yRes; }
    void SetXResolution(int dpi) { m_xRes = dpi; }
    void SetYResolution(int dpi) { m_yRes = dpi; }

    void SetFileName(const std::string& name) { m_fileName = name; }
    const std::string& GetFileName() const { return m_fileName; }

    bool operator==(const Bitmap& other) const;

private:
    int m_width = 0;
    int m_height = 0;
    int m_bits = 24;
    int m_stride = 0;
    int m_xRes = 96;
    int m_yRes = 96;
    std::vector<std::uint8_t> m_data;
    std::vector<RGBQUAD> m_palette;
    std::string m_fileName;
};
