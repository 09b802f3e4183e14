// The program's art (bitmaps, cursors, icons) by kind and numeric id, from
// the compiled-in resources :/art/<kind>/<id>.svg or .png. Ids have one
// space per kind: bitmap 337 and cursor 337 are different pictures.
#pragma once

#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

#include "platform/wintypes.h"

namespace art_kind {
inline const QString kBitmap = QStringLiteral("bitmap");
inline const QString kCursor = QStringLiteral("cursor");
inline const QString kIcon = QStringLiteral("icon");
inline const QString kToolbar = QStringLiteral("toolbar"); // main toolbar buttons, by command id
} // namespace art_kind

// The application icon's id in the icon kind.
constexpr UINT kAppIconId = 128;

// The resource path of an art item (the .svg before the .png), or an empty
// string when there is none.
QString ArtPath(const QString& kind, UINT id);

// The picture at its own size, or at size when given (SVGs render sharp at
// any size). Pixels of colorKey become transparent, as the classic masked
// bitmaps drew them. A null image when the item is missing.
QImage LoadArtImage(const QString& kind, UINT id, const QSize& size = QSize(),
                    std::optional<QColor> colorKey = std::nullopt);
QPixmap LoadArtPixmap(const QString& kind, UINT id, const QSize& size = QSize(),
                      std::optional<QColor> colorKey = std::nullopt);
QIcon LoadArtIcon(const QString& kind, UINT id);

// A cursor from cursor art with its hot spot (negative: the centre); the
// fallback shape when the art is missing.
QCursor LoadArtCursor(UINT id, int hotX = -1, int hotY = -1, Qt::CursorShape fallback = Qt::ArrowCursor);
// The hand over something to click, and the open hand that drags a preview.
QCursor PointingHandCursor();
QCursor PreviewHandCursor();

// A main toolbar button's icon (24 and 16 pixels, a brighter one while the
// mouse is over it); an empty icon when the command has no picture.
QIcon LoadToolbarIcon(UINT command);
// An icon of the icon kind with crisp pixmaps at the usual sizes.
QIcon LoadAppIcon();

// Makes every pixel of key transparent.
QImage ApplyColorKey(const QImage& image, const QColor& key);
