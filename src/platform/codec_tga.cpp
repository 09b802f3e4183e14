// Truevision TGA, read here rather than through ImageMagick, whose reader
// takes the file a byte at a time. The pictures come out byte for byte as
// that reader gave them, so files open as they always have: rows in the
// order they are stored (the library reads the origin bits but places no
// row by them, and writes its own files so), transparency over white.
// Kinds it reads in ways of its own (interleaved rows, a colour map beside
// true-colour or grey pixels, maps of more than 256 entries, indices past
// the map, other depths) are left to it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/codecs_internal.h"
#include "platform/parallel_rows.h"

namespace codec {
namespace {

struct TgaHead {
    unsigned idLength, mapType, type, mapFirst, mapLength, mapBits, width, height, bits, attributes;
    bool rle() const { return (type & 8) != 0; }
    unsigned kind() const { return type & 7; } // 1 colour-mapped, 2 true-colour, 3 grey
};

// The library's 5-bit levels as quanta.
unsigned Level5(unsigned v)
{
    return unsigned(65535.0 * double(v) / 31.0 + 0.5);
}

// Pixel bytes to the colour quanta and the opacity quantum the library's
// reader gives them (map entries too).
struct Colour {
    unsigned r = 0, g = 0, b = 0, opacity = 0;
};

Colour Decode(const std::uint8_t* p, unsigned bits, bool matte)
{
    Colour c;
    switch (bits) {
    case 8: c.r = c.g = c.b = p[0] * 257u; break;
    case 15:
    case 16: {
        const unsigned j = p[0], k = p[1];
        c.r = Level5((k & 0x7C) >> 2);
        c.g = Level5(((k & 0x03) << 3) + ((j & 0xE0) >> 5));
        c.b = Level5(j & 0x1F);
        if (matte)
            c.opacity = (k & 0x80) ? 0 : 65535;
        break;
    }
    case 24: c.b = p[0] * 257u, c.g = p[1] * 257u, c.r = p[2] * 257u; break;
    case 32:
        c.b = p[0] * 257u, c.g = p[1] * 257u, c.r = p[2] * 257u;
        c.opacity = 65535u - p[3] * 257u;
        break;
    default: break;
    }
    return c;
}

// The pixels of the picture in order: a pixel's bytes at a time, through
// run-length packets that may cross rows. False when the data ends first.
class PixelStream {
public:
    PixelStream(const Reader& r, std::size_t at, unsigned bytes, bool rle) : m_r(r), m_at(at), m_bytes(bytes), m_rle(rle)
    {
    }
    // The next n pixels' bytes into out (n * bytes).
    bool Next(std::uint8_t* out, std::size_t n)
    {
        if (!m_rle) {
            if (!m_r.Has(m_at, n * m_bytes))
                return false;
            std::memcpy(out, m_r.data + m_at, n * m_bytes);
            m_at += n * m_bytes;
            return true;
        }
        while (n > 0) {
            if (m_left == 0) {
                if (!m_r.Has(m_at, 1 + m_bytes))
                    return false;
                const unsigned head = m_r.data[m_at++];
                m_left = (head & 0x7F) + 1;
                m_repeat = (head & 0x80) != 0;
                if (m_repeat) {
                    std::memcpy(m_pixel.data(), m_r.data + m_at, m_bytes);
                    m_at += m_bytes;
                }
            }
            const std::size_t take = std::min<std::size_t>(n, m_left);
            if (m_repeat) {
                for (std::size_t i = 0; i < take; ++i, out += m_bytes)
                    std::memcpy(out, m_pixel.data(), m_bytes);
            } else {
                if (!m_r.Has(m_at, take * m_bytes))
                    return false;
                std::memcpy(out, m_r.data + m_at, take * m_bytes);
                m_at += take * m_bytes;
                out += take * m_bytes;
            }
            m_left -= take;
            n -= take;
        }
        return true;
    }

private:
    const Reader& m_r;
    std::size_t m_at;
    unsigned m_bytes;
    bool m_rle;
    std::size_t m_left = 0;
    bool m_repeat = false;
    std::array<std::uint8_t, 4> m_pixel{};
};

} // namespace

int ReadTga(const std::uint8_t* data, std::size_t size, const ImageFileInfo& probe, Bitmap& out, ImageFileInfo& info)
{
    const Reader r{data, size};
    if (!r.Has(0, 18))
        return BITMAP_ERROR_NOT_SUPPORTED;
    const TgaHead t{r.U8(0), r.U8(1),  r.U8(2),  r.U16(3), r.U16(5),
                    r.U8(7), r.U16(12), r.U16(14), r.U8(16), r.U8(17)};
    const unsigned kind = t.kind();
    if ((t.type & ~8u) != kind || kind < 1 || kind > 3 || t.width == 0 || t.height == 0 ||
        (t.attributes & 0xC0) == 0x80)
        return BITMAP_ERROR_NOT_SUPPORTED;
    const int w = int(t.width), h = int(t.height);
    const bool mapped = kind == 1;
    const unsigned mapColours = t.mapFirst + t.mapLength;
    if (mapped ? t.mapType == 0 || t.bits != 8 || mapColours == 0 || mapColours > 256 ||
                     (t.mapBits != 15 && t.mapBits != 16 && t.mapBits != 24 && t.mapBits != 32)
               : t.mapType != 0)
        return BITMAP_ERROR_NOT_SUPPORTED;
    if (kind == 2 ? t.bits != 15 && t.bits != 16 && t.bits != 24 && t.bits != 32 : kind == 3 && t.bits != 8)
        return BITMAP_ERROR_NOT_SUPPORTED;
    // (The library takes 32 bits as alpha whatever an extension area says.)
    const bool matte = kind != 3 && ((t.attributes & 0x0F) != 0 || t.bits == 32 || t.mapBits == 32);

    const unsigned bytes = (t.bits + 7) / 8, mapBytes = (t.mapBits + 7) / 8;
    std::size_t at = 18 + t.idLength;
    std::vector<Colour> map;
    if (mapped) {
        map.resize(mapColours); // (entries before the first are black)
        if (!r.Has(at, std::size_t(t.mapLength) * mapBytes))
            return BITMAP_ERROR_TRUNCATED;
        for (unsigned i = t.mapFirst; i < mapColours; ++i, at += mapBytes)
            map[i] = Decode(data + at, t.mapBits, t.mapBits == 32);
    }
    // The data must be able to fill the picture before it is allocated.
    const std::uint64_t need = std::uint64_t(w) * std::uint64_t(h) * bytes;
    if (at > size || (!t.rle() && size - at < need) || (t.rle() && (size - at) * 128 < need))
        return BITMAP_ERROR_TRUNCATED;

    int rc;
    if (mapped) {
        std::vector<RGBQUAD> pal(256, RGBQUAD{0, 0, 0, 0});
        for (unsigned i = 0; i < mapColours; ++i) {
            const Colour& c = map[i];
            const unsigned o = matte ? c.opacity : 0;
            pal[i] = RGBQUAD{EntryOverWhite(c.b, o), EntryOverWhite(c.g, o), EntryOverWhite(c.r, o), 0};
        }
        rc = out.Create(w, h, 8, pal.data(), int(pal.size()));
    } else {
        rc = out.Create(w, h, kind == 3 ? 8 : 24);
    }
    if (rc != BITMAP_SUCCESS)
        return rc;

    std::array<bool, 256> used{};
    const std::uint8_t* overWhite = ByteOverWhiteTable();
    // A band's stored pixels into its rows.
    const auto convert = [&](const std::uint8_t* src, int y0, int first, int last) {
        for (int y = first; y < last; ++y) {
            const std::uint8_t* s = src + std::size_t(y - y0) * std::size_t(w) * bytes;
            std::uint8_t* d = out.RowPtr(y);
            if (kind == 3) {
                std::memcpy(d, s, std::size_t(w));
                continue;
            }
            if (t.bits == 24 || (t.bits == 32 && !matte)) {
                for (int x = 0; x < w; ++x, s += bytes, d += 3)
                    d[0] = s[0], d[1] = s[1], d[2] = s[2];
            } else if (t.bits == 32) {
                for (int x = 0; x < w; ++x, s += 4, d += 3) {
                    const std::uint8_t* o = overWhite + std::size_t(s[3]) * 256;
                    d[0] = o[s[0]], d[1] = o[s[1]], d[2] = o[s[2]];
                }
            } else {
                for (int x = 0; x < w; ++x, s += 2, d += 3) {
                    const Colour c = Decode(s, 16, matte);
                    const bool clear = c.opacity != 0;
                    d[0] = clear ? 255 : QuantumByte(c.b);
                    d[1] = clear ? 255 : QuantumByte(c.g);
                    d[2] = clear ? 255 : QuantumByte(c.r);
                }
            }
        }
    };

    const std::size_t rowBytes = std::size_t(w) * bytes;
    if (!t.rle() && !mapped) {
        // Stored as they lie: converted in place, bands across the cores.
        for (int y = 0; y < h; y += kCancelBandRows) {
            if (CancelScope::Cancelled())
                return BITMAP_ERROR_CANCELLED;
            const int rows = std::min(kCancelBandRows, h - y);
            const std::uint8_t* src = data + at + std::size_t(y) * rowBytes;
            ParallelRows(rows, std::int64_t(w) * 6, [&](int a, int b) { convert(src, y, y + a, y + b); });
        }
    } else {
        PixelStream stream(r, at, bytes, t.rle());
        std::vector<std::uint8_t> band(rowBytes * std::size_t(std::min(kCancelBandRows, h)));
        for (int y = 0; y < h; y += kCancelBandRows) {
            if (CancelScope::Cancelled())
                return BITMAP_ERROR_CANCELLED;
            const int rows = std::min(kCancelBandRows, h - y);
            if (!stream.Next(band.data(), std::size_t(rows) * std::size_t(w)))
                return BITMAP_ERROR_TRUNCATED;
            if (!mapped) {
                ParallelRows(rows, std::int64_t(w) * 6, [&](int a, int b) { convert(band.data(), y, y + a, y + b); });
                continue;
            }
            for (int j = 0; j < rows; ++j) {
                const std::uint8_t* s = band.data() + std::size_t(j) * rowBytes;
                for (int x = 0; x < w; ++x)
                    used[s[x]] = true;
                std::memcpy(out.RowPtr(y + j), s, std::size_t(w));
            }
        }
    }
    for (unsigned i = mapColours; mapped && i < 256; ++i)
        if (used[i])
            return BITMAP_ERROR_NOT_SUPPORTED; // the library's own way with a bad index
    info.width = w;
    info.height = h;
    if (kind == 3)
        info.grayscale = true;
    if (probe.bitsPerPixel <= 0)
        info.bitsPerPixel = mapped || kind == 3 ? 8 : matte ? 32 : 24;
    out.SetXResolution(96);
    out.SetYResolution(96);
    return BITMAP_SUCCESS;
}

} // namespace codec
