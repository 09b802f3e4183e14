// TGA files: our own reader of every kind it decodes.
#include "fuzz_budget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ReadAfterProbe(data, size, FILE_TGA, codec::ReadTga);
    return 0;
}
