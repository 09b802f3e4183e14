/*
 * Draws each overlay item in the overlay's own order, taking the raster operation and pen from its
 * patterned flag and the shape from its kind. The operations read what is already in the buffer,
 * so the view calls this last, after the picture, marquee and guides. Overlapping figures act on
 * each other: a pixel crossed by two plain lines returns to its first colour.
 */
#include "view/overlay_painter.h"

#include <QPainter>
#include <QPolygon>

#include "platform/wintypes_qt.h"
#include "tools/view_overlay.h"
#include "view/selection_marquee.h"

void PaintOverlayItems(QPainter& painter, const ViewOverlay& overlay, int phase)
{
    if (overlay.IsEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& [key, items] : overlay.Items()) {
        for (const OverlayItem& item : items) {
            if (item.patterned) {
                painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                painter.setPen(QPen(CSelectionMarquee::PatternBrush(phase), 1));
            } else {
                // This mode ignores the source colour; the white pen only selects which pixels are
                // inverted.
                painter.setCompositionMode(QPainter::RasterOp_NotDestination);
                painter.setPen(QPen(Qt::white, 1));
            }
            painter.setBrush(Qt::NoBrush);
            switch (item.kind) {
            case OverlayItem::Line:
                // A line with fewer than two points draws nothing, and points past the second are
                // ignored.
                if (item.points.size() >= 2)
                    painter.drawLine(item.points[0].x, item.points[0].y, item.points[1].x, item.points[1].y);
                break;
            case OverlayItem::Polyline:
            case OverlayItem::Polygon: {
                QPolygon poly;
                for (const CPoint& p : item.points)
                    poly << ToQPoint(p);
                if (item.kind == OverlayItem::Polygon)
                    painter.drawPolygon(poly);
                else
                    painter.drawPolyline(poly);
                break;
            }
            case OverlayItem::Rect: {
                const QRect r = ToQRect(item.rect).normalized();
                // A one-pixel pen covers one pixel more than the size given, so a 10 by 6
                // rectangle is passed as 9 by 5 and its outline stays inside.
                if (r.width() > 0 && r.height() > 0)
                    painter.drawRect(r.adjusted(0, 0, -1, -1));
                break;
            }
            case OverlayItem::Ellipse: {
                const QRect r = ToQRect(item.rect).normalized();
                if (r.width() > 0 && r.height() > 0)
                    painter.drawEllipse(r.adjusted(0, 0, -1, -1));
                break;
            }
            case OverlayItem::FillRect:
                painter.setPen(Qt::NoPen);
                // White makes both modes invert: XOR with 255 turns 200 into 55, just as NOT does.
                painter.fillRect(ToQRect(item.rect).normalized(), Qt::white);
                break;
            }
        }
    }
    painter.restore();
}
