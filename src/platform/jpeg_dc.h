// The eighth-a-side picture of a progressive JPEG from its DC scans alone.
// At that scale libjpeg's picture is one value per block wherever no colour
// channel is scaled up from finer coefficients, so the AC scans (most of the
// file) need not be decoded, nor the whole picture's coefficients kept.
#pragma once

#include <cstddef>
#include <cstdint>

struct jpeg_decompress_struct;
class Bitmap;

namespace codec {

// Decodes the progressive JPEG in data whose headers cinfo has read (set to
// an eighth a side, no smoothing, plain upsampling) into out, already made
// at cinfo's output size: the bytes libjpeg gives. The AC scans are passed
// over and the file walked to its end marker. False, out's pixels undefined,
// for every file this does not read as libjpeg would (not progressive,
// arithmetic coding, a colour channel scaled up from finer coefficients, a
// space other than grey or YCbCr, damaged or cut short): libjpeg reads those.
bool ReadJpegDcScans(const std::uint8_t* data, std::size_t size, const jpeg_decompress_struct& cinfo, Bitmap& out);

} // namespace codec
