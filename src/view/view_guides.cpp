// The document's guides drawn over the view, after the image and the
// marching ants, while the view's window has rulers (shown or hidden).
#include <QPainter>

#include "platform/wintypes_qt.h"
#include "view/paint_view.h"
#include "view/view_shell_hooks.h"

void CPaintView::PaintGuides(QPainter& painter, const QRect& dirty)
{
    COLORREF color = 0;
    if (!m_pDoc || !CurrentViewShellHooks().GetGuideColor(this, &color))
        return;
    const CPoint scroll = GetScrollPosition();
    painter.save();
    painter.setPen(QPen(ToQColor(color), 1));
    // Guides are kept in view logical coordinates: they move with the scroll.
    for (int v : m_pDoc->m_guidesHorz) {
        const int y = v - scroll.y;
        if (y >= dirty.top() && y <= dirty.bottom())
            painter.drawLine(dirty.left(), y, dirty.right(), y);
    }
    for (int v : m_pDoc->m_guidesVert) {
        const int x = v - scroll.x;
        if (x >= dirty.left() && x <= dirty.right())
            painter.drawLine(x, dirty.top(), x, dirty.bottom());
    }
    painter.restore();
}
