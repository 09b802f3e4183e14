// PCX and DCX pictures through our own reader (as one format or the other by
// the first byte), whatever the probe makes of them.
#include "fuzz_budget.h"
#include "platform/codecs_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int format = size > 0 && data[0] == 0x0A ? FILE_PCX : FILE_DCX;
    ImageFileInfo probe;
    probe.format = format;
    codec::ProbeHeader(data, size, format, probe);
    if (!fuzz::Fits(probe.width, probe.height))
        return 0;
    Bitmap out;
    ImageFileInfo info = probe;
    codec::ReadPcx(data, size, format, probe, out, info);
    return 0;
}
