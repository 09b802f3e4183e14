// Splitter bars between a dialog's controls: a drag within limits that keep
// the controls on both sides at their minimum sizes, then the sides are
// stretched or shrunk up to the bar. The X bar moves left and right, the Y
// bar up and down.
#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QRect>

#include "controls/mouse_grab.h"

class QRubberBand;

// Where the bar's leading edge may go along its axis, in the parent's
// coordinates: [low, high - barLength]. Edges are half-open (right = left + width).
struct SplitterLimits {
    int low = 0;
    int high = 0;
    bool room = false;
    int MinEdge() const { return low; }
    int MaxEdge(int barLength) const { return high - barLength; }
};
// parentLo/Hi: the parent's client extent; sideA/B: the controls' extents on the
// near and far side as (start, end) pairs.
SplitterLimits ComputeSplitterLimits(int parentLo, int parentHi, const QList<QPair<int, int>>& sideA,
                                     const QList<QPair<int, int>>& sideB, int minA, int minB);

class CSplitterBarBase : public QFrame {
    Q_OBJECT
public:
    // The bar is the dialog's static control with that id (its object name).
    bool BindToStatic(QWidget* parent, int id);
    void SetMinSizes(int a, int b)
    {
        m_nMinA = a;
        m_nMinB = b;
    }
    // Fits the side controls to the bar: the near ones end a pixel before it,
    // the far ones start a pixel after it.
    void Relayout();
    bool IsDragging() const { return m_bDragging; }

signals:
    void moved();

protected:
    CSplitterBarBase(Qt::Orientation axis, QWidget* parent);
    bool AddA(int id);
    bool AddB(int id);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<QWidget*> Controls(const QList<int>& ids) const;
    int Along(QPoint p) const { return m_axis == Qt::Horizontal ? p.x() : p.y(); }
    void EndDrag();

    Qt::Orientation m_axis; // Horizontal: the X bar (moves along x)
    QPointer<QWidget> m_pParent;
    QList<int> m_sideA;
    QList<int> m_sideB;
    int m_nMinA = 0;
    int m_nMinB = 0;
    QRect m_rcDrag;
    bool m_bDragging = false;
    int m_nPress = 0;
    int m_nOffset = 0;
    SplitterLimits m_limits;
    QRubberBand* m_pBand = nullptr;
    CMouseGrab m_grab;
};

class CXSplitterBar : public CSplitterBarBase {
    Q_OBJECT
public:
    explicit CXSplitterBar(QWidget* parent = nullptr) : CSplitterBarBase(Qt::Horizontal, parent) {}
    bool AddLeftControl(int id) { return AddA(id); }
    bool AddRightControl(int id) { return AddB(id); }
};

class CYSplitterBar : public CSplitterBarBase {
    Q_OBJECT
public:
    explicit CYSplitterBar(QWidget* parent = nullptr) : CSplitterBarBase(Qt::Vertical, parent) {}
    bool AddTopControl(int id) { return AddA(id); }
    bool AddBottomControl(int id) { return AddB(id); }
};
