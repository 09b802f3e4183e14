// Colour reduction behind Bitmap::ColorRes: the fixed palettes, the optimised
// (median cut) palette and the mapping of 24-bit pixels onto a palette with
// one of the dither methods. Deterministic: the same input gives the same bits.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"

namespace colorres {

// The palette flags choose among these (see CRF_* in bitmap.h).
std::vector<RGBQUAD> FixedPalette(int bits);    // 1: black, white; 4: 16 standard; 8: system + cube + greys
std::vector<RGBQUAD> WebPalette();              // the 6x6x6 cube (216 entries)
// Up to maxColors colours for the 24-bit rows of src: the image's own colours
// when there are no more than maxColors of them, else median cut. Sorted by
// brightness.
std::vector<RGBQUAD> OptimizedPalette(const Bitmap& src24, int maxColors);

// Maps the 24-bit src onto palette (the first `entries` are searched) into a
// bitmap of bits (1, 4, 8) with dither (one of the CRF_*DITHERING values).
int MapToPalette(const Bitmap& src24, const std::vector<RGBQUAD>& palette, int entries, int bits,
                 std::uint32_t dither, Bitmap& out);

// The error diffusion runs on no more threads than the machine has idle
// cores; tests that compare thread counts turn that off to get them all.
void SetWavefrontFollowsLoad(bool follow);

} // namespace colorres
