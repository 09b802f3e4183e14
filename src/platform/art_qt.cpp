/*
 * Looks up compiled-in pictures by kind and numeric id and hands them out as Qt images, pixmaps,
 * icons and cursors. Each lookup starts in ArtPath, which registers the resources before it
 * searches them. LoadArtImage decodes what was found, and the pixmap, cursor and sized icon
 * loaders build on it, while LoadArtIcon gives the path straight to QIcon. Missing art comes back
 * as a null or empty object, except that a cursor falls back to a stock shape.
 */
#include "platform/art_qt.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

// The art is compiled into the static UI library, whose resource object the
// linker keeps only when something refers to it. Every art lookup comes
// through here, so the registration happens once for everyone.
static void InitArtResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(paint_art);
        return true;
    }();
    (void)done;
}

QString ArtPath(const QString& kind, UINT id)
{
    InitArtResources();
    for (const char* ext : {"svg", "png"}) {
        const QString path = QStringLiteral(":/art/%1/%2.%3").arg(kind).arg(id).arg(QLatin1String(ext));
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

QImage ApplyColorKey(const QImage& image, const QColor& key)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // The key is compared without its alpha, and only fully opaque pixels can match, so a half
    // transparent edge pixel of the key colour stays.
    const QRgb k = key.rgb() & 0xFFFFFFu;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] & 0xFFFFFFu) == k && qAlpha(row[x]) == 255)
                row[x] = 0;
    }
    return out;
}

QImage LoadArtImage(const QString& kind, UINT id, const QSize& size, std::optional<QColor> colorKey)
{
    const QString path = ArtPath(kind, id);
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    // The size must be set before read(): an SVG is then drawn at that size instead of being
    // stretched afterwards.
    if (size.isValid() && !size.isEmpty())
        reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (colorKey)
        image = ApplyColorKey(image, *colorKey);
    return image;
}

QPixmap LoadArtPixmap(const QString& kind, UINT id, const QSize& size, std::optional<QColor> colorKey)
{
    return QPixmap::fromImage(LoadArtImage(kind, id, size, colorKey));
}

QIcon LoadArtIcon(const QString& kind, UINT id)
{
    const QString path = ArtPath(kind, id);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

QCursor LoadArtCursor(UINT id, int hotX, int hotY, Qt::CursorShape fallback)
{
    const QImage image = LoadArtImage(art_kind::kCursor, id);
    if (image.isNull())
        return QCursor(fallback);
    // A negative hot spot means the middle: an image 32 wide gives x = 16.
    const int x = hotX < 0 ? image.width() / 2 : hotX;
    const int y = hotY < 0 ? image.height() / 2 : hotY;
    return QCursor(QPixmap::fromImage(image), x, y);
}

QCursor PointingHandCursor() { return LoadArtCursor(905, 5, 1, Qt::PointingHandCursor); }
QCursor PreviewHandCursor() { return LoadArtCursor(904, 8, 8, Qt::OpenHandCursor); }

QIcon LoadToolbarIcon(UINT command)
{
    QIcon icon;
    // Both sizes must load; one missing picture gives an empty icon.
    for (int size : {24, 16}) {
        const QPixmap pm = LoadArtPixmap(art_kind::kToolbar, command, QSize(size, size));
        if (pm.isNull())
            return QIcon();
        icon.addPixmap(pm, QIcon::Normal);
    }
    QPixmap hot = LoadArtPixmap(art_kind::kToolbar, command, QSize(24, 24));
    QPainter p(&hot);
    // SourceAtop keeps the picture's own alpha, so the faint white brightens the drawing and
    // leaves transparent surroundings clear.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(hot.rect(), QColor(255, 255, 255, 40));
    p.end();
    icon.addPixmap(hot, QIcon::Active);
    return icon;
}

QIcon LoadAppIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 256}) {
        const QPixmap pm = LoadArtPixmap(art_kind::kIcon, kAppIconId, QSize(size, size));
        if (!pm.isNull())
            icon.addPixmap(pm);
    }
    return icon;
}
