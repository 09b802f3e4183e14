// WordPerfect graphics, level 1: a start record, a colour map and one bitmap
// record with run-length rows, then the end record. Written so; read so too,
// as ImageMagick's reader reads them, so that a file opens as before (its
// colour tables, filled out with greys); other kinds
// (level 2, PostScript, more than one bitmap, two-bit or turned bitmaps,
// the format's default colours) go to it.
#include <algorithm>
#include <cmath>

#include "platform/codecs_internal.h"
#include "platform/parallel_rows.h"

namespace codec {
namespace {

constexpr int kWpgBandRows = 64; // rows between looks at the cancel flag

// A record at at: its type, and where its body starts and ends.
struct WpgRecord {
    unsigned type = 0;
    std::size_t body = 0, end = 0;
};

// The record at at, false when its length runs past the file.
bool RecordAt(const Reader& r, std::size_t at, WpgRecord& rec)
{
    std::size_t len = 0;
    if (!r.Has(at, 1))
        return false;
    rec.type = r.U8(at++);
    if (!WpgLength(r, at, len) || !r.Has(at, len))
        return false;
    rec.body = at;
    rec.end = at + len;
    return true;
}

// Entry i of the library's starting table of n colours: a grey ramp.
std::uint8_t Ramp(std::size_t i, std::size_t n)
{
    const std::size_t step = 65535 / std::max<std::size_t>(n - 1, 1);
    return std::uint8_t(std::lround(double(i * step) * 255.0 / 65535.0));
}

// The rows of a bitmap: runs of a byte, of FF, bytes as they are, and the
// row before repeated (from a row's start only), in [at, end).
template <class Row>
int UnpackWpgRows(const Reader& r, std::size_t at, std::size_t end, std::size_t rowBytes, int h, Row&& row)
{
    std::vector<std::uint8_t> line(rowBytes, 0);
    std::size_t x = 0;
    int y = 0;
    // A run that fills a whole row past the last is damage (the library refuses it).
    bool past = false;
    // n bytes of b, or the n bytes at from.
    const auto put = [&](std::uint8_t b, std::size_t n, const std::uint8_t* from = nullptr) {
        while (n) {
            const std::size_t k = std::min(n, rowBytes - x);
            if (from) {
                std::copy_n(from, k, line.begin() + std::ptrdiff_t(x));
                from += k;
            } else {
                std::fill_n(line.begin() + std::ptrdiff_t(x), k, b);
            }
            x += k;
            n -= k;
            if (x == rowBytes) {
                if (y < h)
                    row(y++, line.data());
                else
                    past = true;
                x = 0;
            }
        }
    };
    for (int looked = -kWpgBandRows; y < h;) {
        if (y - looked >= kWpgBandRows) {
            if (CancelScope::Cancelled())
                return BITMAP_ERROR_CANCELLED;
            looked = y;
        }
        if (at >= end)
            return BITMAP_ERROR_BAD_DATA;
        const unsigned code = r.U8(at++), count = code & 0x7F;
        if (code & 0x80) {
            if (at >= end)
                return BITMAP_ERROR_BAD_DATA;
            const unsigned b = r.U8(at++);
            if (count)
                put(std::uint8_t(b), count);
            else
                put(0xFF, b);
        } else if (count) {
            if (end - at < count)
                return BITMAP_ERROR_BAD_DATA;
            put(0, count, r.data + at);
            at += count;
        } else {
            if (at >= end || x != 0)
                return BITMAP_ERROR_BAD_DATA;
            const unsigned repeat = r.U8(at++);
            for (unsigned i = 0; i < repeat; ++i) {
                if (y >= h)
                    return BITMAP_ERROR_BAD_DATA;
                row(y++, line.data());
            }
        }
    }
    return past ? BITMAP_ERROR_BAD_DATA : BITMAP_SUCCESS;
}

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

bool WpgLength(const Reader& r, std::size_t& pos, std::size_t& len)
{
    if (!r.Has(pos, 1))
        return false;
    len = r.U8(pos++);
    if (len != 0xFF)
        return true;
    if (!r.Has(pos, 2))
        return false;
    len = r.U16(pos);
    pos += 2;
    if (len & 0x8000) {
        if (!r.Has(pos, 2))
            return false;
        len = ((len & 0x7FFF) << 16) | r.U16(pos);
        pos += 2;
    }
    return true;
}

int ReadWpg(const std::uint8_t* data, std::size_t size, const ImageFileInfo& probe, Bitmap& out,
            ImageFileInfo& info)
{
    const Reader r{data, size};
    if (r.U32(0) != 0x435057FFu || r.U8(9) != 0x16 || r.U8(10) != 1 || r.U16(12) != 0 || probe.bitsPerPixel <= 0)
        return BITMAP_ERROR_NOT_SUPPORTED;
    // The records: colour maps before the one bitmap, nothing the library
    // would make a picture of after it, and nothing after the end record.
    std::vector<RGBQUAD> map; // the last colour map's, as the library builds it
    WpgRecord bitmap;
    bool ended = false;
    for (std::size_t at = r.U32(4); at < size;) {
        WpgRecord rec;
        if (ended || !RecordAt(r, at, rec))
            return BITMAP_ERROR_NOT_SUPPORTED;
        const std::size_t len = rec.end - rec.body;
        switch (rec.type) {
        case 0x0E: {
            const unsigned first = r.U16(rec.body), n = r.U16(rec.body + 2);
            if (bitmap.type || len < 4 || n == 0 || n > 256 || first > n || n - first > (len - 4) / 3)
                return BITMAP_ERROR_NOT_SUPPORTED;
            map.assign(n, RGBQUAD{});
            for (unsigned i = 0; i < n; ++i) {
                const std::size_t c = rec.body + 4 + 3 * std::size_t(i - first);
                const std::uint8_t v = Ramp(i, n);
                map[i] = i < first ? RGBQUAD{v, v, v, 0} : RGBQUAD{std::uint8_t(r.U8(c + 2)), std::uint8_t(r.U8(c + 1)),
                                                                   std::uint8_t(r.U8(c)), 0};
            }
            break;
        }
        case 0x0B:
        case 0x14:
            if (bitmap.type)
                return BITMAP_ERROR_NOT_SUPPORTED;
            bitmap = rec;
            break;
        case 0x11:
        case 0x1B: return BITMAP_ERROR_NOT_SUPPORTED; // PostScript
        case 0x10: ended = true; break;
        default: break;
        }
        at = rec.end;
    }
    if (!bitmap.type)
        return BITMAP_ERROR_NOT_SUPPORTED;
    const std::size_t head = bitmap.type == 0x0B ? 0 : 10;
    if (bitmap.end - bitmap.body < head + 10 || (head && r.U16(bitmap.body) != 0))
        return BITMAP_ERROR_NOT_SUPPORTED; // turned or flipped
    const std::size_t b = bitmap.body + head;
    const int w = int(r.U16(b)), h = int(r.U16(b + 2)), bits = int(r.U16(b + 4));
    const unsigned horz = r.U16(b + 6), vert = r.U16(b + 8);
    if (w == 0 || h == 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24) || (bits == 24 && !map.empty()))
        return BITMAP_ERROR_NOT_SUPPORTED;
    if (bits < 24) {
        if (map.empty())
            return BITMAP_ERROR_NOT_SUPPORTED; // the format's own default colours
        const std::size_t n = std::size_t(1) << bits;
        for (std::size_t i = map.size(); i < n; ++i) {
            const std::uint8_t v = Ramp(i, n);
            map.push_back(RGBQUAD{v, v, v, 0});
        }
    }

    info.width = w;
    info.height = h;
    if (probe.xResolution > 0) {
        info.xResolution = probe.xResolution;
        info.yResolution = probe.yResolution > 0 ? probe.yResolution : probe.xResolution;
    } else if (horz && vert) {
        // (Taken by the library as dots a centimetre, of 470ths.)
        info.xResolution = DpiOf(horz / 470.0, true);
        info.yResolution = DpiOf(vert / 470.0, true);
    } else {
        info.xResolution = info.yResolution = 0;
    }
    const std::size_t rowBytes = (std::size_t(bits) * std::size_t(w) + 7) / 8;
    int rc;
    if (bits == 24) {
        rc = out.Create(w, h, 24);
        if (rc != BITMAP_SUCCESS)
            return rc;
        rc = UnpackWpgRows(r, b + 10, bitmap.end, rowBytes, h, [&](int y, const std::uint8_t* s) {
            std::uint8_t* d = out.RowPtr(y);
            for (int x = 0; x < w; ++x, s += 3, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        });
    } else {
        IndexedPicture picture(map, probe.bitsPerPixel);
        rc = picture.Create(out, w, h);
        if (rc != BITMAP_SUCCESS)
            return rc;
        std::vector<std::uint8_t> idx(std::size_t(w) + 8);
        rc = UnpackWpgRows(r, b + 10, bitmap.end, rowBytes, h, [&](int y, const std::uint8_t* s) {
            std::uint8_t* v = idx.data();
            if (bits == 8)
                std::copy_n(s, w, v);
            else if (bits == 4)
                for (int x = 0; x < w; ++x)
                    v[x] = std::uint8_t((s[x >> 1] >> (x & 1 ? 0 : 4)) & 15);
            else
                for (int x = 0; x < w; ++x)
                    v[x] = std::uint8_t((s[x >> 3] >> (7 - (x & 7))) & 1);
            picture.PackIndices(v, w, out.RowPtr(y));
        });
        if (rc == BITMAP_SUCCESS)
            picture.Tell(probe, info);
    }
    if (rc != BITMAP_SUCCESS) {
        out.Free();
        return rc;
    }
    out.SetXResolution(info.xResolution > 0 ? info.xResolution : 96);
    out.SetYResolution(info.yResolution > 0 ? info.yResolution : 96);
    return BITMAP_SUCCESS;
}

int WriteWpg(const Bitmap& bmp, std::vector<std::uint8_t>& out)
{
    const int bits = bmp.GetBitsPerPixel();
    if (bits != 1 && bits != 4 && bits != 8)
        return BITMAP_ERROR_INV_PARAMETER;
    const int w = bmp.GetWidth(), h = bmp.GetHeight();
    const SavedSides largest = LargestSaved(FILE_WPG, bits);
    if (w > largest.width || h > largest.height)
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
