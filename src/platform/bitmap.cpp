#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
bool ValidDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

int NearestEntry(const std::vector<RGBQUAD>& palette, COLORREF color)
{
    int best = 0;
    long bestDist = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        long dr = long(palette[i].rgbRed) - GetRValue(color);
        long dg = long(palette[i].rgbGreen) - GetGValue(color);
        long db = long(palette[i].rgbBlue) - GetBValue(color);
        long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}
} // namespace

int Bitmap::Create(int width, int height, int bits, const RGBQUAD* palette, int paletteCount)
{
    if (width <= 0 || height <= 0 || !ValidDepth(bits))
        return BITMAP_ERROR_INV_PARAMETER;
    if (std::int64_t(width) * height > kMaxPixels)
        return BITMAP_ERROR_TOO_LARGE;
    const int stride = static_cast<int>((std::int64_t(width) * bits + 7) / 8);
    try {
        std::vector<std::uint8_t> data(std::size_t(stride) * height, 0);
        std::vector<RGBQUAD> pal;
        if (bits <= 8) {
            const int entries = 1 << bits;
            pal.resize(entries);
            if (palette && paletteCount > 0) {
                std::copy(palette, palette + std::min(paletteCount, entries), pal.begin());
            } else {
                for (int i = 0; i < entries; ++i) {
                    BYTE v = static_cast<BYTE>(i * 255 / (entries - 1));
                    pal[i] = RGBQUAD{v, v, v, 0};
                }
            }
        }
        m_data.swap(data);
        m_palette.swap(pal);
    } catch (const std::bad_alloc&) {
        return BITMAP_ERROR_NO_MEMORY;
    }
    m_width = width;
    m_height = height;
    m_bits = bits;
    m_stride = stride;
    return BITMAP_SUCCESS;
}

void Bitmap::Free()
{
    std::vector<std::uint8_t>().swap(m_data);
    m_palette.clear();
    m_width = m_height = m_stride = 0;
}

std::uint8_t* Bitmap::RowPtr(int row)
{
    if (row < 0 || row >= m_height)
        return nullptr;
    return m_data.data() + std::size_t(row) * m_stride;
}

const std::uint8_t* Bitmap::RowPtr(int row) const
{
    if (row < 0 || row >= m_height)
        return nullptr;
    return m_data.data() + std::size_t(row) * m_stride;
}

int Bitmap::GetRow(std::uint8_t* buf, int row, int bytes) const
{
    return GetRowCol(buf, row, 0, bytes);
}

int Bitmap::PutRow(const std::uint8_t* buf, int row, int bytes)
{
    return PutRowCol(buf, row, 0, bytes);
}

int Bitmap::GetRowCol(std::uint8_t* buf, int row, int col, int bytes) const
{
    if (!IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    if (!buf || row < 0 || row >= m_height || col < 0 || col >= m_width || bytes < 0 || m_bits < 8)
        return BITMAP_ERROR_INV_PARAMETER;
    const int offset = col * (m_bits / 8);
    const int n = std::min(bytes, m_stride - offset);
    std::memcpy(buf, RowPtr(row) + offset, std::size_t(n));
    return n;
}

int Bitmap::PutRowCol(const std::uint8_t* buf, int row, int col, int bytes)
{
    if (!IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    if (!buf || row < 0 || row >= m_height || col < 0 || col >= m_width || bytes < 0 || m_bits < 8)
        return BITMAP_ERROR_INV_PARAMETER;
    const int offset = col * (m_bits / 8);
    const int n = std::min(bytes, m_stride - offset);
    std::memcpy(RowPtr(row) + offset, buf, std::size_t(n));
    return n;
}

COLORREF Bitmap::GetPixelColor(int row, int col) const
{
    if (row < 0 || row >= m_height || col < 0 || col >= m_width)
        return 0;
    const std::uint8_t* p = RowPtr(row);
    switch (m_bits) {
    case 24:
    case 32: {
        const std::uint8_t* px = p + col * (m_bits / 8);
        return RGB(px[2], px[1], px[0]);
    }
    case 16: {
        // 5-5-5, little endian, as a 16-bit DIB stores it.
        unsigned v = p[col * 2] | (p[col * 2 + 1] << 8);
        int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        return RGB(r * 255 / 31, g * 255 / 31, b * 255 / 31);
    }
    default: {
        int index = 0;
        if (m_bits == 8)
            index = p[col];
        else if (m_bits == 4)
            index = (col & 1) ? (p[col / 2] & 0x0F) : (p[col / 2] >> 4);
        else
            index = (p[col / 8] >> (7 - (col & 7))) & 1;
        if (index >= static_cast<int>(m_palette.size()))
            return 0;
        const RGBQUAD& q = m_palette[index];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    }
}

void Bitmap::PutPixelColor(int row, int col, COLORREF color)
{
    if (row < 0 || row >= m_height || col < 0 || col >= m_width)
        return;
    std::uint8_t* p = RowPtr(row);
    switch (m_bits) {
    case 24:
    case 32: {
        std::uint8_t* px = p + col * (m_bits / 8);
        px[0] = GetBValue(color);
        px[1] = GetGValue(color);
        px[2] = GetRValue(color);
        return;
    }
    case 16: {
        unsigned v = ((GetRValue(color) >> 3) << 10) | ((GetGValue(color) >> 3) << 5) | (GetBValue(color) >> 3);
        p[col * 2] = static_cast<std::uint8_t>(v & 0xFF);
        p[col * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
        return;
    }
    default: {
        const int index = NearestEntry(m_palette, color);
        if (m_bits == 8) {
            p[col] = static_cast<std::uint8_t>(index);
        } else if (m_bits == 4) {
            std::uint8_t& b = p[col / 2];
            b = (col & 1) ? static_cast<std::uint8_t>((b & 0xF0) | index)
                          : static_cast<std::uint8_t>((b & 0x0F) | (index << 4));
        } else {
            std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (col & 7));
            std::uint8_t& b = p[col / 8];
            b = index ? (b | mask) : (b & ~mask);
        }
        return;
    }
    }
}

int Bitmap::Copy(const Bitmap& src)
{
    if (this == &src)
        return BITMAP_SUCCESS;
    try {
        *this = src;
    } catch (const std::bad_alloc&) {
        Free();
        return BITMAP_ERROR_NO_MEMORY;
    }
    return BITMAP_SUCCESS;
}

int Bitmap::Fill(COLORREF color)
{
    if (!IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    if (m_bits == 24) {
        std::uint8_t* row0 = RowPtr(0);
        for (int x = 0; x < m_width; ++x) {
            row0[x * 3] = GetBValue(color);
            row0[x * 3 + 1] = GetGValue(color);
            row0[x * 3 + 2] = GetRValue(color);
        }
        for (int y = 1; y < m_height; ++y)
            std::memcpy(RowPtr(y), row0, std::size_t(m_stride));
        return BITMAP_SUCCESS;
    }
    for (int x = 0; x < m_width; ++x)
        PutPixelColor(0, x, color);
    for (int y = 1; y < m_height; ++y)
        std::memcpy(RowPtr(y), RowPtr(0), std::size_t(m_stride));
    return BITMAP_SUCCESS;
}

int Bitmap::GetColors(int first, int count, RGBQUAD* out) const
{
    if (!out || first < 0 || count <= 0)
        return 0;
    int n = 0;
    for (int i = first; i < static_cast<int>(m_palette.size()) && n < count; ++i)
        out[n++] = m_palette[i];
    return n;
}

bool Bitmap::operator==(const Bitmap& other) const
{
    return m_width == other.m_width && m_height == other.m_height && m_bits == other.m_bits &&
           m_data == other.m_data && m_palette == other.m_palette;
}
