// PSD files as File > Open reads them after the header probe: the layers
// and masks the header declares set the library's limits, its reader
// decodes, and our code reads the picture out (grey, indexed, CMYK, alpha
// over white).
#include "fuzz_budget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImageFileInfo probe;
    if (!fuzz::Probed(data, size, FILE_PSD, probe))
        return 0;
    // Layers larger than the picture are the bomb tests' work as well.
    const codec::DeclaredPictures declared = codec::DeclaredPicturesOf(data, size, FILE_PSD, probe);
    if (!fuzz::Fits(declared.width, declared.height) || declared.pixels > std::uint64_t(fuzz::kPixelBudget))
        return 0;
    Bitmap out;
    ImageFileInfo info = probe;
    codec::ReadMagick(data, size, FILE_PSD, probe, out, info, fuzz::kPixelBudget);
    return 0;
}
