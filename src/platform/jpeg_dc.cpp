#include "platform/jpeg_dc.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>
#include <jpeglib.h>

#include "platform/bitmap.h"
#include "platform/thread_scratch.h"

namespace codec {
namespace {

// A Huffman table as libjpeg derives it: a lookup of the first 9 bits,
// and the canonical code's bounds per length for longer codes.
struct HuffTable {
    static constexpr int kLookBits = 9;
    bool defined = false;
    std::array<std::uint16_t, 1 << kLookBits> look{}; // length << 8 | symbol; 0: longer
    std::array<std::int32_t, 18> maxcode{};
    std::array<std::int32_t, 18> valoffset{};
    std::array<std::uint8_t, 256> vals{};

    bool Build(const std::uint8_t* counts, const std::uint8_t* symbols, int total)
    {
        look.fill(0);
        int p = 0;
        std::int32_t code = 0;
        for (int len = 1; len <= 16; ++len) {
            const int n = counts[len - 1];
            valoffset[std::size_t(len)] = p - code;
            if (n == 0) {
                maxcode[std::size_t(len)] = -1;
            } else {
                for (int i = 0; i < n; ++i, ++p, ++code) {
                    // More codes than the length holds: a damaged table
                    // (its lookup slot would lie past the end).
                    if (code >= (1 << len))
                        return false;
                    if (len <= kLookBits)
                        for (int fill = 0; fill < 1 << (kLookBits - len); ++fill)
                            look[std::size_t((code << (kLookBits - len)) | fill)] =
                                std::uint16_t(len << 8 | symbols[p]);
                }
                maxcode[std::size_t(len)] = code - 1;
            }
            if (code >= (1 << len))
                return false;
            code <<= 1;
        }
        maxcode[17] = 0x7FFFFFFF;
        std::copy(symbols, symbols + total, vals.begin());
        defined = true;
        return true;
    }
};

// The entropy-coded bits of a scan: bytes stuffed after 0xFF are taken out,
// and a marker ends them (zeros follow, as libjpeg supplies; reading into
// those means the data was cut short).
class BitReader {
public:
    BitReader(const std::uint8_t* p, const std::uint8_t* end) : m_p(p), m_end(end) {}

    unsigned Peek16()
    {
        if (m_n < 16)
            Fill();
        return unsigned(m_acc >> 48);
    }
    void Drop(int bits)
    {
        m_acc <<= bits;
        m_n -= bits;
    }
    int Get(int bits)
    {
        if (bits == 0)
            return 0;
        if (m_n < bits)
            Fill();
        const int v = int(m_acc >> (64 - bits));
        Drop(bits);
        return v;
    }
    // True when bits past the data were read.
    bool Overrun() const { return m_n < m_fake; }
    // Where the next marker starts, past what is left of the bits.
    const std::uint8_t* Rest() const { return m_p; }
    void Restart(const std::uint8_t* p)
    {
        m_p = p;
        m_acc = 0;
        m_n = m_fake = 0;
        m_marker = false;
    }

private:
    void Fill()
    {
        while (m_n <= 56) {
            unsigned byte = 0;
            if (!m_marker && m_p < m_end) {
                byte = *m_p;
                if (byte != 0xFF) {
                    ++m_p;
                } else if (m_p + 1 < m_end && m_p[1] == 0) {
                    m_p += 2;
                } else {
                    m_marker = true;
                    byte = 0;
                }
            } else {
                m_marker = true;
            }
            if (m_marker)
                m_fake += 8;
            m_acc |= std::uint64_t(byte) << (56 - m_n);
            m_n += 8;
        }
    }
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
    std::uint64_t m_acc = 0;
    int m_n = 0;
    int m_fake = 0;
    bool m_marker = false;
};

// The next marker at or after p (fill bytes and entropy-coded data passed
// over, restart markers too when skipRestarts): its 0xFF, or null.
const std::uint8_t* NextMarker(const std::uint8_t* p, const std::uint8_t* end, bool skipRestarts)
{
    while (p + 1 < end) {
        const auto* ff = static_cast<const std::uint8_t*>(std::memchr(p, 0xFF, std::size_t(end - p - 1)));
        if (!ff)
            return nullptr;
        const unsigned next = ff[1];
        if (next == 0 || next == 0xFF || (skipRestarts && next >= 0xD0 && next <= 0xD7)) {
            p = ff + 1;
            continue;
        }
        return ff;
    }
    return nullptr;
}

// libjpeg's fixed-point YCbCr to RGB tables.
struct YccTables {
    int crR[256], cbB[256];
    std::int32_t crG[256], cbG[256];
    YccTables()
    {
        constexpr int kScale = 16;
        const auto fix = [](double x) { return std::int32_t(x * (1 << kScale) + 0.5); };
        for (int i = 0; i < 256; ++i) {
            const std::int32_t x = i - 128;
            crR[i] = int((fix(1.40200) * x + (1 << (kScale - 1))) >> kScale);
            cbB[i] = int((fix(1.77200) * x + (1 << (kScale - 1))) >> kScale);
            crG[i] = -fix(0.71414) * x;
            cbG[i] = -fix(0.34414) * x + (1 << (kScale - 1));
        }
    }
};

std::uint8_t Clamp255(int v) { return std::uint8_t(std::clamp(v, 0, 255)); }

// libjpeg's range limit after its inverse transforms (which wraps far
// outside the range, as the library's table does).
std::uint8_t Limit(int v)
{
    const int i = v & 1023;
    if (i < 128)
        return std::uint8_t(i + 128);
    if (i < 512)
        return 255;
    if (i < 896)
        return 0;
    return std::uint8_t(i - 896);
}

// libjpeg's one-point inverse transform.
std::uint8_t DcSample(std::int16_t coef, std::int16_t quant) { return Limit((int(coef) * int(quant) + 4) >> 3); }

// Where each of a block's coefficients goes in natural order, with room
// for a run that overshoots the band (as libjpeg's table has).
constexpr std::array<std::uint8_t, 80> kNaturalOrder = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13,
    6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31,
    39, 46, 53, 60, 61, 54, 47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

struct Component {
    int id = 0;
    int h = 1, v = 1;
    int scaled = 1;                     // libjpeg's transform size for it: 1, or 2 (from the first AC terms)
    int blocksWide = 0, blocksHigh = 0; // the component's own blocks
    int storeWide = 0, storeHigh = 0;   // padded to whole MCUs
    std::array<std::int16_t, 64> quant{};
    int dcBits = -1; // the DC's last bit position sent; -1 before any
    std::int16_t* coefs = nullptr; // a block's DC, or all 64 where scaled is 2 (in the thread's scratch)
    std::uint8_t* plane = nullptr;  // its samples at an eighth a side (the same)
    std::size_t CoefCount() const { return std::size_t(storeWide) * std::size_t(storeHigh) * (scaled == 1 ? 1 : 64); }
    std::size_t PlaneWide() const { return std::size_t(storeWide * scaled); }
    std::size_t PlaneBytes() const { return PlaneWide() * std::size_t(storeHigh * scaled); }
    std::int16_t* Block(int row, int col)
    {
        const std::size_t stride = scaled == 1 ? 1 : 64;
        return coefs + (std::size_t(row) * std::size_t(storeWide) + std::size_t(col)) * stride;
    }
};

// libjpeg's 2 x 2 inverse transform (the terms of rows and columns 0, 1,
// 3, 5 and 7), with its range limit.
void Idct2x2(const std::int16_t* in, const std::array<std::int16_t, 64>& q, std::uint8_t out[2][2])
{
    constexpr int kConst = 13, kPass1 = 2;
    const auto descale = [](std::int64_t x, int n) { return std::int64_t((x + (std::int64_t(1) << (n - 1))) >> n); };
    const auto deq = [&](int i) { return std::int64_t(int(in[i]) * int(q[std::size_t(i)])); };
    int ws[16];
    for (int col = 0; col < 8; ++col) {
        if (col == 2 || col == 4 || col == 6)
            continue;
        if (in[8 + col] == 0 && in[24 + col] == 0 && in[40 + col] == 0 && in[56 + col] == 0) {
            const int dc = int(deq(col) * (1 << kPass1));
            ws[col] = ws[8 + col] = dc;
            continue;
        }
        const std::int64_t even = deq(col) * (std::int64_t(1) << (kConst + 2));
        const std::int64_t odd = deq(56 + col) * -5906 + deq(40 + col) * 6967 + deq(24 + col) * -10426 +
                                 deq(8 + col) * 29692;
        ws[col] = int(descale(even + odd, kConst - kPass1 + 2));
        ws[8 + col] = int(descale(even - odd, kConst - kPass1 + 2));
    }
    for (int row = 0; row < 2; ++row) {
        const int* w = ws + 8 * row;
        if (w[1] == 0 && w[3] == 0 && w[5] == 0 && w[7] == 0) {
            out[row][0] = out[row][1] = Limit(int(descale(w[0], kPass1 + 3)));
            continue;
        }
        const std::int64_t even = std::int64_t(w[0]) * (std::int64_t(1) << (kConst + 2));
        const std::int64_t odd = std::int64_t(w[7]) * -5906 + std::int64_t(w[5]) * 6967 +
                                 std::int64_t(w[3]) * -10426 + std::int64_t(w[1]) * 29692;
        out[row][0] = Limit(int(descale(even + odd, kConst + kPass1 + 3 + 2)));
        out[row][1] = Limit(int(descale(even - odd, kConst + kPass1 + 3 + 2)));
    }
}

// The decoder's coefficients and planes, kept by the thread from one
// picture to the next (a thumbnail worker decodes a folder's photos in a
// row, and fresh pages cost more than the decode: each is faulted in, and
// the mapping's end stalls every core).
struct DcCoefs;
struct DcPlanes;

class DcDecoder {
public:
    DcDecoder(const std::uint8_t* data, std::size_t size, const jpeg_decompress_struct& cinfo)
        : m_data(data), m_end(data + size), m_cinfo(cinfo)
    {
    }

    bool Run(Bitmap& out)
    {
        const jpeg_decompress_struct& c = m_cinfo;
        if (!c.progressive_mode || c.arith_code || c.data_precision != 8 || c.CCIR601_sampling)
            return false;
        const bool grey = c.num_components == 1 && c.jpeg_color_space == JCS_GRAYSCALE &&
                          c.out_color_space == JCS_GRAYSCALE;
        const bool ycc = c.num_components == 3 && c.jpeg_color_space == JCS_YCbCr && c.out_color_space == JCS_EXT_BGR;
        if (!grey && !ycc)
            return false;
        if (out.GetWidth() != int(c.output_width) || out.GetHeight() != int(c.output_height) ||
            out.GetBitsPerPixel() != (grey ? 8 : 24))
            return false;
        m_maxH = c.max_h_samp_factor;
        m_maxV = c.max_v_samp_factor;
        m_mcusWide = int((c.image_width + 8 * unsigned(m_maxH) - 1) / (8 * unsigned(m_maxH)));
        m_mcusHigh = int((c.image_height + 8 * unsigned(m_maxV) - 1) / (8 * unsigned(m_maxV)));
        m_comps.resize(std::size_t(c.num_components));
        for (int i = 0; i < c.num_components; ++i) {
            const jpeg_component_info& info = c.comp_info[i];
            Component& comp = m_comps[std::size_t(i)];
            comp.scaled = info.DCT_scaled_size;
            // Whole samples per block in each direction, each repeated a
            // whole number of times in the picture.
            if ((comp.scaled != 1 && comp.scaled != 2) || m_maxH % (info.h_samp_factor * comp.scaled) != 0 ||
                m_maxV % (info.v_samp_factor * comp.scaled) != 0)
                return false;
            const JQUANT_TBL* q = info.quant_tbl_no >= 0 && info.quant_tbl_no < NUM_QUANT_TBLS
                                      ? c.quant_tbl_ptrs[info.quant_tbl_no]
                                      : nullptr;
            if (!q)
                return false;
            comp.id = info.component_id;
            comp.h = info.h_samp_factor;
            comp.v = info.v_samp_factor;
            comp.blocksWide = int(info.width_in_blocks);
            comp.blocksHigh = int(info.height_in_blocks);
            comp.storeWide = m_mcusWide * comp.h;
            comp.storeHigh = m_mcusHigh * comp.v;
            for (int k = 0; k < 64; ++k)
                comp.quant[std::size_t(k)] = std::int16_t(q->quantval[k]);
            for (int j = 0; j < i; ++j)
                if (m_comps[std::size_t(j)].id == comp.id)
                    return false;
        }
        // Every coefficient starts at zero; planes are written whole.
        std::size_t coefs = 0, planes = 0;
        for (const Component& k : m_comps) {
            coefs += k.CoefCount();
            planes += k.PlaneBytes();
        }
        const ThreadScratch<std::int16_t, DcCoefs> coefScratch(coefs);
        const ThreadScratch<std::uint8_t, DcPlanes> planeScratch(planes);
        std::fill_n(coefScratch.data(), coefs, std::int16_t(0));
        coefs = planes = 0;
        for (Component& k : m_comps) {
            k.coefs = coefScratch.data() + coefs;
            k.plane = planeScratch.data() + planes;
            coefs += k.CoefCount();
            planes += k.PlaneBytes();
        }
        const bool read = ReadSegments();
        if (read)
            Write(out, grey);
        return read;
    }

private:
    // The segments after the start marker, to the end marker.
    bool ReadSegments()
    {
        const std::uint8_t* p = m_data + 2;
        bool frame = false, scanned = false;
        for (;;) {
            if (p + 1 >= m_end || p[0] != 0xFF)
                return false;
            while (p + 1 < m_end && p[1] == 0xFF)
                ++p;
            if (p + 1 >= m_end)
                return false;
            const unsigned marker = p[1];
            if (marker == 0xD9)
                return std::all_of(m_comps.begin(), m_comps.end(), [](const Component& k) { return k.dcBits == 0; });
            if (p + 4 > m_end)
                return false;
            const std::size_t length = std::size_t(p[2] << 8 | p[3]);
            if (length < 2 || std::size_t(m_end - p - 2) < length)
                return false;
            const std::uint8_t* body = p + 4;
            const std::uint8_t* next = p + 2 + length;
            if (marker == 0xC2) {
                if (frame)
                    return false;
                frame = true;
            } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xCC) {
                return false; // another kind of frame
            } else if (marker == 0xC4) {
                if (!ReadTables(body, next))
                    return false;
            } else if (marker == 0xDB || marker == 0xCC) {
                if (scanned)
                    return false; // tables changed between scans: libjpeg's rules
            } else if (marker == 0xDD) {
                if (length != 4)
                    return false;
                m_restartInterval = body[0] << 8 | body[1];
            } else if (marker == 0xDA) {
                if (!frame)
                    return false;
                scanned = true;
                next = Scan(body, next);
                if (!next)
                    return false;
            } else if ((marker >= 0xD0 && marker <= 0xD8) || marker == 0xDC || marker == 0x01) {
                return false;
            }
            p = next;
        }
    }

    bool ReadTables(const std::uint8_t* p, const std::uint8_t* end)
    {
        while (p < end) {
            if (end - p < 17)
                return false;
            const unsigned kind = p[0] >> 4, slot = p[0] & 15;
            int total = 0;
            for (int i = 1; i <= 16; ++i)
                total += p[i];
            if (slot >= 4 || kind > 1 || total > 256 || end - p - 17 < total)
                return false;
            if (!(kind == 0 ? m_dcTables : m_acTables)[slot].Build(p + 1, p + 17, total))
                return false;
            p += 17 + total;
        }
        return true;
    }

    // The next symbol of table t, or -1 for a code the table lacks.
    static int Decode(BitReader& bits, const HuffTable& t)
    {
        const unsigned look = bits.Peek16();
        if (const unsigned e = t.look[look >> (16 - HuffTable::kLookBits)]) {
            bits.Drop(int(e >> 8));
            return int(e & 0xFF);
        }
        int len = HuffTable::kLookBits + 1;
        while (len <= 16 && std::int32_t(look >> (16 - len)) > t.maxcode[std::size_t(len)])
            ++len;
        if (len > 16)
            return -1;
        const std::int32_t at = std::int32_t(look >> (16 - len)) + t.valoffset[std::size_t(len)];
        if (at < 0 || at > 255)
            return -1;
        bits.Drop(len);
        return t.vals[std::size_t(at)];
    }

    static int Extend(int v, int bits) { return bits && v < (1 << (bits - 1)) ? v - ((1 << bits) - 1) : v; }

    // What a scan header says: its channels, their tables, the band of terms
    // and the bit positions.
    struct ScanHeader {
        int count = 0;
        std::array<Component*, 4> comps{};
        std::array<const HuffTable*, 4> tables{};
        int ss = 0, se = 0, ah = 0, al = 0;
    };

    // The scan header in [p, end); false unless it is whole and names the
    // frame's channels.
    bool ReadScanHeader(const std::uint8_t* p, const std::uint8_t* end, ScanHeader& s)
    {
        if (end - p < 1)
            return false;
        s.count = p[0];
        if (s.count < 1 || s.count > 4 || end - p != 1 + 2 * s.count + 3)
            return false;
        s.ss = p[1 + 2 * s.count];
        s.se = p[2 + 2 * s.count];
        s.ah = p[3 + 2 * s.count] >> 4;
        s.al = p[3 + 2 * s.count] & 15;
        for (int i = 0; i < s.count; ++i) {
            const int id = p[1 + 2 * i];
            const auto found =
                std::find_if(m_comps.begin(), m_comps.end(), [id](const Component& k) { return k.id == id; });
            // (A channel named twice libjpeg refuses.)
            if (found == m_comps.end() || std::find(s.comps.begin(), s.comps.begin() + i, &*found) != s.comps.begin() + i)
                return false;
            s.comps[std::size_t(i)] = &*found;
            const unsigned slot = s.ss == 0 ? p[2 + 2 * i] >> 4 : p[2 + 2 * i] & 15;
            s.tables[std::size_t(i)] = slot < 4 ? &(s.ss == 0 ? m_dcTables : m_acTables)[slot] : nullptr;
        }
        return s.al <= 13 && (s.ah == 0 || s.al == s.ah - 1);
    }

    // A scan from its header at p (its segment ends at headerEnd): the DC
    // scans decoded, and the AC scans of the channels libjpeg transforms
    // 2 x 2; the others passed over. Where the next marker starts, or null.
    const std::uint8_t* Scan(const std::uint8_t* p, const std::uint8_t* headerEnd)
    {
        ScanHeader s;
        if (!ReadScanHeader(p, headerEnd, s))
            return nullptr;
        if (s.ss == 0) {
            if (s.se != 0)
                return nullptr;
            return s.ah == 0 ? DcFirst(s, headerEnd) : DcRefine(s, headerEnd);
        }
        if (s.count != 1 || s.se < s.ss || s.se > 63)
            return nullptr;
        if (s.comps[0]->scaled == 1)
            return NextMarker(headerEnd, m_end, true); // terms libjpeg does not use here
        // A refinement decodes its new terms with the table too.
        if (s.comps[0]->dcBits < 0 || !s.tables[0] || !s.tables[0]->defined)
            return nullptr;
        return s.ah == 0 ? AcFirst(s, headerEnd) : AcRefine(s, headerEnd);
    }

    // The first DC scan of its channels: a difference from the last block's
    // value for each block.
    const std::uint8_t* DcFirst(const ScanHeader& s, const std::uint8_t* data)
    {
        for (int i = 0; i < s.count; ++i)
            if (s.comps[std::size_t(i)]->dcBits != -1 || !s.tables[std::size_t(i)] ||
                !s.tables[std::size_t(i)]->defined)
                return nullptr;
        std::array<int, 4> pred{};
        const auto block = [&](BitReader& bits, int i, std::int16_t* coef) {
            const int size = Decode(bits, *s.tables[std::size_t(i)]);
            if (size < 0 || size > 15)
                return false;
            const int diff = Extend(bits.Get(size), size);
            int& last = pred[std::size_t(i)];
            // A sum past int is an error to libjpeg: it reads the file then.
            if (diff > 0 ? last > INT_MAX - diff : last < INT_MIN - diff)
                return false;
            last += diff;
            // libjpeg's shift: on the value's bits, kept to the coefficient's 16.
            coef[0] = std::int16_t(std::uint32_t(last) << s.al);
            return true;
        };
        const std::uint8_t* next = Blocks(s, data, block, [&] { pred.fill(0); });
        if (next)
            for (int i = 0; i < s.count; ++i)
                s.comps[std::size_t(i)]->dcBits = s.al;
        return next;
    }

    // A DC refinement: one more bit of each block's value.
    const std::uint8_t* DcRefine(const ScanHeader& s, const std::uint8_t* data)
    {
        for (int i = 0; i < s.count; ++i)
            if (s.comps[std::size_t(i)]->dcBits != s.ah)
                return nullptr;
        const int bit = 1 << s.al;
        const std::uint8_t* next = Blocks(
            s, data,
            [bit](BitReader& bits, int, std::int16_t* coef) {
                if (bits.Get(1))
                    coef[0] = std::int16_t(coef[0] | bit);
                return true;
            },
            [] {});
        if (next)
            for (int i = 0; i < s.count; ++i)
                s.comps[std::size_t(i)]->dcBits = s.al;
        return next;
    }

    // The first AC scan of a band of terms: runs of zeros, values, and runs
    // of blocks with nothing in the band.
    const std::uint8_t* AcFirst(const ScanHeader& s, const std::uint8_t* data)
    {
        const HuffTable& t = *s.tables[0];
        const int p1 = 1 << s.al;
        int eobRun = 0;
        const auto block = [&](BitReader& bits, int, std::int16_t* coef) {
            if (eobRun > 0) {
                --eobRun;
                return true;
            }
            for (int k = s.ss; k <= s.se; ++k) {
                const int rs = Decode(bits, t);
                if (rs < 0)
                    return false;
                const int run = rs >> 4, size = rs & 15;
                if (size) {
                    k += run; // at most 78: the order's table runs that far
                    coef[kNaturalOrder[std::size_t(k)]] = std::int16_t(Extend(bits.Get(size), size) * p1);
                } else if (run == 15) {
                    k += 15;
                } else {
                    eobRun = (1 << run) + bits.Get(run) - 1;
                    break;
                }
            }
            return true;
        };
        return Blocks(s, data, block, [&] { eobRun = 0; });
    }

    // An AC refinement: new terms of one bit, a correction bit for each term
    // already there.
    const std::uint8_t* AcRefine(const ScanHeader& s, const std::uint8_t* data)
    {
        const HuffTable& t = *s.tables[0];
        const int p1 = 1 << s.al, m1 = -p1;
        int eobRun = 0;
        const auto block = [&](BitReader& bits, int, std::int16_t* coef) {
            const auto correct = [&](std::int16_t& c) {
                if (bits.Get(1) && (c & p1) == 0)
                    c = std::int16_t(c + (c >= 0 ? p1 : m1));
            };
            int k = s.ss;
            if (eobRun == 0) {
                for (; k <= s.se; ++k) {
                    const int rs = Decode(bits, t);
                    if (rs < 0)
                        return false;
                    int run = rs >> 4, value = 0;
                    const int size = rs & 15;
                    if (size) {
                        if (size != 1)
                            return false;
                        value = bits.Get(1) ? p1 : m1;
                    } else if (run != 15) {
                        eobRun = (1 << run) + bits.Get(run);
                        break;
                    }
                    do {
                        std::int16_t& c = coef[kNaturalOrder[std::size_t(k)]];
                        if (c != 0)
                            correct(c);
                        else if (--run < 0)
                            break;
                        ++k;
                    } while (k <= s.se);
                    if (value) // k is at most 64 here
                        coef[kNaturalOrder[std::size_t(k)]] = std::int16_t(value);
                }
            }
            if (eobRun > 0) {
                for (; k <= s.se; ++k) {
                    std::int16_t& c = coef[kNaturalOrder[std::size_t(k)]];
                    if (c != 0)
                        correct(c);
                }
                --eobRun;
            }
            return true;
        };
        return Blocks(s, data, block, [&] { eobRun = 0; });
    }

    // Walks a scan's blocks from its data at p, block(bits, i, coef) for
    // each of channel i, with the restart markers between intervals
    // (restarted() resets what a kind of scan carries from block to block).
    // Where the next marker starts, or null when the data is damaged or cut.
    template <class Block, class Restarted>
    const std::uint8_t* Blocks(const ScanHeader& s, const std::uint8_t* p, const Block& block,
                               const Restarted& restarted)
    {
        BitReader bits(p, m_end);
        int restartsLeft = m_restartInterval, nextRestart = 0;
        const auto restart = [&]() -> bool {
            if (m_restartInterval == 0)
                return true;
            if (restartsLeft == 0) {
                const std::uint8_t* at = NextMarker(bits.Rest(), m_end, false);
                if (!at || bits.Overrun() || at[1] != 0xD0 + nextRestart)
                    return false;
                bits.Restart(at + 2);
                nextRestart = (nextRestart + 1) & 7;
                restartsLeft = m_restartInterval;
                restarted();
            }
            --restartsLeft;
            return true;
        };
        if (s.count == 1) {
            Component& k = *s.comps[0];
            for (int row = 0; row < k.blocksHigh; ++row)
                for (int col = 0; col < k.blocksWide; ++col)
                    if (!restart() || !block(bits, 0, k.Block(row, col)))
                        return nullptr;
        } else {
            for (int mr = 0; mr < m_mcusHigh; ++mr)
                for (int mc = 0; mc < m_mcusWide; ++mc) {
                    if (!restart())
                        return nullptr;
                    for (int i = 0; i < s.count; ++i) {
                        Component& k = *s.comps[std::size_t(i)];
                        for (int by = 0; by < k.v; ++by)
                            for (int bx = 0; bx < k.h; ++bx)
                                if (!block(bits, i, k.Block(mr * k.v + by, mc * k.h + bx)))
                                    return nullptr;
                    }
                }
        }
        if (bits.Overrun())
            return nullptr;
        return NextMarker(bits.Rest(), m_end, false);
    }

    // The picture at an eighth a side: each channel's samples (one a block,
    // or 2 x 2), repeated over the pixels they cover; libjpeg's colour
    // conversion.
    void Write(Bitmap& out, bool grey)
    {
        const int w = out.GetWidth(), h = out.GetHeight();
        for (std::size_t i = 0; i < m_comps.size(); ++i) {
            Component& k = m_comps[i];
            const std::size_t wide = k.PlaneWide();
            for (int row = 0; row < k.storeHigh; ++row)
                for (int col = 0; col < k.storeWide; ++col) {
                    const std::int16_t* coef = k.Block(row, col);
                    if (k.scaled == 1) {
                        k.plane[std::size_t(row) * wide + std::size_t(col)] = DcSample(coef[0], k.quant[0]);
                        continue;
                    }
                    std::uint8_t two[2][2];
                    Idct2x2(coef, k.quant, two);
                    for (int y = 0; y < 2; ++y)
                        for (int x = 0; x < 2; ++x)
                            k.plane[std::size_t(row * 2 + y) * wide + std::size_t(col * 2 + x)] = two[y][x];
                }
        }
        std::vector<std::uint8_t> rows[3];
        for (std::size_t i = 0; i < m_comps.size(); ++i)
            rows[i].resize(std::size_t(w));
        static const YccTables ycc;
        for (int y = 0; y < h; ++y) {
            for (std::size_t i = 0; i < m_comps.size(); ++i) {
                const Component& k = m_comps[i];
                const int stepX = m_maxH / (k.h * k.scaled), stepY = m_maxV / (k.v * k.scaled);
                const std::uint8_t* src = k.plane + std::size_t(y / stepY) * k.PlaneWide();
                for (int x = 0; x < w; ++x)
                    rows[i][std::size_t(x)] = src[x / stepX];
            }
            std::uint8_t* d = out.RowPtr(y);
            if (grey) {
                std::memcpy(d, rows[0].data(), std::size_t(w));
                continue;
            }
            for (int x = 0; x < w; ++x, d += 3) {
                const int luma = rows[0][std::size_t(x)], cb = rows[1][std::size_t(x)], cr = rows[2][std::size_t(x)];
                d[2] = Clamp255(luma + ycc.crR[cr]);
                d[1] = Clamp255(luma + int((ycc.cbG[cb] + ycc.crG[cr]) >> 16));
                d[0] = Clamp255(luma + ycc.cbB[cb]);
            }
        }
    }

    const std::uint8_t* m_data;
    const std::uint8_t* m_end;
    const jpeg_decompress_struct& m_cinfo;
    std::vector<Component> m_comps;
    std::array<HuffTable, 4> m_dcTables, m_acTables;
    int m_restartInterval = 0;
    int m_maxH = 1, m_maxV = 1, m_mcusWide = 0, m_mcusHigh = 0;
};

} // namespace

bool ReadJpegDcScans(const std::uint8_t* data, std::size_t size, const jpeg_decompress_struct& cinfo, Bitmap& out)
{
    if (size < 4)
        return false;
    try {
        DcDecoder decoder(data, size, cinfo);
        return decoder.Run(out);
    } catch (const std::bad_alloc&) {
        return false; // libjpeg reads it then, within its own budget
    }
}

} // namespace codec
