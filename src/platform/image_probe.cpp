// Header probe: what a file stores (size, bits per pixel, grey, own palette),
// read from the header alone. Magick++ tells the class of the decoded picture,
// not the depth the file had, which the colour-mode rule needs.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/codecs_internal.h"
#include "platform/mapped_file.h"

namespace codec {
namespace {

// Largest expansions: deflate makes at most 1032 bytes of one; a PackBits
// pair at most 128 of two; an LZW code of at least bits bits at most 4096.
constexpr std::uint64_t kDeflateRatio = 1032;

// BITMAP_ERROR_BAD_DATA when packed bytes, each giving at most num / den
// bytes, cannot fill need bytes: a picture its file cannot hold, refused
// before anything is allocated for it. Damage, not size: the same picture
// with its data opens.
int Covers(std::uint64_t packed, std::uint64_t num, std::uint64_t den, std::uint64_t need)
{
    // Exact in 128 bits whatever a damaged header claims.
    using U = unsigned __int128;
    return U(need) * den > U(packed) * num ? BITMAP_ERROR_BAD_DATA : BITMAP_SUCCESS;
}

// A picture of w x h that a reader builds, counted into d (when given).
void Declare(DeclaredPictures* d, std::int64_t w, std::int64_t h)
{
    if (!d)
        return;
    d->width = std::max(d->width, w);
    d->height = std::max(d->height, h);
    d->pixels += std::uint64_t(w) * std::uint64_t(h);
}

// Raw data shorter than the picture is a cut-off file.
int RawCovers(std::uint64_t bytes, std::uint64_t need)
{
    return bytes < need ? BITMAP_ERROR_TRUNCATED : BITMAP_SUCCESS;
}

void ProbePcx(const Reader& r, std::size_t at, ImageFileInfo& info)
{
    if (!r.Has(at, 128))
        return;
    const int bits = int(r.U8(at + 3)) * int(r.U8(at + 65));
    info.width = int(r.U16(at + 8)) - int(r.U16(at + 4)) + 1;
    info.height = int(r.U16(at + 10)) - int(r.U16(at + 6)) + 1;
    info.bitsPerPixel = bits;
    info.hasPalette = bits > 1 && bits <= 8;
    info.paletteColors = info.hasPalette ? (1 << bits) : 0;
    info.xResolution = int(r.U16(at + 12));
    info.yResolution = int(r.U16(at + 14));
}

// The rows of a PCX picture at at: run pairs give at most 63 bytes of two.
int PcxCovers(const Reader& r, std::size_t at, const ImageFileInfo& info)
{
    if (!r.Has(at, 128) || !SizeOk(info.width, info.height))
        return BITMAP_SUCCESS; // a size beyond the limit is refused as such
    const std::uint64_t need = std::uint64_t(r.U16(at + 66)) * r.U8(at + 65) * std::uint64_t(info.height);
    const std::uint64_t packed = r.size - at - 128;
    return r.U8(at + 2) == 1 ? Covers(packed, 63, 2, need) : RawCovers(packed, need);
}

// Also checks that every strip or tile the first picture names lies inside
// the file: the TIFF reader shows a cut-off file as a partly blank picture.
int ProbeTiff(const Reader& r, ImageFileInfo& info)
{
    const bool be = r.U8(0) == 'M';
    auto u16 = [&](std::size_t o) { return be ? r.B16(o) : r.U16(o); };
    auto u32 = [&](std::size_t o) { return be ? r.B32(o) : r.U32(o); };
    const std::size_t ifd = u32(4);
    if (!r.Has(ifd, 2))
        return BITMAP_ERROR_TRUNCATED;
    const unsigned n = u16(ifd);
    if (!r.Has(ifd + 2, std::size_t(n) * 12))
        return BITMAP_ERROR_TRUNCATED;
    int bps = 1, spp = 1, photometric = -1;
    unsigned compression = 1;
    struct Array {
        unsigned type = 0;
        std::uint32_t count = 0;
        std::size_t at = 0;
    } offsets, counts;
    for (unsigned i = 0; i < n && i < 1000; ++i) {
        const std::size_t e = ifd + 2 + std::size_t(i) * 12;
        const unsigned tag = u16(e), type = u16(e + 2);
        const std::uint32_t count = u32(e + 4);
        const std::size_t valueBytes = std::size_t(count) * (type == 3 ? 2 : 4);
        const std::size_t at = valueBytes > 4 ? std::size_t(u32(e + 8)) : e + 8;
        std::uint32_t value = type == 3 ? u16(e + 8) : u32(e + 8);
        if (tag == 258 && count > 1 && type == 3)
            value = u16(at);
        if ((tag == 258 || tag == 320) && !r.Has(at, valueBytes))
            return BITMAP_ERROR_TRUNCATED; // sample sizes or colour map cut off
        switch (tag) {
        case 256: info.width = int(value); break;
        case 257: info.height = int(value); break;
        // Bounded: they come from the file and are multiplied below.
        case 258: bps = int(std::min<std::uint64_t>(value, 64)); break;
        case 259: compression = value; break;
        case 262: photometric = int(value); break;
        case 277: spp = int(std::min<std::uint64_t>(value, 64)); break;
        case 273: case 324: offsets = {type, count, at}; break;
        case 279: case 325: counts = {type, count, at}; break;
        default: break;
        }
    }
    info.bitsPerPixel = bps * spp;
    info.grayscale = photometric == 0 || photometric == 1;
    info.hasPalette = photometric == 3;
    if (info.hasPalette)
        info.paletteColors = bps <= 8 ? (1 << bps) : 0;
    if (info.grayscale)
        info.bitsPerPixel = bps == 1 ? 1 : 8;
    // Without byte counts a reader takes the strips to run to the file's end.
    std::uint64_t packed = r.size;
    if (offsets.count && offsets.count == counts.count) {
        const std::size_t step = offsets.type == 3 ? 2 : 4, cstep = counts.type == 3 ? 2 : 4;
        if (!r.Has(offsets.at, std::size_t(offsets.count) * step) ||
            !r.Has(counts.at, std::size_t(counts.count) * cstep))
            return BITMAP_ERROR_TRUNCATED;
        packed = 0;
        for (std::uint32_t i = 0; i < offsets.count; ++i) {
            const std::size_t off = step == 2 ? u16(offsets.at + i * 2) : u32(offsets.at + i * 4);
            const std::size_t len = cstep == 2 ? u16(counts.at + i * 2) : u32(counts.at + i * 4);
            if (!r.Has(off, len))
                return BITMAP_ERROR_TRUNCATED;
            packed += len;
        }
    }
    if (!SizeOk(info.width, info.height))
        return BITMAP_SUCCESS;
    const std::uint64_t w = std::uint64_t(info.width), h = std::uint64_t(info.height);
    const std::uint64_t need = (w * std::uint64_t(bps) * std::uint64_t(spp) + 7) / 8 * h;
    switch (compression) {
    case 1: return RawCovers(packed, need);
    case 2: case 3: case 4: return Covers(packed, 8, 1, h); // fax codes: a row takes a bit at least
    case 5: return Covers(packed, 4096 * 8, 9, need);
    case 8: case 32946: return Covers(packed, kDeflateRatio, 1, need);
    case 32773: return Covers(packed, 128, 2, need);
    default: return BITMAP_SUCCESS; // JPEG and the rare kinds: no bound worth a guess
    }
}

// The bytes of one PSD channel (its compression code first) against the
// rectangle they fill: raw, PackBits rows after their length table, or deflated.
int PsdChannelCovers(const Reader& r, std::uint64_t at, std::uint64_t bytes, std::uint64_t w, std::uint64_t h,
                     std::uint64_t depth, bool big)
{
    const std::uint64_t need = (w * depth + 7) / 8 * h;
    if (need == 0)
        return BITMAP_SUCCESS;
    if (bytes < 2)
        return BITMAP_ERROR_BAD_DATA;
    const std::uint64_t packed = bytes - 2;
    switch (r.B16(std::size_t(at))) {
    case 0: return RawCovers(packed, need);
    case 1: {
        const std::uint64_t table = h * (big ? 4 : 2);
        return packed < table ? BITMAP_ERROR_BAD_DATA : Covers(packed - table, 128, 2, need);
    }
    case 2: case 3: return Covers(packed, kDeflateRatio, 1, need);
    default: return BITMAP_ERROR_BAD_DATA; // no such compression
    }
}

// A PSD layer's or mask's rectangle: its size in w, h; an upside-down
// rectangle is damage, one beyond the size limit too large.
int PsdRectangle(const Reader& r, std::size_t at, std::uint64_t& w, std::uint64_t& h)
{
    const std::int64_t top = std::int32_t(r.B32(at)), left = std::int32_t(r.B32(at + 4));
    const std::int64_t bottom = std::int32_t(r.B32(at + 8)), right = std::int32_t(r.B32(at + 12));
    if (bottom < top || right < left)
        return BITMAP_ERROR_BAD_DATA;
    w = std::uint64_t(right - left);
    h = std::uint64_t(bottom - top);
    return w && h && !SizeOk(std::int64_t(w), std::int64_t(h)) ? BITMAP_ERROR_TOO_LARGE : BITMAP_SUCCESS;
}

// The layers of a PSD (their records, then every channel's data, in
// [at, end)): each layer and mask rectangle within the size limit, and each
// channel's bytes inside the section and able to fill its rectangle. The
// library allocates every layer at its rectangle before reading a byte of it.
int PsdLayersCover(const Reader& r, std::uint64_t at, std::uint64_t end, std::uint64_t depth, bool big,
                   DeclaredPictures* pictures)
{
    if (end <= at)
        return BITMAP_SUCCESS;
    if (end - at < 2)
        return BITMAP_ERROR_TRUNCATED;
    const std::int64_t count = std::int16_t(r.B16(std::size_t(at)));
    const std::uint64_t layers = std::uint64_t(count < 0 ? -count : count);
    if (pictures)
        pictures->layers += layers;
    struct Channel {
        int id;
        std::uint64_t bytes;
    };
    struct Layer {
        std::uint64_t w = 0, h = 0, maskW = 0, maskH = 0;
        std::vector<Channel> channels;
    };
    std::vector<Layer> list;
    std::uint64_t p = at + 2;
    const std::uint64_t entry = big ? 10 : 6;
    auto inside = [&](std::uint64_t n) { return n <= end - p; };
    for (std::uint64_t i = 0; i < layers; ++i) {
        if (!inside(18))
            return BITMAP_ERROR_TRUNCATED;
        Layer layer;
        if (const int rc = PsdRectangle(r, std::size_t(p), layer.w, layer.h); rc != BITMAP_SUCCESS)
            return rc;
        const std::uint64_t channels = r.B16(std::size_t(p) + 16);
        p += 18;
        if (!inside(channels * entry + 16))
            return BITMAP_ERROR_TRUNCATED;
        for (std::uint64_t c = 0; c < channels; ++c, p += entry) {
            const std::size_t e = std::size_t(p);
            const std::uint64_t bytes =
                big ? (std::uint64_t(r.B32(e + 2)) << 32) | r.B32(e + 6) : std::uint64_t(r.B32(e + 2));
            layer.channels.push_back({std::int16_t(r.B16(e)), bytes});
        }
        p += 12; // blend mode, opacity, clipping, flags
        const std::uint64_t extra = r.B32(std::size_t(p));
        p += 4;
        if (!inside(extra))
            return BITMAP_ERROR_TRUNCATED;
        // The layer mask's rectangle leads the extra data.
        if (extra >= 20 && r.B32(std::size_t(p)) >= 16) {
            if (const int rc = PsdRectangle(r, std::size_t(p) + 4, layer.maskW, layer.maskH); rc != BITMAP_SUCCESS)
                return rc;
        }
        p += extra;
        Declare(pictures, std::int64_t(layer.w), std::int64_t(layer.h));
        Declare(pictures, std::int64_t(layer.maskW), std::int64_t(layer.maskH));
        list.push_back(std::move(layer));
    }
    for (const Layer& layer : list) {
        bool colour = false;
        for (const Channel& c : layer.channels) {
            if (!inside(c.bytes))
                return BITMAP_ERROR_TRUNCATED;
            colour = colour || c.id >= -1;
            int rc = BITMAP_SUCCESS;
            if (c.id >= -1)
                rc = PsdChannelCovers(r, p, c.bytes, layer.w, layer.h, depth, big);
            else if (c.id == -2)
                rc = PsdChannelCovers(r, p, c.bytes, layer.maskW, layer.maskH, depth, big);
            if (rc != BITMAP_SUCCESS)
                return rc;
            p += c.bytes;
        }
        // A rectangle with no pixels to fill it is allocated all the same.
        if (!colour && layer.w && layer.h)
            return BITMAP_ERROR_BAD_DATA;
    }
    return BITMAP_SUCCESS;
}

// The layer and mask section at [at, end): its layer information, or for
// deep pictures the same held in a tagged block after the global mask.
int PsdLayerSectionCovers(const Reader& r, std::uint64_t at, std::uint64_t end, std::uint64_t depth, bool big,
                          DeclaredPictures* pictures)
{
    const std::uint64_t field = big ? 8 : 4;
    if (end - at < field)
        return end == at ? BITMAP_SUCCESS : BITMAP_ERROR_TRUNCATED;
    auto length = [&](std::uint64_t o) {
        return big ? (std::uint64_t(r.B32(std::size_t(o))) << 32) | r.B32(std::size_t(o) + 4)
                   : std::uint64_t(r.B32(std::size_t(o)));
    };
    const std::uint64_t info = length(at);
    if (info > end - at - field)
        return BITMAP_ERROR_TRUNCATED;
    if (info > 0)
        return PsdLayersCover(r, at + field, at + field + info, depth, big, pictures);
    std::uint64_t p = at + field;
    if (end - p < 4 || r.B32(std::size_t(p)) > end - p - 4)
        return BITMAP_SUCCESS;
    p += 4 + r.B32(std::size_t(p)); // the global layer mask
    if (end - p < 8 + field)
        return BITMAP_SUCCESS;
    const bool signature = std::memcmp(r.data + p, "8BIM", 4) == 0 || std::memcmp(r.data + p, "8B64", 4) == 0;
    const bool layerKey = std::memcmp(r.data + p + 4, "Lr16", 4) == 0 || std::memcmp(r.data + p + 4, "Lr32", 4) == 0;
    if (!signature || !layerKey)
        return BITMAP_SUCCESS;
    const std::uint64_t block = length(p + 8);
    p += 8 + field;
    if (block > end - p)
        return BITMAP_ERROR_TRUNCATED;
    return PsdLayersCover(r, p, p + block, depth, big, pictures);
}

// PSD: the layers in the third section, then the composite picture after
// it, raw, in PackBits rows (a table of row lengths first) or deflated.
int PsdCovers(const Reader& r, const ImageFileInfo& info, DeclaredPictures* layers = nullptr)
{
    if (!r.Has(0, 26) || !SizeOk(info.width, info.height))
        return BITMAP_SUCCESS;
    const bool big = r.B16(4) == 2; // the large-document variant
    std::uint64_t at = 26;
    for (int section = 0; section < 3; ++section) {
        const bool wide = big && section == 2;
        if (!r.Has(std::size_t(at), wide ? 8 : 4))
            return BITMAP_ERROR_TRUNCATED;
        const std::uint64_t len = wide ? (std::uint64_t(r.B32(std::size_t(at))) << 32) | r.B32(std::size_t(at) + 4)
                                       : r.B32(std::size_t(at));
        if (len > r.size)
            return BITMAP_ERROR_TRUNCATED;
        const std::uint64_t data = at + (wide ? 8 : 4);
        at = data + len;
        if (at > r.size)
            return BITMAP_ERROR_TRUNCATED;
        if (section == 2) {
            if (const int rc = PsdLayerSectionCovers(r, data, at, r.B16(22), big, layers); rc != BITMAP_SUCCESS)
                return rc;
        }
    }
    if (!r.Has(std::size_t(at), 2))
        return BITMAP_ERROR_TRUNCATED;
    const unsigned compression = r.B16(std::size_t(at));
    const std::uint64_t channels = r.B16(12), depth = r.B16(22);
    const std::uint64_t rows = channels * std::uint64_t(info.height);
    const std::uint64_t need = (std::uint64_t(info.width) * depth + 7) / 8 * rows;
    const std::uint64_t packed = r.size - at - 2;
    switch (compression) {
    case 0: return RawCovers(packed, need);
    case 1: {
        const std::uint64_t table = rows * (big ? 4 : 2);
        if (packed < table)
            return BITMAP_ERROR_TRUNCATED;
        return Covers(packed - table, 128, 2, need);
    }
    case 2: case 3: return Covers(packed, kDeflateRatio, 1, need);
    // (The library reads a large document's rows one by one against a code
    // it does not know, in time that grows with their square.)
    default: return BITMAP_ERROR_BAD_DATA;
    }
}

// GIF: blocks follow the colour table, each an extension (21) or a picture
// (2C), until the trailer (3B); a byte of anything else there is damage (a
// reader that skipped it would take whatever follows for a picture). The
// picture is the first frame, not the logical screen: its size goes to info,
// and its data blocks, LZW codes of at least the starting width giving at
// most 4096 bytes each, must be able to fill it.
int GifCovers(const Reader& r, ImageFileInfo& info)
{
    std::size_t at = 13;
    if (r.U8(10) & 0x80)
        at += 3 * (std::size_t(2) << (r.U8(10) & 7));
    auto skipBlocks = [&](std::size_t& pos, std::uint64_t& total) {
        while (r.Has(pos, 1)) {
            const unsigned n = r.U8(pos);
            ++pos;
            if (n == 0)
                return true;
            total += n;
            pos += n;
        }
        return false;
    };
    for (int blocks = 0; blocks < 100000 && r.Has(at, 1); ++blocks) {
        const unsigned kind = r.U8(at);
        if (kind == 0x21) {
            std::uint64_t ignored = 0;
            at += 2;
            if (!skipBlocks(at, ignored))
                return BITMAP_SUCCESS; // the reader tells a cut-off file
            continue;
        }
        if (kind == 0x3B)
            return BITMAP_SUCCESS; // no picture: the reader says so
        if (kind != 0x2C)
            return BITMAP_ERROR_BAD_DATA;
        if (!r.Has(at, 11))
            return BITMAP_SUCCESS;
        const std::uint64_t w = r.U16(at + 5), h = r.U16(at + 7);
        if (w > 0 && h > 0) {
            info.width = int(w);
            info.height = int(h);
        }
        const unsigned flags = r.U8(at + 9);
        at += 10;
        if (flags & 0x80)
            at += 3 * (std::size_t(2) << (flags & 7));
        if (!r.Has(at, 1))
            return BITMAP_SUCCESS;
        const std::uint64_t codeBits = std::max(2u, std::min(r.U8(at), 11u) + 1);
        ++at;
        std::uint64_t packed = 0;
        skipBlocks(at, packed);
        return Covers(packed, 4096 * 8, codeBits, w * h);
    }
    return BITMAP_SUCCESS;
}

// TGA: run packets give at most 128 pixels of one pixel and a count byte.
int TgaCovers(const Reader& r, const ImageFileInfo& info)
{
    if (!r.Has(0, 18) || info.width <= 0 || info.height <= 0)
        return BITMAP_SUCCESS;
    const std::uint64_t pixelBytes = (r.U8(16) + 7u) / 8u;
    std::uint64_t at = 18 + r.U8(0);
    if (r.U8(1) == 1)
        at += std::uint64_t(r.U16(5)) * ((r.U8(7) + 7u) / 8u);
    if (pixelBytes == 0 || at > r.size)
        return BITMAP_SUCCESS;
    const std::uint64_t need = std::uint64_t(info.width) * std::uint64_t(info.height) * pixelBytes;
    const std::uint64_t packed = r.size - at;
    return (r.U8(2) & 8) ? Covers(packed, 128 * pixelBytes, 1 + pixelBytes, need) : RawCovers(packed, need);
}

// The bytes a walk over a JPEG's segments looks at: read through the file's
// descriptor where they are a mapped file's. Through the mapping each look
// would cost the pages the system maps in around it too (and reads ahead of
// one it lacks), as many as its cache holds at that moment: a walk over a
// gigabyte of segments would cost what the machine's state gives it, not
// what the file holds.
class SegmentWalk {
public:
    explicit SegmentWalk(const Reader& r) : m_r(r), m_fd(MappedFile::DescriptorOf(r.data, r.size)) {}

    // The n bytes at off (n at most kLeast), or null past the file's end.
    const std::uint8_t* At(std::size_t off, std::size_t n)
    {
        if (!m_r.Has(off, n))
            return nullptr;
        if (m_fd < 0)
            return m_r.data + off;
        if (off < m_at || off + n > m_at + m_got) {
            // Stray bytes are stepped over one by one: a run of them is read
            // in ever larger pieces, a segment's head in a small one.
            m_piece = off == m_at + m_got ? std::min(m_piece * 2, kMost) : kLeast;
            const std::size_t want = std::min(m_piece, m_r.size - off);
            if (!ReadFileAt(m_fd, off, m_bytes.data(), want))
                return nullptr; // the file was cut short since
            m_at = off;
            m_got = want;
        }
        return m_bytes.data() + (off - m_at);
    }

private:
    static constexpr std::size_t kLeast = 16, kMost = std::size_t(64) << 10;
    const Reader& m_r;
    const int m_fd;
    std::vector<std::uint8_t> m_bytes = std::vector<std::uint8_t>(kMost);
    std::size_t m_at = 0, m_got = 0, m_piece = kLeast;
};

// Huffman-coded JPEG spends a bit at least on every 8 x 8 block (its DC
// code); arithmetic coding has no such floor.
int ProbeJpeg(const Reader& r, ImageFileInfo& info)
{
    SegmentWalk walk(r);
    std::size_t off = 2;
    while (const std::uint8_t* head = walk.At(off, 4)) {
        if (head[0] != 0xFF || head[1] == 0xFF) { // stray or fill bytes before a marker
            ++off;
            continue;
        }
        const unsigned marker = head[1];
        const unsigned len = unsigned(head[2] << 8 | head[3]);
        const bool sof = (marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            // (What a frame cut short by the file's end lacks reads as 0.)
            const auto b16 = [&walk](std::size_t at) {
                const std::uint8_t* p = walk.At(at, 2);
                return p ? int(p[0] << 8 | p[1]) : 0;
            };
            info.height = b16(off + 5);
            info.width = b16(off + 7);
            const std::uint8_t* count = walk.At(off + 9, 1);
            const int comps = count ? int(*count) : 0;
            info.grayscale = comps == 1;
            info.bitsPerPixel = comps == 1 ? 8 : comps == 4 ? 32 : 24;
            if (marker > 0xC3 || info.width <= 0 || info.height <= 0)
                return BITMAP_SUCCESS;
            const std::uint64_t blocks =
                ((std::uint64_t(info.width) + 7) / 8) * ((std::uint64_t(info.height) + 7) / 8);
            return Covers(r.size, 8, 1, blocks);
        }
        if (marker == 0xD9 || marker == 0xDA || len < 2)
            return BITMAP_SUCCESS;
        off += 2 + len;
    }
    return BITMAP_SUCCESS;
}

} // namespace

int JpegScanCount(const std::uint8_t* p, std::size_t n, int most)
{
    int scans = 0;
    std::size_t i = 2;
    while (i + 1 < n && scans <= most) {
        if (p[i] != 0xFF || p[i + 1] == 0xFF) { // stray or fill bytes before a marker
            ++i;
            continue;
        }
        const unsigned marker = p[i + 1];
        if (marker == 0xD9)
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // markers without a length
            i += 2;
            continue;
        }
        if (i + 4 > n)
            break;
        i += 2 + std::size_t(p[i + 2] << 8 | p[i + 3]);
        if (marker != 0xDA)
            continue;
        ++scans;
        // The entropy-coded data: 0xFF in it is stuffed (FF 00) or a restart marker.
        while (i + 1 < n) {
            const void* ff = std::memchr(p + i, 0xFF, n - i);
            if (ff == nullptr)
                return scans;
            i = std::size_t(static_cast<const std::uint8_t*>(ff) - p);
            if (i + 1 >= n)
                return scans;
            const unsigned next = p[i + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                i += 2;
            else if (next == 0xFF)
                ++i;
            else
                break;
        }
    }
    return scans;
}

namespace {

// SGI: the rows of every channel must lie in the file, raw or run-length.
int ProbeSgi(const Reader& r, ImageFileInfo& info)
{
    if (!r.Has(0, 512))
        return BITMAP_ERROR_TRUNCATED;
    const unsigned storage = r.U8(2), bpc = r.U8(3), dims = r.B16(4);
    const std::size_t w = r.B16(6), h = dims >= 2 ? r.B16(8) : 1, z = dims >= 3 ? r.B16(10) : 1;
    info.width = int(w);
    info.height = int(h);
    info.grayscale = z <= 2;
    info.bitsPerPixel = z <= 2 ? 8 : z == 3 ? 24 : 32;
    if ((bpc != 1 && bpc != 2) || w == 0 || h == 0 || z == 0)
        return BITMAP_ERROR_BAD_DATA;
    const std::size_t rows = h * z;
    if (storage == 0)
        return r.Has(512, rows * w * bpc) ? BITMAP_SUCCESS : BITMAP_ERROR_TRUNCATED;
    // Run-length: a table of row starts, then one of row lengths.
    if (!r.Has(512, rows * 8))
        return BITMAP_ERROR_TRUNCATED;
    for (std::size_t i = 0; i < rows; ++i)
        if (!r.Has(r.B32(512 + 4 * i), r.B32(512 + 4 * (rows + i))))
            return BITMAP_ERROR_TRUNCATED;
    return BITMAP_SUCCESS;
}

// Bytes unpacked into rows of rowBytes bytes: the row being filled (y) and
// the place in it (x).
struct RowFill {
    std::uint64_t rowBytes, x = 0, y = 0;
    void Put(std::uint64_t n)
    {
        x += n;
        y += x / rowBytes;
        x %= rowBytes;
    }
};

// The runs of a level 1 WPG bitmap in [at, end), as the reader unpacks
// them into rows of rowBytes bytes: true when they fill its rows within
// the record. A reader that has not got them all there goes on into the
// records after it, and the file's end, for the rest.
bool WpgRunsFill(const Reader& r, std::size_t at, std::size_t end, std::uint64_t rowBytes, std::uint64_t rows)
{
    RowFill f{rowBytes};
    while (f.y < rows) {
        if (at >= end)
            return false;
        const unsigned code = r.U8(at++), count = code & 0x7F;
        if (code & 0x80) { // a byte repeated, or (count 0) FF repeated as often as the next byte says
            if (at >= end)
                return false;
            f.Put(count ? count : r.U8(at));
            ++at;
        } else if (count) { // bytes as they are
            if (end - at < count)
                return false;
            at += count;
            f.Put(count);
        } else { // the row before repeated, from a row's start only
            if (at >= end || f.x != 0)
                return false;
            f.y += r.U8(at++);
            if (f.y > rows)
                return false;
        }
    }
    return true;
}

// The same for a level 2 bitmap: its own codes (a sample size, runs of a
// sample, of black or white, rows repeated), as the reader unpacks them.
bool Wpg2RunsFill(const Reader& r, std::size_t at, std::size_t end, std::uint64_t rowBytes, std::uint64_t rows)
{
    RowFill f{rowBytes};
    std::uint64_t sample = 1;
    while (f.y < rows) {
        if (at >= end)
            return false;
        const unsigned code = r.U8(at++);
        if (code == 0x7E) // inverts what follows
            continue;
        if (code == 0x7D || code == 0x7F || code == 0xFD || code == 0xFE || code == 0xFF) {
            if (at >= end)
                return false;
            const unsigned n = r.U8(at++);
            if (code == 0x7D) { // the sample size
                if (n < 1 || n > 8)
                    return false;
                sample = n;
            } else if (code == 0xFE) { // the row before, n + 1 times, from a row's start only
                if (f.x != 0)
                    return false;
                f.y += n + 1;
            } else {
                f.Put(sample * (n + 1));
            }
            continue;
        }
        const std::uint64_t count = (code & 0x7F) + 1;
        const std::uint64_t bytes = code & 0x80 ? sample : sample * count; // a sample repeated, or samples
        if (end - at < bytes)
            return false;
        at += std::size_t(bytes);
        f.Put(sample * count);
    }
    return true;
}

// WordPerfect graphics: every record must lie in the file and the end record
// must come (a cut-off file otherwise opens as an empty picture). A level 1
// file starts with its start record, has records of the known types only,
// and a bitmap record holds its own header with a depth the format has and
// runs that fill the rows that header declares: anything else is damage (a
// reader would take whatever bytes follow for a bitmap's size or its rows).
// The first bitmap record tells the picture's size and resolution.
int ProbeWpg(const Reader& r, ImageFileInfo& info)
{
    if (!r.Has(0, 16))
        return BITMAP_ERROR_TRUNCATED;
    const bool level2 = r.U8(10) == 2;
    std::size_t at = r.U32(4);
    const auto length = [&](std::size_t& pos, std::size_t& len) { return WpgLength(r, pos, len); };
    for (int records = 0; records < 1000000; ++records) {
        if (!r.Has(at, level2 ? 2 : 1))
            return BITMAP_ERROR_TRUNCATED;
        const unsigned type = level2 ? r.U8(at + 1) : r.U8(at);
        at += level2 ? 2 : 1;
        std::size_t len = 0;
        if (level2 && !length(at, len)) // the extension word
            return BITMAP_ERROR_TRUNCATED;
        if (!length(at, len) || !r.Has(at, len))
            return BITMAP_ERROR_TRUNCATED;
        if (!level2) {
            if ((records == 0 && type != 0x0F) || type < 0x01 || type > 0x1B)
                return BITMAP_ERROR_BAD_DATA;
            if (type == 0x0B || type == 0x14) {
                const std::size_t head = type == 0x0B ? 0 : 10; // type 2 starts with its rotation and frame
                if (len < head + 10)
                    return BITMAP_ERROR_BAD_DATA;
                const unsigned w = r.U16(at + head), h = r.U16(at + head + 2), depth = r.U16(at + head + 4);
                if (w == 0 || h == 0 || (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 24))
                    return BITMAP_ERROR_BAD_DATA;
                if (!WpgRunsFill(r, at + head + 10, at + len, (std::uint64_t(depth) * w + 7) / 8, h))
                    return BITMAP_ERROR_BAD_DATA;
                if (info.width == 0) {
                    info.width = int(w);
                    info.height = int(h);
                    info.bitsPerPixel = int(depth);
                    const std::size_t res = at + head + 6;
                    if (r.U16(res) > 1) {
                        info.xResolution = int(r.U16(res));
                        info.yResolution = r.U16(res + 2) > 1 ? int(r.U16(res + 2)) : info.xResolution;
                    }
                }
            }
        } else if (type == 0x0E) {
            // A level 2 bitmap: sides, a depth code and the packing (raw
            // rows or runs); the reader passes over other depths and packings.
            if (len < 6)
                return BITMAP_ERROR_BAD_DATA;
            const unsigned w = r.U16(at), h = r.U16(at + 2), code = r.U8(at + 4), packing = r.U8(at + 5);
            static const int kDepths[9] = {0, 1, 2, 4, 8, 0, 0, 0, 24};
            const int depth = code < 9 ? kDepths[code] : 0;
            if (w == 0 || h == 0)
                return BITMAP_ERROR_BAD_DATA;
            if (packing <= 1 && depth) {
                const std::uint64_t rowBytes = (std::uint64_t(depth) * w + 7) / 8;
                const bool filled = packing == 0 ? rowBytes * h <= len - 6
                                                 : Wpg2RunsFill(r, at + 6, at + len, rowBytes, h);
                if (!filled)
                    return BITMAP_ERROR_BAD_DATA;
                if (info.width == 0) {
                    info.width = int(w);
                    info.height = int(h);
                    info.bitsPerPixel = depth;
                }
            }
        }
        if ((!level2 && type == 0x10) || (level2 && type == 0x02))
            return BITMAP_SUCCESS;
        at += len;
    }
    return BITMAP_ERROR_BAD_DATA;
}

// Icons: the reader takes the first entry of the directory. A PNG entry is
// a PNG file (its own size, its data able to fill it); any other is a
// bitmap of at most 256 a side, as its directory entry says (0 for 256).
int ProbeIco(const Reader& r, ImageFileInfo& info)
{
    const int bits = int(r.U16(12));
    if (bits > 0)
        info.bitsPerPixel = bits;
    info.hasPalette = bits > 0 && bits <= 8;
    if (!r.Has(6, 16) || r.U16(4) == 0)
        return BITMAP_SUCCESS; // the reader says what is wrong
    const std::size_t length = r.U32(14), at = r.U32(18);
    if (!r.Has(at, 8))
        return BITMAP_ERROR_TRUNCATED;
    if (std::memcmp(r.data + at, "\x89PNG", 4) == 0) {
        if (!r.Has(at, length))
            return BITMAP_ERROR_TRUNCATED;
        ImageFileInfo png;
        const int rc = ProbeHeader(r.data + at, length, FILE_PNG, png);
        info.width = png.width;
        info.height = png.height;
        return rc;
    }
    info.width = r.U8(6) ? int(r.U8(6)) : 256;
    info.height = r.U8(7) ? int(r.U8(7)) : 256;
    return BITMAP_SUCCESS;
}

// PICT opcodes 0x00 to 0xA1 that carry data of a fixed length (-1: a
// length word the reader takes and goes on from); the others are walked below.
constexpr signed char kPictOpLength[0xA2] = {
    0, 0, 8, 2, 1, 2, 4, 4, 2, 8, 8, 4, 4, 2, 4, 4, 8, 1, 0, 0, 0, 2, 2, 0, 0, 0,
    6, 6, 0, 6, 0, 6, 8, 4, 6, 2, -1, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1, 8, 8, 8, 8,
    8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0,
    0, 0, 8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 12, 12, 12, 12, 12, 12, 12, 12,
    4, 4, 4, 4, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0,
    -1, -1, -1, -1, 2, 0,
};

// A PICT rectangle as the reader takes it: no negative side, no corner
// upside down; its size in w, h.
bool PictRect(const Reader& r, std::size_t at, std::int64_t& w, std::int64_t& h)
{
    if (!r.Has(at, 8))
        return false;
    const unsigned top = r.B16(at), left = r.B16(at + 2), bottom = r.B16(at + 4), right = r.B16(at + 6);
    if (((top | left | bottom | right) & 0x8000) || bottom < top || right < left)
        return false;
    w = std::int64_t(right - left);
    h = std::int64_t(bottom - top);
    return true;
}

// The rows of a PICT pixel map at at, as the reader unpacks them: raw rows
// of fewer than 8 bytes, else rows led by their length (a word past 200
// bytes), none empty or as long as the reader's row buffer. at moves past them.
int PictRows(const Reader& r, std::size_t& at, std::int64_t rows, std::size_t bytesPerLine, std::size_t rowBuffer)
{
    if (bytesPerLine < 8) {
        if (!r.Has(at, std::size_t(rows) * bytesPerLine))
            return BITMAP_ERROR_TRUNCATED;
        at += std::size_t(rows) * bytesPerLine;
        return BITMAP_SUCCESS;
    }
    const std::size_t field = bytesPerLine > 200 ? 2 : 1;
    for (std::int64_t y = 0; y < rows; ++y) {
        if (!r.Has(at, field))
            return BITMAP_ERROR_TRUNCATED;
        const std::size_t n = field == 2 ? r.B16(at) : r.U8(at);
        if (n == 0 || n >= rowBuffer)
            return BITMAP_ERROR_BAD_DATA;
        at += field;
        if (!r.Has(at, n))
            return BITMAP_ERROR_TRUNCATED;
        at += n;
    }
    return BITMAP_SUCCESS;
}

// A pixel map or bit map opcode's body at at (bounds, pixel map, colours,
// rectangles, region, rows); its bounds are a picture the reader builds,
// and the reader unpacks its rows into a buffer of (width | 0x8000) bytes a
// row, four times that for direct colour, allocated whole beforehand.
int PictPixels(const Reader& r, std::size_t& at, unsigned op, DeclaredPictures* d)
{
    const bool direct = op == 0x9A || op == 0x9B;
    std::size_t bytesPerLine = 0;
    if (direct) {
        at += 6; // base address and row bytes, not used
    } else {
        bytesPerLine = r.B16(at);
        at += 2;
    }
    std::int64_t w = 0, h = 0;
    if (!PictRect(r, at, w, h) || w == 0 || h == 0)
        return BITMAP_ERROR_BAD_DATA;
    at += 8;
    Declare(d, w, h);
    int bits = 1, components = 1;
    if (direct || (bytesPerLine & 0x8000)) {
        if (!r.Has(at, 36))
            return BITMAP_ERROR_TRUNCATED;
        bits = std::int16_t(r.B16(at + 18));
        components = std::int16_t(r.B16(at + 20));
        if (bits <= 0 || bits > 32 || components <= 0 || components > 4 || std::int16_t(r.B16(at + 22)) <= 0)
            return BITMAP_ERROR_BAD_DATA;
        at += 36;
    }
    if (!direct && (bytesPerLine & 0x8000)) {
        if (!r.Has(at, 8))
            return BITMAP_ERROR_TRUNCATED;
        at += 8 + 8 * (std::size_t(r.B16(at + 6)) + 1);
    }
    at += 8 + 8 + 2; // source, destination, mode
    if (op == 0x91 || op == 0x99 || op == 0x9B) {
        const std::size_t region = r.B16(at);
        if (!r.Has(at, std::max<std::size_t>(region, 2)))
            return BITMAP_ERROR_TRUNCATED;
        at += std::max<std::size_t>(region, 2);
    }
    if (bits <= 8)
        bytesPerLine &= 0x7FFF;
    std::size_t width = std::size_t(w);
    if (bits == 16)
        width *= 2;
    else if (bits == 32)
        width *= components == 4 ? 4 : 3;
    if (bytesPerLine == 0)
        bytesPerLine = width;
    const std::size_t rowBuffer = (std::size_t(w) | 0x8000) * (direct ? 4 : 1);
    if (d)
        d->bufferBytes = std::max(d->bufferBytes, std::uint64_t(rowBuffer) * std::uint64_t(h));
    return PictRows(r, at, h, bytesPerLine, rowBuffer);
}

// A pattern opcode's body: a pixel pattern carries a pixel map whose rows
// the reader skips (its sides swapped, and the colour table's size taken
// for the row length, as the reader does).
int PictPattern(const Reader& r, std::size_t& at)
{
    const unsigned type = r.B16(at);
    at += 2 + 8;
    if (type == 2) {
        at += 5;
        return BITMAP_SUCCESS;
    }
    if (type != 1)
        return BITMAP_ERROR_BAD_DATA;
    at += 2;
    std::int64_t w = 0, h = 0;
    if (!PictRect(r, at, w, h))
        return BITMAP_ERROR_BAD_DATA;
    at += 8;
    if (!r.Has(at, 36 + 8))
        return BITMAP_ERROR_TRUNCATED;
    const int bits = std::int16_t(r.B16(at + 18)), components = std::int16_t(r.B16(at + 20));
    if (bits <= 0 || bits > 32 || components <= 0 || components > 4 || std::int16_t(r.B16(at + 22)) <= 0)
        return BITMAP_ERROR_BAD_DATA;
    at += 36 + 4 + 2;
    std::size_t length = r.B16(at);
    at += 2 + 4 * (length + 1);
    std::size_t width = std::size_t(h);
    if (bits <= 8)
        length &= 0x7FFF;
    if (bits == 16)
        width <<= 1;
    if (length == 0)
        length = width;
    if (length < 8) {
        at += length * std::size_t(w);
        return r.Has(0, at) ? BITMAP_SUCCESS : BITMAP_ERROR_TRUNCATED;
    }
    for (std::int64_t y = 0; y < w && r.Has(at, 1); ++y)
        at += length > 200 ? 2 + r.B16(at) : 1 + r.U8(at);
    return r.Has(0, at) ? BITMAP_SUCCESS : BITMAP_ERROR_TRUNCATED;
}

// PICT: the picture ends with its end opcode (FF in version 1, 00FF in
// version 2), possibly followed by padding zeros; a cut-off file does not.
// Without the 512-byte header the picture starts at the file's start. The
// opcodes are walked as the reader walks them (bytes in version 1, words
// at even offsets in version 2): every picture it would build (the frame,
// a clip rectangle, which the reader takes as the picture's size, every
// pixel map and embedded JPEG) goes to pictures, and every pixel map's
// rows must be there: the reader allocates for all its rows before it
// finds them missing.
int ProbePict(const Reader& r, ImageFileInfo& info, DeclaredPictures* pictures)
{
    // Most files carry a 512-byte header in front; some do not.
    const std::size_t base = r.B16(512 + 10) != 0x0011 && r.B16(10) == 0x0011 ? 0 : 512;
    if (!r.Has(0, base + 10 + 2))
        return BITMAP_ERROR_TRUNCATED;
    std::size_t end = r.size;
    while (end > base + 12 && r.data[end - 1] == 0)
        --end;
    const bool v2 = r.B16(base + 10) == 0x0011 && r.B16(base + 12) == 0x02FF;
    if (r.data[end - 1] != 0xFF || (v2 && r.data[end - 2] != 0x00))
        return BITMAP_ERROR_TRUNCATED;
    // The picture frame (top, left, bottom, right) is its size.
    const int top = std::int16_t(r.B16(base + 2)), left = std::int16_t(r.B16(base + 4));
    const int bottom = std::int16_t(r.B16(base + 6)), right = std::int16_t(r.B16(base + 8));
    if (bottom > top && right > left) {
        info.width = right - left;
        info.height = bottom - top;
        Declare(pictures, info.width, info.height);
    }
    // The extended version 2 header carries the resolution (fixed point).
    if (v2 && r.B16(base + 14) == 0x0C00 && r.B16(base + 16) == 0xFFFE) {
        const int x = int(r.B32(base + 20) >> 16), y = int(r.B32(base + 24) >> 16);
        if (x > 0 && x < 32768) {
            info.xResolution = x;
            info.yResolution = y > 0 && y < 32768 ? y : x;
        }
    }
    std::size_t at = base + 10;
    while (r.Has(at, 1) && r.data[at] == 0)
        ++at;
    if (r.U8(at) != 0x11)
        return BITMAP_SUCCESS; // not a picture the reader takes: it says so
    at += v2 ? 3 : 2;
    while (r.Has(at, 1)) {
        if (!v2 || at % 2)
            ++at; // version 1's opcode byte, or version 2's padding
        unsigned op = r.U8(at - 1);
        if (v2) {
            if (!r.Has(at, 2))
                break;
            op = r.B16(at);
            at += 2;
        }
        if (op == 0xFF || op == 0xFFFF)
            return BITMAP_SUCCESS;
        int rc = BITMAP_SUCCESS;
        if (op == 0x01) {
            const std::size_t length = r.B16(at);
            std::int64_t w = 0, h = 0;
            if (length == 10 && (!PictRect(r, at + 2, w, h) || w == 0 || h == 0))
                return BITMAP_ERROR_BAD_DATA;
            if (length == 10)
                Declare(pictures, w, h);
            at += std::max<std::size_t>(length, 2);
        } else if (op >= 0x12 && op <= 0x14) {
            rc = PictPattern(r, at);
        } else if (op >= 0x70 && op <= 0x77) {
            at += std::max<std::size_t>(r.B16(at), 2);
        } else if (op == 0x90 || op == 0x91 || op == 0x98 || op == 0x99 || op == 0x9A || op == 0x9B) {
            rc = PictPixels(r, at, op, pictures);
        } else if (op == 0xA1) {
            const std::size_t length = r.B16(at + 2);
            at += 4 + (length ? std::max<std::size_t>(length, 4) : 0);
        } else if (op < 0xA2) {
            at += kPictOpLength[op] < 0 ? 2 : std::size_t(kPictOpLength[op]);
        } else if (op == 0x0C00) {
            at += 24;
        } else if (op == 0x8200) {
            // An embedded JPEG: the picture grows to hold it.
            const std::size_t length = r.B32(at);
            at += 4;
            if (length > 154) {
                if (!r.Has(at, length))
                    return BITMAP_ERROR_TRUNCATED;
                ImageFileInfo jpeg;
                rc = ProbeJpeg(Reader{r.data + at + 154, length - 154}, jpeg);
                // ImageMagick's reader decodes it, out of reach of our own count.
                if (rc == BITMAP_SUCCESS && JpegScanCount(r.data + at + 154, length - 154) > kMaxJpegScans)
                    rc = BITMAP_ERROR_BAD_DATA;
                if (rc == BITMAP_SUCCESS && jpeg.width > 0 && jpeg.height > 0) {
                    Declare(pictures, jpeg.width, jpeg.height);
                    Declare(pictures, std::max(jpeg.width, info.width), std::max(jpeg.height, info.height));
                }
                at += length;
            }
        } else if ((op >= 0xD0 && op <= 0xFE) || op >= 0x8100) {
            at += 2 + r.B16(at);
        } else if (op >= 0x100 && op <= 0x7FFF) {
            at += (op >> 7) & 0xFF;
        }
        if (rc != BITMAP_SUCCESS)
            return rc;
    }
    return BITMAP_SUCCESS;
}

} // namespace

int ProbeHeader(const std::uint8_t* data, std::size_t size, int format, ImageFileInfo& info)
{
    Reader r{data, size};
    switch (format) {
    case FILE_PNG: {
        if (!r.Has(16, 13))
            return BITMAP_SUCCESS;
        info.width = int(r.B32(16) & 0x7FFFFFFF);
        info.height = int(r.B32(20) & 0x7FFFFFFF);
        const int depth = int(r.U8(24)), type = int(r.U8(25));
        switch (type) {
        case 0: info.grayscale = true; info.bitsPerPixel = depth == 1 ? 1 : 8; break;
        case 2: info.bitsPerPixel = 3 * depth; break;
        case 3: info.bitsPerPixel = depth; info.hasPalette = true; info.paletteColors = 1 << std::min(depth, 8); break;
        case 4: info.grayscale = true; info.bitsPerPixel = 8; break;
        case 6: info.bitsPerPixel = 4 * depth; break;
        default: break;
        }
        // Every chunk must fit in the file: a length that claims more (up to
        // 2 GiB in a file of a few bytes) is a cut-off or forged file, refused
        // before the decoder allocates for it. Resolution from the pHYs chunk
        // before the pixels, in pixels per metre.
        bool beforeData = true, ended = false;
        std::uint64_t packed = 0;
        for (std::size_t at = 8; r.Has(at, 8);) {
            const std::uint32_t len = r.B32(at);
            if (len > 0x7FFFFFFFu || !r.Has(at + 8, std::size_t(len) + 4))
                return BITMAP_ERROR_TRUNCATED;
            const std::uint8_t* tag = data + at + 4;
            if (beforeData && std::memcmp(tag, "pHYs", 4) == 0 && len >= 9 && r.U8(at + 16) == 1) {
                info.xResolution = int((std::uint64_t(r.B32(at + 8)) * 254 + 5000) / 10000);
                info.yResolution = int((std::uint64_t(r.B32(at + 12)) * 254 + 5000) / 10000);
            }
            if (std::memcmp(tag, "IDAT", 4) == 0) {
                beforeData = false;
                packed += len;
            }
            if (std::memcmp(tag, "IEND", 4) == 0) {
                ended = true;
                break;
            }
            at += 12 + std::size_t(len);
        }
        // The filtered rows (one filter byte each; interlaced passes only add
        // to that) come out of the deflated data.
        static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
        if (SizeOk(info.width, info.height) && type <= 6 && kChannels[type] && depth > 0 && depth <= 16) {
            const std::uint64_t need =
                (std::uint64_t(info.width) * std::uint64_t(kChannels[type] * depth) + 7) / 8 * std::uint64_t(info.height);
            if (Covers(packed, kDeflateRatio, 1, need) != BITMAP_SUCCESS)
                return ended ? BITMAP_ERROR_BAD_DATA : BITMAP_ERROR_TRUNCATED;
        }
        return BITMAP_SUCCESS;
    }
    case FILE_GIF: {
        if (!r.Has(0, 13))
            return BITMAP_SUCCESS;
        info.width = int(r.U16(6));
        info.height = int(r.U16(8));
        const unsigned flags = r.U8(10);
        info.hasPalette = true;
        info.bitsPerPixel = (flags & 0x80) ? int(flags & 7) + 1 : 8;
        info.paletteColors = 1 << info.bitsPerPixel;
        return GifCovers(r, info);
    }
    case FILE_PCX: ProbePcx(r, 0, info); return PcxCovers(r, 0, info);
    case FILE_DCX: ProbePcx(r, r.U32(4), info); return PcxCovers(r, r.U32(4), info);
    case FILE_TGA: {
        if (!r.Has(0, 18))
            return BITMAP_SUCCESS;
        const unsigned type = r.U8(2) & 0xF7; // RLE variants share the low bits
        info.width = int(r.U16(12));
        info.height = int(r.U16(14));
        const int depth = int(r.U8(16));
        if (type == 1) {
            info.hasPalette = true;
            info.paletteColors = int(r.U16(5));
            info.bitsPerPixel = depth;
        } else if (type == 3) {
            info.grayscale = true;
            info.bitsPerPixel = 8;
        } else {
            info.bitsPerPixel = depth == 15 ? 16 : depth;
        }
        return TgaCovers(r, info);
    }
    case FILE_TIF: return ProbeTiff(r, info);
    case FILE_PSD: {
        if (!r.Has(0, 26))
            return BITMAP_SUCCESS;
        const int channels = int(r.B16(12)), depth = int(r.B16(22)), mode = int(r.B16(24));
        info.height = int(r.B32(14) & 0x7FFFFFFF);
        info.width = int(r.B32(18) & 0x7FFFFFFF);
        switch (mode) {
        case 0: info.bitsPerPixel = 1; info.grayscale = true; break;
        case 1: case 8: info.bitsPerPixel = 8; info.grayscale = true; break;
        case 2: info.bitsPerPixel = 8; info.hasPalette = true; info.paletteColors = 256; break;
        case 3: info.bitsPerPixel = std::min(channels, 4) * depth; break;
        default: info.bitsPerPixel = 32; break;
        }
        return PsdCovers(r, info);
    }
    case FILE_SGI: return ProbeSgi(r, info);
    case FILE_WPG: return ProbeWpg(r, info);
    case FILE_PCT: return ProbePict(r, info, nullptr);
    case FILE_JPEG: return ProbeJpeg(r, info);
    case FILE_CUT:
        info.width = int(r.U16(0));
        info.height = int(r.U16(2));
        info.bitsPerPixel = 8;
        return BITMAP_SUCCESS;
    case FILE_ICO: return ProbeIco(r, info);
    case FILE_BMP:
    case FILE_DIB: ProbeBmp(data, size, info); return BITMAP_SUCCESS;
    case FILE_CLP: {
        std::size_t off = 0, len = 0;
        if (ClpPicture(data, size, off, len) == BITMAP_SUCCESS)
            ProbeBmp(data + off, len, info);
        return BITMAP_SUCCESS;
    }
    case FILE_MSP:
        if (r.Has(0, 8)) {
            info.width = int(r.U16(4));
            info.height = int(r.U16(6));
            info.bitsPerPixel = 1;
            info.grayscale = true;
        }
        return BITMAP_SUCCESS;
    case FILE_MAC: // always the one page size
        info.width = 576;
        info.height = 720;
        info.bitsPerPixel = 1;
        info.grayscale = true;
        return BITMAP_SUCCESS;
    case FILE_EPS:
        EpsPageSize(data, size, info.width, info.height);
        info.bitsPerPixel = 24;
        return BITMAP_SUCCESS;
    case FILE_PCD: // the base picture
        info.width = 768;
        info.height = 512;
        info.bitsPerPixel = 24;
        return BITMAP_SUCCESS;
    case FILE_WMF:
        info.bitsPerPixel = 24;
        return BITMAP_SUCCESS;
    default: return BITMAP_SUCCESS;
    }
}

DeclaredPictures DeclaredPicturesOf(const std::uint8_t* data, std::size_t size, int format,
                                    const ImageFileInfo& probe)
{
    DeclaredPictures d;
    const Reader r{data, size};
    ImageFileInfo info;
    if (format == FILE_PSD) {
        if (ProbeHeader(data, size, format, info) != BITMAP_SUCCESS)
            return d;
        PsdCovers(r, info, &d);
    } else if (format == FILE_PCT) {
        ProbePict(r, info, &d);
        return d; // the frame is among its pictures
    }
    if (probe.width > 0 && probe.height > 0)
        Declare(&d, probe.width, probe.height);
    return d;
}

} // namespace codec
