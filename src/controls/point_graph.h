// A 255 x 255 tone-curve graph shaped by control points: the grid, the
// curve, its points; a press picks or adds a point, a drag moves it, the
// release ends the gesture. With the keyboard focus one point is chosen
// (drawn filled): Ctrl+Tab and Ctrl+Shift+Tab choose the next and the
// previous one, the arrow keys move it a step (Shift: eight), never onto a
// neighbour; Insert or + adds a point on the curve halfway to the next one
// (the previous one from the last) and chooses it, Delete takes the chosen
// point away unless it is an end. The keys work through the same press,
// drag and release a mouse gives. The points and the curve belong to the
// model behind it.
#pragma once

#include <QWidget>

#include <functional>

#include "controls/mouse_grab.h"

class CPointGraph : public QWidget {
    Q_OBJECT
public:
    // What the graph shows and edits, in graph coordinates: x 0..255 across,
    // y 0..255 down from the top for presses; point values count up.
    struct Model {
        int count = 0; // slots, used or free
        // A slot's point as (x, value), x == -1 for a free slot.
        std::function<QPoint(int slot)> point;
        // The curve's value at x.
        std::function<int(int x)> value;
        // False while the curve is drawn free-hand: no points to show or move.
        std::function<bool()> hasPoints = [] { return true; };
        std::function<void(int x, int y)> press, drag;
        std::function<void()> release;
        // A drag outside the graph follows the pointer to the edge; without
        // it the point waits where it was until the pointer comes back.
        bool followOutside = false;
    };

    CPointGraph(Model model, QWidget* parent);

    // The chosen point's slot (the nearest used one when the chosen one has
    // gone); -1 without points.
    int ChosenSlot() const;

signals:
    // A gesture ended: by mouse or by a key.
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int NextSlot(int slot, int dir) const;
    // The keys' own gestures; false when there is nothing to do.
    bool AddPoint(int slot);
    bool RemovePoint(int slot);
    int SlotAt(int x) const;
    void EndDrag();

    Model m_model;
    bool m_bDrag = false;
    int m_nChosen = 0;
    CMouseGrab m_grab{this, CMouseGrab::Implicit, [this] { EndDrag(); }};
};
