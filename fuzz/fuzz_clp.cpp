// Clipboard files and the DIB inside them.
#include "fuzz_budget.h"
#include "platform/codecs_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz::WithinBudget(data, size, FILE_CLP))
        return 0;
    Bitmap out;
    ImageFileInfo info;
    codec::ReadClp(data, size, out, info);
    return 0;
}
