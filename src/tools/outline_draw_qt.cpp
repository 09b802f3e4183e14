/*
 * Paints the pixels of an outline with a pattern brush and builds the striped image such a brush
 * can use. The QImage overload only opens a painter and passes on to the other one.
 */
#include "tools/outline_draw_qt.h"

#include <cstdlib>

void DrawOutlineSegments(QPainter& painter, const OutlineSegment* segments, int count, const QBrush& pattern,
                         QPainter::CompositionMode op)
{
    if (!segments || count <= 0)
        return;
    painter.save();
    painter.setCompositionMode(op);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < count; ++i) {
        const OutlineSegment& s = segments[i];
        // The + 1 keeps both ends in the fill: y from 10 to 3 gives top 3 and height 8, rows
        // 3..10. A segment of a single point also lands here, as one pixel.
        if (s.x1 == s.x2)
            painter.fillRect(QRect(s.x1, std::min(s.y1, s.y2), 1, std::abs(s.y2 - s.y1) + 1), pattern);
        else if (s.y1 == s.y2)
            painter.fillRect(QRect(std::min(s.x1, s.x2), s.y1, std::abs(s.x2 - s.x1) + 1, 1), pattern);
        else
            painter.drawLine(s.x1, s.y1, s.x2, s.y2);
    }
    painter.restore();
}

void DrawOutlineSegments(QImage& target, const OutlineSegment* segments, int count, const QBrush& pattern,
                         QPainter::CompositionMode op)
{
    QPainter painter(&target);
    DrawOutlineSegments(painter, segments, count, pattern, op);
}

QImage MakeMarqueePattern(int phase)
{
    QImage image(8, 8, QImage::Format_RGB32);
    // Brings negative phases into 0..7 too: -3 % 8 is -3 in C++, and adding 8 gives 5.
    const int p = ((phase % 8) + 8) % 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, ((x + y + p) & 7) < 4 ? 0xFFFFFFFFu : 0xFF000000u);
    return image;
}
