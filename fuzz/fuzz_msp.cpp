// Microsoft Paint files, both versions.
#include "platform/codecs_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bitmap out;
    ImageFileInfo info;
    codec::ReadMsp(data, size, out, info);
    return 0;
}
