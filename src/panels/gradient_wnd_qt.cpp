/*
 * Draws a scrolling list of rows and turns left clicks and keys into signals. The owner fills the
 * names, images and selected row directly, and painting reads them afresh after recomputing the
 * scroll range, so a repaint is enough to show a change. The input handlers never write
 * m_nSelected: they emit a row, and the highlight moves when the owner stores it.
 */
#include "panels/gradient_wnd_qt.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "platform/fonts_qt.h"

CGradientWnd::CGradientWnd(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(MakeWindowsFont(QStringLiteral("MS Sans Serif"), 13));
    viewport()->setBackgroundRole(QPalette::Base);
}

void CGradientWnd::SetCellSize(int cx, int cy)
{
    // The stored height already includes the margin, and every row position is a multiple of it:
    // cy = 20 gives rows of 25 pixels.
    m_sizeCell = QSize(cx, cy + m_nMargin);
    UpdateScrollSizes();
}

void CGradientWnd::UpdateScrollSizes()
{
    const int total = static_cast<int>(m_arrNames.size()) * m_sizeCell.height();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, total - viewport()->height()));
    bar->setSingleStep(m_sizeCell.height());
    bar->setPageStep(m_sizeCell.height());
}

void CGradientWnd::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollSizes();
}

void CGradientWnd::paintEvent(QPaintEvent*)
{
    UpdateScrollSizes();
    QPainter p(viewport());
    const QPalette& pal = palette();
    const int right = viewport()->width();
    const int top = verticalScrollBar()->value();
    const int rows = static_cast<int>(m_arrNames.size());
    for (int i = 0; i < rows; ++i) {
        // With 25-pixel rows, margin 5 and scroll position 10, row 2 gets y = 50 + 2 - 10 = 42,
        // and its highlight box starts at 40.
        const int y = i * m_sizeCell.height() + m_nMargin / 2 - top;
        if (y + 22 < 0 || y - 2 > viewport()->height())
            continue;
        const bool lit = i == m_nSelected;
        p.setPen(lit ? pal.color(QPalette::Light) : pal.color(QPalette::Base));
        p.setBrush(lit ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
        p.drawRect(0, y - 2, right - 3, 23);
        // The owner fills names and images separately, so a row without an image yet shows its
        // name alone.
        if (i < static_cast<int>(m_imageList.size()))
            p.drawImage(2, y, m_imageList[i]);
        p.setPen(lit ? QColor(255, 255, 255) : pal.color(QPalette::Text));
        p.drawText(QRect(85, y + 1, right - 85, 19), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   m_arrNames[i]);
    }
}

void CGradientWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int y = event->position().toPoint().y() + verticalScrollBar()->value();
        emit RowClicked(RowFromY(y, m_sizeCell.height()));
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CGradientWnd::keyPressEvent(QKeyEvent* event)
{
    const int rows = static_cast<int>(m_arrNames.size());
    // The inner max guards the division against a zero row height; the outer one makes a page move
    // at least one row in a very low window.
    const int page = std::max(1, viewport()->height() / std::max(1, m_sizeCell.height()));
    int row = m_nSelected;
    switch (event->key()) {
    case Qt::Key_Up: row -= 1; break;
    case Qt::Key_Down: row += 1; break;
    case Qt::Key_PageUp: row -= page; break;
    case Qt::Key_PageDown: row += page; break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = rows - 1; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
    // Leaves before the clamp, whose upper bound would be -1 here, below its lower bound.
    if (rows == 0)
        return;
    row = std::clamp(row, 0, rows - 1);
    if (row != m_nSelected)
        emit RowChosen(row);
    // Reads m_nSelected again after the signal, so the view follows what the owner stored; if the
    // owner kept the old row, that one is scrolled into view.
    ScrollToRow(m_nSelected);
}

void CGradientWnd::ScrollToRow(int row)
{
    QScrollBar* bar = verticalScrollBar();
    const int top = row * m_sizeCell.height();
    const int bottom = top + m_sizeCell.height();
    // In a 100-pixel viewport at scroll 0, row 4 of 25-pixel rows spans 100 to 125, so the
    // position becomes 25.
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
}
