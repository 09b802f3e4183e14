// Indexed pictures as our readers of the library's formats give them.
#include <algorithm>

#include "platform/codecs_internal.h"

namespace codec {

// Stores rows of one-byte colour indices as a 1, 4 or 8 bit bitmap. The constructor fixes the
// depth from the colour count and the stored depth, and both Create and PackIndices rely on it. So
// Create makes the bitmap first, then PackIndices fills its rows.
IndexedPicture::IndexedPicture(const std::vector<RGBQUAD>& colours, int storedBits) : m_colours(colours)
{
    const std::size_t n = m_colours.size();
    // Both limits must hold: 17 colours stored at 4 bits need 8.
    m_bits = n <= 2 && storedBits <= 1 ? 1 : n <= 16 && storedBits <= 4 ? 4 : 8;
}

int IndexedPicture::Create(Bitmap& out, int w, int h) const
{
    // The table is always full size: 5 colours at 4 bits leave 11 black entries.
    std::vector<RGBQUAD> table(std::size_t(1) << m_bits, RGBQUAD{0, 0, 0, 0});
    std::copy_n(m_colours.begin(), std::min(m_colours.size(), table.size()), table.begin());
    return out.Create(w, h, m_bits, table.data(), int(table.size()));
}

bool IndexedPicture::PackIndices(std::uint8_t* idx, int w, std::uint8_t* row) const
{
    const unsigned colours = unsigned(m_colours.size());
    bool inside = true;
    for (int x = 0; x < w; ++x) {
        if (idx[x] >= colours) {
            // Changed in the caller's buffer before packing, since a larger value would spill into
            // neighbouring pixels' bits.
            idx[x] = 0;
            inside = false;
        }
    }
    switch (m_bits) {
    case 8: std::copy_n(idx, w, row); break;
    case 4:
        for (int x = 0; x + 1 < w; x += 2)
            *row++ = std::uint8_t(idx[x] << 4 | idx[x + 1]);
        if (w & 1)
            *row = std::uint8_t(idx[w - 1] << 4);
        break;
    default: {
        int x = 0;
        for (; x + 8 <= w; x += 8)
            *row++ = std::uint8_t(idx[x] << 7 | idx[x + 1] << 6 | idx[x + 2] << 5 | idx[x + 3] << 4 |
                                  idx[x + 4] << 3 | idx[x + 5] << 2 | idx[x + 6] << 1 | idx[x + 7]);
        if (x < w) {
            unsigned b = 0;
            // Leftover pixels fill from the top bit: 1, 0, 1 gives 0xA0.
            for (int i = 0; x + i < w; ++i)
                b |= unsigned(idx[x + i]) << (7 - i);
            *row = std::uint8_t(b);
        }
    }
    }
    return inside;
}

void IndexedPicture::Tell(const ImageFileInfo& probe, ImageFileInfo& info) const
{
    // (The library's reads of these formats never call a picture grey.)
    if (!probe.hasPalette) {
        info.hasPalette = true;
        info.paletteColors = int(m_colours.size());
    }
}

} // namespace codec
