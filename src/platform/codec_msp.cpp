// Microsoft Paint files, version 1 (raw rows) and 2 (a table of row lengths,
// then run-length rows). A set bit is white.
#include <cstring>

#include "platform/codecs_internal.h"

namespace codec {

// Decodes a one-bit picture straight into a one-bit bitmap, with no change of pixel values. Both
// versions share the 32-byte header, the size checks and the final masking; they differ only in
// how the rows are filled. Nothing is written to info until every row has been decoded, so a
// failed or cancelled read leaves it as it was.
int ReadMsp(const std::uint8_t* data, std::size_t size, Bitmap& out, ImageFileInfo& info)
{
    Reader r{data, size};
    if (size < 32)
        return BITMAP_ERROR_TRUNCATED;
    const bool v1 = std::memcmp(data, "DanM", 4) == 0;
    const bool v2 = std::memcmp(data, "LinS", 4) == 0;
    if (!v1 && !v2)
        return BITMAP_ERROR_FILE_FORMAT;
    const int w = int(r.U16(4)), h = int(r.U16(6));
    if (!SizeOk(w, h))
        return BITMAP_ERROR_BAD_DATA;
    const std::size_t rowBytes = (std::size_t(w) + 7) / 8;
    std::size_t off = 32;
    if (v1 && !r.Has(off, rowBytes * std::size_t(h)))
        return BITMAP_ERROR_TRUNCATED;
    if (v2 && !r.Has(off, std::size_t(h) * 2))
        return BITMAP_ERROR_TRUNCATED;
    // Entry 1 is white, matching a set bit, so row bytes can be copied as they are.
    const RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    int res = out.Create(w, h, 1, bw, 2);
    if (res != BITMAP_SUCCESS)
        return res;
    CancelPoll cancelled(w);
    if (v1) {
        for (int y = 0; y < h; ++y) {
            if (cancelled())
                return BITMAP_ERROR_CANCELLED;
            std::memcpy(out.RowPtr(y), data + off + std::size_t(y) * rowBytes, rowBytes);
        }
    } else {
        // Packed rows start after the table of two-byte lengths: with h = 100, at 32 + 200 = 232.
        std::size_t pos = off + std::size_t(h) * 2;
        for (int y = 0; y < h; ++y) {
            if (cancelled())
                return BITMAP_ERROR_CANCELLED;
            const std::size_t len = r.U16(off + std::size_t(y) * 2);
            std::uint8_t* row = out.RowPtr(y);
            if (len == 0) { // an empty entry is a white row
                std::memset(row, 0xFF, rowBytes);
                continue;
            }
            // This bounds the whole row within the file, so the packet checks below need only
            // compare against end.
            if (!r.Has(pos, len))
                return BITMAP_ERROR_TRUNCATED;
            std::size_t in = pos, end = pos + len, o = 0;
            while (in < end && o < rowBytes) {
                const unsigned n = data[in++];
                if (n == 0) { // run: count, value
                    if (in + 2 > end)
                        return BITMAP_ERROR_BAD_DATA;
                    const unsigned count = data[in], value = data[in + 1];
                    in += 2;
                    // Output past the row's width is dropped: the bytes 0, 5, 255 with three bytes
                    // of room write three.
                    for (unsigned i = 0; i < count && o < rowBytes; ++i)
                        row[o++] = std::uint8_t(value);
                } else { // n literal bytes
                    if (in + n > end)
                        return BITMAP_ERROR_BAD_DATA;
                    for (unsigned i = 0; i < n && o < rowBytes; ++i)
                        row[o++] = data[in + i];
                    in += n;
                }
            }
            // A row whose packets run out early is finished in white.
            if (o < rowBytes)
                std::memset(row + o, 0xFF, rowBytes - o);
            // The next row starts where the table says, even if decoding stopped before end.
            pos = end;
        }
    }
    // Clears the padding bits, which white fills also set: w = 10 gives the mask 0xC0, keeping two
    // pixels of the second byte.
    if (w % 8)
        for (int y = 0; y < h; ++y)
            out.RowPtr(y)[rowBytes - 1] &= std::uint8_t(0xFF << (8 - w % 8));
    info.width = w;
    info.height = h;
    info.bitsPerPixel = 1;
    info.grayscale = true;
    return BITMAP_SUCCESS;
}

} // namespace codec
