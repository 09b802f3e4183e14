// Packed device-independent bitmaps (the clipboard's CF_DIB, the body of BMP
// and DIB files). Every count and offset is checked against the data's size
// before it is used, since these bytes come from other programs.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/codecs_internal.h"

namespace {

struct DibHeader {
    std::int64_t width = 0, height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t masks[3] = {0, 0, 0};
    std::uint32_t alphaMask = 0; // from a version 4 or 5 header
    std::size_t headerSize = 0;
    std::size_t tableOffset = 0;
    std::size_t tableEntries = 0;   // entries present in the data
    std::size_t entrySize = 4;
    int xDpi = 0, yDpi = 0;
};

constexpr std::uint32_t kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;

int ParseHeader(const codec::Reader& r, DibHeader& h)
{
    const std::uint32_t hs = r.U32(0);
    if (hs < 12 || !r.Has(0, hs))
        return BITMAP_ERROR_BAD_HEADER;
    h.headerSize = hs;
    if (hs == 12) {
        h.width = r.U16(4);
        h.height = std::int16_t(r.U16(6));
        h.bits = int(r.U16(10));
        h.entrySize = 3;
        if (r.U16(8) != 1)
            return BITMAP_ERROR_BAD_HEADER;
    } else if (hs < 40) {
        // OS/2 2.x writes its header cut short after any field (16 bytes at
        // least); the fields left out are zero.
        if (hs < 16)
            return BITMAP_ERROR_BAD_HEADER;
        h.width = std::int32_t(r.U32(4));
        h.height = std::int32_t(r.U32(8));
        if (r.U16(12) != 1)
            return BITMAP_ERROR_BAD_HEADER;
        h.bits = int(r.U16(14));
        h.compression = hs >= 20 ? r.U32(16) : 0;
        const std::uint32_t used = hs >= 36 ? r.U32(32) : 0;
        h.tableOffset = hs;
        h.tableEntries = h.bits <= 8 ? (used ? used : (std::size_t(1) << h.bits)) : used;
        if (h.tableEntries > 65536 || h.compression == kBiBitfields)
            return BITMAP_ERROR_BAD_HEADER;
    } else {
        h.width = std::int32_t(r.U32(4));
        h.height = std::int32_t(r.U32(8));
        if (r.U16(12) != 1)
            return BITMAP_ERROR_BAD_HEADER;
        h.bits = int(r.U16(14));
        h.compression = r.U32(16);
        const std::int32_t xppm = std::int32_t(r.U32(24)), yppm = std::int32_t(r.U32(28));
        h.xDpi = xppm > 0 && xppm < 400000 ? int((std::int64_t(xppm) * 254 + 5000) / 10000) : 0;
        h.yDpi = yppm > 0 && yppm < 400000 ? int((std::int64_t(yppm) * 254 + 5000) / 10000) : 0;
        std::size_t maskBytes = 0;
        if (h.compression == kBiBitfields) {
            if (h.bits != 16 && h.bits != 32)
                return BITMAP_ERROR_BAD_HEADER;
            const std::size_t at = hs >= 52 ? 40 : hs;
            if (hs < 52)
                maskBytes = 12;
            if (!r.Has(at, 12))
                return BITMAP_ERROR_BAD_HEADER;
            for (int i = 0; i < 3; ++i)
                h.masks[i] = r.U32(at + 4 * i);
        }
        if (hs >= 56)
            h.alphaMask = r.U32(52);
        const std::uint32_t used = r.U32(32);
        h.tableOffset = hs + maskBytes;
        if (h.bits <= 8)
            h.tableEntries = used ? used : (std::size_t(1) << h.bits);
        else
            h.tableEntries = used;
        if (h.tableEntries > 65536)
            return BITMAP_ERROR_BAD_HEADER;
    }
    if (hs == 12) {
        h.tableOffset = hs;
        h.tableEntries = h.bits <= 8 ? (std::size_t(1) << h.bits) : 0;
    }
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32)
        return BITMAP_ERROR_BAD_HEADER;
    if (h.height < 0) {
        h.topDown = true;
        h.height = -h.height;
    }
    if (h.width <= 0 || h.height <= 0)
        return BITMAP_ERROR_BAD_HEADER;
    if (!codec::SizeOk(h.width, h.height))
        return BITMAP_ERROR_TOO_LARGE;
    if (h.compression == kBiRle8 && h.bits != 8)
        return BITMAP_ERROR_BAD_HEADER;
    if (h.compression == kBiRle4 && h.bits != 4)
        return BITMAP_ERROR_BAD_HEADER;
    if (h.compression > kBiBitfields)
        return BITMAP_ERROR_NOT_SUPPORTED;
    if ((h.compression == kBiRle8 || h.compression == kBiRle4) && h.topDown)
        return BITMAP_ERROR_BAD_HEADER;
    if (h.bits <= 8 && h.compression == kBiBitfields)
        return BITMAP_ERROR_BAD_HEADER;
    return BITMAP_SUCCESS;
}

unsigned Channel(std::uint32_t px, std::uint32_t mask)
{
    if (!mask)
        return 0;
    const int shift = std::countr_zero(mask);
    std::uint32_t m = mask >> shift;
    const std::uint32_t v = (px & mask) >> shift;
    if (m > 0xFFFF)
        return unsigned((std::uint64_t(v) * 255 + m / 2) / m);
    return unsigned((v * 255 + m / 2) / m);
}

// Decodes RLE8/RLE4 into indices, bottom-up row order as stored; without
// out, only walks the codes, so that a stream that ends before the picture
// does is refused before the picture is allocated. The column never passes
// the row's end and the row never passes the last: pixels a run or a delta
// would place outside the picture are dropped, whatever the counts.
int DecodeRle(const codec::Reader& r, std::size_t off, const DibHeader& h, Bitmap* out)
{
    const int w = int(h.width), ht = int(h.height);
    int x = 0, y = 0; // y counts from the bottom row; 0 <= x <= w, 0 <= y < ht
    const bool four = h.compression == kBiRle4;
    // Every code places at most 255 pixels: a check every 64K codes.
    CancelPoll cancelled(255);
    while (r.Has(off, 2)) {
        if (cancelled())
            return BITMAP_ERROR_CANCELLED;
        const unsigned n = r.U8(off), c = r.U8(off + 1);
        off += 2;
        if (n > 0) {
            const int row = ht - 1 - y;
            if (!out)
                x = std::min(w, x + int(n));
            for (unsigned i = 0; out && i < n && x < w; ++i, ++x)
                out->SetIndex(row, x, four ? int((i & 1) ? (c & 15) : (c >> 4)) : int(c));
            continue;
        }
        if (c == 0) { // end of line
            x = 0;
            if (++y >= ht)
                return BITMAP_SUCCESS;
        } else if (c == 1) { // end of bitmap
            return BITMAP_SUCCESS;
        } else if (c == 2) { // delta
            if (!r.Has(off, 2))
                return BITMAP_ERROR_TRUNCATED;
            x = std::min(w, x + int(r.U8(off)));
            const int dy = int(r.U8(off + 1));
            off += 2;
            if (dy >= ht - y)
                return BITMAP_SUCCESS;
            y += dy;
        } else { // absolute run of c pixels, padded to a word
            const std::size_t bytes = four ? (c + 1) / 2 : c;
            if (!r.Has(off, bytes))
                return BITMAP_ERROR_TRUNCATED;
            const int row = ht - 1 - y;
            if (!out)
                x = std::min(w, x + int(c));
            for (unsigned i = 0; out && i < c && x < w; ++i, ++x) {
                const unsigned b = r.U8(off + (four ? i / 2 : i));
                out->SetIndex(row, x, four ? int((i & 1) ? (b & 15) : (b >> 4)) : int(b));
            }
            off += (bytes + 1) & ~std::size_t(1);
        }
    }
    // The data ended before the end-of-picture marker or the last row's end:
    // a cut-off file, not a picture with a blank bottom.
    return BITMAP_ERROR_TRUNCATED;
}

int DecodeDib(const std::uint8_t* dib, std::size_t size, std::int64_t bitsOffset, Bitmap& out,
              ImageFileInfo* info)
{
    codec::Reader r{dib, size};
    DibHeader h;
    int res = ParseHeader(r, h);
    if (res != BITMAP_SUCCESS)
        return res;
    const std::size_t tableBytes = h.tableEntries * h.entrySize;
    if (!r.Has(h.tableOffset, tableBytes))
        return BITMAP_ERROR_TRUNCATED;
    std::size_t off = h.tableOffset + tableBytes;
    if (bitsOffset >= 0) {
        if (std::uint64_t(bitsOffset) > size)
            return BITMAP_ERROR_TRUNCATED;
        off = std::size_t(bitsOffset);
    }
    const int w = int(h.width), ht = int(h.height);
    const std::size_t stride = std::size_t(((std::int64_t(w) * h.bits + 31) / 32) * 4);
    if (h.compression != kBiRle8 && h.compression != kBiRle4 && !r.Has(off, stride * std::size_t(ht)))
        return BITMAP_ERROR_TRUNCATED;

    if (h.bits <= 8) {
        std::vector<RGBQUAD> pal(std::size_t(1) << h.bits, RGBQUAD{0, 0, 0, 0});
        const std::size_t n = std::min(h.tableEntries, pal.size());
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t e = h.tableOffset + i * h.entrySize;
            pal[i] = RGBQUAD{BYTE(r.U8(e)), BYTE(r.U8(e + 1)), BYTE(r.U8(e + 2)), 0};
        }
        const bool rle = h.compression == kBiRle8 || h.compression == kBiRle4;
        if (rle && (res = DecodeRle(r, off, h, nullptr)) != BITMAP_SUCCESS)
            return res;
        res = out.Create(w, ht, h.bits, pal.data(), int(pal.size()));
        if (res != BITMAP_SUCCESS)
            return res;
        if (rle) {
            res = DecodeRle(r, off, h, &out);
            if (res != BITMAP_SUCCESS)
                return res;
        } else {
            const std::size_t rowBytes = std::size_t(out.GetBytesPerLine());
            CancelPoll cancelled(w);
            for (int y = 0; y < ht; ++y) {
                if (cancelled())
                    return BITMAP_ERROR_CANCELLED;
                const int src = h.topDown ? y : ht - 1 - y;
                std::memcpy(out.RowPtr(y), dib + off + std::size_t(src) * stride, rowBytes);
            }
            // Clear the padding bits past the last pixel of each row.
            const int tail = int((std::int64_t(w) * h.bits) % 8);
            if (tail)
                for (int y = 0; y < ht; ++y)
                    out.RowPtr(y)[rowBytes - 1] &= std::uint8_t(0xFF << (8 - tail));
        }
        if (info) {
            info->hasPalette = true;
            info->paletteColors = int(n);
        }
    } else {
        res = out.Create(w, ht, 24);
        if (res != BITMAP_SUCCESS)
            return res;
        std::uint32_t rm = 0x7C00, gm = 0x03E0, bm = 0x001F;
        if (h.bits == 32) {
            rm = 0xFF0000;
            gm = 0xFF00;
            bm = 0xFF;
        }
        if (h.compression == kBiBitfields) {
            rm = h.masks[0];
            gm = h.masks[1];
            bm = h.masks[2];
        }
        // Opacity comes only from an alpha mask the header declares (16 or
        // 32 bits with bit fields). The fourth byte of a plain 32-bit pixel
        // is padding whatever it holds: writers leave garbage there. A
        // declared mask that is zero everywhere is taken as padding too, as
        // most writers of version 4 and 5 headers leave it. Transparent
        // parts show over white, as in the other formats.
        std::uint32_t am = 0;
        if (h.compression == kBiBitfields && h.alphaMask) {
            const std::uint32_t mask = h.alphaMask;
            const int bytes = h.bits / 8;
            CancelPoll cancelled(w);
            for (int y = 0; y < ht && !am; ++y) {
                if (cancelled())
                    return BITMAP_ERROR_CANCELLED;
                const std::uint8_t* q = dib + off + std::size_t(y) * stride;
                for (int x = 0; x < w; ++x, q += bytes) {
                    std::uint32_t px = std::uint32_t(q[0]) | (std::uint32_t(q[1]) << 8);
                    if (bytes == 4)
                        px |= (std::uint32_t(q[2]) << 16) | (std::uint32_t(q[3]) << 24);
                    if (px & mask) {
                        am = mask;
                        break;
                    }
                }
            }
        }
        CancelPoll cancelled(w);
        for (int y = 0; y < ht; ++y) {
            if (cancelled())
                return BITMAP_ERROR_CANCELLED;
            const std::uint8_t* s = dib + off + std::size_t(h.topDown ? y : ht - 1 - y) * stride;
            std::uint8_t* d = out.RowPtr(y);
            if (h.bits == 24) {
                std::memcpy(d, s, std::size_t(w) * 3);
                continue;
            }
            for (int x = 0; x < w; ++x, d += 3) {
                std::uint32_t px;
                if (h.bits == 16) {
                    px = std::uint32_t(s[2 * x] | (s[2 * x + 1] << 8));
                } else {
                    const std::uint8_t* q = s + 4 * x;
                    px = std::uint32_t(q[0]) | (std::uint32_t(q[1]) << 8) | (std::uint32_t(q[2]) << 16) |
                         (std::uint32_t(q[3]) << 24);
                }
                d[0] = std::uint8_t(Channel(px, bm));
                d[1] = std::uint8_t(Channel(px, gm));
                d[2] = std::uint8_t(Channel(px, rm));
                if (am) {
                    const unsigned a = Channel(px, am);
                    for (int i = 0; i < 3; ++i)
                        d[i] = std::uint8_t((d[i] * a + 255 * (255 - a) + 127) / 255);
                }
            }
        }
    }
    if (h.xDpi > 0) {
        out.SetXResolution(h.xDpi);
        out.SetYResolution(h.yDpi > 0 ? h.yDpi : h.xDpi);
    }
    if (info) {
        info->width = w;
        info->height = ht;
        info->bitsPerPixel = h.bits;
        info->xResolution = h.xDpi;
        info->yResolution = h.yDpi;
        info->grayscale = h.bits <= 8 && out.IsGrayScale();
    }
    return BITMAP_SUCCESS;
}

} // namespace

int Bitmap::ConvertFromDIB(const std::uint8_t* dib, std::size_t size)
{
    if (!dib || size < 12)
        return BITMAP_ERROR_BAD_HEADER;
    Bitmap out;
    const int r = DecodeDib(dib, size, -1, out, nullptr);
    if (r == BITMAP_SUCCESS)
        *this = std::move(out);
    return r;
}

namespace {

// Appends the packed DIB of bmp (header, colour table, bottom-up rows padded
// to 4 bytes) to out, which already holds reserve bytes of other data. Each
// row is copied once into room reserved up front: nothing is cleared first.
// The header and colour table of that DIB (rowsTo: whether room is reserved for the rows).
void AppendDibHeader(const Bitmap& bmp, std::vector<std::uint8_t>& out, std::size_t reserve, bool rowsTo)
{
    const int width = bmp.GetWidth(), height = bmp.GetHeight(), depth = bmp.GetBitsPerPixel();
    const int bits = depth <= 8 ? depth : 24;
    const std::size_t stride = std::size_t(((std::int64_t(width) * bits + 31) / 32) * 4);
    const std::size_t colors = bits <= 8 ? (std::size_t(1) << bits) : 0;
    out.reserve(reserve + 40 + colors * 4 + (rowsTo ? stride * std::size_t(height) : 0));
    codec::Put32(out, 40);
    codec::Put32(out, std::uint32_t(width));
    codec::Put32(out, std::uint32_t(height));
    codec::Put16(out, 1);
    codec::Put16(out, unsigned(bits));
    codec::Put32(out, 0);
    codec::Put32(out, std::uint32_t(stride * std::size_t(height)));
    codec::Put32(out, std::uint32_t((std::int64_t(bmp.GetXResolution()) * 10000 + 127) / 254));
    codec::Put32(out, std::uint32_t((std::int64_t(bmp.GetYResolution()) * 10000 + 127) / 254));
    codec::Put32(out, std::uint32_t(colors));
    codec::Put32(out, 0);
    const std::vector<RGBQUAD>& palette = bmp.GetPalette();
    for (std::size_t i = 0; i < colors; ++i) {
        const RGBQUAD q = i < palette.size() ? palette[i] : RGBQUAD{0, 0, 0, 0};
        out.push_back(q.rgbBlue);
        out.push_back(q.rgbGreen);
        out.push_back(q.rgbRed);
        out.push_back(0);
    }
}

void AppendDib(const Bitmap& bmp, std::vector<std::uint8_t>& out, std::size_t reserve)
{
    const int width = bmp.GetWidth(), height = bmp.GetHeight(), depth = bmp.GetBitsPerPixel();
    const int bits = depth <= 8 ? depth : 24;
    const std::size_t stride = std::size_t(((std::int64_t(width) * bits + 31) / 32) * 4);
    AppendDibHeader(bmp, out, reserve, true);
    const std::size_t have = std::size_t(bmp.GetBytesPerLine());
    std::vector<std::uint8_t> wide(depth == 24 || depth <= 8 ? 0 : stride);
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = bmp.RowPtr(y);
        if (depth == 24 || depth <= 8) {
            out.insert(out.end(), row, row + have);
            out.insert(out.end(), stride - have, 0);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const COLORREF c = bmp.GetPixelColor(y, x);
            wide[3 * x] = GetBValue(c);
            wide[3 * x + 1] = GetGValue(c);
            wide[3 * x + 2] = GetRValue(c);
        }
        out.insert(out.end(), wide.begin(), wide.end());
    }
}

} // namespace

int Bitmap::ConvertToDIB(std::vector<std::uint8_t>& out) const
{
    if (!IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    try {
        out.clear();
        AppendDib(*this, out, 0);
    } catch (const std::bad_alloc&) {
        out.clear();
        return BITMAP_ERROR_NO_MEMORY;
    }
    return BITMAP_SUCCESS;
}

namespace codec {

namespace {

// The DIB of a BMP file: after the file header, or the bytes themselves.
const std::uint8_t* DibOfBmp(const std::uint8_t* data, std::size_t& size)
{
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        if (size < 14 + 12) {
            size = 0;
            return data;
        }
        size -= 14;
        return data + 14;
    }
    return data;
}

} // namespace

void ProbeBmp(const std::uint8_t* data, std::size_t size, ImageFileInfo& info)
{
    const std::uint8_t* dib = DibOfBmp(data, size);
    DibHeader h;
    if (size == 0 || ParseHeader(Reader{dib, size}, h) != BITMAP_SUCCESS)
        return; // the decoder tells what is wrong
    info.width = int(h.width);
    info.height = int(h.height);
    info.bitsPerPixel = h.bits;
    info.hasPalette = h.bits <= 8;
    info.paletteColors = h.bits <= 8 ? int(std::min<std::size_t>(h.tableEntries, std::size_t(1) << h.bits)) : 0;
    info.xResolution = h.xDpi;
    info.yResolution = h.yDpi;
    // Grey as the decoder finds it: every entry of the table a grey.
    const Reader r{dib, size};
    bool grey = h.bits <= 8;
    for (std::size_t i = 0; grey && i < std::size_t(info.paletteColors); ++i) {
        const std::size_t e = h.tableOffset + i * h.entrySize;
        grey = r.U8(e) == r.U8(e + 1) && r.U8(e + 1) == r.U8(e + 2);
    }
    info.grayscale = grey;
}

int ReadBmp(const std::uint8_t* data, std::size_t size, Bitmap& out, ImageFileInfo& info)
{
    Reader r{data, size};
    if (r.Has(0, 2) && data[0] == 'B' && data[1] == 'M') {
        if (size < 14 + 12)
            return BITMAP_ERROR_TRUNCATED;
        const std::uint32_t offBits = r.U32(10);
        const std::int64_t bitsOffset = offBits >= 14 + 12 ? std::int64_t(offBits) - 14 : -1;
        return DecodeDib(data + 14, size - 14, bitsOffset, out, &info);
    }
    return DecodeDib(data, size, -1, out, &info);
}

int WriteBmp(const Bitmap& bmp, std::vector<std::uint8_t>& out)
{
    if (!bmp.IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    const int bits = bmp.GetBitsPerPixel() <= 8 ? bmp.GetBitsPerPixel() : 24;
    const std::size_t stride = std::size_t(((std::int64_t(bmp.GetWidth()) * bits + 31) / 32) * 4);
    const std::uint32_t colors = bits <= 8 ? (1u << bits) : 0;
    const std::size_t dibSize = 40 + std::size_t(colors) * 4 + stride * std::size_t(bmp.GetHeight());
    out.clear();
    out.push_back('B');
    out.push_back('M');
    Put32(out, std::uint32_t(14 + dibSize));
    Put32(out, 0);
    Put32(out, 14 + 40 + colors * 4);
    // The DIB goes straight after the file header: no second full copy.
    AppendDib(bmp, out, 14);
    return BITMAP_SUCCESS;
}

int StreamBmp(const Bitmap& bmp, AtomicFile& file)
{
    if (!bmp.IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    const int depth = bmp.GetBitsPerPixel();
    if (depth != 24 && depth > 8) {
        std::vector<std::uint8_t> bytes;
        const int r = WriteBmp(bmp, bytes);
        if (r != BITMAP_SUCCESS)
            return r;
        return file.Write(bytes.data(), bytes.size()) ? BITMAP_SUCCESS : BITMAP_ERROR_FILE_WRITE;
    }
    // WriteBmp's bytes, the rows written from the picture itself.
    const std::size_t stride = std::size_t(((std::int64_t(bmp.GetWidth()) * depth + 31) / 32) * 4);
    const std::uint32_t colors = depth <= 8 ? (1u << depth) : 0;
    const std::size_t dibSize = 40 + std::size_t(colors) * 4 + stride * std::size_t(bmp.GetHeight());
    std::vector<std::uint8_t> head{'B', 'M'};
    Put32(head, std::uint32_t(14 + dibSize));
    Put32(head, 0);
    Put32(head, 14 + 40 + colors * 4);
    AppendDibHeader(bmp, head, 14, false);
    if (!file.Write(head.data(), head.size()))
        return BITMAP_ERROR_FILE_WRITE;
    const std::size_t have = std::size_t(bmp.GetBytesPerLine());
    const std::vector<std::uint8_t> pad(stride - have, 0);
    for (int y = bmp.GetHeight() - 1; y >= 0; --y)
        if (!file.Write(bmp.RowPtr(y), have) || (!pad.empty() && !file.Write(pad.data(), pad.size())))
            return BITMAP_ERROR_FILE_WRITE;
    return BITMAP_SUCCESS;
}

} // namespace codec
