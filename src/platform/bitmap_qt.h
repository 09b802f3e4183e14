// The one bridge between the core Bitmap and Qt painting.
#pragma once

#include <QImage>
#include <QRect>

class Bitmap;
class QPainter;

// A QImage over a 24-bit bitmap's rows, without a copy: valid while the bitmap
// lives and keeps its size. A null image for other depths or no pixels.
QImage BitmapImageView(const Bitmap& bmp);

// Draws the src rectangle of bmp stretched into dst, nearest neighbour (no
// smoothing), as a zoomed preview shows pixels.
void DrawBitmap(QPainter& painter, const QRect& dst, const Bitmap& bmp, const QRect& src);
