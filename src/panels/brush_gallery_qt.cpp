#include "panels/brush_gallery_qt.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include "models/brush_library.h"
#include "panels/dlg_brush_tip_qt.h"
#include "models/thumb_grid.h"

CBrushWnd::CBrushWnd(BrushLibrary& library, QWidget* parent) : QAbstractScrollArea(parent), m_library(library)
{
    setFrameShape(QFrame::Box);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(brush_gallery::kCell);
    m_runTipEditor = [this]() -> std::optional<BrushTip> {
        CDlgBrushTip dlg(window());
        if (dlg.exec() != QDialog::Accepted)
            return std::nullopt;
        return dlg.MakeBrushTip();
    };
}

int CBrushWnd::TipCount() const { return int(m_library.m_listTips.size()); }

int CBrushWnd::Columns() const
{
    return brush_gallery::Columns(width(), style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void CBrushWnd::UpdateScrollSizes()
{
    const int cols = Columns();
    const int rows = (TipCount() + cols - 1) / cols;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(brush_gallery::kCell, viewport()->height()));
    bar->setRange(0, std::max(0, rows * brush_gallery::kCell - viewport()->height()));
}

int CBrushWnd::TipAt(QPoint p) const
{
    return brush_gallery::HitTest(CPoint(p.x(), p.y() + verticalScrollBar()->value()), Columns(), TipCount());
}

void CBrushWnd::AnnounceSelection()
{
    viewport()->update();
    if (TipCount() > 0)
        emit tipChosen(m_nSelected);
}

void CBrushWnd::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollSizes();
}

void CBrushWnd::paintEvent(QPaintEvent*)
{
    UpdateScrollSizes();
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Light));
    p.translate(0, -verticalScrollBar()->value());
    const int cols = Columns();
    for (int i = 0; i < TipCount(); ++i) {
        const CRect f = brush_gallery::CellFrame(i, cols);
        p.setPen(QColor(0, 0, 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(f.left, f.top, f.Width() - 1, f.Height() - 1));
        if (i < m_imageList.size())
            p.drawImage(QPoint(f.left + 3, f.top + 3), m_imageList[i]);
    }
    // the selection over the shared cell edges
    if (m_nSelected >= 0 && m_nSelected < TipCount()) {
        const CRect f = brush_gallery::CellFrame(m_nSelected, cols);
        p.setPen(QColor(255, 0, 0));
        p.drawRect(QRect(f.left, f.top, f.Width() - 1, f.Height() - 1));
    }
}

void CBrushWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || TipCount() == 0)
        return;
    const int index = TipAt(event->position().toPoint());
    if (index < 0)
        return;
    m_nSelected = index;
    viewport()->update();
    emit tipChosen(index);
}

void CBrushWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = TipAt(event->position().toPoint());
    if (index < 0 || !m_runTipEditor)
        return;
    std::optional<BrushTip> tip = m_runTipEditor();
    if (!tip || index >= TipCount())
        return;
    m_library.m_listTips[std::size_t(index)] = std::move(*tip);
    emit tipReplaced(index);
}

bool CBrushWnd::AddNewBrush()
{
    if (!m_runTipEditor)
        return false;
    std::optional<BrushTip> tip = m_runTipEditor();
    if (!tip)
        return false;
    m_library.m_listTips.push_back(std::move(*tip));
    return true;
}
