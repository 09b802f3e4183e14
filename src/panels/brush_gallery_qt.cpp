/*
 * Shows the library's tips as a scrolling grid and turns clicks and keys into a selection. The
 * tips stay in the shared BrushLibrary and the thumbnails in m_imageList, so the widget itself
 * holds little more than the selected index and the scroll position. Mouse and keyboard both set
 * m_nSelected first and then emit tipChosen, leaving the owner to act on it. The tip editor is
 * reached through a replaceable function whose empty result means cancel.
 */
#include "panels/brush_gallery_qt.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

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
    // Uses the whole widget's width less a scroll bar, not the viewport's, so the column count
    // stays the same when the bar appears or hides.
    return brush_gallery::Columns(width(), style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void CBrushWnd::UpdateScrollSizes()
{
    const int cols = Columns();
    // Rounds up so that a partial row counts: 11 tips in 5 columns make (11 + 4) / 5 = 3 rows.
    const int rows = (TipCount() + cols - 1) / cols;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(brush_gallery::kCell, viewport()->height()));
    // Three rows take 102 pixels, so a viewport 80 high scrolls from 0 to 22; a grid that fits
    // gets an empty range.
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

int CBrushWnd::TipAfterKey(int key, Qt::KeyboardModifiers modifiers) const
{
    const int count = TipCount();
    // Shift, Alt and the like make the key not the grid's; Ctrl and the keypad flag are let
    // through.
    if (count == 0 || (modifiers & ~(Qt::KeypadModifier | Qt::ControlModifier)))
        return -1;
    const int cols = std::max(1, Columns());
    const int pageRows = std::max(1, viewport()->height() / brush_gallery::kCell);
    // A selection that no longer names a tip counts as the first one.
    const int from = m_nSelected >= 0 && m_nSelected < count ? m_nSelected : 0;
    int to = from;
    switch (key) {
    case Qt::Key_Left: to = from - 1; break;
    case Qt::Key_Right: to = from + 1; break;
    case Qt::Key_Up: to = from - cols; break;
    case Qt::Key_Down: to = from + cols; break;
    case Qt::Key_PageUp: to = from - cols * pageRows; break;
    case Qt::Key_PageDown: to = from + cols * pageRows; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = count - 1; break;
    default: return -1;
    }
    // Up and Down stay in the column at the grid's first and last rows.
    if ((key == Qt::Key_Up || key == Qt::Key_PageUp) && to < 0)
        to = from % cols;
    // Goes down by the whole rows that remain below: with 11 tips in 5 columns, Page Down from 0
    // over 3 rows aims at 15 and lands on 0 + 10 / 5 * 5 = 10, while Down from 7 stays at 7.
    if ((key == Qt::Key_Down || key == Qt::Key_PageDown) && to >= count)
        to = from + (count - 1 - from) / cols * cols;
    // Stops Left at the first tip and Right at the last.
    return std::clamp(to, 0, count - 1);
}

bool CBrushWnd::KeptFromThePicture(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    return (key == Qt::Key_Delete && mods == Qt::NoModifier)
        || ((key == Qt::Key_A || key == Qt::Key_X) && mods == Qt::ControlModifier);
}

bool CBrushWnd::event(QEvent* event)
{
    // Qt sends this event before it tries shortcuts; accepting it makes the key arrive in
    // keyPressEvent instead.
    if (event->type() == QEvent::ShortcutOverride) {
        // The grid's keys are its own, not the window's shortcuts.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (TipAfterKey(key->key(), key->modifiers()) >= 0 || KeptFromThePicture(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CBrushWnd::keyPressEvent(QKeyEvent* event)
{
    const int to = TipAfterKey(event->key(), event->modifiers());
    // Kept keys are accepted without any action, which stops them from passing on to the parent;
    // the rest get the base class's handling.
    if (to < 0) {
        if (KeptFromThePicture(event->key(), event->modifiers()))
            event->accept();
        else
            QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    // At the grid's edge the key is used up but nothing is emitted, as the choice has not changed.
    if (to == m_nSelected)
        return;
    // ShowSelected reads m_nSelected, so the index is set before it, and the signal goes out last,
    // when the state is complete.
    m_nSelected = to;
    ShowSelected();
    viewport()->update();
    emit tipChosen(to);
}

void CBrushWnd::ShowSelected()
{
    if (m_nSelected < 0 || m_nSelected >= TipCount())
        return;
    // Scrolls only as far as needed: tip 12 in 5 columns has its frame bottom at 102, so a
    // viewport 80 high at position 0 moves to 22.
    const CRect f = brush_gallery::CellFrame(m_nSelected, Columns());
    QScrollBar* bar = verticalScrollBar();
    if (f.top < bar->value())
        bar->setValue(f.top);
    else if (f.bottom > bar->value() + viewport()->height())
        bar->setValue(f.bottom - viewport()->height());
}

void CBrushWnd::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The dotted frame is drawn only with the focus, so gaining or losing it needs a repaint.
    viewport()->update();
}

void CBrushWnd::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void CBrushWnd::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollSizes();
}

void CBrushWnd::paintEvent(QPaintEvent*)
{
    // The tip list can change without the widget being told, so each paint brings the scroll range
    // up to date before using it.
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
        // A tip without a thumbnail yet still gets its frame.
        if (i < m_imageList.size())
            p.drawImage(QPoint(f.left + 3, f.top + 3), m_imageList[i]);
    }
    // the selection over the shared cell edges
    if (m_nSelected >= 0 && m_nSelected < TipCount()) {
        const CRect f = brush_gallery::CellFrame(m_nSelected, cols);
        p.setPen(QColor(255, 0, 0));
        p.drawRect(QRect(f.left, f.top, f.Width() - 1, f.Height() - 1));
        // With the keyboard here, a dotted frame inside says where the keys act.
        if (hasFocus()) {
            p.setPen(QPen(QColor(0, 0, 0), 1, Qt::DotLine));
            p.drawRect(QRect(f.left + 1, f.top + 1, f.Width() - 3, f.Height() - 3));
        }
    }
}

void CBrushWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || TipCount() == 0)
        return;
    const int index = TipAt(event->position().toPoint());
    if (index < 0)
        return;
    // Unlike the keys, a click on the tip already chosen emits tipChosen again.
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
    // The index is checked again because the list may have become shorter while the editor was
    // open.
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
    // No signal is emitted and no thumbnail is made here; the caller learns of the new tip from
    // the return value.
    m_library.m_listTips.push_back(std::move(*tip));
    return true;
}
