// Pieces of the view's drag and drop that tests reach: turning dropped data
// into a picture, and the seam that runs a drag out of the view.
#pragma once

#include <functional>

#include <Qt>

#include "platform/bitmap.h"

class QImage;
class QMimeData;

// A 24-bit picture of a Qt image; an empty bitmap for a null image,
// std::bad_alloc when there is no room for the copy.
Bitmap BitmapFromImage(const QImage& image);

// The picture dropped data carries: the first local file (read off the
// window's thread as File > Open reads; a metafile sized at the screen's
// resolution), else image data, else a packed DIB or BMP file ("image/bmp").
// Bounds-checked; an empty bitmap when none can be read or the user gave the
// read up, std::bad_alloc when there is no room for it.
Bitmap PictureFromMimeData(const QMimeData* data);

// Runs a drag out of the view; tests replace it (the real one blocks until
// the drop).
using ImageDragRunner = std::function<Qt::DropAction(QMimeData* data)>;
void SetImageDragRunner(ImageDragRunner runner);
