// MacPaint files, plain or in a MacBinary wrapper.
#include "platform/codecs_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bitmap out;
    ImageFileInfo info;
    codec::ReadMacPaint(data, size, out, info);
    return 0;
}
