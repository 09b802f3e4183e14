#include "controls/splitter_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

#include <algorithm>

SplitterLimits ComputeSplitterLimits(int parentLo, int parentHi, const QList<QPair<int, int>>& sideA,
                                     const QList<QPair<int, int>>& sideB, int minA, int minB)
{
    SplitterLimits l;
    l.low = parentLo + minA;
    for (const auto& [start, end] : sideA)
        l.low = std::max(l.low, start + minA);
    l.high = parentHi - minB;
    for (const auto& [start, end] : sideB)
        l.high = std::min(l.high, end - minB);
    l.room = l.low < l.high;
    return l;
}

CSplitterBarBase::CSplitterBarBase(Qt::Orientation axis, QWidget* parent) : QFrame(parent), m_axis(axis),
      // The band is drawn over the dialog: the bar has the mouse and the
      // keys wherever they go. Ended otherwise, the drag ends as a release.
      m_grab(this, CMouseGrab::Mouse | CMouseGrab::Keyboard, [this] {
          if (m_bDragging)
              EndDrag();
      })
{
    setFrameStyle(QFrame::Box | QFrame::Sunken); // an etched frame, like the static it stands for
    setCursor(axis == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    setFocusPolicy(Qt::NoFocus);
}

bool CSplitterBarBase::BindToStatic(QWidget* parent, int id)
{
    m_pParent = parent;
    if (parentWidget() != parent)
        setParent(parent);
    setObjectName(QString::number(id));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return true;
}

bool CSplitterBarBase::AddA(int id)
{
    m_sideA.append(id);
    return true;
}

bool CSplitterBarBase::AddB(int id)
{
    m_sideB.append(id);
    return true;
}

QList<QWidget*> CSplitterBarBase::Controls(const QList<int>& ids) const
{
    QList<QWidget*> out;
    if (!m_pParent)
        return out;
    for (int id : ids)
        if (auto* w = m_pParent->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly))
            out.append(w);
    return out;
}

void CSplitterBarBase::Relayout()
{
    const QRect bar = geometry();
    const bool x = m_axis == Qt::Horizontal;
    for (QWidget* w : Controls(m_sideA)) {
        QRect r = w->geometry();
        if (x)
            r.setRight(bar.left() - 2); // ends one pixel before the bar (half-open: left - 1)
        else
            r.setBottom(bar.top() - 2);
        w->setGeometry(r.normalized());
    }
    for (QWidget* w : Controls(m_sideB)) {
        QRect r = w->geometry();
        if (x)
            r.setLeft(bar.left() + bar.width() + 1); // starts one pixel after the bar
        else
            r.setTop(bar.top() + bar.height() + 1);
        w->setGeometry(r.normalized());
    }
    if (m_pParent)
        m_pParent->update();
}

void CSplitterBarBase::mousePressEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        if (event->button() == Qt::RightButton)
            EndDrag(); // the right button ends it like a release
        return;
    }
    if (event->button() != Qt::LeftButton || !m_pParent || QWidget::mouseGrabber())
        return;
    const bool x = m_axis == Qt::Horizontal;
    auto extent = [x](QWidget* w) {
        const QRect r = w->geometry();
        return x ? qMakePair(r.left(), r.left() + r.width()) : qMakePair(r.top(), r.top() + r.height());
    };
    QList<QPair<int, int>> a, b;
    for (QWidget* w : Controls(m_sideA))
        a.append(extent(w));
    for (QWidget* w : Controls(m_sideB))
        b.append(extent(w));
    const QRect client = m_pParent->rect();
    m_limits = ComputeSplitterLimits(0, x ? client.width() : client.height(), a, b, m_nMinA, m_nMinB);
    if (!m_limits.room)
        return; // no room: no drag at all
    m_bDragging = true;
    m_nPress = Along(event->position().toPoint());
    m_nOffset = 0;
    m_rcDrag = geometry();
    if (!m_pBand)
        m_pBand = new QRubberBand(QRubberBand::Rectangle, m_pParent);
    m_pBand->setGeometry(m_rcDrag);
    m_pBand->show();
    m_grab.Begin();
}

void CSplitterBarBase::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging)
        return;
    const bool x = m_axis == Qt::Horizontal;
    const QRect bar = geometry();
    const int start = x ? bar.left() : bar.top();
    const int length = x ? bar.width() : bar.height();
    // the bar's leading edge stays within the limits
    const int edge = std::clamp(start + Along(event->position().toPoint()) - m_nPress, m_limits.MinEdge(),
                                std::max(m_limits.MinEdge(), m_limits.MaxEdge(length)));
    m_nOffset = edge - start;
    m_rcDrag = x ? bar.translated(m_nOffset, 0) : bar.translated(0, m_nOffset);
    m_pBand->setGeometry(m_rcDrag);
}

void CSplitterBarBase::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bDragging && event->button() == Qt::LeftButton)
        EndDrag();
}

void CSplitterBarBase::keyPressEvent(QKeyEvent* event)
{
    // While dragging, the bar holds the keys and ignores them. Escape ends
    // the drag as a release does, but through the hold, which lets it go.
    if (!m_bDragging)
        QFrame::keyPressEvent(event);
}

void CSplitterBarBase::EndDrag()
{
    m_bDragging = false;
    m_grab.End();
    if (m_pBand)
        m_pBand->hide();
    const int offset = std::exchange(m_nOffset, 0);
    if (offset == 0)
        return;
    setGeometry(m_rcDrag);
    Relayout();
    emit moved();
}
