// The run-length codes of 4- and 8-bit DIBs behind a fixed, valid header, so
// every input reaches the decoder. The first bytes choose the kind and size.
#include <algorithm>

#include "platform/codecs_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const bool four = data[0] & 1;
    const unsigned w = 1 + data[1], h = 1 + data[2];
    std::vector<std::uint8_t> dib;
    codec::Put32(dib, 40);
    codec::Put32(dib, w);
    codec::Put32(dib, h);
    codec::Put16(dib, 1);
    codec::Put16(dib, four ? 4 : 8);
    codec::Put32(dib, four ? 2 : 1);
    codec::Put32(dib, 0);
    codec::Put32(dib, 0);
    codec::Put32(dib, 0);
    codec::Put32(dib, 2);
    codec::Put32(dib, 0);
    dib.insert(dib.end(), {0, 0, 0, 0, 255, 255, 255, 0});
    dib.insert(dib.end(), data + 3, data + size);
    Bitmap out;
    static_cast<void>(out.ConvertFromDIB(dib.data(), dib.size())); // a refusal is as good as a picture
    return 0;
}
