// SGI files: our own reader, verbatim and run-length rows.
#include "fuzz_budget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ReadAfterProbe(data, size, FILE_SGI, codec::ReadSgi);
    return 0;
}
