// MacPaint: 576 x 720, one bit a pixel, a set bit is black, 720 PackBits rows
// of 72 bytes after a 512-byte header. Files copied from a Mac often carry a
// 128-byte MacBinary header in front; both forms are read.
#include <cstring>

#include "platform/codecs_internal.h"

namespace codec {
namespace {

constexpr int kWidth = 576, kHeight = 720, kRowBytes = 72;

bool IsMacBinary(const Reader& r)
{
    return r.Has(0, 128) && r.U8(0) == 0 && r.U8(1) >= 1 && r.U8(1) <= 63 && r.U8(74) == 0 &&
           std::memcmp(r.data + 65, "PNTG", 4) == 0;
}

} // namespace

int ReadMacPaint(const std::uint8_t* data, std::size_t size, Bitmap& out, ImageFileInfo& info)
{
    Reader r{data, size};
    std::size_t off = IsMacBinary(r) ? 128 + 512 : 512;
    if (!r.Has(0, off + 1))
        return BITMAP_ERROR_TRUNCATED;
    const RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    int res = out.Create(kWidth, kHeight, 1, bw, 2);
    if (res != BITMAP_SUCCESS)
        return res;
    // Unpack all rows as one stream: runs may cross row ends in some writers.
    std::vector<std::uint8_t> bits(std::size_t(kRowBytes) * kHeight, 0);
    std::size_t o = 0;
    while (o < bits.size()) {
        if (off >= size)
            return BITMAP_ERROR_TRUNCATED;
        const int n = std::int8_t(data[off++]);
        if (n >= 0) {
            const std::size_t count = std::size_t(n) + 1;
            if (!r.Has(off, count))
                return BITMAP_ERROR_TRUNCATED;
            for (std::size_t i = 0; i < count && o < bits.size(); ++i)
                bits[o++] = data[off + i];
            off += count;
        } else if (n != -128) {
            if (off >= size)
                return BITMAP_ERROR_TRUNCATED;
            const std::uint8_t v = data[off++];
            for (int i = 0; i < 1 - n && o < bits.size(); ++i)
                bits[o++] = v;
        }
    }
    // Our 1-bit form keeps black at index 0: flip the bits.
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = out.RowPtr(y);
        for (int i = 0; i < kRowBytes; ++i)
            row[i] = std::uint8_t(~bits[std::size_t(y) * kRowBytes + std::size_t(i)]);
    }
    out.SetXResolution(72);
    out.SetYResolution(72);
    info.width = kWidth;
    info.height = kHeight;
    info.bitsPerPixel = 1;
    info.grayscale = true;
    info.xResolution = info.yResolution = 72;
    return BITMAP_SUCCESS;
}

} // namespace codec
