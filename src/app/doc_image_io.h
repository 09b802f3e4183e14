// How the document reads, makes and writes its image. Reading and writing are
// PLACEHOLDERS until the image's LoadFromFile and the codec layer's
// SaveBitmapFile are in: they go through Magick++ directly. The document
// calls only these three functions.
#pragma once

#include <string>

class Bitmap;
class CPaintImage;

// Loads a file into the image's displayed and base bitmaps (24-bit). Shows
// its own Korean message on failure. TRUE on success.
bool DocLoadImage(CPaintImage& image, const std::string& path);
// A new image of the given size; background 0 white, 1 black, 2 the current
// background colour; kind as the New Image dialog codes it.
bool DocCreateImage(CPaintImage& image, int width, int height, int background, int kind);
// Writes bitmap to path in the format of the save table (format code, bits
// per pixel, quality). Returns 0 on success, a negative error code otherwise.
int DocWriteBitmap(const Bitmap& bitmap, const std::string& path, int formatCode, int bits, int quality);
