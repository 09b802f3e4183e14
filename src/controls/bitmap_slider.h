// A vertical slider drawn from small bitmaps, maximum at the top. It reports
// every change made with the mouse or the keys to its parent with the
// trackbar codes and the new position.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

#include <array>

#include "controls/slider_geometry.h"
#include "controls/track_slider.h"
#include "platform/wintypes.h"

// The vertical arithmetic, free of any widget.
struct BitmapSliderGeometry {
    int height = 0;      // client height
    int minimum = 0;
    int maximum = 0;
    int margin = 0;      // free pixels above the top and below the bottom thumb
    int thumbHeight = 0;

    int Track() const { return height - 2 * margin - thumbHeight; }
    // Top of the thumb for a position; the maximum puts it at the margin.
    // An empty range or track leaves it there.
    int ThumbY(int pos) const;
    // The position whose thumb centre lies under a client y, clamped to the
    // range. False (*pos untouched) when the range or the track is empty.
    bool PosFromY(int y, int* pos) const;
    // The thin track line drawn without a channel image: a bracket from the
    // centre of the top thumb to the centre of the bottom one, 4 pixels wide.
    std::array<QPoint, 4> TrackLine(int left) const;
};

class CBitmapSlider : public CTrackSlider {
    Q_OBJECT
public:
    explicit CBitmapSlider(QWidget* parent = nullptr);

    // (channel bitmap or 0, thumb bitmaps normal / pressed / focused, margin,
    // thumb x, draw-track flag, thumb width, thumb height). Reads the size,
    // so call it after the geometry is set.
    void SetUp(UINT channelBitmap, UINT thumbNormal, UINT thumbPressed, UINT thumbFocus, int margin,
               int thumbX, int drawTrack, int thumbWidth, int thumbHeight);

    // Trackbar-style access; none of these notifies anybody.
    void SetRange(int minimum, int maximum);
    // The standard trackbar steps: a line is 1, a page a fifth of the range.
    int GetLineSize() const { return 1; }
    int GetPageSize() const;

    // Moves the thumb's centre under a client point; true when the position changed.
    bool SetPosFromPoint(QPoint point) override;
    BitmapSliderGeometry Geometry() const;
    int ThumbY() const { return m_nThumbY; }

protected:
    void LoadBitmaps();
    void ReloadBitmaps();
    int LineStep() const override { return GetLineSize(); }
    int PageStep() const override { return GetPageSize(); }
    QColor Face() const;

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int m_nMargin = 0;
    QSize m_sizeThumb{0, 0};
    int m_nThumbX = 0;
    int m_nThumbY = 0;
    UINT m_nChannelBitmap = 0;
    std::array<UINT, 3> m_nThumbBitmaps{0, 0, 0};
    int m_nDrawTrackArg = 0;
    QImage m_bmpChannel;
    QSize m_sizeChannel{0, 0};
    QImage m_bmpThumbNormal, m_bmpThumbPressed, m_bmpThumbFocus;
    bool m_bDrawTrack = false;
    bool m_bChannelLoaded = false;
    bool m_bLoadThumbs = true;
};
