// JPEGs read whole, as File > Open reads them (a large one with restart
// markers in bands on every core), and the header walk a preview makes
// with seeks when the headers run past the head it read.
#include <sys/mman.h>
#include <unistd.h>

#include "fuzz_budget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int fd = ::memfd_create("fuzz_jpeg", MFD_CLOEXEC);
    if (fd >= 0 && ::ftruncate(fd, 0) == 0 && ::pwrite(fd, data, size, 0) == ssize_t(size))
        codec::JpegHeadersOf(fd);
    if (!fuzz::WithinBudget(data, size, FILE_JPEG))
        return 0;
    Bitmap out;
    ImageFileInfo info;
    codec::ReadJpeg(data, size, out, info, 8, fuzz::kPixelBudget * 8);
    return 0;
}
