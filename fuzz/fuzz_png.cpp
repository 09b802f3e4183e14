// PNG files: as they come, and with every chunk's CRC made right, so the
// mutations reach the image data that the reader decodes itself.
#include <zlib.h>

#include <vector>

#include "fuzz_budget.h"
#include "platform/codecs_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // (The sides as the header has them, whatever the probe makes of the rest.)
    const codec::Reader head{data, size};
    if (!fuzz::Fits(head.B32(16), head.B32(20)))
        return 0;
    Bitmap out;
    ImageFileInfo info;
    codec::ReadPng(data, size, 8, out, info);

    std::vector<std::uint8_t> b(data, data + size);
    const codec::Reader r{b.data(), b.size()};
    for (std::size_t p = 8; r.Has(p, 12);) {
        const std::size_t len = r.B32(p);
        if (!r.Has(p + 8, len + 4))
            break;
        const std::uint32_t crc = std::uint32_t(crc32(0, b.data() + p + 4, unsigned(len + 4)));
        for (int i = 0; i < 4; ++i)
            b[p + 8 + len + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
        p += 12 + len;
    }
    codec::ReadPng(b.data(), b.size(), 8, out, info);
    return 0;
}
