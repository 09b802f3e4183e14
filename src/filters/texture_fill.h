// The texture fill's relief shading: a texture, resized and tiled from the
// top-left corner, is read as a height map whose slopes shade the picture
// under a light from an azimuth and an elevation.
#pragma once

#include "platform/bitmap.h"

namespace filters {

struct TextureFillValues {
    int nAmbient = 30;         // 0..256
    double dAzimuth = 135.0;   // degrees, 0..360
    int nDepth = 10;           // 1..64
    double dElevation = 55.0;  // degrees, 1..90
    int nResize = 100;         // per cent of half the texture's size, 50..200
};

struct TextureLight {
    int lx = 0, ly = 0, lz = 0;
    int nz = 0;
    double dCompensation = 0; // sin(elevation)
};

// The light vector; the angles are turned into radians with 3.14, as the
// shading has always done. Depth below 1 counts as 1.
TextureLight ComputeTextureLight(double azimuth, double elevation, int depth);

// The texture at resize x size / 200 (nearest neighbour, 24 bits). False, out
// untouched, when the texture is empty or would become 0 pixels wide or high.
bool ResizeTexture(const Bitmap& texture, int resize, Bitmap& out);

// Shades source (24 bits) into out, which gets source's size. False, nothing
// written, for an empty source or texture, or a texture that the resize makes
// empty. Bright results saturate at 255.
bool RenderTextureFill(const Bitmap& source, const Bitmap& texture, const TextureFillValues& values, Bitmap& out);

} // namespace filters
