// Windows clipboard files: a directory of clipboard formats; the picture is
// the device-independent bitmap entry (CF_DIB, else CF_DIBV5).
#include "platform/codecs_internal.h"

namespace codec {

// Finds the picture's byte range within the file without copying it; offset and length are set
// only on success.
int ClpPicture(const std::uint8_t* data, std::size_t size, std::size_t& offset, std::size_t& length)
{
    Reader r{data, size};
    if (size < 4)
        return BITMAP_ERROR_TRUNCATED;
    const unsigned id = r.U16(0);
    const bool wide = id == 0xC351 || id == 0xC352;
    if (id != 0xC350 && !wide)
        return BITMAP_ERROR_FILE_FORMAT;
    const std::size_t count = r.U16(2);
    // The entry size depends on the id: 12 + 158 = 170 bytes for wide entries, 89 for the others.
    const std::size_t entry = wide ? 12 + 79 * 2 : 2 + 4 + 4 + 79;
    // This covers the whole directory, so the reads in the loop stay inside the file.
    if (count == 0 || !r.Has(4, count * entry))
        return BITMAP_ERROR_TRUNCATED;
    constexpr std::uint32_t kCfDib = 8, kCfDibV5 = 17;
    std::size_t bestOff = 0, bestLen = 0;
    std::uint32_t bestFmt = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = 4 + i * entry;
        const std::uint32_t fmt = wide ? r.U32(e) : r.U16(e);
        const std::size_t lenAt = wide ? e + 4 : e + 2;
        const std::uint32_t len = r.U32(lenAt), off = r.U32(lenAt + 4);
        // CF_DIB wins wherever it stands: it replaces a CF_DIBV5 found earlier, and a later
        // CF_DIBV5 does not replace it. Only entries considered here have their range checked.
        if ((fmt == kCfDib || (fmt == kCfDibV5 && bestFmt != kCfDib))) {
            if (!r.Has(off, len))
                return BITMAP_ERROR_TRUNCATED;
            bestFmt = fmt;
            bestOff = off;
            bestLen = len;
        }
    }
    if (!bestFmt)
        return BITMAP_ERROR_NOT_SUPPORTED; // no device-independent picture in it
    offset = bestOff;
    length = bestLen;
    return BITMAP_SUCCESS;
}

int ReadClp(const std::uint8_t* data, std::size_t size, Bitmap& out, ImageFileInfo& info)
{
    std::size_t off = 0, len = 0;
    const int r = ClpPicture(data, size, off, len);
    if (r != BITMAP_SUCCESS)
        return r;
    // The range was checked against the file, so ReadBmp gets just the picture's bytes.
    return ReadBmp(data + off, len, out, info);
}

} // namespace codec
