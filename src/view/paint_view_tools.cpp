// What the utility tools ask of the view beyond painting: scroll bars, zoom
// at a point, rulers and where the pointer is.
#include <QCursor>
#include <QScrollBar>

#include "view/paint_view.h"

bool CPaintView::HasScrollBar(int bar) const
{
    const QScrollBar* sb = bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar();
    return sb->maximum() > sb->minimum();
}

void CPaintView::ZoomAtClientPoint(BOOL zoomIn, CPoint client) { ZoomAtPoint(zoomIn, client.x, client.y); }

void CPaintView::RefreshViewRulers() { RefreshRulers(); }

bool CPaintView::IsCursorInClient() const
{
    return viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos()));
}
