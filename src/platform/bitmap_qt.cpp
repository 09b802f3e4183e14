/*
 * Wraps the rows of 24-bit bitmaps in QImage views and builds copying, painting and drawing on
 * them. A bitmap that cannot be wrapped gives a null view, which becomes a null copy, false or no
 * drawing. Whether the bitmap is const picks a read-only or a writable view.
 */
#include "platform/bitmap_qt.h"

#include <QPainter>

namespace {

bool Paintable(const Bitmap& bmp) { return bmp.IsAllocated() && bmp.GetBitsPerPixel() == 24; }

} // namespace

QImage BitmapImageView(const Bitmap& bmp)
{
    if (!Paintable(bmp))
        return QImage();
    return QImage(bmp.Data(), bmp.GetWidth(), bmp.GetHeight(), bmp.GetBytesPerLine(), QImage::Format_BGR888);
}

QImage BitmapImageView(const Bitmap& bmp, const QRect& part)
{
    if (!Paintable(bmp))
        return QImage();
    const QRect r = part.intersected(QRect(0, 0, bmp.GetWidth(), bmp.GetHeight()));
    if (r.isEmpty())
        return QImage();
    // Left 10 starts 30 bytes into the row; the stride stays the whole bitmap's, so each step
    // still lands one row down.
    return QImage(bmp.RowPtr(r.top()) + std::size_t(r.left()) * 3, r.width(), r.height(), bmp.GetBytesPerLine(),
                  QImage::Format_BGR888);
}

QImage BitmapImageView(Bitmap& bmp)
{
    if (!Paintable(bmp))
        return QImage();
    return QImage(bmp.Data(), bmp.GetWidth(), bmp.GetHeight(), bmp.GetBytesPerLine(), QImage::Format_BGR888);
}

QImage BitmapToImage(const Bitmap& bmp) { return BitmapImageView(bmp).copy(); }

bool PaintIntoBitmap(Bitmap& bmp, const std::function<void(QPainter&)>& draw)
{
    // The non-const bmp picks the writable view; a read-only one would detach and lose the
    // strokes.
    QImage target = BitmapImageView(bmp);
    if (target.isNull())
        return false;
    QPainter painter(&target);
    draw(painter);
    painter.end();
    // Painting must have gone into the bitmap's own rows, not into a detached copy.
    return target.constBits() == bmp.Data();
}

void DrawBitmap(QPainter& painter, const QRect& dst, const Bitmap& bmp, const QRect& src)
{
    const QImage image = BitmapImageView(bmp);
    if (image.isNull() || dst.isEmpty() || src.isEmpty())
        return;
    // Kept so the caller's painter gets its own setting back.
    const bool smooth = painter.renderHints().testFlag(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(dst, image, src);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}
