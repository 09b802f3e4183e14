// The one bridge between Bitmap and Qt painting. A 24-bit Bitmap's rows
// already are QImage::Format_BGR888 rows, so Qt reads and paints them in
// place: no conversion, no copy.
#pragma once

#include <QImage>
#include <QRect>

#include <functional>

#include "platform/bitmap.h"

class QPainter;

// A QImage over the pixels of a 24-bit bitmap (or of part of it, clipped to
// the bitmap), sharing its rows. Valid while the bitmap lives and keeps its
// size; a null image for other depths, no pixels or an empty part. The const
// form is read-only: Qt copies before anything writes to it.
QImage BitmapImageView(const Bitmap& bmp);
QImage BitmapImageView(const Bitmap& bmp, const QRect& part);
QImage BitmapImageView(Bitmap& bmp);

// An independent copy, for the clipboard and other owners; null for other
// depths than 24.
QImage BitmapToImage(const Bitmap& bmp);

// Runs draw with a painter on the bitmap's own rows (text, shapes), so the
// strokes land in the bitmap. False when the bitmap is not 24-bit.
bool PaintIntoBitmap(Bitmap& bmp, const std::function<void(QPainter&)>& draw);

// Draws the src rectangle of bmp stretched into dst, nearest neighbour (no
// smoothing), as a zoomed preview shows pixels.
void DrawBitmap(QPainter& painter, const QRect& dst, const Bitmap& bmp, const QRect& src);
