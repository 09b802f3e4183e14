// SGI files: our own reader, verbatim and run-length rows, after the header
// probe as the Open path runs it.
#include "fuzz_budget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImageFileInfo probe;
    probe.format = FILE_SGI;
    if (codec::ProbeHeader(data, size, FILE_SGI, probe) != BITMAP_SUCCESS || !fuzz::Fits(probe.width, probe.height))
        return 0;
    Bitmap out;
    ImageFileInfo info = probe;
    codec::ReadSgi(data, size, probe, out, info);
    return 0;
}
