/*
 * Draws a vertical slider from bitmaps, the largest value at the top, and converts between values
 * and pixel rows. BitmapSliderGeometry does the arithmetic both ways, and CBitmapSlider builds a
 * new one for each use, so resizes and range changes need no extra step. SetUp records bitmap ids
 * and layout; the bitmaps are loaded for the palette's button colour, so a palette change loads
 * them again.
 */
#include "controls/bitmap_slider.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "controls/control_bitmaps.h"

// ---------------------------------------------------------------- geometry

int BitmapSliderGeometry::ThumbY(int pos) const
{
    const int track = Track();
    // Widened before subtracting, since the span of two ints may not fit in an int.
    const long long range = static_cast<long long>(maximum) - minimum;
    if (range <= 0 || track <= 0)
        return margin;
    const double k = static_cast<double>(track) / static_cast<double>(range);
    // With a track of 100 and a range of 0 to 50, k is 2 and position 40 lies 20 pixels below the
    // margin. The clamp keeps the cast to int in range.
    const double y = std::clamp(maximum * k - pos * k, -1e9, 1e9);
    return margin + static_cast<int>(std::trunc(y));
}

bool BitmapSliderGeometry::PosFromY(int y, int* pos) const
{
    const int track = Track();
    const long long range = static_cast<long long>(maximum) - minimum;
    if (range <= 0 || track <= 0)
        return false;
    // y is taken as the thumb's centre, the inverse of ThumbY: with margin 5, thumb height 20,
    // track 100 and range 0 to 50, y 35 gives offset 20, v 10 and position 40. On false, pos is
    // left untouched.
    const int offset = y - (thumbHeight / 2 + margin);
    const double v = std::trunc(offset * (static_cast<double>(range) / track));
    const double p = std::clamp(static_cast<double>(maximum) - v, static_cast<double>(minimum),
                                static_cast<double>(maximum));
    *pos = static_cast<int>(p);
    return true;
}

std::array<QPoint, 4> BitmapSliderGeometry::TrackLine(int left) const
{
    // The line runs between the thumb's centres at its two end positions, as three sides of a box
    // open on the left.
    const int top = margin + thumbHeight / 2;
    const int bottom = height - margin - thumbHeight / 2 - 1;
    return {QPoint(left, top), QPoint(left + 4, top), QPoint(left + 4, bottom), QPoint(left, bottom)};
}

// ---------------------------------------------------------------- CBitmapSlider

CBitmapSlider::CBitmapSlider(QWidget* parent) : CTrackSlider(parent)
{
    setOrientation(Qt::Vertical);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background then, so paintEvent has to.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSingleStep(1);
}

void CBitmapSlider::SetUp(UINT channelBitmap, UINT thumbNormal, UINT thumbPressed, UINT thumbFocus, int margin,
                          int thumbX, int drawTrack, int thumbWidth, int thumbHeight)
{
    // Cleared first because LoadBitmaps sets it only when it has a channel to load.
    m_bChannelLoaded = false;
    m_nChannelBitmap = channelBitmap;
    m_nThumbBitmaps = {thumbNormal, thumbPressed, thumbFocus};
    m_nDrawTrackArg = drawTrack;
    m_sizeThumb = QSize(thumbWidth, thumbHeight);
    LoadBitmaps();
    m_nMargin = margin;
    m_nThumbX = thumbX;
    m_nThumbY = margin;
    m_bDrawTrack = drawTrack != 0;
    update();
}

void CBitmapSlider::SetRange(int minimum, int maximum)
{
    setRange(minimum, maximum);
    setPageStep(GetPageSize());
}

// A fifth of the range, but at least 1: 0 to 100 gives 20, while 0 to 3 would give 0 and leave
// page keys dead.
int CBitmapSlider::GetPageSize() const { return std::max(1, (maximum() - minimum()) / 5); }

QColor CBitmapSlider::Face() const { return palette().color(QPalette::Button); }

void CBitmapSlider::LoadBitmaps()
{
    const QColor face = Face();
    // Only a drawTrack of exactly 1 uses the channel bitmap; other non-zero values get the plain
    // line from paintEvent.
    if (m_nChannelBitmap != 0 && m_nDrawTrackArg == 1) {
        m_bmpChannel = LoadMappedBitmap(m_nChannelBitmap, face);
        m_sizeChannel = m_bmpChannel.size();
        m_bChannelLoaded = !m_bmpChannel.isNull();
    }
    if (m_bLoadThumbs) {
        m_bmpThumbNormal = LoadMappedBitmap(m_nThumbBitmaps[0], face);
        m_bmpThumbPressed = LoadMappedBitmap(m_nThumbBitmaps[1], face);
        m_bmpThumbFocus = LoadMappedBitmap(m_nThumbBitmaps[2], face);
        m_bLoadThumbs = false;
    }
}

void CBitmapSlider::ReloadBitmaps()
{
    m_bmpChannel = QImage();
    m_bmpThumbNormal = m_bmpThumbPressed = m_bmpThumbFocus = QImage();
    // Without this LoadBitmaps would skip the thumbs just emptied.
    m_bLoadThumbs = true;
    LoadBitmaps();
    update();
}

BitmapSliderGeometry CBitmapSlider::Geometry() const
{
    return BitmapSliderGeometry{contentsRect().height(), minimum(), maximum(), m_nMargin, m_sizeThumb.height()};
}

bool CBitmapSlider::SetPosFromPoint(QPoint point)
{
    int pos = value();
    // False means either no usable range or no change, so true tells the caller that the value
    // moved.
    if (!Geometry().PosFromY(point.y(), &pos) || pos == value())
        return false;
    setValue(pos);
    return true;
}

void CBitmapSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect client = contentsRect();
    p.translate(client.topLeft());
    if (m_bChannelLoaded && m_bDrawTrack) {
        p.drawImage(QPoint(0, 0), m_bmpChannel);
    } else {
        p.fillRect(QRect(QPoint(0, 0), client.size()), Face());
        if (m_bDrawTrack) {
            const auto line = Geometry().TrackLine(0);
            p.setPen(QPen(Qt::black, 1));
            p.drawPolyline(line.data(), int(line.size()));
        }
    }
    m_nThumbY = Geometry().ThumbY(value());
    // Dragging outranks focus when both hold.
    const QImage& thumb = m_bDragging ? m_bmpThumbPressed : hasFocus() ? m_bmpThumbFocus : m_bmpThumbNormal;
    if (!thumb.isNull())
        p.drawImage(QPoint(m_nThumbX, m_nThumbY), thumb, QRect(QPoint(0, 0), m_sizeThumb));
}

void CBitmapSlider::changeEvent(QEvent* event)
{
    QAbstractSlider::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        ReloadBitmaps();
}

