// Header probe: what a file stores (size, bits per pixel, grey, own palette),
// read from the header alone. Magick++ tells the class of the decoded picture,
// not the depth the file had, which the colour-mode rule needs.
#include <cstring>

#include "platform/codecs_internal.h"

namespace codec {
namespace {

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
        case 258: bps = int(value); break;
        case 262: photometric = int(value); break;
        case 277: spp = int(value); break;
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
    if (offsets.count && offsets.count == counts.count) {
        const std::size_t step = offsets.type == 3 ? 2 : 4, cstep = counts.type == 3 ? 2 : 4;
        if (!r.Has(offsets.at, std::size_t(offsets.count) * step) ||
            !r.Has(counts.at, std::size_t(counts.count) * cstep))
            return BITMAP_ERROR_TRUNCATED;
        for (std::uint32_t i = 0; i < offsets.count; ++i) {
            const std::size_t off = step == 2 ? u16(offsets.at + i * 2) : u32(offsets.at + i * 4);
            const std::size_t len = cstep == 2 ? u16(counts.at + i * 2) : u32(counts.at + i * 4);
            if (!r.Has(off, len))
                return BITMAP_ERROR_TRUNCATED;
        }
    }
    return BITMAP_SUCCESS;
}

void ProbeJpeg(const Reader& r, ImageFileInfo& info)
{
    std::size_t off = 2;
    while (r.Has(off, 4)) {
        if (r.U8(off) != 0xFF) {
            ++off;
            continue;
        }
        const unsigned marker = r.U8(off + 1);
        if (marker == 0xFF) {
            ++off;
            continue;
        }
        const unsigned len = r.B16(off + 2);
        const bool sof = (marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            info.height = int(r.B16(off + 5));
            info.width = int(r.B16(off + 7));
            const int comps = int(r.U8(off + 9));
            info.grayscale = comps == 1;
            info.bitsPerPixel = comps == 1 ? 8 : comps == 4 ? 32 : 24;
            return;
        }
        if (marker == 0xD9 || marker == 0xDA || len < 2)
            return;
        off += 2 + len;
    }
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
        // Resolution from the pHYs chunk, in pixels per metre.
        for (std::size_t at = 8; r.Has(at, 12);) {
            const std::size_t len = r.B32(at);
            if (r.Has(at + 4, 4) && std::memcmp(data + at + 4, "pHYs", 4) == 0 && len >= 9 && r.Has(at + 8, 9)) {
                if (r.U8(at + 16) == 1) {
                    info.xResolution = int((std::uint64_t(r.B32(at + 8)) * 254 + 5000) / 10000);
                    info.yResolution = int((std::uint64_t(r.B32(at + 12)) * 254 + 5000) / 10000);
                }
                break;
            }
            if (r.Has(at + 4, 4) && std::memcmp(data + at + 4, "IDAT", 4) == 0)
                break;
            if (len > size)
                break;
            at += 12 + len;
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
        return BITMAP_SUCCESS;
    }
    case FILE_PCX: ProbePcx(r, 0, info); return BITMAP_SUCCESS;
    case FILE_DCX: ProbePcx(r, r.U32(4), info); return BITMAP_SUCCESS;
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
        return BITMAP_SUCCESS;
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
        return BITMAP_SUCCESS;
    }
    case FILE_SGI: {
        if (!r.Has(0, 12))
            return BITMAP_SUCCESS;
        info.width = int(r.B16(6));
        info.height = int(r.B16(8));
        const int z = int(r.B16(10));
        info.grayscale = z <= 2;
        info.bitsPerPixel = z <= 2 ? 8 : z == 3 ? 24 : 32;
        return BITMAP_SUCCESS;
    }
    case FILE_JPEG: ProbeJpeg(r, info); return BITMAP_SUCCESS;
    case FILE_CUT:
        info.width = int(r.U16(0));
        info.height = int(r.U16(2));
        info.bitsPerPixel = 8;
        return BITMAP_SUCCESS;
    case FILE_ICO: {
        const int bits = int(r.U16(12));
        if (bits > 0)
            info.bitsPerPixel = bits;
        info.hasPalette = bits > 0 && bits <= 8;
        return BITMAP_SUCCESS;
    }
    case FILE_WMF:
    case FILE_EPS:
    case FILE_PCD:
        info.bitsPerPixel = 24;
        return BITMAP_SUCCESS;
    default: return BITMAP_SUCCESS;
    }
}

} // namespace codec
