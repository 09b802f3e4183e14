// Clipboard DIBs, as another program puts them there.
#include "platform/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bitmap out;
    if (out.ConvertFromDIB(data, size) == BITMAP_SUCCESS) {
        std::vector<std::uint8_t> back;
        static_cast<void>(out.ConvertToDIB(back)); // only that it neither crashes nor overreads
    }
    return 0;
}
