// Reading a picture the user chose (File > Open, a file dropped on the
// picture, the composite dialog's second picture): one read behind the one
// door (ReadUserFile), one decode, a placeable metafile sized at the
// screen's resolution.
#pragma once

#include <string>

#include "image/paint_image.h"
#include "platform/bitmap.h"

struct PictureRead {
    CPaintImage::LoadHead head = CPaintImage::LoadHead::Unreadable;
    // BITMAP_SUCCESS with 24-bit pixels, else why not (a head that is not
    // Ready gives its own code).
    int rc = BITMAP_ERROR_NO_MEMORY;
    Bitmap pixels;
    ImageSourceInfo info;
};

// Reads path off the window's thread, a slow read with its progress window.
// False when the user gave it up (nothing read).
bool ReadPicture(const std::string& path, PictureRead& out);

// The screen's pixels per inch a metafile is drawn at (96 when the screen
// does not say).
int ScreenDpiX();
int ScreenDpiY();
