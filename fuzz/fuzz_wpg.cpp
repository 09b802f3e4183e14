// WordPerfect graphics: the record walk that checks a file (records inside
// it, the end record present, the resolution) before anything decodes it,
// then our own reader of level 1 bitmaps, whatever the walk made of it.
#include "fuzz_budget.h"
#include "platform/codecs_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImageFileInfo info;
    info.format = FILE_WPG;
    codec::ProbeHeader(data, size, FILE_WPG, info);
    // (The reader takes the first bitmap's size, which the walk reports.)
    if (info.width > 0 && fuzz::Fits(info.width, info.height)) {
        Bitmap out;
        ImageFileInfo read = info;
        codec::ReadWpg(data, size, info, out, read);
    }
    return 0;
}
