// WordPerfect graphics: the record walk that checks a file (records inside
// it, the end record present, the resolution) before the library decodes it.
#include "platform/codecs_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImageFileInfo info;
    info.format = FILE_WPG;
    codec::ProbeHeader(data, size, FILE_WPG, info);
    return 0;
}
