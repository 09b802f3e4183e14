// Image files made byte by byte for the tests and benchmarks: headers that
// claim pictures far larger than their data, and large legal pictures of a
// few kilobytes.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace crafted {

using Bytes = std::vector<std::uint8_t>;

inline void P16(Bytes& b, unsigned v) { b.push_back(std::uint8_t(v)); b.push_back(std::uint8_t(v >> 8)); }
inline void P32(Bytes& b, std::uint32_t v) { P16(b, v & 0xFFFF); P16(b, v >> 16); }
inline void B16(Bytes& b, unsigned v) { b.push_back(std::uint8_t(v >> 8)); b.push_back(std::uint8_t(v)); }
inline void B32(Bytes& b, std::uint32_t v) { B16(b, v >> 16); B16(b, v & 0xFFFF); }

inline void PngChunk(Bytes& b, const char* type, const Bytes& data)
{
    B32(b, std::uint32_t(data.size()));
    Bytes td(type, type + 4);
    td.insert(td.end(), data.begin(), data.end());
    b.insert(b.end(), td.begin(), td.end());
    B32(b, std::uint32_t(crc32(0, td.data(), uInt(td.size()))));
}

// zlib's stream of n zeros, made at once: after a full flush the deflater
// starts afresh, so every whole mebibyte of zeros so ended deflates to the
// same bytes, made once and repeated; the check sum of zeros is known.
inline Bytes ZlibZeros(std::size_t n, int level)
{
    constexpr std::size_t kBlock = std::size_t(1) << 20;
    const Bytes zeros(std::min(n, kBlock), 0);
    z_stream s{};
    deflateInit(&s, level);
    const auto deflated = [&](std::size_t size, int flush) {
        Bytes part(deflateBound(&s, uLong(size)) + 64);
        s.next_in = const_cast<Bytef*>(zeros.data());
        s.avail_in = uInt(size);
        s.next_out = part.data();
        s.avail_out = uInt(part.size());
        deflate(&s, flush);
        part.resize(part.size() - s.avail_out);
        return part;
    };
    Bytes out, again;
    std::size_t left = n;
    if (left > kBlock) {
        out = deflated(kBlock, Z_FULL_FLUSH);
        left -= kBlock;
    }
    if (left > kBlock) {
        again = deflated(kBlock, Z_FULL_FLUSH);
        for (; left > kBlock; left -= kBlock)
            out.insert(out.end(), again.begin(), again.end());
    }
    const Bytes last = deflated(left, Z_FINISH);
    deflateEnd(&s);
    out.insert(out.end(), last.begin(), last.end() - 4);
    B32(out, (std::uint32_t(n % 65521) << 16) | 1u); // Adler-32: sums 1 and n
    return out;
}

// A complete PNG whose image data is zeros bytes of zeros, deflated.
inline Bytes Png(std::uint32_t w, std::uint32_t h, int depth, int type, std::size_t zeroBytes = 300)
{
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    B32(ihdr, w);
    B32(ihdr, h);
    ihdr.insert(ihdr.end(), {std::uint8_t(depth), std::uint8_t(type), 0, 0, 0});
    PngChunk(b, "IHDR", ihdr);
    PngChunk(b, "IDAT", ZlibZeros(zeroBytes, 9));
    PngChunk(b, "IEND", {});
    return b;
}

// A TIFF directory entry; a short value that fits sits in the entry.
struct TiffEntry { unsigned tag, type; std::uint32_t count, value; };

// A little-endian directory of n entries, then no next directory.
inline void PutTiffDirectory(Bytes& b, const TiffEntry* entries, unsigned n)
{
    P16(b, n);
    for (const TiffEntry* e = entries; e != entries + n; ++e) {
        P16(b, e->tag);
        P16(b, e->type);
        P32(b, e->count);
        if (e->type == 3 && e->count == 1) {
            P16(b, e->value);
            P16(b, 0);
        } else {
            P32(b, e->value);
        }
    }
    P32(b, 0);
}

// A little-endian TIFF of one strip holding stripBytes bytes.
inline Bytes Tiff(std::uint32_t w, std::uint32_t h, unsigned spp, unsigned compression, std::size_t stripBytes)
{
    const std::uint32_t nEntries = 9;
    const std::uint32_t extra = 8 + 2 + nEntries * 12 + 4; // bits per sample (3 shorts) here
    const std::uint32_t data = extra + 8;
    const TiffEntry entries[nEntries] = {
        {256, 4, 1, w},
        {257, 4, 1, h},
        {258, 3, spp, spp == 1 ? 8u : extra},
        {259, 3, 1, compression},
        {262, 3, 1, spp == 1 ? 1u : 2u},
        {273, 4, 1, data},
        {277, 3, 1, spp},
        {278, 4, 1, h},
        {279, 4, 1, std::uint32_t(stripBytes)},
    };
    Bytes b = {'I', 'I', 42, 0};
    P32(b, 8);
    PutTiffDirectory(b, entries, nEntries);
    for (int i = 0; i < 4; ++i)
        P16(b, 8);
    b.resize(data + stripBytes, 0);
    return b;
}

// An RGB TIFF of w x h whose one strip is the whole picture of zeros, deflated.
inline Bytes TiffOneDeflatedStrip(std::uint32_t w, std::uint32_t h)
{
    const Bytes z = ZlibZeros(std::size_t(w) * h * 3, 6);
    Bytes b = Tiff(w, h, 3, 8, z.size());
    std::copy(z.begin(), z.end(), b.end() - std::ptrdiff_t(z.size()));
    return b;
}

// A row of w zeros in PackBits runs.
inline Bytes PackedZeroRow(std::uint32_t w)
{
    Bytes row;
    for (std::uint32_t left = w; left > 0;) {
        const std::uint32_t n = left < 128 ? left : 128;
        row.insert(row.end(), {std::uint8_t(257 - n), 0});
        left -= n;
    }
    return row;
}

// The header of an 8-bit RGB PSD of w x h.
inline Bytes PsdHeader(std::uint32_t w, std::uint32_t h)
{
    Bytes b = {'8', 'B', 'P', 'S'};
    B16(b, 1);
    b.resize(b.size() + 6, 0);
    B16(b, 3);
    B32(b, h);
    B32(b, w);
    B16(b, 8);
    B16(b, 3);
    return b;
}

// An RGB PSD without layers whose every row of the composite, in every
// channel, is the PackBits bytes row.
inline Bytes PsdPackedRows(std::uint32_t w, std::uint32_t h, const Bytes& row)
{
    Bytes b = PsdHeader(w, h);
    for (int section = 0; section < 3; ++section)
        B32(b, 0);
    B16(b, 1);
    const std::size_t rows = std::size_t(h) * 3;
    for (std::size_t i = 0; i < rows; ++i)
        B16(b, unsigned(row.size()));
    for (std::size_t i = 0; i < rows; ++i)
        b.insert(b.end(), row.begin(), row.end());
    return b;
}

// Each row one run of 128 zeros (two bytes), however wide the row.
inline Bytes PsdRle(std::uint32_t w, std::uint32_t h) { return PsdPackedRows(w, h, {0x81, 0}); }

inline Bytes PsdRaw(std::uint32_t w, std::uint32_t h)
{
    Bytes b = PsdHeader(w, h);
    for (int section = 0; section < 3; ++section)
        B32(b, 0);
    B16(b, 0);
    b.resize(b.size() + 1000, 0);
    return b;
}

// A channel of a PSD layer: its id (-1 transparency, -2 the layer mask) and
// its bytes, the compression code first.
struct PsdChannel {
    int id = 0;
    Bytes bytes;
    std::uint32_t claimed = 0; // the length its record gives, when not the bytes'
};

struct PsdLayer {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<PsdChannel> channels;
    bool mask = false; // a layer mask of the rectangle below
    std::int32_t maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
};

// The bytes of a w x h channel of zeros in PackBits rows.
inline Bytes PsdZeroRows(std::uint32_t w, std::uint32_t h)
{
    const Bytes row = PackedZeroRow(w);
    Bytes b;
    B16(b, 1);
    for (std::uint32_t y = 0; y < h; ++y)
        B16(b, unsigned(row.size()));
    for (std::uint32_t y = 0; y < h; ++y)
        b.insert(b.end(), row.begin(), row.end());
    return b;
}

// A w x h layer of black, its three colour channels in PackBits rows.
inline PsdLayer PsdRgbLayer(std::int32_t w, std::int32_t h)
{
    PsdLayer l{0, 0, h, w, {}};
    for (int id : {0, 1, 2})
        l.channels.push_back({id, PsdZeroRows(std::uint32_t(w), std::uint32_t(h))});
    return l;
}

// A w x h RGB PSD with layers and a raw composite of zeros. Unless merged,
// the file says its composite is not the real picture: readers then build
// the picture from the layers.
inline Bytes PsdLayered(std::uint32_t w, std::uint32_t h, const std::vector<PsdLayer>& layers, bool merged = false)
{
    Bytes b = PsdHeader(w, h);
    B32(b, 0); // no colour table
    Bytes resources;
    if (!merged) {
        // Version information: version 1, no real composite, two empty names, file version 1.
        Bytes version;
        B32(version, 1);
        version.push_back(0);
        B32(version, 0);
        B32(version, 0);
        B32(version, 1);
        resources.insert(resources.end(), {'8', 'B', 'I', 'M'});
        B16(resources, 0x0421);
        B16(resources, 0);
        B32(resources, std::uint32_t(version.size()));
        resources.insert(resources.end(), version.begin(), version.end());
    }
    B32(b, std::uint32_t(resources.size()));
    b.insert(b.end(), resources.begin(), resources.end());
    Bytes info;
    B16(info, unsigned(layers.size()));
    for (const PsdLayer& l : layers) {
        for (std::int32_t v : {l.top, l.left, l.bottom, l.right})
            B32(info, std::uint32_t(v));
        B16(info, unsigned(l.channels.size()));
        for (const PsdChannel& c : l.channels) {
            B16(info, unsigned(c.id) & 0xFFFF);
            B32(info, c.claimed ? c.claimed : std::uint32_t(c.bytes.size()));
        }
        info.insert(info.end(), {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 0, 0});
        Bytes extra;
        B32(extra, l.mask ? 20 : 0);
        if (l.mask) {
            for (std::int32_t v : {l.maskTop, l.maskLeft, l.maskBottom, l.maskRight})
                B32(extra, std::uint32_t(v));
            extra.insert(extra.end(), {0, 0, 0, 0});
        }
        B32(extra, 0);                        // no blending ranges
        extra.insert(extra.end(), {0, 0, 0, 0}); // empty name, padded
        B32(info, std::uint32_t(extra.size()));
        info.insert(info.end(), extra.begin(), extra.end());
    }
    for (const PsdLayer& l : layers)
        for (const PsdChannel& c : l.channels)
            info.insert(info.end(), c.bytes.begin(), c.bytes.end());
    if (info.size() % 2)
        info.push_back(0);
    B32(b, std::uint32_t(info.size() + 8));
    B32(b, std::uint32_t(info.size()));
    b.insert(b.end(), info.begin(), info.end());
    B32(b, 0); // no global layer mask
    B16(b, 0);
    b.resize(b.size() + std::size_t(w) * h * 3, 0);
    return b;
}

inline Bytes Pcx(unsigned w, unsigned h)
{
    Bytes b = {0x0A, 5, 1, 8};
    P16(b, 0);
    P16(b, 0);
    P16(b, w - 1);
    P16(b, h - 1);
    P16(b, 72);
    P16(b, 72);
    b.resize(65, 0);
    b.push_back(1);              // planes
    P16(b, (w + 1) & ~1u);       // bytes a line
    P16(b, 1);
    b.resize(128, 0);
    for (int i = 0; i < 100; ++i)
        b.insert(b.end(), {0xFF, 0}); // runs of 63 zeros
    b.push_back(0x0C);
    b.resize(b.size() + 768, 0);
    return b;
}

inline Bytes Dcx(unsigned w, unsigned h)
{
    Bytes b;
    P32(b, 0x3ADE68B1u);
    P32(b, 12);
    P32(b, 0);
    const Bytes page = Pcx(w, h);
    b.insert(b.end(), page.begin(), page.end());
    return b;
}

inline Bytes Gif(unsigned w, unsigned h)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    P16(b, w);
    P16(b, h);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255}); // two colours
    b.push_back(0x2C);
    P16(b, 0);
    P16(b, 0);
    P16(b, w);
    P16(b, h);
    b.push_back(0);
    b.push_back(2);                                  // code size
    b.insert(b.end(), {4, 0x84, 0x8F, 0xA9, 0x01, 0}); // a few codes
    b.push_back(0x3B);
    return b;
}

inline Bytes TgaRle(unsigned w, unsigned h)
{
    Bytes b = {0, 0, 10, 0, 0, 0, 0, 0};
    P16(b, 0);
    P16(b, 0);
    P16(b, w);
    P16(b, h);
    b.insert(b.end(), {24, 0x20});
    for (int i = 0; i < 100; ++i)
        b.insert(b.end(), {0xFF, 0, 0, 0}); // runs of 128 black pixels
    return b;
}

inline Bytes Sgi(unsigned w, unsigned h)
{
    Bytes b;
    B16(b, 0x01DA);
    b.insert(b.end(), {0, 1});
    B16(b, 3);
    B16(b, w);
    B16(b, h);
    B16(b, 3);
    b.resize(512 + 1000, 0);
    return b;
}

// A TGA of w x h whose stored pixels (bytes = (bits + 7) / 8 each, in the
// order the file holds them) pixel(i, p) writes, i counting from the first;
// run-length packets (type 9 to 11) run across rows. Colour-mapped types get
// mapLength entries from map(i, p). With extensionAlpha >= 0 the file ends
// in the version 2 footer and an extension area holding that alpha type.
struct TgaShape {
    unsigned type = 2, bits = 24, attributes = 0, idLength = 0;
    unsigned mapBits = 0, mapFirst = 0, mapLength = 0;
    int extensionAlpha = -1;
};

template <class Pixel, class Entry>
Bytes Tga(const TgaShape& s, unsigned w, unsigned h, Pixel pixel, Entry entry)
{
    const unsigned bytes = (s.bits + 7) / 8, mapBytes = (s.mapBits + 7) / 8;
    Bytes b = {std::uint8_t(s.idLength), std::uint8_t(s.mapLength || s.mapBits ? 1 : 0), std::uint8_t(s.type)};
    P16(b, s.mapFirst);
    P16(b, s.mapLength);
    b.push_back(std::uint8_t(s.mapBits));
    P16(b, 0);
    P16(b, 0);
    P16(b, w);
    P16(b, h);
    b.insert(b.end(), {std::uint8_t(s.bits), std::uint8_t(s.attributes)});
    b.resize(b.size() + s.idLength, 'i');
    for (unsigned i = 0; i < s.mapLength; ++i) {
        std::uint8_t p[4] = {};
        entry(s.mapFirst + i, p);
        b.insert(b.end(), p, p + mapBytes);
    }
    const std::uint64_t n = std::uint64_t(w) * h;
    const auto at = [&](std::uint64_t i) {
        std::array<std::uint8_t, 4> p{};
        pixel(i, p.data());
        return p;
    };
    if (!(s.type & 8)) {
        for (std::uint64_t i = 0; i < n; ++i) {
            const auto p = at(i);
            b.insert(b.end(), p.begin(), p.begin() + bytes);
        }
    } else {
        for (std::uint64_t i = 0; i < n;) {
            const auto first = at(i);
            std::uint64_t run = 1;
            while (i + run < n && run < 128 && at(i + run) == first)
                ++run;
            if (run > 1) {
                b.push_back(std::uint8_t(0x80 | (run - 1)));
                b.insert(b.end(), first.begin(), first.begin() + bytes);
                i += run;
                continue;
            }
            std::uint64_t lit = 1;
            while (i + lit < n && lit < 128 && !(i + lit + 1 < n && at(i + lit) == at(i + lit + 1)))
                ++lit;
            b.push_back(std::uint8_t(lit - 1));
            for (std::uint64_t k = 0; k < lit; ++k) {
                const auto p = at(i + k);
                b.insert(b.end(), p.begin(), p.begin() + bytes);
            }
            i += lit;
        }
    }
    if (s.extensionAlpha >= 0) {
        const std::uint32_t ext = std::uint32_t(b.size());
        P16(b, 495);
        b.resize(ext + 494, 0);
        b.push_back(std::uint8_t(s.extensionAlpha));
        P32(b, ext);
        P32(b, 0);
        const char sig[] = "TRUEVISION-XFILE.";
        b.insert(b.end(), sig, sig + 18);
    }
    return b;
}

// An SGI picture of w x h with channels channels of bpc bytes, the value
// of channel c at (x, y) from value(c, x, y) (y counted from the bottom,
// as stored). Run-length rows end early (a zero count) at x == stopAt.
struct SgiShape {
    bool rle = false;
    unsigned bpc = 1, channels = 3;
    unsigned stopAt = ~0u;
};

template <class Value>
Bytes SgiPicture(const SgiShape& s, unsigned w, unsigned h, Value value)
{
    Bytes b;
    B16(b, 0x01DA);
    b.insert(b.end(), {std::uint8_t(s.rle ? 1 : 0), std::uint8_t(s.bpc)});
    B16(b, s.channels == 1 ? 2 : 3);
    B16(b, w);
    B16(b, h);
    B16(b, s.channels);
    B32(b, 0);
    B32(b, s.bpc == 2 ? 65535 : 255);
    b.resize(512, 0);
    const auto put = [&](Bytes& to, unsigned v) {
        if (s.bpc == 2)
            to.push_back(std::uint8_t(v >> 8));
        to.push_back(std::uint8_t(v));
    };
    const std::size_t rows = std::size_t(h) * s.channels;
    if (!s.rle) {
        for (unsigned c = 0; c < s.channels; ++c)
            for (unsigned y = 0; y < h; ++y)
                for (unsigned x = 0; x < w; ++x)
                    put(b, value(c, x, y));
        return b;
    }
    std::vector<std::uint32_t> starts(rows), lengths(rows);
    Bytes packed;
    for (unsigned c = 0; c < s.channels; ++c)
        for (unsigned y = 0; y < h; ++y) {
            const std::size_t begin = packed.size();
            const unsigned end = std::min(w, s.stopAt);
            for (unsigned x = 0; x < end;) {
                const unsigned v = value(c, x, y);
                unsigned run = 1;
                while (x + run < end && run < 127 && value(c, x + run, y) == v)
                    ++run;
                if (run > 1) {
                    put(packed, run);
                    put(packed, v);
                    x += run;
                    continue;
                }
                unsigned lit = 1;
                while (x + lit < end && lit < 127 && value(c, x + lit, y) != value(c, x + lit - 1, y))
                    ++lit;
                put(packed, 0x80 | lit);
                for (unsigned k = 0; k < lit; ++k)
                    put(packed, value(c, x + k, y));
                x += lit;
            }
            put(packed, 0);
            starts[std::size_t(c) * h + y] = std::uint32_t(512 + rows * 8 + begin);
            lengths[std::size_t(c) * h + y] = std::uint32_t(packed.size() - begin);
        }
    for (const std::uint32_t v : starts)
        B32(b, v);
    for (const std::uint32_t v : lengths)
        B32(b, v);
    b.insert(b.end(), packed.begin(), packed.end());
    return b;
}

// A version 2 PICT whose frame is w x h, holding nothing.
inline Bytes Pict(unsigned w, unsigned h)
{
    Bytes b(512, 0);
    B16(b, 0);
    B16(b, 0);
    B16(b, 0);
    B16(b, h);
    B16(b, w);
    B16(b, 0x0011);
    B16(b, 0x02FF);
    B16(b, 0x0C00);
    B16(b, 0xFFFE);
    B16(b, 0);
    B32(b, 72u << 16);
    B32(b, 72u << 16);
    B16(b, 0);
    B16(b, 0);
    B16(b, h);
    B16(b, w);
    B32(b, 0);
    B16(b, 0x00FF);
    return b;
}

// A version 2 PICT: a frame, a clip rectangle (which readers take as the
// picture's size) and one 32-bit pixel map in component planes drawn at its
// own size, of which the first rows rows are stored, each a flat colour.
struct PictShape {
    unsigned frameW, frameH, clipW, clipH, mapW, mapH, rows;
};
inline void PictRect(Bytes& b, unsigned w, unsigned h)
{
    B16(b, 0);
    B16(b, 0);
    B16(b, h);
    B16(b, w);
}
inline Bytes Pict(const PictShape& s)
{
    Bytes b(512, 0);
    B16(b, 0);
    PictRect(b, s.frameW, s.frameH);
    b.insert(b.end(), {0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00, 0xFF, 0xFE, 0, 0});
    B32(b, 72u << 16);
    B32(b, 72u << 16);
    PictRect(b, s.frameW, s.frameH);
    B32(b, 0);
    B16(b, 0x0001); // clip region of a rectangle
    B16(b, 10);
    PictRect(b, s.clipW, s.clipH);
    B16(b, 0x009A); // DirectBitsRect
    B32(b, 0xFF);
    B16(b, 0x8000 | (4 * s.mapW));
    PictRect(b, s.mapW, s.mapH);
    B16(b, 0);
    B16(b, 4); // packed component planes
    B32(b, 0);
    B32(b, 72u << 16);
    B32(b, 72u << 16);
    B16(b, 16);
    B16(b, 32);
    B16(b, 3);
    B16(b, 8);
    for (int i = 0; i < 3; ++i)
        B32(b, 0);
    PictRect(b, s.mapW, s.mapH); // source
    PictRect(b, s.mapW, s.mapH); // destination
    B16(b, 0);
    const Bytes row = PackedZeroRow(3 * s.mapW);
    for (unsigned y = 0; y < s.rows; ++y) {
        if (4 * s.mapW > 250)
            B16(b, unsigned(row.size()));
        else
            b.push_back(std::uint8_t(row.size()));
        b.insert(b.end(), row.begin(), row.end());
    }
    if (b.size() % 2)
        b.push_back(0);
    B16(b, 0x00FF);
    return b;
}

// An icon file whose one entry is a PNG of w x h whose data is zeroBytes
// zeros, deflated.
inline Bytes IcoPng(std::uint32_t w, std::uint32_t h, std::size_t zeroBytes = 16)
{
    const Bytes png = Png(w, h, 8, 6, zeroBytes);
    Bytes b = {0, 0, 1, 0, 1, 0};
    b.insert(b.end(), {0, 0, 0, 0}); // 256 x 256 (as an entry says of any larger picture), colours
    P16(b, 1);
    P16(b, 32);
    P32(b, std::uint32_t(png.size()));
    P32(b, 22);
    b.insert(b.end(), png.begin(), png.end());
    return b;
}

// A baseline JPEG whose scan is a few bytes.
inline Bytes Jpeg(unsigned w, unsigned h)
{
    Bytes b = {0xFF, 0xD8, 0xFF, 0xC0};
    B16(b, 11);
    b.push_back(8);
    B16(b, h);
    B16(b, w);
    b.insert(b.end(), {1, 1, 0x11, 0});
    b.insert(b.end(), {0xFF, 0xDA});
    B16(b, 8);
    b.insert(b.end(), {1, 1, 0, 0, 63, 0});
    b.resize(b.size() + 200, 0);
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// Entropy-coded bits, most significant first, with a zero byte stuffed after
// every 0xFF; Finish pads the last byte with ones.
struct JpegBits {
    Bytes& out;
    unsigned acc = 0;
    int n = 0;
    void Put(unsigned bits, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            acc = (acc << 1) | ((bits >> i) & 1u);
            if (++n == 8)
                Flush();
        }
    }
    void Flush()
    {
        out.push_back(std::uint8_t(acc));
        if (acc == 0xFF)
            out.push_back(0);
        acc = 0;
        n = 0;
    }
    void Finish()
    {
        while (n != 0)
            Put(1, 1);
    }
};

// A legal progressive JPEG of w x h, three channels (the first sampled twice
// as finely both ways when subsampled, 4:2:0), every coefficient zero: one
// DC scan of a bit a block, then per channel one AC scan of end-of-band
// runs. Small on disk for any size; the decoder still keeps the whole
// picture's coefficients.
inline Bytes BlankProgressiveJpeg(unsigned w, unsigned h, bool subsampled)
{
    Bytes b = {0xFF, 0xD8, 0xFF, 0xDB};
    B16(b, 67);
    b.push_back(0);
    b.insert(b.end(), 64, 1);
    b.insert(b.end(), {0xFF, 0xC2});
    B16(b, 17);
    b.push_back(8);
    B16(b, h);
    B16(b, w);
    b.push_back(3);
    const unsigned luma = subsampled ? 2 : 1;
    b.insert(b.end(), {1, std::uint8_t(luma << 4 | luma), 0, 2, 0x11, 0, 3, 0x11, 0});
    // DC: one code, "0", for a difference of nothing. AC: the end-of-band
    // runs EOB0..EOB14 as the 4-bit codes 0..14.
    b.insert(b.end(), {0xFF, 0xC4});
    B16(b, 2 + 17 + 1);
    b.push_back(0x00);
    b.push_back(1);
    b.insert(b.end(), 15, 0);
    b.push_back(0);
    b.insert(b.end(), {0xFF, 0xC4});
    B16(b, 2 + 17 + 15);
    b.push_back(0x10);
    b.insert(b.end(), {0, 0, 0, 15});
    b.insert(b.end(), 12, 0);
    for (unsigned r = 0; r < 15; ++r)
        b.push_back(std::uint8_t(r << 4));
    const auto scanHeader = [&b](std::initializer_list<std::uint8_t> comps, std::uint8_t ss, std::uint8_t se) {
        b.insert(b.end(), {0xFF, 0xDA});
        B16(b, unsigned(6 + 2 * comps.size()));
        b.push_back(std::uint8_t(comps.size()));
        for (std::uint8_t c : comps)
            b.insert(b.end(), {c, 0x00});
        b.insert(b.end(), {ss, se, 0});
    };
    const std::uint64_t mcus =
        std::uint64_t((w + 8 * luma - 1) / (8 * luma)) * ((h + 8 * luma - 1) / (8 * luma));
    scanHeader({1, 2, 3}, 0, 0);
    {
        JpegBits bits{b};
        for (std::uint64_t i = 0, n = mcus * (luma * luma + 2); i < n; ++i)
            bits.Put(0, 1);
        bits.Finish();
    }
    for (std::uint8_t c = 1; c <= 3; ++c) {
        const unsigned sub = c == 1 ? 1 : luma; // a chroma channel's pixels per sample
        const unsigned cw = (w + sub - 1) / sub, ch = (h + sub - 1) / sub;
        std::uint64_t left = std::uint64_t((cw + 7) / 8) * ((ch + 7) / 8);
        scanHeader({c}, 1, 63);
        JpegBits bits{b};
        while (left > 0) {
            unsigned r = 0;
            while (r < 14 && (std::uint64_t(2) << r) <= left)
                ++r;
            const std::uint64_t run = std::min<std::uint64_t>(left, (std::uint64_t(2) << r) - 1);
            bits.Put(r, 4);
            bits.Put(unsigned(run - (std::uint64_t(1) << r)), int(r));
            left -= run;
        }
        bits.Finish();
    }
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// A progressive grey JPEG of w x h whose first DC scan, at bit position al,
// gives every block the difference diff (1 to 32767: a running sum that
// grows block by block), its size's code the one code of a single bit; then
// refinement scans of zeros down to bit 0 when refined. No AC scans and no
// end marker: tail ends the file.
inline Bytes GreyDcJpeg(unsigned w, unsigned h, int al, unsigned diff, bool refined, const Bytes& tail)
{
    Bytes b = {0xFF, 0xD8, 0xFF, 0xDB};
    B16(b, 67);
    b.push_back(0);
    b.insert(b.end(), 64, 1);
    b.insert(b.end(), {0xFF, 0xC2});
    B16(b, 11);
    b.push_back(8);
    B16(b, h);
    B16(b, w);
    b.insert(b.end(), {1, 1, 0x11, 0});
    unsigned size = 0;
    while (size < 15 && (diff >> size) != 0)
        ++size;
    b.insert(b.end(), {0xFF, 0xC4});
    B16(b, 2 + 17 + 1);
    b.insert(b.end(), {0x00, 1});
    b.insert(b.end(), 15, 0);
    b.push_back(std::uint8_t(size));
    const std::uint64_t blocks = std::uint64_t((w + 7) / 8) * ((h + 7) / 8);
    const auto scan = [&](int ah, int bitAt) {
        b.insert(b.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 0, std::uint8_t(ah << 4 | bitAt)});
        JpegBits bits{b};
        for (std::uint64_t i = 0; i < blocks; ++i) {
            if (ah == 0) {
                bits.Put(0, 1);
                bits.Put(diff, int(size));
            } else {
                bits.Put(0, 1);
            }
        }
        bits.Finish();
    };
    scan(0, al);
    for (int bit = al - 1; refined && bit >= 0; --bit)
        scan(bit + 1, bit);
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// The file and information headers of a w x h 8-bit run-length BMP and its
// 256 colours (a spread of colours or the grey ramp); the runs follow.
// (At 4 bits: 16 colours.)
enum class RlePalette { Stripes, Grey };
inline Bytes RleBmpHead(std::uint32_t w, std::uint32_t h, RlePalette palette, int bits = 8)
{
    const int colours = bits == 4 ? 16 : 256;
    Bytes b = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
    P32(b, std::uint32_t(54 + 4 * colours));
    P32(b, 40);
    P32(b, w);
    P32(b, h);
    b.insert(b.end(), {1, 0, std::uint8_t(bits), 0});
    P32(b, bits == 4 ? 2 : 1); // run-length, 4 or 8 bits
    for (int i = 0; i < 5; ++i)
        P32(b, 0);
    for (int i = 0; i < colours; ++i) {
        if (palette == RlePalette::Grey)
            b.insert(b.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
        else
            b.insert(b.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3), 0});
    }
    return b;
}

// A legal side x side 8-bit run-length BMP of a few kilobytes: one row of
// stripes, then the end of the picture.
inline Bytes LargeRleBmp(std::uint32_t side)
{
    Bytes b = RleBmpHead(side, side, RlePalette::Stripes);
    for (int run = 0; run < 64; ++run)
        b.insert(b.end(), {255, std::uint8_t(run * 4)});
    b.insert(b.end(), {0, 1});
    return b;
}

// A legal 8-bit run-length BMP of w x h whose few runs paint the bottom
// rows, then the end of the picture: a picture of w x h pixels in about a
// kilobyte, however tall.
inline Bytes RleBmp(std::uint32_t w, std::uint32_t h)
{
    Bytes b = RleBmpHead(w, h, RlePalette::Stripes);
    for (int row = 0; row < 64; ++row)
        b.insert(b.end(), {1, std::uint8_t(row * 4), 0, 0}); // a pixel, then the end of the row
    b.insert(b.end(), {0, 1});
    return b;
}

// A side x side 8-bit run-length BMP whose every row is painted, in runs of
// 255 pixels: a few megabytes that a decoder must write whole.
inline Bytes PaintedRleBmp(std::uint32_t side)
{
    Bytes b = RleBmpHead(side, side, RlePalette::Grey);
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; x += 255)
            b.insert(b.end(), {std::uint8_t(std::min<std::uint32_t>(255, side - x)), std::uint8_t(x + y)});
        b.insert(b.end(), {0, 0});
    }
    b.insert(b.end(), {0, 1});
    return b;
}

// A side x side run-length BMP (8 or 4 bits) of a few hundred bytes whose
// runs stop without an end of the picture: a cut-off file.
inline Bytes RleBmpWithoutEnd(std::uint32_t side, int bits, int runs)
{
    Bytes b = RleBmpHead(side, side, RlePalette::Stripes, bits);
    for (int run = 0; run < runs; ++run)
        b.insert(b.end(), {255, std::uint8_t(run * 7)});
    return b;
}

// A GIF of a 16 x 16 screen where a byte that is neither an extension nor a
// picture stands before a w x h frame of code size 8 and a few kilobytes of
// codes: a reader that skips that byte takes the frame.
inline Bytes GifStrayByte(unsigned w, unsigned h)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    P16(b, 16);
    P16(b, 16);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    b.push_back(0x00); // the stray byte
    b.push_back(0x2C);
    P16(b, 0);
    P16(b, 0);
    P16(b, w);
    P16(b, h);
    b.push_back(0);
    b.push_back(8);
    std::uint32_t seed = 1;
    for (int block = 0; block < 14; ++block) {
        b.push_back(255);
        for (int i = 0; i < 255; ++i) {
            seed = seed * 1103515245u + 12345u;
            b.push_back(std::uint8_t(seed >> 16));
        }
    }
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

// A GIF whose logical screen is screen x screen and whose only frame is one pixel.
inline Bytes GifOnePixelFrame(unsigned screen)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    P16(b, screen);
    P16(b, screen);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    b.push_back(0x2C);
    P16(b, 0);
    P16(b, 0);
    P16(b, 1);
    P16(b, 1);
    b.push_back(0);
    b.insert(b.end(), {2, 2, 0x4C, 0x01, 0}); // clear, index 1, end
    b.push_back(0x3B);
    return b;
}

// WordPerfect graphics level 1: the file header, the start record and a 256-grey colour map.
inline Bytes WpgHead()
{
    Bytes b = {0xFF, 'W', 'P', 'C'};
    P32(b, 16);
    b.insert(b.end(), {1, 0x16, 1, 0, 0, 0, 0, 0});
    b.insert(b.end(), {0x0F, 6, 1, 0});
    P16(b, 1200);
    P16(b, 1200);
    b.insert(b.end(), {0x0E, 0xFF});
    P16(b, 4 + 768);
    P16(b, 0);
    P16(b, 256);
    for (int i = 0; i < 768; ++i)
        b.push_back(std::uint8_t(i / 3));
    return b;
}

// A WPG bitmap record of w x h at 8 bits whose rows are runs of grey, in
// pairs run-length pairs.
inline Bytes WpgBitmap(unsigned w, unsigned h, std::size_t pairs)
{
    Bytes b = {0x0B, 0xFF};
    P16(b, unsigned(10 + 2 * pairs));
    P16(b, w);
    P16(b, h);
    P16(b, 8);
    P16(b, 75);
    P16(b, 75);
    for (std::size_t i = 0; i < pairs; ++i)
        b.insert(b.end(), {0x80 | 127, std::uint8_t(i)});
    return b;
}

// A WPG whose type 2 bitmap record says it holds 7 bytes, fewer than its own
// header: a reader that takes the header anyway reads a w x h bitmap out of
// the records after it, which a walk of the records sees as a fill record
// and the end.
inline Bytes WpgShortBitmapRecord(unsigned w, unsigned h)
{
    Bytes b = WpgHead();
    b.insert(b.end(), {0x14, 7, 0, 0, 0, 0, 0, 0, 0}); // rotation, lower left corner, a byte of the upper right
    b.insert(b.end(), {0x01, 10, 0});                  // read on: the upper right, then the size
    P16(b, w);
    P16(b, h);
    P16(b, 8);
    P16(b, 75);
    b.push_back(0);
    b.insert(b.end(), {0x10, 0}); // the end record (and the last byte of the resolution)
    for (int i = 0; i < 500; ++i)
        b.insert(b.end(), {0x81, 0});
    return b;
}

// A WPG of a 16 x 16 picture, then a second bitmap of w x h with a few bytes of rows.
inline Bytes WpgSecondBitmap(unsigned w, unsigned h)
{
    Bytes b = WpgHead();
    const Bytes first = WpgBitmap(16, 16, 16), second = WpgBitmap(w, h, 300);
    b.insert(b.end(), first.begin(), first.end());
    b.insert(b.end(), second.begin(), second.end());
    b.insert(b.end(), {0x10, 0});
    return b;
}

// A WPG of one w x h bitmap whose record holds a few kilobytes of runs,
// far fewer rows than its header declares: a reader that goes on reads
// the records after it, then the file's end, as rows.
inline Bytes WpgShortRaster(unsigned w, unsigned h)
{
    Bytes b = WpgHead();
    const Bytes bitmap = WpgBitmap(w, h, 2000);
    b.insert(b.end(), bitmap.begin(), bitmap.end());
    b.insert(b.end(), {0x10, 0});
    return b;
}

// A WordPerfect graphics level 2 file of one w x h bitmap at 8 bits whose
// record holds pairs runs of 64 bytes of a grey each: a few kilobytes, far
// fewer rows than it declares unless the runs fill them.
inline Bytes Wpg2Bitmap(unsigned w, unsigned h, std::size_t pairs)
{
    Bytes b = {0xFF, 'W', 'P', 'C'};
    P32(b, 16);
    b.insert(b.end(), {1, 0x16, 2, 0, 0, 0, 0, 0});
    b.insert(b.end(), {0, 0x01, 0, 5}); // start: units a side, precision
    P16(b, 1200);
    P16(b, 1200);
    b.push_back(0);
    b.insert(b.end(), {0, 0x0E, 0, 0xFF});
    P16(b, unsigned(6 + 2 * pairs));
    P16(b, w);
    P16(b, h);
    b.insert(b.end(), {4, 1}); // 8 bits, runs
    for (std::size_t i = 0; i < pairs; ++i)
        b.insert(b.end(), {0x80 | 63, std::uint8_t(i)});
    b.insert(b.end(), {0, 0x02, 0, 0}); // the end
    return b;
}

// An EPS of the given bounding box that draws nothing.
inline Bytes Eps(unsigned w, unsigned h, const std::string& program = "")
{
    const std::string text = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 " + std::to_string(w) + " " +
                             std::to_string(h) + "\n" + program + "\nshowpage\n";
    return Bytes(text.begin(), text.end());
}

// A JPEG whose last scan (from its header to the end marker) comes times
// more times before the end: each is one more pass over the picture.
inline Bytes RepeatLastScan(const Bytes& jpeg, int times)
{
    std::size_t last = 0;
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            last = i;
    if (last == 0 || jpeg.size() < 4)
        return jpeg;
    const Bytes scan(jpeg.begin() + std::ptrdiff_t(last), jpeg.end() - 2);
    Bytes b = jpeg;
    b.resize(b.size() - 2);
    for (int i = 0; i < times; ++i)
        b.insert(b.end(), scan.begin(), scan.end());
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// A file of head, then gap bytes of zeros left as a hole (no disk taken),
// then tail.
struct SparseBytes {
    Bytes head;
    std::uint64_t gap = 0;
    Bytes tail;
};

// A raw RGB TIFF of w x h laid out as most writers do: the header, the one
// strip (zeros, a hole), then the directory.
inline SparseBytes TiffDirectoryLast(std::uint32_t w, std::uint32_t h)
{
    const std::uint64_t strip = std::uint64_t(w) * h * 3;
    const std::uint32_t directory = std::uint32_t(8 + strip + (strip & 1));
    const std::uint32_t nEntries = 9, bits = directory + 2 + nEntries * 12 + 4;
    SparseBytes s;
    s.head = {'I', 'I', 42, 0};
    P32(s.head, directory);
    s.gap = directory - 8;
    const TiffEntry entries[nEntries] = {
        {256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 3, bits}, {259, 3, 1, 1}, {262, 3, 1, 2},
        {273, 4, 1, 8}, {277, 3, 1, 3}, {278, 4, 1, h},    {279, 4, 1, std::uint32_t(strip)},
    };
    PutTiffDirectory(s.tail, entries, nEntries);
    for (int i = 0; i < 3; ++i)
        P16(s.tail, 8);
    return s;
}

inline bool WriteSparse(const std::string& path, const SparseBytes& s)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(s.head.data(), 1, s.head.size(), f) == s.head.size() &&
              fseeko(f, off_t(s.head.size() + s.gap), SEEK_SET) == 0 &&
              std::fwrite(s.tail.data(), 1, s.tail.size(), f) == s.tail.size();
    return std::fclose(f) == 0 && ok;
}

// Pictures of the formats ImageMagick once read for us, of any shape, their
// pixels given as bytes by a function of the row, plane (or colour map) and
// place: for the readers' tests beside ImageMagick's read.
using ByteAt = std::uint8_t (*)(unsigned y, unsigned plane, unsigned i);

// A PCX: planes rows of lineBytes (0: the least that holds a row) each
// picture row, raw or in runs that go on across rows; the header's sixteen
// colours and, for 256, those after the rows, from colour(0, 0, i) and
// colour(0, 1, i).
struct PcxShape {
    unsigned w = 1, h = 1, bits = 8, planes = 1, version = 5, lineBytes = 0;
    bool runs = true;
    bool endColours = true; // 769 bytes of colours after the rows
};

inline Bytes PcxOf(const PcxShape& s, ByteAt byte, ByteAt colour)
{
    const unsigned line = s.lineBytes ? s.lineBytes : (s.w * s.bits + 7) / 8;
    Bytes b = {0x0A, std::uint8_t(s.version), std::uint8_t(s.runs ? 1 : 0), std::uint8_t(s.bits)};
    P16(b, 0);
    P16(b, 0);
    P16(b, s.w - 1);
    P16(b, s.h - 1);
    P16(b, 300);
    P16(b, 150);
    for (unsigned i = 0; i < 48; ++i)
        b.push_back(colour(0, 0, i));
    b.push_back(0);
    b.push_back(std::uint8_t(s.planes));
    P16(b, line);
    P16(b, 1);
    b.resize(128, 0);
    Bytes raw;
    raw.reserve(std::size_t(line) * s.planes * s.h);
    for (unsigned y = 0; y < s.h; ++y)
        for (unsigned p = 0; p < s.planes; ++p)
            for (unsigned i = 0; i < line; ++i)
                raw.push_back(byte(y, p, i));
    if (!s.runs) {
        b.insert(b.end(), raw.begin(), raw.end());
    } else {
        for (std::size_t i = 0; i < raw.size();) {
            std::size_t n = 1;
            while (i + n < raw.size() && n < 63 && raw[i + n] == raw[i])
                ++n;
            if (n > 1 || raw[i] >= 0xC0)
                b.push_back(std::uint8_t(0xC0 | n));
            b.push_back(raw[i]);
            i += n;
        }
    }
    if (s.endColours) {
        b.push_back(0x0C);
        for (unsigned i = 0; i < 768; ++i)
            b.push_back(colour(0, 1, i));
    }
    return b;
}

// A DCX of the pages, its page table first.
inline Bytes DcxOf(const std::vector<Bytes>& pages)
{
    Bytes b;
    P32(b, 0x3ADE68B1u);
    std::uint32_t at = std::uint32_t(8 + 4 * pages.size());
    for (const Bytes& p : pages) {
        P32(b, at);
        at += std::uint32_t(p.size());
    }
    P32(b, 0);
    for (const Bytes& p : pages)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// A GIF of one frame (a second after it, of other indices, when second),
// its codes stored without compression: a clear code before every run of
// literals short enough that the code width never grows. Colour tables of
// 2^bits entries (0: none) from colour(0, 0, i) (global) and colour(0, 1, i)
// (local); indices from byte(y, 0, x).
struct GifShape {
    unsigned w = 1, h = 1, globalBits = 8, localBits = 0, codeSize = 8;
    bool interlaced = false;
    int transparent = -1; // in a graphic control extension before the frame
    bool second = false;
    std::size_t dataLimit = ~std::size_t(0); // the frame's data cut off after so many bytes
};

inline void GifCodes(Bytes& b, unsigned codeSize, const Bytes& indices, std::size_t limit)
{
    const unsigned width = codeSize + 1, clear = 1u << codeSize, perClear = (1u << codeSize) - 2;
    Bytes packed;
    std::uint64_t acc = 0;
    unsigned count = 0;
    const auto put = [&](unsigned code) {
        acc |= std::uint64_t(code) << count;
        count += width;
        while (count >= 8) {
            packed.push_back(std::uint8_t(acc));
            acc >>= 8;
            count -= 8;
        }
    };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % perClear == 0)
            put(clear);
        put(indices[i]);
    }
    put(clear + 1);
    if (count)
        packed.push_back(std::uint8_t(acc));
    if (packed.size() > limit)
        packed.resize(limit);
    b.push_back(std::uint8_t(codeSize));
    for (std::size_t i = 0; i < packed.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - i);
        b.push_back(std::uint8_t(n));
        b.insert(b.end(), packed.begin() + std::ptrdiff_t(i), packed.begin() + std::ptrdiff_t(i + n));
    }
    if (limit == ~std::size_t(0))
        b.push_back(0);
}

inline Bytes GifOf(const GifShape& s, ByteAt byte, ByteAt colour)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    P16(b, s.w);
    P16(b, s.h);
    b.push_back(std::uint8_t(s.globalBits ? 0x80 | (s.globalBits - 1) : 0));
    b.insert(b.end(), {0, 0});
    for (unsigned i = 0; s.globalBits && i < 3u << s.globalBits; ++i)
        b.push_back(colour(0, 0, i));
    b.insert(b.end(), {0x21, 0xFE, 3, 'h', 'i', '!', 0}); // a comment
    if (s.transparent >= 0)
        b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, std::uint8_t(s.transparent), 0});
    for (int frame = 0; frame < (s.second ? 2 : 1); ++frame) {
        b.push_back(0x2C);
        P16(b, 0);
        P16(b, 0);
        P16(b, s.w);
        P16(b, s.h);
        b.push_back(std::uint8_t((s.localBits ? 0x80 | (s.localBits - 1) : 0) | (s.interlaced ? 0x40 : 0)));
        for (unsigned i = 0; s.localBits && i < 3u << s.localBits; ++i)
            b.push_back(colour(0, 1, i));
        // Rows in the order stored: interlaced, every eighth from 0, from 4, every fourth from 2, every second from 1.
        Bytes indices;
        indices.reserve(std::size_t(s.w) * s.h);
        const auto row = [&](unsigned y) {
            for (unsigned x = 0; x < s.w; ++x)
                indices.push_back(std::uint8_t(frame ? 0 : byte(y, 0, x)));
        };
        if (!s.interlaced) {
            for (unsigned y = 0; y < s.h; ++y)
                row(y);
        } else {
            const unsigned start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (unsigned y = start[pass]; y < s.h; y += step[pass])
                    row(y);
        }
        GifCodes(b, s.codeSize, indices, frame ? ~std::size_t(0) : s.dataLimit);
        if (s.dataLimit != ~std::size_t(0))
            return b;
    }
    b.push_back(0x3B);
    return b;
}

// A WPG record: its type, then its length in the short, long or longest form.
inline void WpgRecord(Bytes& b, std::uint8_t type, const Bytes& body)
{
    b.push_back(type);
    const std::size_t n = body.size();
    if (n < 0xFF) {
        b.push_back(std::uint8_t(n));
    } else if (n < 0x8000) {
        b.push_back(0xFF);
        P16(b, unsigned(n));
    } else {
        b.push_back(0xFF);
        P16(b, unsigned(0x8000 | (n >> 16)));
        P16(b, unsigned(n & 0xFFFF));
    }
    b.insert(b.end(), body.begin(), body.end());
}

// A level 1 WPG: its start record, a colour map of entries first..count
// (none when count is 0) from colour(0, 0, i), and one bitmap record (type
// 0x0B, or 0x14 with its frame) whose rows are runs as given.
struct WpgShape {
    unsigned w = 1, h = 1, bits = 8, first = 0, count = 256, type = 0x0B, horz = 300, vert = 300;
    unsigned turn = 0; // a type 0x14 bitmap's rotation and flips
};

inline Bytes WpgOf(const WpgShape& s, const Bytes& runs, ByteAt colour, const Bytes& after = {})
{
    Bytes b = {0xFF, 'W', 'P', 'C'};
    P32(b, 16);
    b.insert(b.end(), {1, 0x16, 1, 0, 0, 0, 0, 0});
    WpgRecord(b, 0x0F, {1, 0, 0xB0, 0x04, 0xB0, 0x04});
    if (s.count) {
        Bytes map;
        P16(map, s.first);
        P16(map, s.count);
        for (unsigned i = 3 * s.first; i < 3 * s.count; ++i)
            map.push_back(colour(0, 0, i));
        WpgRecord(b, 0x0E, map);
    }
    Bytes body;
    if (s.type == 0x14) {
        P16(body, s.turn);
        for (int i = 0; i < 4; ++i)
            P16(body, 0);
    }
    P16(body, s.w);
    P16(body, s.h);
    P16(body, s.bits);
    P16(body, s.horz);
    P16(body, s.vert);
    body.insert(body.end(), runs.begin(), runs.end());
    WpgRecord(b, std::uint8_t(s.type), body);
    b.insert(b.end(), after.begin(), after.end());
    WpgRecord(b, 0x10, {});
    return b;
}

inline bool WriteBytes(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace crafted
