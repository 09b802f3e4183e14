// SGI (Iris) pictures, read here rather than through ImageMagick, whose
// reader unpacks the whole file into a buffer of its own before the first
// row. The pictures come out byte for byte as that reader gave them: 8-bit
// grey (one channel, or two with the second ignored) as 256 grey levels,
// 16-bit grey and colour as 24 bits, a fourth channel laid over white,
// rows bottom up. (The library refused a 16-bit grey picture holding white,
// its largest level, as cut off: here it opens.)
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/codecs_internal.h"
#include "platform/parallel_rows.h"

namespace codec {
namespace {

struct SgiHead {
    bool rle;
    unsigned bpc, width, height, channels;
};

// One stored row of a channel into values (w of them, 8 or 16 bits as
// stored, zeros past an early end). False when its runs are damaged.
bool UnpackRow(const std::uint8_t* p, std::size_t bytes, unsigned bpc, unsigned w, std::uint16_t* values)
{
    std::size_t packets = bytes / bpc;
    const auto next = [&]() -> unsigned {
        const unsigned v = bpc == 2 ? unsigned(p[0] << 8 | p[1]) : p[0];
        p += bpc;
        return v;
    };
    unsigned x = 0;
    while (x < w) {
        if (packets-- == 0)
            return false;
        const unsigned head = next(), count = head & 0x7F;
        if (count == 0)
            break;
        if (count > w - x)
            return false;
        if (head & 0x80) {
            if (packets < count)
                return false;
            packets -= count;
            for (unsigned i = 0; i < count; ++i)
                values[x++] = std::uint16_t(next());
        } else {
            if (packets-- == 0)
                return false;
            const std::uint16_t v = std::uint16_t(next());
            std::fill(values + x, values + x + count, v);
            x += count;
        }
    }
    std::fill(values + x, values + w, std::uint16_t(0));
    return true;
}

} // namespace

int ReadSgi(const std::uint8_t* data, std::size_t size, const ImageFileInfo& probe, Bitmap& out, ImageFileInfo& info)
{
    const Reader r{data, size};
    if (!r.Has(0, 512) || r.B16(0) != 0x01DA || r.U8(2) > 1 || r.B32(104) != 0)
        return BITMAP_ERROR_NOT_SUPPORTED;
    const SgiHead s{r.U8(2) == 1, r.U8(3), r.B16(6), r.B16(8), r.B16(10)};
    const unsigned dims = r.B16(4);
    // (The library takes the sides and channels as they stand whatever the
    // dimension count says; the probe reads them by it.)
    if ((s.bpc != 1 && s.bpc != 2) || dims == 0 || dims > 3 || s.width == 0 || s.height == 0 || s.channels == 0 ||
        s.channels > 4 || int(s.width) != probe.width || int(s.height) != probe.height ||
        (dims < 3 && s.channels != 1))
        return BITMAP_ERROR_NOT_SUPPORTED;
    const int w = int(s.width), h = int(s.height);
    const unsigned z = s.channels, bpc = s.bpc;
    const std::size_t rowBytes = std::size_t(w) * bpc, rows = std::size_t(h) * z;
    // Every row of every channel must lie in the file before the picture is allocated.
    if (!s.rle) {
        if (!r.Has(512, rows * rowBytes))
            return BITMAP_ERROR_TRUNCATED;
    } else {
        if (!r.Has(512, rows * 8))
            return BITMAP_ERROR_TRUNCATED;
        for (std::size_t i = 0; i < rows; ++i) {
            const std::uint32_t start = r.B32(512 + 4 * i), length = r.B32(512 + 4 * (rows + i));
            if (length > 4 * std::size_t(w) + 10)
                return BITMAP_ERROR_BAD_DATA;
            if (start > 0x7FFFFFFF || !r.Has(start, length))
                return BITMAP_ERROR_TRUNCATED;
        }
    }
    // (Only 8-bit grey stays 8 bits: the library holds 16-bit grey as levels
    // of more than a palette's entries, which come out as colour.)
    const bool grey = z < 3, indexed = grey && bpc == 1, matte = z == 4;
    int rc = out.Create(w, h, indexed ? 8 : 24);
    if (rc != BITMAP_SUCCESS)
        return rc;

    // The stored row of channel c that becomes picture row y.
    const auto stored = [&](unsigned c, int y) { return std::size_t(c) * std::size_t(h) + std::size_t(h - 1 - y); };
    // Byte-wise 16-bit quanta would need a 64K table per channel lookup: the library's scaling, once.
    static const std::vector<std::uint8_t> toByte = [] {
        std::vector<std::uint8_t> t(65536);
        for (unsigned q = 0; q < t.size(); ++q)
            t[q] = QuantumByte(q);
        return t;
    }();
    const std::uint8_t* overWhite = ByteOverWhiteTable();
    std::atomic<bool> damaged{false};

    const auto band = [&](int first, int last) {
        std::vector<std::uint16_t> values(std::size_t(w) * (grey ? 1 : z));
        for (int y = first; y < last; ++y) {
            // Each channel's row as values (8-bit ones as they are when verbatim).
            const std::uint8_t* raw[4] = {};
            const unsigned used = grey ? 1 : z;
            for (unsigned c = 0; c < used; ++c) {
                const std::size_t i = stored(c, y);
                std::uint16_t* v = values.data() + std::size_t(c) * std::size_t(w);
                if (!s.rle) {
                    raw[c] = data + 512 + i * rowBytes;
                    if (bpc == 2)
                        for (int x = 0; x < w; ++x)
                            v[x] = std::uint16_t(raw[c][2 * x] << 8 | raw[c][2 * x + 1]);
                } else if (!UnpackRow(data + r.B32(512 + 4 * i), r.B32(512 + 4 * (rows + i)), bpc, unsigned(w), v)) {
                    damaged.store(true, std::memory_order_relaxed);
                    return;
                }
            }
            const bool bytes = !s.rle && bpc == 1;
            const auto at = [&](unsigned c, int x) -> unsigned {
                return bytes ? raw[c][x] : values[std::size_t(c) * std::size_t(w) + std::size_t(x)];
            };
            std::uint8_t* d = out.RowPtr(y);
            if (indexed) {
                for (int x = 0; x < w; ++x)
                    d[x] = std::uint8_t(at(0, x));
                continue;
            }
            if (grey) {
                for (int x = 0; x < w; ++x, d += 3)
                    d[0] = d[1] = d[2] = toByte[at(0, x)];
                continue;
            }
            for (int x = 0; x < w; ++x, d += 3) {
                const unsigned rr = at(0, x), gg = at(1, x), bb = at(2, x);
                if (!matte) {
                    d[0] = bpc == 1 ? std::uint8_t(bb) : toByte[bb];
                    d[1] = bpc == 1 ? std::uint8_t(gg) : toByte[gg];
                    d[2] = bpc == 1 ? std::uint8_t(rr) : toByte[rr];
                } else if (bpc == 1) {
                    const std::uint8_t* o = overWhite + std::size_t(at(3, x)) * 256;
                    d[0] = o[bb], d[1] = o[gg], d[2] = o[rr];
                } else {
                    const unsigned opacity = 65535u - at(3, x);
                    d[0] = PixelOverWhite(bb, opacity);
                    d[1] = PixelOverWhite(gg, opacity);
                    d[2] = PixelOverWhite(rr, opacity);
                }
            }
        }
    };
    for (int y = 0; y < h; y += kCancelBandRows) {
        if (CancelScope::Cancelled())
            return BITMAP_ERROR_CANCELLED;
        const int n = std::min(kCancelBandRows, h - y);
        ParallelRows(n, std::int64_t(w) * 4 * z, [&](int a, int b) { band(y + a, y + b); });
        if (damaged.load())
            return BITMAP_ERROR_BAD_DATA;
    }
    info.width = w;
    info.height = h;
    if (indexed) { // (as the library's grey levels are told)
        info.hasPalette = true;
        info.paletteColors = 256;
    }
    out.SetXResolution(96);
    out.SetYResolution(96);
    return BITMAP_SUCCESS;
}

} // namespace codec
