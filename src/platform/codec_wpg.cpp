// WordPerfect graphics, level 1: a start record, a colour map and one bitmap
// record with run-length rows, then the end record.
#include <algorithm>

#include "platform/codecs_internal.h"

namespace codec {
namespace {

void PutRecord(std::vector<std::uint8_t>& out, std::uint8_t type, const std::vector<std::uint8_t>& body)
{
    out.push_back(type);
    const std::size_t n = body.size();
    if (n < 0xFF) {
        out.push_back(std::uint8_t(n));
    } else if (n < 0x8000) {
        out.push_back(0xFF);
        Put16(out, unsigned(n));
    } else {
        out.push_back(0xFF);
        Put16(out, unsigned(0x8000 | ((n >> 16) & 0x7FFF)));
        Put16(out, unsigned(n & 0xFFFF));
    }
    out.insert(out.end(), body.begin(), body.end());
}

} // namespace

int WriteWpg(const Bitmap& bmp, std::vector<std::uint8_t>& out)
{
    const int bits = bmp.GetBitsPerPixel();
    if (bits != 1 && bits != 4 && bits != 8)
        return BITMAP_ERROR_INV_PARAMETER;
    const int w = bmp.GetWidth(), h = bmp.GetHeight();
    if (w > 32767 || h > 32767)
        return BITMAP_ERROR_TOO_LARGE;
    out.assign({0xFF, 'W', 'P', 'C'});
    Put32(out, 16);          // data offset
    out.push_back(1);        // product: WordPerfect
    out.push_back(0x16);     // file type: graphics
    out.push_back(1);        // major version: level 1
    out.push_back(0);
    Put16(out, 0);           // not encrypted
    Put16(out, 0);

    // Start: version 1, no bitmap flag, picture size in 1200ths of an inch.
    const int dpi = std::max(bmp.GetXResolution(), 1);
    std::vector<std::uint8_t> body{1, 0};
    Put16(body, unsigned(std::min<std::int64_t>(std::int64_t(w) * 1200 / dpi, 65535)));
    Put16(body, unsigned(std::min<std::int64_t>(std::int64_t(h) * 1200 / dpi, 65535)));
    PutRecord(out, 0x0F, body);

    const auto& pal = bmp.GetPalette();
    body.clear();
    Put16(body, 0);
    Put16(body, unsigned(pal.size()));
    for (const RGBQUAD& q : pal) {
        body.push_back(q.rgbRed);
        body.push_back(q.rgbGreen);
        body.push_back(q.rgbBlue);
    }
    PutRecord(out, 0x0E, body);

    body.clear();
    Put16(body, unsigned(w));
    Put16(body, unsigned(h));
    Put16(body, unsigned(bits));
    Put16(body, unsigned(dpi));
    Put16(body, unsigned(std::max(bmp.GetYResolution(), 1)));
    const int rowBytes = bmp.GetBytesPerLine();
    for (int y = 0; y < h; ++y)
        EncodeByteRuns(bmp.RowPtr(y), rowBytes, body);
    PutRecord(out, 0x0B, body);
    PutRecord(out, 0x10, {});
    return BITMAP_SUCCESS;
}

} // namespace codec
