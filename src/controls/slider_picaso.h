// A slider that draws itself: one thumb picture at an offset the owner reads
// and writes. A press inside it (5 pixels in from either end), a drag and
// the release move the thumb under the pointer and tell the owner. Also the
// small scale drawn above such a slider: a tick at each end and one in the
// middle on a base line.
#pragma once

#include <vector>

#include <QImage>
#include <QLine>
#include <QWidget>

#include "platform/wintypes.h"

// The scale above a slider whose rectangle (client coordinates) is rc: lines
// with both ends drawn.
std::vector<QLine> SliderScaleLines(const QRect& rc);

// Draws the scale of a slider rectangle onto its parent, above the slider.
class CSliderScale : public QWidget {
    Q_OBJECT
public:
    CSliderScale(QWidget* parent, const QRect& sliderRect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_rcSlider;
};

class CSliderPicaso : public QWidget {
    Q_OBJECT
public:
    explicit CSliderPicaso(QWidget* parent = nullptr);

    // The thumb picture: a bitmap (its grey shows as the button face) stretched to width x height.
    void SetThumbBitmap(UINT id, int width, int height);
    void SetRange(int minimum, int maximum);
    int GetRangeMax() const { return m_nMax; }

    // Where the thumb picture is drawn, from the control's top-left corner.
    QPoint m_ptThumb{0, 0};

signals:
    void scrolled(int code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void MoveThumbTo(int x);

    QImage m_imgThumb;
    int m_nMin = 0, m_nMax = 100;
    bool m_bDragging = false;
};
