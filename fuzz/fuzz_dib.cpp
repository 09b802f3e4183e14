// Clipboard DIBs, as another program puts them there.
#include "fuzz_budget.h"
#include "platform/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The sides as the packed header has them (no file header to skip here).
    const codec::Reader r{data, size};
    const bool core = r.U32(0) == 12;
    if (!fuzz::Fits(core ? r.U16(4) : std::int32_t(r.U32(4)), core ? std::int16_t(r.U16(6)) : std::int32_t(r.U32(8))))
        return 0;
    Bitmap out;
    if (out.ConvertFromDIB(data, size) == BITMAP_SUCCESS) {
        std::vector<std::uint8_t> back;
        static_cast<void>(out.ConvertToDIB(back)); // only that it neither crashes nor overreads
    }
    return 0;
}
