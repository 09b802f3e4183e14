#include "platform/bitmap_qt.h"

#include <QPainter>

#include "platform/bitmap.h"

QImage BitmapImageView(const Bitmap& bmp)
{
    if (!bmp.IsAllocated() || bmp.GetBitsPerPixel() != 24)
        return QImage();
    return QImage(bmp.Data(), bmp.GetWidth(), bmp.GetHeight(), bmp.GetBytesPerLine(), QImage::Format_BGR888);
}

void DrawBitmap(QPainter& painter, const QRect& dst, const Bitmap& bmp, const QRect& src)
{
    const QImage image = BitmapImageView(bmp);
    if (image.isNull() || dst.isEmpty() || src.isEmpty())
        return;
    const bool smooth = painter.renderHints().testFlag(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(dst, image, src);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}
