// CUT pictures with their palette file: the first two bytes say how much of
// the rest is the palette.
#include <algorithm>

#include "fuzz_budget.h"
#include "platform/codecs_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t palBytes = std::min<std::size_t>(size - 2, std::size_t(data[0]) | (std::size_t(data[1]) << 8));
    if (!fuzz::WithinBudget(data + 2 + palBytes, size - 2 - palBytes, FILE_CUT))
        return 0;
    const std::vector<std::uint8_t> pal(data + 2, data + 2 + palBytes);
    Bitmap out;
    ImageFileInfo info;
    codec::ReadCut(data + 2 + palBytes, size - 2 - palBytes, palBytes ? &pal : nullptr, out, info);
    return 0;
}
