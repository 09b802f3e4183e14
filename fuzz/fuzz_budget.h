// The pixel budget of the fuzz targets that decode: an input whose header
// declares a larger picture is passed over. Clearing and decoding a picture
// of this many pixels takes a fraction of a second under the sanitizers,
// so no clean input comes near libFuzzer's timeout; larger pictures, legal
// or forged, are the bomb tests' work, in the ordinary build.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/codecs_internal.h"

namespace fuzz {

constexpr std::int64_t kPixelBudget = std::int64_t(1) << 22;

// Sides as a header gives them (negative for a picture stored top down).
inline bool Fits(std::int64_t w, std::int64_t h)
{
    const std::uint64_t a = std::uint64_t(std::llabs(w)), b = std::uint64_t(std::llabs(h));
    return a == 0 || b <= std::uint64_t(kPixelBudget) / a;
}

// The size the format's header probe reads, as its decoder reads it too.
inline bool WithinBudget(const std::uint8_t* data, std::size_t size, int format)
{
    ImageFileInfo info;
    info.format = format;
    codec::ProbeHeader(data, size, format, info);
    return Fits(info.width, info.height);
}

// The header probe as the Open path runs it before a decoder: a refused
// header, or a size it gives past the program's limit, goes no further
// (nor does one past the budget).
inline bool Probed(const std::uint8_t* data, std::size_t size, int format, ImageFileInfo& probe)
{
    probe.format = format;
    if (codec::ProbeHeader(data, size, format, probe) != BITMAP_SUCCESS)
        return false;
    if ((probe.width || probe.height) && !codec::SizeOk(probe.width, probe.height))
        return false;
    return Fits(probe.width, probe.height);
}

// One of our readers that take the probe on the bytes, after the header probe.
using ProbedReader = int (*)(const std::uint8_t*, std::size_t, const ImageFileInfo&, Bitmap&, ImageFileInfo&);
inline void ReadAfterProbe(const std::uint8_t* data, std::size_t size, int format, ProbedReader read)
{
    ImageFileInfo probe;
    if (!Probed(data, size, format, probe))
        return;
    Bitmap out;
    ImageFileInfo info = probe;
    read(data, size, probe, out, info);
}

} // namespace fuzz
