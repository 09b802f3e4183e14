// Macintosh PICT, version 2, written here: one pixel map (indexed, or 32-bit
// direct colour in component planes) in PackBits rows. Rows narrower than the
// packing threshold are stored unpacked, as the readers expect them.
#include <algorithm>

#include "platform/codecs_internal.h"

namespace codec {
namespace {

void B16(std::vector<std::uint8_t>& v, unsigned x)
{
    v.push_back(std::uint8_t((x >> 8) & 0xFF));
    v.push_back(std::uint8_t(x & 0xFF));
}

void B32(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    B16(v, x >> 16);
    B16(v, x & 0xFFFF);
}

void Rect(std::vector<std::uint8_t>& v, int w, int h)
{
    B16(v, 0);
    B16(v, 0);
    B16(v, unsigned(h));
    B16(v, unsigned(w));
}

// PackBits: a header byte n, then n + 1 literal bytes (n < 128) or one byte
// repeated 1 - n times (n as a signed byte, -127..-1).
void PackBits(const std::uint8_t* s, std::size_t n, std::vector<std::uint8_t>& out)
{
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < 128 && s[i + run] == s[i])
            ++run;
        if (run >= 3) {
            out.push_back(std::uint8_t(257 - run));
            out.push_back(s[i]);
            i += run;
            continue;
        }
        std::size_t lit = 0;
        while (i + lit < n && lit < 128) {
            if (i + lit + 2 < n && s[i + lit] == s[i + lit + 1] && s[i + lit] == s[i + lit + 2])
                break;
            ++lit;
        }
        out.push_back(std::uint8_t(lit - 1));
        out.insert(out.end(), s + i, s + i + lit);
        i += lit;
    }
}

} // namespace

int WritePict(const Bitmap& bmp, std::vector<std::uint8_t>& out)
{
    const int bits = bmp.GetBitsPerPixel();
    if (bits != 8 && bits != 24)
        return BITMAP_ERROR_INV_PARAMETER;
    const int w = bmp.GetWidth(), h = bmp.GetHeight();
    const SavedSides largest = LargestSaved(FILE_PCT, bits);
    if (w > largest.width || h > largest.height)
        return BITMAP_ERROR_TOO_LARGE;
    const bool direct = bits == 24;
    const std::uint32_t xRes = std::uint32_t(std::clamp(bmp.GetXResolution(), 1, 32767)) << 16;
    const std::uint32_t yRes = std::uint32_t(std::clamp(bmp.GetYResolution(), 1, 32767)) << 16;

    out.assign(512, 0);
    B16(out, 0); // picture size: filled in at the end
    Rect(out, w, h);
    B16(out, 0x0011); // version 2
    B16(out, 0x02FF);
    B16(out, 0x0C00); // extended header: resolution and source rectangle
    B16(out, 0xFFFE);
    B16(out, 0);
    B32(out, xRes);
    B32(out, yRes);
    Rect(out, w, h);
    B32(out, 0);
    B16(out, 0x0001); // clip region: the whole picture
    B16(out, 10);
    Rect(out, w, h);

    // The pixel map.
    const std::size_t rowBytes = direct ? std::size_t(w) * 4 : std::size_t(w);
    const std::size_t rowData = direct ? std::size_t(w) * 3 : std::size_t(w);
    // Direct rows are unpacked while their three planes are shorter than the
    // threshold, indexed rows while the row is.
    const bool packed = rowData >= 8;
    if (direct) {
        B16(out, 0x009A); // DirectBitsRect
        B32(out, 0x000000FF);
    } else {
        B16(out, 0x0098); // PackBitsRect
    }
    B16(out, unsigned(0x8000 | rowBytes));
    Rect(out, w, h);
    B16(out, 0);                  // pixel map version
    B16(out, direct ? 4 : 0);     // packing: component planes for direct colour
    B32(out, 0);
    B32(out, xRes);
    B32(out, yRes);
    B16(out, direct ? 16 : 0);    // pixel type: direct or indexed
    B16(out, direct ? 32 : 8);    // pixel size
    B16(out, direct ? 3 : 1);     // components
    B16(out, 8);                  // bits a component
    B32(out, 0);
    B32(out, 0);
    B32(out, 0);
    if (!direct) {
        const auto& pal = bmp.GetPalette();
        const std::size_t n = std::max<std::size_t>(pal.size(), 1);
        B32(out, 0);
        B16(out, 0);
        B16(out, unsigned(n - 1));
        for (std::size_t i = 0; i < n; ++i) {
            const RGBQUAD q = i < pal.size() ? pal[i] : RGBQUAD{0, 0, 0, 0};
            B16(out, unsigned(i));
            B16(out, q.rgbRed * 257u);
            B16(out, q.rgbGreen * 257u);
            B16(out, q.rgbBlue * 257u);
        }
    }
    Rect(out, w, h); // source
    Rect(out, w, h); // destination
    B16(out, 0);     // copy mode
    std::vector<std::uint8_t> row(rowData), packedRow;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = bmp.RowPtr(y);
        if (direct) {
            for (int x = 0; x < w; ++x) {
                row[std::size_t(x)] = s[3 * x + 2];
                row[std::size_t(w + x)] = s[3 * x + 1];
                row[std::size_t(2 * w + x)] = s[3 * x];
            }
        } else {
            std::copy(s, s + w, row.begin());
        }
        if (!packed) {
            out.insert(out.end(), row.begin(), row.end());
            continue;
        }
        packedRow.clear();
        PackBits(row.data(), row.size(), packedRow);
        if (rowBytes > 250)
            B16(out, unsigned(packedRow.size()));
        else
            out.push_back(std::uint8_t(packedRow.size()));
        out.insert(out.end(), packedRow.begin(), packedRow.end());
    }
    if (out.size() & 1)
        out.push_back(0);
    B16(out, 0x00FF); // end of picture
    const std::size_t size = out.size() - 512;
    out[512] = std::uint8_t((size >> 8) & 0xFF);
    out[513] = std::uint8_t(size & 0xFF);
    return BITMAP_SUCCESS;
}

} // namespace codec
