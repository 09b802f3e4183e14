// GIF: the first frame, with its own or the global colour table, plain or
// interlaced, its transparent colour shown over white. Read as ImageMagick's
// reader reads it, so that a file opens as before: the same table (one
// entry more when the transparent index is just past it), the same LZW
// decoding of odd streams; damaged data ends the read as damaged, and the
// rare kinds this reader leaves (code sizes below 1 or of 12 bits, an index
// past the table, no frame at all) go to the library.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/codecs_internal.h"
#include "platform/parallel_rows.h"

namespace codec {
namespace {

constexpr int kGifBandRows = 64; // rows between looks at the cancel flag
constexpr unsigned kMaxCode = 4096;
constexpr unsigned kMaxBits = 12;

// The data blocks after at: a length byte, then so many bytes, until an
// empty one. A block the file cuts short ends them, as a reader that
// takes whole blocks only finds.
class Blocks {
public:
    Blocks(const Reader& r, std::size_t at) : m_r(r), m_at(at) {}
    // The next block's bytes (null at the end), n its length.
    const std::uint8_t* Next(std::size_t& n)
    {
        if (m_ended || !m_r.Has(m_at, 1)) {
            m_ended = true;
            return nullptr;
        }
        n = m_r.U8(m_at++);
        if (n == 0 || !m_r.Has(m_at, n)) {
            m_ended = true;
            m_at = std::min(m_at + n, m_r.size);
            return nullptr;
        }
        const std::uint8_t* p = m_r.data + m_at;
        m_at += n;
        return p;
    }
    // Past the blocks; each block's bytes go over the start of last.
    void Skip(std::array<std::uint8_t, 256>* last = nullptr)
    {
        std::size_t n = 0;
        while (const std::uint8_t* p = Next(n))
            if (last)
                std::copy_n(p, n, last->begin());
    }
    std::size_t At() const { return m_at; }

private:
    const Reader& m_r;
    std::size_t m_at;
    bool m_ended = false;
};

// Codes of the picture's data, least significant bit first, then its
// LZW strings a byte at a time, as the library's reader decodes them (a
// code past the table is taken for the one about to be made).
class Lzw {
public:
    Lzw(const Reader& r, std::size_t at, unsigned dataSize)
        : m_blocks(r, at), m_dataSize(dataSize), m_maxData((1u << dataSize) - 1), m_clear(m_maxData + 1),
          m_end(m_maxData + 2)
    {
        for (unsigned i = 0; i <= m_maxData; ++i)
            m_suffix[i] = std::uint16_t(i);
        Reset();
    }
    // The next byte, or -1 when the data ends.
    int Byte()
    {
        if (m_top)
            return m_stack[--m_top];
        return Decode();
    }

private:
    void Reset()
    {
        m_bits = m_dataSize + 1;
        m_limit = 1u << m_bits;
        m_slot = m_maxData + 3;
        m_genesis = true;
    }
    int Code()
    {
        while (m_count < m_bits) {
            if (m_left == 0) {
                std::size_t n = 0;
                m_block = m_blocks.Next(n);
                if (!m_block)
                    return -1;
                m_left = n;
            }
            m_acc |= std::uint64_t(*m_block++) << m_count;
            --m_left;
            m_count += 8;
        }
        const int code = int(m_acc & ((1u << m_bits) - 1));
        m_acc >>= m_bits;
        m_count -= m_bits;
        return code;
    }
    void Push(unsigned v)
    {
        if (m_top < m_stack.size())
            m_stack[m_top++] = std::uint16_t(v);
    }
    int Decode()
    {
        for (;;) {
            if (m_genesis) {
                m_genesis = false;
                int c;
                do
                    c = Code();
                while (c == int(m_clear));
                m_first = m_last = unsigned(c);
                return c;
            }
            const int code = Code();
            if (code < 0)
                return code;
            if (unsigned(code) == m_clear) {
                Reset();
                continue;
            }
            if (unsigned(code) == m_end)
                return -1;
            unsigned value = unsigned(code);
            if (value >= m_slot) {
                Push(m_first);
                value = m_last;
            }
            for (unsigned count = 0; value > m_maxData; ++count) {
                if (count > kMaxCode || value > kMaxCode)
                    return -1;
                Push(m_suffix[value]);
                value = m_prefix[value];
            }
            m_first = m_suffix[value];
            Push(m_first);
            if (m_slot < kMaxCode) {
                m_prefix[m_slot] = std::uint16_t(m_last);
                m_suffix[m_slot] = std::uint16_t(m_first);
                if (++m_slot >= m_limit && m_bits < kMaxBits) {
                    ++m_bits;
                    m_limit <<= 1;
                }
            }
            m_last = unsigned(code);
            return m_stack[--m_top];
        }
    }

    Blocks m_blocks;
    const std::uint8_t* m_block = nullptr;
    std::size_t m_left = 0;
    std::uint64_t m_acc = 0;
    unsigned m_count = 0;
    const unsigned m_dataSize, m_maxData, m_clear, m_end;
    unsigned m_bits = 0, m_limit = 0, m_slot = 0, m_first = 0, m_last = 0;
    bool m_genesis = true;
    std::array<std::uint16_t, kMaxCode + 1> m_prefix{}, m_suffix{};
    std::array<std::uint16_t, 2 * kMaxCode> m_stack{};
    std::size_t m_top = 0;
};

// The row the y-th decoded row goes to: in order, or interlaced in four
// passes (every eighth row from 0, every eighth from 4, every fourth from
// 2, every second from 1).
class RowOrder {
public:
    RowOrder(int h, bool interlaced) : m_h(h), m_interlaced(interlaced) {}
    int Next()
    {
        const int row = m_row;
        if (!m_interlaced) {
            ++m_row;
            return row;
        }
        static constexpr int kStep[4] = {8, 8, 4, 2}, kStart[4] = {0, 4, 2, 1};
        m_row += kStep[m_pass];
        while (m_pass < 3 && m_row >= m_h)
            m_row = kStart[++m_pass];
        return row;
    }

private:
    int m_h;
    bool m_interlaced;
    int m_row = 0, m_pass = 0;
};

} // namespace

int ReadGif(const std::uint8_t* data, std::size_t size, const ImageFileInfo& probe, Bitmap& out,
            ImageFileInfo& info)
{
    const Reader r{data, size};
    if (!r.Has(0, 13) || (std::memcmp(data, "GIF87", 5) != 0 && std::memcmp(data, "GIF89", 5) != 0))
        return BITMAP_ERROR_NOT_SUPPORTED;
    const unsigned screenFlags = r.U8(10);
    const std::size_t globalColours = std::size_t(2) << (screenFlags & 7);
    std::array<std::uint8_t, 768> global{};
    std::size_t at = 13;
    if (screenFlags & 0x80) {
        if (!r.Has(at, 3 * globalColours))
            return BITMAP_ERROR_TRUNCATED;
        std::copy_n(data + at, 3 * globalColours, global.begin());
        at += 3 * globalColours;
    }
    // Extensions up to the first frame; the last transparent index given counts.
    int transparent = -1;
    for (;;) {
        if (!r.Has(at, 1) || r.U8(at) == ';')
            return BITMAP_ERROR_NOT_SUPPORTED; // no frame: the library says what
        const unsigned c = r.U8(at++);
        if (c == '!') {
            if (!r.Has(at, 1))
                return BITMAP_ERROR_NOT_SUPPORTED;
            const unsigned label = r.U8(at++);
            std::array<std::uint8_t, 256> last{};
            Blocks blocks(r, at);
            blocks.Skip(&last);
            at = blocks.At();
            if (label == 0xF9 && (last[0] & 1))
                transparent = last[3];
            continue;
        }
        if (c == ',')
            break;
    }
    if (!r.Has(at, 9))
        return BITMAP_ERROR_NOT_SUPPORTED;
    const int w = int(r.U16(at + 4)), h = int(r.U16(at + 6));
    const unsigned flags = r.U8(at + 8);
    at += 9;
    // (Without any colour table the library's colours are its own.)
    if (w == 0 || h == 0 || probe.bitsPerPixel <= 0 || !((screenFlags | flags) & 0x80))
        return BITMAP_ERROR_NOT_SUPPORTED;
    const std::size_t localColours = flags & 0x80 ? std::size_t(2) << (flags & 7) : globalColours;
    std::size_t colours = localColours;
    if (transparent == int(colours))
        ++colours;
    else if (transparent > int(colours))
        transparent = -1;
    const std::uint8_t* map = global.data();
    std::array<std::uint8_t, 768> local{};
    if (flags & 0x80) {
        if (!r.Has(at, 3 * localColours))
            return BITMAP_ERROR_TRUNCATED;
        std::copy_n(data + at, 3 * localColours, local.begin());
        at += 3 * localColours;
        map = local.data();
    }
    const unsigned dataSize = r.U8(at++);
    if (!r.Has(at - 1, 1) || dataSize < 1 || dataSize >= kMaxBits)
        return BITMAP_ERROR_NOT_SUPPORTED;

    std::vector<RGBQUAD> table(colours);
    for (std::size_t i = 0; i < colours; ++i)
        table[i] = int(i) == transparent ? RGBQUAD{255, 255, 255, 0}
                                         : RGBQUAD{map[3 * i + 2], map[3 * i + 1], map[3 * i], 0};
    IndexedPicture picture(table, probe.bitsPerPixel);
    int rc = picture.Create(out, w, h);
    if (rc != BITMAP_SUCCESS)
        return rc;
    info.width = w;
    info.height = h;
    info.xResolution = info.yResolution = 0;

    Lzw lzw(r, at, dataSize);
    RowOrder order(h, (flags & 0x40) != 0);
    std::vector<std::uint8_t> idx(std::size_t(w) + 8);
    for (int y = 0; y < h; ++y) {
        if (y % kGifBandRows == 0 && CancelScope::Cancelled())
            return BITMAP_ERROR_CANCELLED;
        for (int x = 0; x < w; ++x) {
            const int c = lzw.Byte();
            if (c < 0)
                return BITMAP_ERROR_BAD_DATA; // the data ends before the picture does
            if (c > 255) {
                out.Free();
                return BITMAP_ERROR_NOT_SUPPORTED;
            }
            idx[std::size_t(x)] = std::uint8_t(c);
        }
        if (!picture.PackIndices(idx.data(), w, out.RowPtr(order.Next()))) {
            out.Free();
            return BITMAP_ERROR_NOT_SUPPORTED;
        }
    }
    picture.Tell(probe, info);
    out.SetXResolution(96);
    out.SetYResolution(96);
    return BITMAP_SUCCESS;
}

} // namespace codec
