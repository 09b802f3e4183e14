// How the document reads, makes and writes its image.
#pragma once

#include <string>

class AtomicFile;
class Bitmap;
class CPaintImage;

// Loads a file into the image; shows its own Korean message on failure. The
// file is read off the window's thread (ReadUserFile): a slow one shows a
// progress window whose Cancel ends the open (false, and no message).
bool DocLoadImage(CPaintImage& image, const std::string& path);
// A new image of the given size; background 0 white, 1 black, 2 the current
// background colour; kind as the New Image dialog codes it.
bool DocCreateImage(CPaintImage& image, int width, int height, int background, int kind);
// Writes bitmap into file (created, not yet committed; CUT's colours into
// palette) in the format of the save table (format code, bits per pixel,
// quality factor). Returns 0 or more on success, a negative error code otherwise.
int DocWriteBitmap(const Bitmap& bitmap, AtomicFile& file, AtomicFile& palette, int formatCode, int bits, int quality);
