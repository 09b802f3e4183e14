/*
 * Turns mouse and key events into slider positions and reports them as trackbar codes. A drag runs
 * from press through moves to FinishDrag, which a release and a lost grab share; m_bDragging marks
 * it as running and m_bChanged remembers whether it moved anything. Subclasses supply the mapping
 * from point to position.
 */
#include "controls/track_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "controls/slider_geometry.h"

CTrackSlider::CTrackSlider(QWidget* parent)
    : QAbstractSlider(parent), m_grab(this, CMouseGrab::Implicit, [this] { DragLost(); })
{
}

void CTrackSlider::NotifyParent(int code)
{
    if (!parentWidget())
        return;
    // The position is read now, not on delivery, so queued reports of a drag through 10, 11 and 12
    // keep their own values. With the slider as context, Qt drops pending calls when it is
    // destroyed.
    const int pos = value();
    QMetaObject::invokeMethod(this, [this, code, pos] { emit scrolled(code, pos); }, Qt::QueuedConnection);
}

void CTrackSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_bDragging) {
        QAbstractSlider::mousePressEvent(event);
        return;
    }
    m_bDragging = true;
    m_bChanged = false;
    setFocus(Qt::MouseFocusReason);
    m_grab.Begin();
    if (SetPosFromPoint(ToClient(event->position().toPoint()))) {
        m_bChanged = true;
        NotifyParent(TB_THUMBTRACK);
    }
    repaint();
    event->accept();
}

void CTrackSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging) {
        QAbstractSlider::mouseMoveEvent(event);
        return;
    }
    if (SetPosFromPoint(ToClient(event->position().toPoint()))) {
        m_bChanged = true;
        NotifyParent(TB_THUMBTRACK);
        repaint();
    }
    event->accept();
}

void CTrackSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bDragging) {
        QAbstractSlider::mouseReleaseEvent(event);
        return;
    }
    if (SetPosFromPoint(ToClient(event->position().toPoint()))) {
        NotifyParent(TB_THUMBTRACK);
        m_bChanged = true;
    }
    FinishDrag();
    event->accept();
}

void CTrackSlider::FinishDrag()
{
    m_grab.End();
    m_bDragging = false;
    // A click that moved nothing sends no final position.
    if (m_bChanged) {
        NotifyParent(TB_THUMBPOSITION);
        m_bChanged = false;
    }
    repaint();
}

void CTrackSlider::DragLost()
{
    // A drag that has already finished must not be finished twice.
    if (m_bDragging)
        FinishDrag();
}

void CTrackSlider::keyPressEvent(QKeyEvent* event)
{
    int pos = value();
    const int code = SliderKeyStep(event->key(), value(), minimum(), maximum(), LineStep(), PageStep(), &pos);
    if (code < 0) {
        // Skips QAbstractSlider's handler, which would step the value itself without a report.
        QWidget::keyPressEvent(event);
        return;
    }
    // Set before NotifyParent, which reads value().
    setValue(pos);
    repaint();
    NotifyParent(code);
    event->accept();
}

void CTrackSlider::keyReleaseEvent(QKeyEvent* event)
{
    if (!IsSliderTrackKey(event->key())) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // X11 auto-repeat sends a release before every repeated press.
    if (!event->isAutoRepeat())
        NotifyParent(TB_ENDTRACK);
    event->accept();
}

void CTrackSlider::wheelEvent(QWheelEvent* event)
{
    // Changes that the parent would not hear of are not made.
    event->ignore();
}

void CTrackSlider::focusInEvent(QFocusEvent* event)
{
    QAbstractSlider::focusInEvent(event);
    update();
}

void CTrackSlider::focusOutEvent(QFocusEvent* event)
{
    QAbstractSlider::focusOutEvent(event);
    update();
}
