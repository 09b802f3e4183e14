// BMP files and packed DIBs (with or without the file header).
#include "platform/codecs_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bitmap out;
    ImageFileInfo info;
    codec::ReadBmp(data, size, out, info);
    return 0;
}
