// GIF files through our own reader: the first frame, its tables and its LZW
// codes. Only what the probe passes reaches the reader in the program (the
// probe finds the frame, so its size is the one the reader allocates).
#include "fuzz_budget.h"
#include "platform/codecs_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImageFileInfo probe;
    probe.format = FILE_GIF;
    if (codec::ProbeHeader(data, size, FILE_GIF, probe) != BITMAP_SUCCESS || !fuzz::Fits(probe.width, probe.height))
        return 0;
    Bitmap out;
    ImageFileInfo info = probe;
    codec::ReadGif(data, size, probe, out, info);
    return 0;
}
