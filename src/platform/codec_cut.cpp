// Dr. Halo CUT pictures: 8-bit indices in run-length rows. The colours live in
// a separate palette file of the same name with the extension .pal; without
// one the indices are grey levels.
#include <algorithm>
#include <cstring>

#include "platform/codecs_internal.h"

namespace codec {

// Decodes the rows into an 8-bit bitmap, after taking the colours from pal if it is given and has
// the expected header. A palette that is too short or lacks the signature is ignored, not an
// error.
int ReadCut(const std::uint8_t* data, std::size_t size, const std::vector<std::uint8_t>* pal, Bitmap& out,
            ImageFileInfo& info)
{
    Reader r{data, size};
    if (size < 6)
        return BITMAP_ERROR_TRUNCATED;
    const int w = int(r.U16(0)), h = int(r.U16(2));
    if (!SizeOk(w, h))
        return BITMAP_ERROR_BAD_DATA;
    // Every row takes at least its length word and an end byte.
    if (std::uint64_t(h) * 3 > size - 6)
        return BITMAP_ERROR_TRUNCATED;
    std::vector<RGBQUAD> colors;
    if (pal && pal->size() >= 40 && (*pal)[0] == 'A' && (*pal)[1] == 'H') {
        Reader p{pal->data(), pal->size()};
        const unsigned maxIndex = std::min(p.U16(12), 255u);
        // At least 1, because the maxima are divisors below.
        const unsigned maxR = std::max(p.U16(14), 1u), maxG = std::max(p.U16(16), 1u), maxB = std::max(p.U16(18), 1u);
        std::size_t at = 40;
        for (unsigned i = 0; i <= maxIndex; ++i) {
            // From 40, 78 entries of 6 bytes end at 508; a further one would cross 512, so it is
            // read from 512.
            if (at % 512 > 512 - 6) // entries never straddle a 512-byte block
                at = (at / 512 + 1) * 512;
            if (!p.Has(at, 6))
                break;
            // Scales each channel from 0..max to 0..255: with a maximum of 63, 31 becomes 31 * 255
            // / 63 = 125. Clamping first keeps the result within a byte. The file has red first,
            // RGBQUAD blue.
            colors.push_back(RGBQUAD{BYTE(std::min(p.U16(at + 4), maxB) * 255 / maxB),
                                     BYTE(std::min(p.U16(at + 2), maxG) * 255 / maxG),
                                     BYTE(std::min(p.U16(at), maxR) * 255 / maxR), 0});
            at += 6;
        }
    }
    int res = colors.empty() ? out.Create(w, h, 8) : out.Create(w, h, 8, colors.data(), int(colors.size()));
    if (res != BITMAP_SUCCESS)
        return res;
    std::size_t off = 6;
    CancelPoll cancelled(w);
    for (int y = 0; y < h; ++y) {
        if (cancelled())
            return BITMAP_ERROR_CANCELLED;
        if (!r.Has(off, 2))
            return BITMAP_ERROR_TRUNCATED;
        off += 2; // the row's byte count; the end byte is what counts
        std::uint8_t* row = out.RowPtr(y);
        int x = 0;
        for (;;) {
            if (off >= size)
                return BITMAP_ERROR_TRUNCATED;
            const unsigned c = data[off++];
            // The low seven bits are the count and the top bit marks a repeat: 0x85 repeats the
            // next byte five times, 0x03 copies three bytes. A count of zero ends the row, for
            // 0x80 as well as 0x00.
            const unsigned n = c & 0x7F;
            if (n == 0)
                break;
            if (c & 0x80) {
                if (off >= size)
                    return BITMAP_ERROR_TRUNCATED;
                const std::uint8_t v = data[off++];
                // Pixels beyond the width are dropped, so an overlong run cannot write past the
                // row.
                for (unsigned i = 0; i < n && x < w; ++i)
                    row[x++] = v;
            } else {
                if (!r.Has(off, n))
                    return BITMAP_ERROR_TRUNCATED;
                for (unsigned i = 0; i < n && x < w; ++i)
                    row[x++] = data[off + i];
                // Moves past the whole run even if it was clipped, to stay in step with the data.
                off += n;
            }
        }
    }
    info.width = w;
    info.height = h;
    info.bitsPerPixel = 8;
    info.hasPalette = !colors.empty();
    info.paletteColors = int(colors.size());
    info.grayscale = colors.empty() || out.IsGrayScale();
    return BITMAP_SUCCESS;
}

// Fills two buffers, the picture and its palette file; nothing is written to them when the depth
// or size is refused.
int WriteCut(const Bitmap& bmp, std::vector<std::uint8_t>& cut, std::vector<std::uint8_t>& pal)
{
    if (bmp.GetBitsPerPixel() != 8)
        return BITMAP_ERROR_INV_PARAMETER;
    const int w = bmp.GetWidth(), h = bmp.GetHeight();
    const SavedSides largest = LargestSaved(FILE_CUT, bmp.GetBitsPerPixel());
    if (w > largest.width || h > largest.height)
        return BITMAP_ERROR_TOO_LARGE;
    cut.clear();
    Put16(cut, unsigned(w));
    Put16(cut, unsigned(h));
    Put16(cut, 0);
    std::vector<std::uint8_t> line;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = bmp.RowPtr(y);
        line.clear();
        EncodeByteRuns(s, w, line);
        // ReadCut stops a row at this zero byte. It is added before the length is taken, so the
        // row's length word includes it.
        line.push_back(0);
        Put16(cut, unsigned(line.size()));
        cut.insert(cut.end(), line.begin(), line.end());
    }

    // Palette file: 40-byte header, then red, green, blue words (0..255) per
    // entry, never straddling a 512-byte block.
    const auto& colors = bmp.GetPalette();
    pal.assign(40, 0);
    pal[0] = 'A';
    pal[1] = 'H';
    pal[2] = 0x00; // version 3.0
    pal[3] = 0x03;
    pal[6] = 10;   // file type: palette
    pal[7] = 0;    // sub type: palette
    // The highest index, not the count: 256 colours give 255, and an empty palette gives 0 instead
    // of wrapping around.
    const unsigned maxIndex = unsigned(std::max<std::size_t>(colors.size(), 1) - 1);
    pal[12] = std::uint8_t(maxIndex & 0xFF);
    pal[13] = std::uint8_t(maxIndex >> 8);
    // The maxima for red, green and blue, whose high bytes are already zero. With 255, ReadCut's
    // scaling leaves the values unchanged.
    for (int i = 0; i < 3; ++i)
        pal[std::size_t(14 + 2 * i)] = 255;
    std::memcpy(&pal[20], "Dr. Halo", 8);
    for (const RGBQUAD& q : colors) {
        // The same step as in ReadCut; the two must agree, or every colour after the first block
        // would be read from the wrong place.
        if (pal.size() % 512 > 512 - 6)
            pal.resize((pal.size() / 512 + 1) * 512, 0);
        Put16(pal, q.rgbRed);
        Put16(pal, q.rgbGreen);
        Put16(pal, q.rgbBlue);
    }
    const std::size_t total = pal.size();
    // The size is known only now that the padding is in: 256 colours come to 1584 bytes, stored as
    // 48 and 6.
    pal[4] = std::uint8_t(total & 0xFF);
    pal[5] = std::uint8_t((total >> 8) & 0xFF);
    return BITMAP_SUCCESS;
}

} // namespace codec
