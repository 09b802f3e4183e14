// The mouse and key tracking that the bitmap-painted sliders share: a drag
// moves the position under the pointer, the arrow and page keys step it, and
// every change is reported to the parent with the trackbar codes.
#pragma once

#include <QAbstractSlider>
#include <QPoint>

#include "controls/mouse_grab.h"

class CTrackSlider : public QAbstractSlider {
    Q_OBJECT
public:
    explicit CTrackSlider(QWidget* parent = nullptr);

    // Moves the position under a point (client coordinates); true when it changed.
    virtual bool SetPosFromPoint(QPoint point) = 0;
    void SetPos(int pos) { setValue(pos); }
    int GetPos() const { return value(); }
    bool IsDragging() const { return m_bDragging; }

signals:
    // A change made with the mouse or the keys: trackbar code and the position
    // at that moment. Always delivered queued, after the slider's own
    // handling, like a posted scroll message.
    void scrolled(int code, int position);

protected:
    virtual void NotifyParent(int code);
    // The steps of the arrow and page keys.
    virtual int LineStep() const { return singleStep(); }
    virtual int PageStep() const { return pageStep(); }
    // Client area (inside any frame) and a widget point in its coordinates.
    QRect ClientRect() const { return contentsRect(); }
    QPoint ToClient(QPoint widgetPoint) const { return widgetPoint - contentsRect().topLeft(); }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A drag ended other than by its release (Escape, the focus lost, the
    // slider hidden): it ends where the thumb is.
    virtual void DragLost();
    // Ends the drag as its release does.
    void FinishDrag();

    bool m_bDragging = false;
    bool m_bChanged = false; // the drag moved the position
    CMouseGrab m_grab;
};
