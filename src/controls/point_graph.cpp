/*
 * Shows a tone curve with its control points and lets mouse and keys edit them, while the curve
 * itself stays behind the callbacks in m_model. Every edit, from either input, is one press, an
 * optional drag and one release on the model, followed by the released signal. Point values count
 * up but presses count down from the top, so the code converts with 255 - y wherever the two meet.
 * m_nChosen remembers the keyboard's point by slot, and because slots can empty or change, it is
 * resolved through ChosenSlot before use.
 */
#include "controls/point_graph.h"

#include <algorithm>
#include <cstdlib>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

CPointGraph::CPointGraph(Model model, QWidget* parent) : QWidget(parent), m_model(std::move(model))
{
    // Qt does not erase the background under this attribute, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void CPointGraph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0, 0, 255));
    p.drawRect(0, 0, 254, 254);
    for (int v : {64, 128, 192}) {
        p.drawLine(v, 0, v, 254);
        p.drawLine(0, v, 254, v);
    }
    p.setPen(Qt::black);
    for (int x = 0; x < 256; ++x)
        p.drawPoint(x, 255 - m_model.value(x));
    if (m_model.hasPoints()) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        // Slot -1 matches no point, so without the focus all of them are drawn hollow.
        const int chosen = hasFocus() ? ChosenSlot() : -1;
        for (int s = 0; s < m_model.count; ++s) {
            const QPoint pt = m_model.point(s);
            if (pt.x() == -1)
                continue;
            // Both forms cover the same 7 x 7 pixels, because drawRect with a one-pixel pen
            // reaches one pixel beyond the width it is given.
            if (s == chosen)
                p.fillRect(pt.x() - 3, 255 - pt.y() - 3, 7, 7, Qt::black);
            else
                p.drawRect(pt.x() - 3, 255 - pt.y() - 3, 6, 6);
        }
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void CPointGraph::keyPressEvent(QKeyEvent* e)
{
    // Without the keypad flag the keypad's arrows and + act like the main keys.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
    // Keys are refused during a mouse drag, since their own press and release would cut into the
    // gesture the model has open. Tab without Ctrl is left to the base class.
    if (!m_model.hasPoints() || m_bDrag || (tab && !(mods & Qt::ControlModifier))) {
        QWidget::keyPressEvent(e);
        return;
    }
    const int slot = ChosenSlot();
    if (tab) {
        m_nChosen = NextSlot(slot, e->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier) ? -1 : 1);
        update();
        return;
    }
    // Shift is allowed because many keyboard layouts need it to type +.
    const bool plain = !(mods & ~Qt::ShiftModifier);
    if (slot >= 0 && plain && (e->key() == Qt::Key_Insert || e->key() == Qt::Key_Plus)) {
        if (AddPoint(slot)) {
            update();
            emit released();
        }
        return;
    }
    if (slot >= 0 && !mods && e->key() == Qt::Key_Delete) {
        if (RemovePoint(slot)) {
            update();
            emit released();
        }
        return;
    }
    const int step = mods & Qt::ShiftModifier ? 8 : 1;
    int dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = step; break;
    case Qt::Key_Down: dy = -step; break;
    default: QWidget::keyPressEvent(e); return;
    }
    // Arrows with Ctrl, Alt or Meta are not ours, and without a point there is nothing to move.
    if (slot < 0 || (mods & ~Qt::ShiftModifier)) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Between the neighbours, as a drag that lets go there.
    const QPoint pt = m_model.point(slot);
    // NextSlot gives back the slot itself at an end, so the strict comparisons below tell a real
    // neighbour from none. With neighbours at x 64 and 96 the range is 65..95, and Shift+Right
    // from 92 stops at 95. The points' x must rise with their slots, or clamp would get crossed
    // limits.
    const int before = NextSlot(slot, -1), after = NextSlot(slot, 1);
    const int left = before < slot ? m_model.point(before).x() + 1 : 0;
    const int right = after > slot ? m_model.point(after).x() - 1 : 255;
    const int x = std::clamp(pt.x() + dx, left, right), y = std::clamp(pt.y() + dy, 0, 255);
    m_model.press(pt.x(), 255 - pt.y());
    m_model.drag(x, 255 - y);
    m_model.release();
    // The model may keep the moved point in another slot, so it is found again by its x.
    m_nChosen = SlotAt(x);
    update();
    emit released();
}

// Picks the pair of used points around the gap, searches the free slots between them for the x
// nearest the middle, and presses there on the curve. After the last point the pair is the
// previous one and the slot itself; a lone point has no pair and gives false.
bool CPointGraph::AddPoint(int slot)
{
    int a = slot, b = NextSlot(slot, 1);
    if (b == slot)
        a = NextSlot(slot, -1);
    if (a == b)
        return false;
    const int xa = m_model.point(a).x(), xb = m_model.point(b).x(), mid = (xa + xb) / 2;
    // A press more than 8 away from every point makes one in slot (x + 8) / 16:
    // a free slot between the two, at the x there nearest the middle.
    int x = -1;
    for (int s = a + 1; s < b; ++s) {
        // Slot s takes x from 16 * s - 8 to 16 * s + 7, cut so that x stays at least 9 from both
        // points. With points at 40 (slot 3) and 72 (slot 5), slot 4 offers 56..63 and the middle,
        // 56, is taken.
        const int lo = std::max({16 * s - 8, xa + 9, 0}), hi = std::min({16 * s + 7, xb - 9, 255});
        // A slot without room has hi below lo; the inner max keeps clamp's limits in order until
        // the test below rejects it.
        const int at = std::clamp(mid, lo, std::max(lo, hi));
        if (lo <= hi && (x < 0 || std::abs(at - mid) < std::abs(x - mid)))
            x = at;
    }
    if (x < 0)
        return false; // the points stand too close
    m_model.press(x, 255 - m_model.value(x));
    m_model.release();
    m_nChosen = SlotAt(x);
    return true;
}

bool CPointGraph::RemovePoint(int slot)
{
    // An end has no neighbour on one side, where NextSlot returns the slot itself.
    const int before = NextSlot(slot, -1), after = NextSlot(slot, 1);
    if (before == slot || after == slot)
        return false; // an end stays
    // Dragged onto its neighbour, as the mouse takes a point away.
    const QPoint pt = m_model.point(slot);
    m_model.press(pt.x(), 255 - pt.y());
    m_model.drag(m_model.point(after).x(), 255 - pt.y());
    m_model.release();
    // The next point becomes the chosen one, so Delete can be pressed again.
    m_nChosen = after;
    return true;
}

void CPointGraph::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pt = e->position().toPoint();
    m_bDrag = true;
    m_grab.Begin();
    m_model.press(std::clamp(pt.x(), 0, 255), std::clamp(pt.y(), 0, 255));
    update();
}

void CPointGraph::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    // Without followOutside, moves beyond the widget are dropped and the point waits; with it, the
    // clamp below pins the point to the edge.
    if (!m_bDrag || !(e->buttons() & Qt::LeftButton) || (!m_model.followOutside && !rect().contains(pt)))
        return;
    m_model.drag(std::clamp(pt.x(), 0, 255), std::clamp(pt.y(), 0, 255));
    update();
}

void CPointGraph::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        EndDrag();
}

// Ends a drag from the button's release or from m_grab's callback, whichever comes first. m_bDrag
// is cleared before anything else, so a nested or second call returns at once and the model gets
// one release per gesture.
void CPointGraph::EndDrag()
{
    if (!m_bDrag)
        return;
    m_bDrag = false;
    m_grab.End();
    m_model.release();
    update();
    emit released();
}

// Searches for the used slot closest to m_nChosen; on a tie the lower one wins: with 4 chosen and
// only 2 and 6 used, the result is 2.
int CPointGraph::ChosenSlot() const
{
    int best = -1;
    for (int s = 0; s < m_model.count; ++s)
        if (m_model.point(s).x() != -1 && (best < 0 || std::abs(s - m_nChosen) < std::abs(best - m_nChosen)))
            best = s;
    return best;
}

// Steps over free slots and returns the starting slot when none is left in that direction; callers
// depend on that to recognise the ends.
int CPointGraph::NextSlot(int slot, int dir) const
{
    for (int s = slot + dir; s >= 0 && s < m_model.count; s += dir)
        if (m_model.point(s).x() != -1)
            return s;
    return slot;
}

// Takes the first point at exactly this x, and keeps the current choice when there is none.
int CPointGraph::SlotAt(int x) const
{
    for (int s = 0; s < m_model.count; ++s)
        if (m_model.point(s).x() == x)
            return s;
    return m_nChosen;
}
