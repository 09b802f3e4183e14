/*
 * Draws a scrolling grid of file cells and holds a bounded cache of their thumbnails, which the
 * owner hands in through ThumbnailLoaded. Names, pictures and dropped flags are parallel lists by
 * cell index, and m_kept and m_nThumbBytes must follow each change of m_thumbs. Past the byte
 * limit Trim lets go of pictures far from the view; after viewMoved the owner can ask
 * DroppedNearView which to decode again. While files are loading, scrollStarted and scrollEnded
 * bracket a scroll, and dragging and opening are refused.
 */
#include "app/thumb_view_wnd.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>

#include "platform/art_qt.h"
#include "platform/fonts_qt.h"
#include "platform/user_path_qt.h"

CThumbViewWnd::CThumbViewWnd(QWidget* parent)
    : QAbstractScrollArea(parent), m_labelFont(MakeWindowsFont(QString(), 14))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    // Every kind of scroll pauses the loading: a thumb drag, arrow and page
    // clicks (until the button comes up), the wheel and keys (until still).
    m_scrollIdle.setSingleShot(true);
    m_scrollIdle.setInterval(200);
    connect(&m_scrollIdle, &QTimer::timeout, this, [this] {
        // With a button still down the scroll is not over; its release, caught in eventFilter,
        // ends it.
        if (QApplication::mouseButtons() == Qt::NoButton)
            EndScroll();
    });
    connect(verticalScrollBar(), &QScrollBar::sliderPressed, this, &CThumbViewWnd::BeginScroll);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        BeginScroll();
        if (QApplication::mouseButtons() == Qt::NoButton)
            m_scrollIdle.start();
    });
    // A release after an arrow or page click gives no sliderReleased signal, so the bar's own
    // mouse events are watched.
    verticalScrollBar()->installEventFilter(this);
}

void CThumbViewWnd::BeginScroll()
{
    // A scroll of many steps emits scrollStarted once, and none at all when there is no loading to
    // pause.
    if (m_bScrolling || !IsLoading())
        return;
    m_bScrolling = true;
    emit scrollStarted();
}

void CThumbViewWnd::EndScroll()
{
    m_scrollIdle.stop();
    // Loading is not tested here: the last thumbnail may arrive in mid-scroll, and the
    // scrollStarted already sent still needs its end.
    if (!m_bScrolling)
        return;
    m_bScrolling = false;
    emit scrollEnded();
}

bool CThumbViewWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == verticalScrollBar() && event->type() == QEvent::MouseButtonRelease)
        EndScroll();
    return QAbstractScrollArea::eventFilter(watched, event);
}

CThumbViewWnd& CThumbViewWnd::SetCellSize(int cx, int cy)
{
    m_layout.cell = QSize(std::max(1, cx), std::max(1, cy));
    UpdateScrollSizes();
    return *this;
}

// Appends without sorting. As with InsertFile, m_nFiles, the scroll ranges and the repaint are
// left alone; paintEvent brings the ranges up to date.
bool CThumbViewWnd::AddFile(const QString& name)
{
    m_names.push_back(name);
    m_thumbs.push_back(QImage());
    m_dropped.push_back(false);
    return true;
}

int CThumbViewWnd::InsertFile(const QString& name)
{
    // The binary search relies on the names already being in UserFolderNameLess order.
    const int at = int(std::lower_bound(m_names.begin(), m_names.end(), name, UserFolderNameLess) - m_names.begin());
    m_names.insert(at, name);
    m_thumbs.insert(at, QImage());
    m_dropped.insert(m_dropped.begin() + at, false);
    std::set<int> kept;
    // Kept indices from the new cell on move up by one: inserting at 3 turns {2, 5} into {2, 6}.
    // They come in ascending order, so the hint at the end always fits.
    for (const int i : m_kept)
        kept.insert(kept.end(), i < at ? i : i + 1);
    m_kept = std::move(kept);
    if (m_nSelected >= at)
        ++m_nSelected;
    return at;
}

int CThumbViewWnd::IndexOf(const QString& name) const
{
    const auto at = std::lower_bound(m_names.begin(), m_names.end(), name, UserFolderNameLess);
    if (at != m_names.end() && *at == name)
        return int(at - m_names.begin());
    return int(m_names.indexOf(name)); // (cells added out of order)
}

QString CThumbViewWnd::GetSelectedName() const
{
    return m_nSelected >= 0 && m_nSelected < m_names.size() ? m_names[m_nSelected] : QString();
}

void CThumbViewWnd::Clear()
{
    m_names.clear();
    m_thumbs.clear();
    m_dropped.clear();
    m_kept.clear();
    m_nThumbBytes = 0;
    m_nFiles = m_nLoaded = 0;
    m_bPaused = false;
    // A scroll under way is dropped without scrollEnded, so an owner that paused on scrollStarted
    // has to reset that itself.
    m_bScrolling = false;
    m_scrollIdle.stop();
    m_nSelected = -1;
    UpdateScrollSizes();
    viewport()->update();
}

void CThumbViewWnd::ThumbnailLoaded(int index, const QImage& image)
{
    if (index < 0 || index >= m_thumbs.size())
        return;
    const std::size_t at = std::size_t(index);
    // The flag is cleared for a null image too, so a picture that fails its second decoding is not
    // asked for again.
    if (m_dropped[at])
        m_dropped[at] = false; // decoded again: counted the first time
    else
        ++m_nLoaded;
    // A replaced picture leaves the byte count before the new one enters it, or its bytes would be
    // counted for good.
    if (!m_thumbs[index].isNull()) {
        m_nThumbBytes -= m_thumbs[index].sizeInBytes();
        m_kept.erase(index);
    }
    m_thumbs[index] = image;
    if (!image.isNull()) {
        m_nThumbBytes += image.sizeInBytes();
        m_kept.insert(index);
        // This may let go of the very picture just stored, if it lies farthest from the view; it
        // is then marked dropped like the others.
        Trim();
    }
    UpdateCell(index);
    if (!IsLoading() && m_nSelected >= 0)
        UpdateCell(m_nSelected); // its highlight changes colour once all are in
}

void CThumbViewWnd::NearView(int& first, int& last) const
{
    const int cols = Columns();
    first = last = 0;
    if (cols == 0)
        return;
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    m_layout.CellsIn(viewport()->rect().translated(scroll), cols, GetCount(), first, last);
    // The margin is the number of cells in view rounded up to whole rows, at least one row. With 4
    // columns and cells 20 to 29 in view of 30, 10 becomes 12 and the result is [8, 30).
    const int screen = std::max(cols, (last - first + cols - 1) / cols * cols);
    first = std::max(0, first - screen);
    last = std::min(GetCount(), last + screen);
}

void CThumbViewWnd::Trim()
{
    if (m_nThumbBytes <= m_nCacheBytes)
        return;
    int first = 0, last = 0;
    NearView(first, last);
    while (m_nThumbBytes > m_nCacheBytes && !m_kept.empty()) {
        // the farthest from the view goes first
        const int low = *m_kept.begin(), high = *m_kept.rbegin();
        // m_kept is ordered, so one of its two ends is always the farthest. The 1 is added because
        // last is exclusive. With [20, 40) near the view and ends 5 and 60, below is 21 and above
        // 15, so 60 goes; a tie also drops the high end. With no columns the near range is empty
        // and every picture may go.
        const int below = high >= last ? high - last + 1 : 0, above = low < first ? first - low : 0;
        if (below == 0 && above == 0)
            break; // all near the view: kept whatever they take
        const int drop = below >= above ? high : low;
        m_nThumbBytes -= m_thumbs[drop].sizeInBytes();
        m_thumbs[drop] = QImage();
        m_kept.erase(drop);
        m_dropped[std::size_t(drop)] = true;
    }
}

// A flag stays set until ThumbnailLoaded is called for the cell, so calls made before that list
// the same cells again.
std::vector<int> CThumbViewWnd::DroppedNearView() const
{
    int first = 0, last = 0;
    NearView(first, last);
    std::vector<int> cells;
    for (int i = first; i < last; ++i)
        if (m_dropped[std::size_t(i)])
            cells.push_back(i);
    return cells;
}

void CThumbViewWnd::UpdateCell(int index)
{
    // CellArea is in content coordinates; taking off the scroll offsets gives the viewport's.
    const QRect area = m_layout.CellArea(index, Columns())
                           .translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    if (area.intersects(viewport()->rect()))
        viewport()->update(area);
}

void CThumbViewWnd::UpdateScrollSizes()
{
    const int cols = Columns();
    const QSize pitch = m_layout.Pitch();
    const int rows = m_layout.Rows(GetCount(), cols);
    const int totalH = GetCount() ? rows * pitch.height() : 0;
    const int totalW = cols * pitch.width();
    verticalScrollBar()->setSingleStep(pitch.height());
    verticalScrollBar()->setPageStep(std::max(pitch.height(), viewport()->height()));
    // Ten rows of 100 pixels in a viewport 400 high give 0 to 600. A shrinking range can pull the
    // bar's value back, which then arrives in scrollContentsBy.
    verticalScrollBar()->setRange(0, std::max(0, totalH - viewport()->height()));
    horizontalScrollBar()->setRange(0, std::max(0, totalW - viewport()->width()));
}

void CThumbViewWnd::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollSizes();
    emit viewMoved();
}

int CThumbViewWnd::HitAt(QPoint p) const
{
    const QPoint scrolled(p.x() + horizontalScrollBar()->value(), p.y() + verticalScrollBar()->value());
    return m_layout.HitTest(scrolled, Columns(), GetCount());
}

static void SunkenEdge(QPainter& p, const QRect& r, const QPalette& pal)
{
    // two pixels: shadow / dark shadow outside, light / shadow inside
    auto edge = [&](QRect q, QColor topLeft, QColor bottomRight) {
        p.setPen(topLeft);
        p.drawLine(q.topLeft(), QPoint(q.right() - 1, q.top()));
        p.drawLine(q.topLeft(), QPoint(q.left(), q.bottom() - 1));
        p.setPen(bottomRight);
        p.drawLine(QPoint(q.left(), q.bottom() - 1), QPoint(q.right() - 1, q.bottom() - 1));
        p.drawLine(QPoint(q.right() - 1, q.top()), QPoint(q.right() - 1, q.bottom() - 1));
    };
    // The lines are drawn one pixel inside right and bottom, so the rectangle is widened by one to
    // make them land on r's last pixels: for r from 0 to 9 the outer right line is at 9, the inner
    // at 8.
    const QRect outer(r.left(), r.top(), r.width() + 1, r.height() + 1);
    edge(outer, pal.color(QPalette::Dark), pal.color(QPalette::Shadow));
    edge(outer.adjusted(1, 1, -1, -1), pal.color(QPalette::Light), pal.color(QPalette::Dark));
}

void CThumbViewWnd::paintEvent(QPaintEvent* event)
{
    UpdateScrollSizes();
    QPainter p(viewport());
    const QPalette pal = palette();
    p.fillRect(event->rect(), pal.color(QPalette::Button));
    const int cols = Columns();
    if (cols == 0)
        return;
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // From here on drawing is in content coordinates; the background above was filled in the
    // viewport's.
    p.translate(-scroll);
    p.setFont(m_labelFont);
    // Only the cells in the part to paint: a folder may list thousands.
    int first = 0, last = 0;
    m_layout.CellsIn(event->rect().translated(scroll), cols, GetCount(), first, last);
    for (int i = first; i < last; ++i) {
        const QRect frame = m_layout.Frame(i, cols);
        if (i == m_nSelected)
            p.fillRect(frame, IsLoading() ? QColor(0, 0, 255) : m_highlight);
        SunkenEdge(p, frame, pal);
        const QImage& img = m_thumbs.value(i);
        if (!img.isNull()) {
            const QRect dst = m_layout.Picture(i, cols, img.width(), img.height());
            // the whole thumbnail, fitted to its cell (the stored one may be larger)
            p.drawImage(dst, img);
        }
        SunkenEdge(p, m_layout.LabelFrame(i, cols), pal);
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawText(m_layout.TextRect(i, cols), Qt::AlignCenter | Qt::TextWordWrap,
                   p.fontMetrics().elidedText(UserPathDisplay(m_names[i]), Qt::ElideMiddle, m_layout.cell.width()));
    }
}

void CThumbViewWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Each press allows one drag. mouseMoveEvent disarms it before starting, so further moves with
    // the button held do not start another.
    m_bDragArmed = true;
    const int hit = HitAt(event->position().toPoint());
    if (hit >= 0) {
        // A press beside the cells keeps the selection as it was.
        m_nSelected = hit;
        viewport()->update();
    }
}

void CThumbViewWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        static const QCursor hand = PointingHandCursor();
        if (HitAt(event->position().toPoint()) >= 0)
            viewport()->setCursor(hand);
        else
            viewport()->unsetCursor();
        return;
    }
    if (m_nFiles <= 0 || IsLoading() || m_nSelected < 0 || m_nSelected >= m_nFiles || !m_bDragArmed)
        return;
    m_bDragArmed = false;
    auto* data = new QMimeData;
    data->setUrls({UserPathUrl(JoinFolderPath(m_folder, m_names[m_nSelected]))});
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // This blocks until the drop or cancel while events go on being handled. The drag object owns
    // the data; copy is the action proposed by default.
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
}

void CThumbViewWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || IsLoading() || m_nFiles < 1)
        return;
    const int hit = HitAt(event->position().toPoint());
    // The first click of the pair has selected its cell, so a second click that lands on another
    // cell opens nothing.
    if (hit >= 0 && hit == m_nSelected)
        emit openRequested(hit);
}

void CThumbViewWnd::scrollContentsBy(int, int)
{
    // The whole viewport is painted anew rather than its pixels shifted.
    viewport()->update();
    emit viewMoved();
}
