// TIFF files as File > Open reads them after the header probe: our own
// reader for the kinds it takes (8-bit strips), the library for the rest
// (tiles, other depths, alpha, CMYK), read out into the picture by our code.
#include "fuzz_budget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImageFileInfo probe;
    if (!fuzz::Probed(data, size, FILE_TIF, probe))
        return 0;
    Bitmap out;
    ImageFileInfo info = probe;
    if (codec::ReadTiff(data, size, probe, out, info) == BITMAP_ERROR_NOT_SUPPORTED) {
        out.Free();
        info = probe;
        codec::ReadMagick(data, size, FILE_TIF, probe, out, info, fuzz::kPixelBudget);
    }
    return 0;
}
