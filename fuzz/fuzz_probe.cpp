// Format sniffing and the header probe of every format.
#include "platform/codecs_internal.h"

// Probes the input as whatever DetectFormat makes of it under each extension hint, then as each
// listed format in turn, so a probe is reached even by bytes that sniffing would give to another
// format.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const kExts[] = {"", "bmp", "cut", "tga", "pct", "mac", "wmf", "dib"};
    for (const char* ext : kExts) {
        const int format = codec::DetectFormat(data, size, ext);
        ImageFileInfo info;
        info.format = format;
        codec::ProbeHeader(data, size, format, info);
    }
    for (int format : {FILE_PNG, FILE_GIF, FILE_PCX, FILE_DCX, FILE_TGA, FILE_TIF, FILE_PSD, FILE_SGI, FILE_JPEG,
                       FILE_CUT, FILE_ICO, FILE_WPG, FILE_PCT, FILE_BMP, FILE_DIB, FILE_CLP, FILE_MSP, FILE_EPS}) {
        // Fresh for each format, so no probe starts from another's results.
        ImageFileInfo info;
        info.format = format;
        codec::ProbeHeader(data, size, format, info);
        codec::DeclaredPicturesOf(data, size, format, info);
    }
    return 0;
}
