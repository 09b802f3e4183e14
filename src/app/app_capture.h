// The desktop's capture source: the screen, our own windows, an area the
// user draws over a frozen picture of the screen, and (at the capture hot
// key) the open menu or the mouse cursor.
#pragma once

#include <QPainterPath>
#include <QKeySequence>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

#include "platform/screen_capture.h"

// Installs the source (once; later calls do nothing).
void InstallQtCaptureSource();

// A capture waits in an event loop of its own (for the hot key, or for the
// area or object the user picks). Windows must not be destroyed under it.
bool CapturePending();
// Ends a pending capture with nothing; `then` runs from the event loop once
// the capture has returned. Does nothing but run `then` when none waits.
void EndPendingCapture(std::function<void()> then);
// True, once, when the capture that returned last was ended by
// EndPendingCapture: nobody asked to be told it was cancelled.
bool TakeCaptureEnded();
// The status bar text while a capture waits for its hot key.
QString CaptureWaitText(const QKeySequence& hotKey, const QKeySequence& cancelKey);

// A full-screen window over a frozen screen picture. In area mode the user
// draws the area's shape (drag for triangle, rectangle, rounded rectangle,
// ellipse and free-form; clicks for a polygon, closed by a double click or
// the right button); in object mode a click picks the window or control of
// this program under the pointer. The cancel key (Escape without one) ends
// with nothing.
class CCaptureOverlay : public QWidget {
public:
    enum Mode { Area, Object };
    CCaptureOverlay(const QImage& shot, const QRect& screen, Mode mode, const CaptureOptions& options);

    // Runs until the user finishes; false when cancelled.
    bool Run();
    // The chosen shape in global coordinates.
    QPainterPath Shape() const { return m_path.translated(m_screen.topLeft()); }
    // The picture of the shape: its bounding box of the frozen screen, the
    // outside filled with the back colour.
    QImage Result() const;

    // The shape of an area type over the dragged rectangle (1 triangle .. 4 ellipse).
    static QPainterPath ShapeOf(int areaType, const QRect& r, int cornerW, int cornerH);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void Finish(bool ok);
    QRect ObjectAt(const QPoint& global) const;

    QImage m_shot;
    QRect m_screen;
    Mode m_mode;
    CaptureOptions m_options;
    QPainterPath m_path;
    QPolygon m_points; // polygon and free-form
    QPoint m_start;
    bool m_dragging = false;
    bool m_done = false;
    bool m_ok = false;
};
