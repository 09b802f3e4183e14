// JPEGs read as thumbnails: a progressive one's DC scans go through our own
// reader (libjpeg reads the headers, and whatever ours leaves to it).
#include "fuzz_budget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz::WithinBudget(data, size, FILE_JPEG))
        return 0;
    Bitmap out;
    ImageFileInfo info;
    for (int eighths : {1, 2})
        codec::ReadJpeg(data, size, out, info, eighths, fuzz::kPixelBudget * 8);
    return 0;
}
