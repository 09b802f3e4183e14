// A pixel block of the stroke engines and small vector helpers.
#pragma once

#include <memory>

#include "platform/wintypes.h"

struct PixelBuffer {
    int nBytesPerPixel = 0;
    int nWidth = 0;
    int nHeight = 0;
    int nX = 0;
    int nY = 0;
    std::unique_ptr<BYTE[]> pData; // nWidth * nHeight * nBytesPerPixel bytes
};

// A new block with its data allocated and not cleared; previous is neither
// read nor freed (its owner frees it). Null for a non-positive size.
std::unique_ptr<PixelBuffer> AllocPixelBuffer(const PixelBuffer* previous, int bytesPerPixel, int x, int y, int width, int height);
// sqrt(v[0]^2 + v[1]^2)
double VectorLength(const double* v);
double VectorDot(const double* a, const double* b);
// Writes the four bytes of pixel count times.
void FillPixels32(BYTE* dst, const BYTE* pixel, int count);
