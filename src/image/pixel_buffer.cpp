/*
 * Allocates pixel blocks that carry their own position and size, and supplies two-component vector
 * math and a fill for four-byte pixels.
 */
#include "image/pixel_buffer.h"

#include <cmath>
#include <cstring>
#include <new>

std::unique_ptr<PixelBuffer> AllocPixelBuffer(const PixelBuffer*, int bytesPerPixel, int x, int y, int width, int height)
{
    if (bytesPerPixel <= 0 || width <= 0 || height <= 0)
        return nullptr;
    auto buf = std::make_unique<PixelBuffer>();
    buf->nBytesPerPixel = bytesPerPixel;
    buf->nWidth = width;
    buf->nHeight = height;
    buf->nX = x;
    buf->nY = y;
    // Widening width to size_t first keeps the whole product out of int arithmetic; nothrow turns
    // a failed data allocation into the null tested next.
    buf->pData.reset(new (std::nothrow) BYTE[std::size_t(width) * height * bytesPerPixel]);
    if (!buf->pData)
        return nullptr;
    return buf;
}

double VectorLength(const double* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1]);
}

double VectorDot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1];
}

void FillPixels32(BYTE* dst, const BYTE* pixel, int count)
{
    for (int i = 0; i < count; ++i, dst += 4)
        std::memcpy(dst, pixel, 4);
}
