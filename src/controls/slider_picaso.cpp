#include "controls/slider_picaso.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "controls/control_bitmaps.h"

namespace {

constexpr int SB_THUMBTRACK = 5;

} // namespace

std::vector<QLine> SliderScaleLines(const QRect& rc)
{
    const int l = rc.left(), t = rc.top(), r = rc.right() + 1; // r: exclusive right
    const int mid = l + (r - l) / 2;
    return {
        QLine(l + 5, t - 6, l + 5, t - 1),   // left tick
        QLine(l + 5, t - 1, r - 6, t - 1),   // base line
        QLine(r - 6, t - 1, r - 6, t - 6),   // right tick
        QLine(mid, t - 6, mid, t - 2),       // middle tick
    };
}

CSliderScale::CSliderScale(QWidget* parent, const QRect& sliderRect) : QWidget(parent), m_rcSlider(sliderRect)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(QRect(sliderRect.left(), sliderRect.top() - 7, sliderRect.width(), 7));
}

void CSliderScale::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 0));
    painter.translate(-pos());
    for (const QLine& line : SliderScaleLines(m_rcSlider))
        painter.drawLine(line);
}

CSliderPicaso::CSliderPicaso(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void CSliderPicaso::SetThumbBitmap(UINT id, int width, int height)
{
    const QImage bitmap = LoadMappedBitmap(id, palette().color(QPalette::Button));
    if (!bitmap.isNull()) {
        m_imgThumb = bitmap.scaled(width, height);
        return;
    }
    // No picture: a small dark wedge of the same size.
    m_imgThumb = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    m_imgThumb.fill(Qt::transparent);
    QPainter painter(&m_imgThumb);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(64, 64, 64));
    painter.drawPolygon(QPolygon({QPoint(0, height), QPoint(width / 2, 0), QPoint(width, height)}));
}

void CSliderPicaso::SetRange(int minimum, int maximum)
{
    m_nMin = minimum;
    m_nMax = maximum;
}

void CSliderPicaso::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    if (!m_imgThumb.isNull())
        painter.drawImage(m_ptThumb, m_imgThumb);
}

void CSliderPicaso::MoveThumbTo(int x)
{
    m_ptThumb.setX(std::clamp(x, 5, std::max(5, width() - 6)) - 5);
    emit scrolled(SB_THUMBTRACK);
    repaint();
}

void CSliderPicaso::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int x = event->position().toPoint().x();
    m_bDragging = true;
    if (x >= 5 && x < width() - 5)
        MoveThumbTo(x);
}

void CSliderPicaso::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging && (event->buttons() & Qt::LeftButton))
        MoveThumbTo(event->position().toPoint().x());
}

void CSliderPicaso::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bDragging)
        return;
    m_bDragging = false;
    MoveThumbTo(event->position().toPoint().x());
}
