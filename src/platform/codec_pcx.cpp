// PC Paintbrush pictures and the first page of a multi-page (DCX) file:
// 1, 2, 4 or 8 bits in one plane, 1 bit in up to four planes (EGA), and
// 8 bits in three or four planes (true colour, with alpha), raw or in runs.
// Read as ImageMagick's reader reads them, so that a file opens as before:
// its colour tables (256 colours where the rows end, not where the file
// does), its one-bit pictures (a set bit is the first colour) and the
// checks it makes of the header; other kinds go to it.
#include <algorithm>
#include <array>

#include "platform/codecs_internal.h"
#include "platform/parallel_rows.h"

namespace codec {
namespace {

constexpr std::uint32_t kDcxMagic = 987654321u;
constexpr int kPcxBandRows = 64; // rows between looks at the cancel flag

// The rows' bytes, one after another, from raw data or runs (a byte with
// its top two bits set repeats the next byte its low six times; a run
// goes on into the next row).
class PcxRows {
public:
    PcxRows(const Reader& r, std::size_t at, bool runs) : m_r(r), m_at(at), m_runs(runs) {}
    std::size_t At() const { return m_at; }
    // Passes over n bytes; false when the file ends first.
    bool Skip(std::uint64_t n)
    {
        if (!m_runs) {
            if (!m_r.Has(m_at, n))
                return false;
            m_at += n;
            return true;
        }
        const std::uint8_t* d = m_r.data;
        while (n) {
            if (m_at >= m_r.size)
                return false;
            const std::uint8_t b = d[m_at++];
            std::uint64_t k = 1;
            if ((b & 0xC0) == 0xC0) {
                if (m_at++ >= m_r.size)
                    return false;
                k = b & 0x3F;
            }
            n -= std::min(n, k);
        }
        return true;
    }
    // Fills n bytes; false when the file ends first.
    bool Next(std::uint8_t* out, std::size_t n)
    {
        const std::uint8_t* d = m_r.data;
        const std::size_t size = m_r.size;
        if (!m_runs) {
            if (!m_r.Has(m_at, n))
                return false;
            std::copy_n(d + m_at, n, out);
            m_at += n;
            return true;
        }
        std::size_t i = 0;
        while (i < n) {
            if (m_left) {
                const std::size_t k = std::min<std::size_t>(m_left, n - i);
                std::fill_n(out + i, k, m_value);
                i += k;
                m_left -= unsigned(k);
                continue;
            }
            if (m_at >= size)
                return false;
            const std::uint8_t b = d[m_at++];
            if ((b & 0xC0) != 0xC0) {
                out[i++] = b;
                continue;
            }
            if (m_at >= size)
                return false;
            m_value = d[m_at++];
            m_left = b & 0x3F;
        }
        return true;
    }

private:
    const Reader& m_r;
    std::size_t m_at;
    bool m_runs;
    unsigned m_left = 0;
    std::uint8_t m_value = 0;
};

} // namespace

int ReadPcx(const std::uint8_t* data, std::size_t size, int format, const ImageFileInfo& probe, Bitmap& out,
            ImageFileInfo& info)
{
    const Reader r{data, size};
    std::size_t at = 0;
    if (format == FILE_DCX) {
        if (r.U32(0) != kDcxMagic || r.U32(4) == 0)
            return BITMAP_ERROR_NOT_SUPPORTED;
        at = r.U32(4);
    }
    if (!r.Has(at, 128) || r.U8(at) != 0x0A)
        return BITMAP_ERROR_NOT_SUPPORTED;
    const unsigned version = r.U8(at + 1), bits = r.U8(at + 3), planes = r.U8(at + 65);
    const bool runs = r.U8(at + 2) != 0;
    const unsigned left = r.U16(at + 4), top = r.U16(at + 6), right = r.U16(at + 8), bottom = r.U16(at + 10);
    const std::size_t lineBytes = r.U16(at + 66);
    if (right < left || bottom < top || (bits != 1 && bits != 2 && bits != 4 && bits != 8))
        return BITMAP_ERROR_NOT_SUPPORTED;
    const int w = int(right - left + 1), h = int(bottom - top + 1);
    const bool direct = bits == 8 && (planes == 3 || planes == 4);
    const bool indexed = planes == 1 || (bits == 1 && planes >= 2 && planes <= 4);
    if ((!direct && !indexed) || probe.bitsPerPixel <= 0)
        return BITMAP_ERROR_NOT_SUPPORTED;
    // The library's own checks of the header against the file: what fails
    // them it refuses in its own words.
    const std::uint64_t packets = std::uint64_t(lineBytes) * planes * std::uint64_t(h);
    if (std::uint64_t(w) * std::uint64_t(h) / 255 > size || packets / 32 + 128 > size ||
        lineBytes < (std::size_t(w) * bits + 7) / 8 || !SizeOk(w, h))
        return BITMAP_ERROR_NOT_SUPPORTED;

    info.width = w;
    info.height = h;
    info.xResolution = DpiOf(r.U16(at + 12), false);
    info.yResolution = DpiOf(r.U16(at + 14), false);

    // The colour table: the header's sixteen colours, the two of a one-bit
    // picture, or the 256 after the rows.
    std::size_t colours = 16;
    if ((bits != 8 || planes == 1) && (version == 3 || version == 5 || bits * planes == 1))
        colours = std::min<std::size_t>(std::size_t(1) << (bits * planes), 256);
    std::array<std::uint8_t, 768> map{};
    std::copy_n(data + at + 16, 48, map.begin());
    if (indexed && (version == 5 || bits * planes == 1)) {
        if (bits * planes == 1) {
            map.fill(0);
            map[3] = map[4] = map[5] = 255;
        } else if (colours > 16) {
            // The 256 colours follow the rows and a byte of their own.
            PcxRows pass(r, at + 128, runs);
            if (!pass.Skip(packets))
                return BITMAP_ERROR_TRUNCATED;
            if (!r.Has(pass.At(), 769))
                return BITMAP_ERROR_TRUNCATED;
            std::copy_n(data + pass.At() + 1, 768, map.begin());
        }
    }

    PcxRows rows(r, at + 128, runs);
    std::vector<std::uint8_t> line(lineBytes * planes), idx(std::size_t(w) + 8);
    if (direct) {
        int rc = out.Create(w, h, 24);
        if (rc != BITMAP_SUCCESS)
            return rc;
        const bool alpha = planes == 4;
        const std::uint8_t* overWhite = ByteOverWhiteTable();
        for (int y = 0; y < h; ++y) {
            if (y % kPcxBandRows == 0 && CancelScope::Cancelled())
                return BITMAP_ERROR_CANCELLED;
            if (!rows.Next(line.data(), line.size()))
                return BITMAP_ERROR_TRUNCATED;
            const std::uint8_t *R = line.data(), *G = R + lineBytes, *B = G + lineBytes, *A = B + lineBytes;
            std::uint8_t* d = out.RowPtr(y);
            for (int x = 0; x < w; ++x, d += 3) {
                if (alpha) {
                    const std::uint8_t* o = overWhite + A[x] * 256;
                    d[0] = o[B[x]];
                    d[1] = o[G[x]];
                    d[2] = o[R[x]];
                } else {
                    d[0] = B[x];
                    d[1] = G[x];
                    d[2] = R[x];
                }
            }
        }
    } else {
        std::vector<RGBQUAD> table(colours);
        for (std::size_t i = 0; i < colours; ++i)
            table[i] = RGBQUAD{map[3 * i + 2], map[3 * i + 1], map[3 * i], 0};
        IndexedPicture picture(table, probe.bitsPerPixel);
        int rc = picture.Create(out, w, h);
        if (rc != BITMAP_SUCCESS)
            return rc;
        for (int y = 0; y < h; ++y) {
            if (y % kPcxBandRows == 0 && CancelScope::Cancelled())
                return BITMAP_ERROR_CANCELLED;
            if (!rows.Next(line.data(), line.size()))
                return BITMAP_ERROR_TRUNCATED;
            const std::uint8_t* s = line.data();
            std::uint8_t* v = idx.data();
            if (planes > 1) {
                // A bit of each plane, the first the lowest.
                std::fill_n(v, w, 0);
                for (unsigned p = 0; p < planes; ++p, s += lineBytes)
                    for (int x = 0; x < w; ++x)
                        v[x] |= std::uint8_t(((s[x >> 3] >> (7 - (x & 7))) & 1) << p);
            } else {
                switch (bits) {
                case 1:
                    for (int x = 0; x < w; ++x)
                        v[x] = std::uint8_t(((s[x >> 3] >> (7 - (x & 7))) & 1) ^ 1);
                    break;
                case 2:
                    for (int x = 0; x < w; ++x)
                        v[x] = std::uint8_t((s[x >> 2] >> (6 - 2 * (x & 3))) & 3);
                    break;
                case 4:
                    for (int x = 0; x < w; ++x)
                        v[x] = std::uint8_t((s[x >> 1] >> (x & 1 ? 0 : 4)) & 15);
                    break;
                default: std::copy_n(s, w, v); break;
                }
            }
            // (An index beyond the table: the library's complaint decides.)
            if (!picture.PackIndices(v, w, out.RowPtr(y))) {
                out.Free();
                return BITMAP_ERROR_NOT_SUPPORTED;
            }
        }
        picture.Tell(probe, info);
    }
    out.SetXResolution(info.xResolution > 0 ? info.xResolution : 96);
    out.SetYResolution(info.yResolution > 0 ? info.yResolution : 96);
    return BITMAP_SUCCESS;
}

} // namespace codec
