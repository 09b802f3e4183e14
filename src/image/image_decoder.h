// How the image object reaches the file decoder and the metafile header.
// Kept apart so the codec layer can change behind it and tests can install
// a decoder of their own.
#pragma once

#include <functional>
#include <string>

#include "image/paint_image.h"
#include "platform/bitmap.h"
#include "platform/file_name.h"

// Decodes path into 24-bit blue-green-red rows and reports what the file
// stores. Returns BITMAP_SUCCESS or a negative error code; never throws.
using ImageFileDecoder = std::function<int(const std::string& path, Bitmap& pixels, ImageSourceInfo& info)>;

int DecodeImageFile(const std::string& path, Bitmap& pixels, ImageSourceInfo& info);
// Installs a decoder (tests); an empty one restores the built-in decoder.
void SetImageFileDecoder(ImageFileDecoder decoder);


// Scales a bitmap to width x height (plain resize, as metafiles are sized).
int ScaleBitmap(Bitmap& bmp, int width, int height);
