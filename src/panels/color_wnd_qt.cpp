/*
 * Draws the swatch grid and turns mouse positions into swatch indexes. A new path or a size change
 * reloads the library and then works out the columns and the scroll range again. Painting and hit
 * testing share that column count and the scroll value, so a click lands on the swatch seen there.
 * Choosing a swatch emits its colour; storing a colour changes the table in memory and not the
 * library file.
 */
#include "panels/color_wnd_qt.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <memory>

#include "image/global_colors.h"
#include "panels/brush_gallery_qt.h"
#include "platform/message_sink.h"
#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"
#include "platform/wintypes_qt.h"

CColorWnd::CColorWnd(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::Box);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setMouseTracking(true);
    m_crSwatches = BuiltInSwatches();
}

void CColorWnd::SetLibraryPath(const QString& path)
{
    m_strPath = path;
    OnInitialUpdate();
}

void CColorWnd::ReadLibrary()
{
    // Off the window's thread; a read given up keeps the table in hand.
    struct Read {
        SwatchArray swatches;
        SwatchLoadResult result;
    };
    // Shared with the closure: a read that ends after it was given up still writes into live
    // memory, not into this widget.
    auto read = std::make_shared<Read>();
    // Starts from the table in hand, so entries the reader leaves alone keep their colours.
    read->swatches = m_crSwatches;
    if (!ReadUserFile([read, file = UserPathBytes(m_strPath)] { read->result = ReadSwatchLibrary(file, read->swatches); }))
        return;
    m_crSwatches = read->swatches;
    const SwatchLoadResult& r = read->result;
    if (!m_bReported && (r.status == SwatchLoad::NotFound || r.status == SwatchLoad::NoHandles)) {
        // Set before the box opens, so a reload caused by a resize does not report the failure a
        // second time.
        m_bReported = true;
        AfxMessageBox(r.status == SwatchLoad::NotFound ? "Default.pal not found" : "No more file handles available");
    }
}

void CColorWnd::OnInitialUpdate()
{
    ReadLibrary();
    m_cxSwatch = m_cySwatch = swatch_grid::kCell;
    // Needs m_rcWindow, which resizeEvent sets before it calls this.
    m_nColumns = swatch_grid::Columns(m_rcWindow.Width(), verticalScrollBar()->sizeHint().width());
    UpdateScrollSizes();
    viewport()->update();
}

void CColorWnd::UpdateScrollSizes()
{
    const int rows = swatch_grid::Rows(m_nColumns);
    QScrollBar* sb = verticalScrollBar();
    sb->setSingleStep(swatch_grid::kCell);
    sb->setPageStep(std::max(swatch_grid::kCell, viewport()->height()));
    // With a pitch of 14, 40 rows make 560 pixels; a viewport 200 high then scrolls from 0 to 360.
    // A grid that fits gets the range 0 to 0.
    sb->setRange(0, std::max(0, rows * swatch_grid::kCell - viewport()->height()));
}

void CColorWnd::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_rcWindow = CRect(0, 0, width(), height());
    OnInitialUpdate();
}

int CColorWnd::HitTest(QPoint pt) const
{
    // Viewport to grid coordinates: at scroll value 28, a click at y = 5 tests y = 33.
    return swatch_grid::HitTest(CPoint(pt.x(), pt.y() + verticalScrollBar()->value()), m_nColumns);
}

// A grid's keys, as the brush grid keeps them: Delete, select-all and cut
// typed here are the grid's, never the picture's.
bool CColorWnd::event(QEvent* event)
{
    // Accepting the override makes Qt deliver the key as an ordinary press instead of firing a
    // shortcut; keyPressEvent then keeps it.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (CBrushWnd::KeptFromThePicture(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CColorWnd::keyPressEvent(QKeyEvent* event)
{
    if (CBrushWnd::KeptFromThePicture(event->key(), event->modifiers()))
        event->accept();
    else
        QAbstractScrollArea::keyPressEvent(event);
}

void CColorWnd::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Light));
    p.translate(0, -verticalScrollBar()->value());
    for (int i = 0; i < kSwatchCount; ++i) {
        const CPoint o = swatch_grid::Origin(i, m_nColumns);
        // (x - 1, y - 1)-(x + 14, y + 14): black lines the neighbours share
        p.fillRect(QRect(o.x - 1, o.y - 1, 15, 15), Qt::black);
        p.fillRect(QRect(o.x, o.y, 13, 13), ToQColor(m_crSwatches[i]));
    }
    auto frame = [&](int index, const QColor& color) {
        const CPoint o = swatch_grid::Origin(index, m_nColumns);
        p.setPen(color);
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws one pixel past the given size, so 12 frames the full 13-pixel
        // swatch.
        p.drawRect(QRect(o.x, o.y, 12, 12));
    };
    // The selected swatch keeps its blue frame while the pointer is over it.
    if (m_nHover >= 0 && m_nHover < kSwatchCount && m_nHover != m_nSelected)
        frame(m_nHover, QColor(255, 0, 255));
    if (m_nSelected >= 0 && m_nSelected < kSwatchCount)
        frame(m_nSelected, QColor(0, 0, 255));
}

void CColorWnd::OnLButtonDown(QPoint pt)
{
    const int index = HitTest(pt);
    if (index == m_nSelected || index < 0 || index >= kSwatchCount)
        return;
    m_nSelected = index;
    viewport()->update();
    emit swatchColor(m_crSwatches[index]);
}

void CColorWnd::OnRButtonDown(QPoint pt)
{
    const int index = HitTest(pt);
    if (index < 0 || index >= kSwatchCount)
        return;
    m_crSwatches[index] = g_nColorTarget() ? g_crBackground() : g_crForeground();
    viewport()->update();
}

void CColorWnd::OnMouseMove(QPoint pt)
{
    const int index = HitTest(pt);
    // Repaints when the pointer enters another swatch, not on every move.
    if (index == m_nHover)
        return;
    m_nHover = index;
    viewport()->update();
}

void CColorWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(event->position().toPoint());
}

void CColorWnd::mouseMoveEvent(QMouseEvent* event) { OnMouseMove(event->position().toPoint()); }

// paintEvent applies the scroll value itself, so scrolling needs no more than a repaint.
void CColorWnd::scrollContentsBy(int, int) { viewport()->update(); }
