// Sliders painted from small bitmaps that do their own mouse and key
// tracking and report every change to their parent with the trackbar codes.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

#include "controls/slider_geometry.h"
#include "controls/track_slider.h"
#include "platform/wintypes.h"

class CImageSlider : public CTrackSlider {
    Q_OBJECT
public:
    explicit CImageSlider(QWidget* parent = nullptr);

    // Skins the slider. Callers pass (0, IDB_SLIDER_THUMB x 3, 10, 5, 1, 11, 6).
    void SetUp(UINT channelId, UINT thumbId, UINT thumbDragId, UINT thumbFocusId, int margin,
               int thumbTop, int bitmapFlag, int thumbWidth, int thumbHeight);
    bool SetPosFromPoint(QPoint point) override;

    // Trackbar-style access.
    void SetRange(int minimum, int maximum) { setRange(minimum, maximum); }

    SliderGeometry Geometry() const;

protected:
    virtual void LoadBitmaps();
    QColor Face() const;

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

    int m_nMargin = 0;
    QSize m_sizeThumb{0, 0};
    QSize m_sizeChannel{0, 0};
    QImage m_bmpChannelMapped;
    QImage m_bmpThumb;
    QImage m_bmpThumbDrag;
    QImage m_bmpThumbFocus;
    QPoint m_ptThumb{0, 0};
    bool m_bUseBitmaps = false;
    bool m_bChannelLoaded = false;
    bool m_bReload = true;
    UINT m_nChannelId = 0, m_nThumbId = 0, m_nThumbDragId = 0, m_nThumbFocusId = 0;
    int m_nBitmapFlag = 0;
    int m_nThumbWidth = 0, m_nThumbHeight = 0;
};

// Two thumbs (low and high) whose x is the level itself; the owner reads the
// points and the active thumb on every notification.
class C2PtSlider : public CImageSlider {
    Q_OBJECT
public:
    explicit C2PtSlider(QWidget* parent = nullptr);

    // (low bitmap, high bitmap, margin, thumb top, unused, thumb width, thumb height);
    // the levels dialog passes IDB_LEVELS_BLACK, IDB_LEVELS_WHITE, 0, 5, 1, 11, 6.
    void SetUp(UINT lowId, UINT highId, int margin, int thumbTop, int unused, int thumbWidth,
               int thumbHeight);

    QPoint m_ptLow{0, 0};
    QPoint m_ptHigh{0, 0};
    int m_nActive = 1; // 1 low, 0 high

protected:
    void LoadBitmaps() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // The arrows move the active thumb a level (Shift: ten), as a drag does;
    // Ctrl+Tab takes the other thumb.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MoveActive(int x);
    UINT m_nLowId = 0, m_nHighId = 0;
    QImage m_bmpLow, m_bmpHigh;
};

// Black, gamma and white thumbs of the levels dialog; x is the level.
class CMultiSlider : public CImageSlider {
    Q_OBJECT
public:
    explicit CMultiSlider(QWidget* parent = nullptr);

    // (black bitmap, white bitmap, gamma bitmap, three unused, thumb width,
    // thumb height); the levels dialog passes the three IDB_LEVELS_ ids, 10, 5, 1, 11, 6.
    void SetUp(UINT blackId, UINT whiteId, UINT gammaId, int unused1, int unused2, int unused3,
               int thumbWidth, int thumbHeight);
    // Puts the gamma thumb where the gamma value says, between black and white.
    void RecalcGamma();

    QPoint m_ptBlack{0, 0};
    QPoint m_ptGamma{0, 0};
    QPoint m_ptWhite{0, 0};
    double m_dGamma = 1.0;
    int m_nActive = 0; // 0 black, 1 gamma, 2 white

protected:
    void LoadBitmaps() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The arrows move the active thumb a level (Shift: ten), as a drag does;
    // Ctrl+Tab and Ctrl+Shift+Tab take the next or previous thumb.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect InnerRect() const;
    void MoveActive(int x);
    UINT m_nBlackId = 0, m_nWhiteId = 0, m_nGammaId = 0;
    QImage m_bmpBlack, m_bmpWhite, m_bmpGamma;
};
