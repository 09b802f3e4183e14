/*
 * Lets a caller-supplied function draw the panel, or leaves the plain background when none is set.
 */
#include "controls/panel_placeholder.h"

#include <QPainter>

void CPanelPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (m_paint)
        m_paint(p, rect());
}
