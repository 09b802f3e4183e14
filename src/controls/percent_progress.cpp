/*
 * Turns a position within a range into a two-colour bar with a centred label. Painting and the
 * repaint test in SetPos share ProgressFilledWidth, so they agree on where the edge lies.
 * m_nLastWidth holds the width SetPos last computed, and a new range or size resets it to -1 so
 * that the next SetPos repaints.
 */
#include "controls/percent_progress.h"

#include <QPainter>

#include <algorithm>

#include "platform/wintypes_qt.h"

int ProgressFilledWidth(int pos, int lower, int upper, int width)
{
    // Also keeps the division below from dividing by zero.
    if (lower >= upper || width <= 0)
        return 0;
    // Position 30 in 0 to 200 gives 0.15, and a bar 101 wide fills int(15.15) = 15 pixels.
    const double ratio = double(pos - lower) / double(upper - lower);
    // a position outside the range must not paint past the bar's edges
    return std::clamp(int(width * ratio), 0, width);
}

QString ProgressLabel(const QString& text, int pos, int lower, int upper)
{
    if (!text.isEmpty())
        return text;
    // The ratio is not clamped: 150 in 0 to 100 reads "150%" over a full bar.
    const double ratio = lower < upper ? double(pos - lower) / double(upper - lower) : 0.0;
    return QStringLiteral("%1%").arg(int(ratio * 100));
}

CPercentProgressCtrl::CPercentProgressCtrl(QWidget* parent) : QWidget(parent)
{
    // Qt then skips erasing the background, so paintEvent has to cover the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPercentProgressCtrl::SetRange(int lower, int upper)
{
    // Only the low 16 bits survive: -1 becomes 65535 and 70000 becomes 4464.
    SetRange32(lower & 0xFFFF, upper & 0xFFFF);
}

void CPercentProgressCtrl::SetRange32(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    m_nLastWidth = -1;
    update();
}

int CPercentProgressCtrl::SetPos(int pos)
{
    const int previous = m_nPos;
    m_nPos = pos;
    // repaint only when the filled part changes width
    const int filled = ProgressFilledWidth(m_nPos, m_nLower, m_nUpper, width());
    if (filled != m_nLastWidth) {
        m_nLastWidth = filled;
        // repaint draws at once, so progress shows even while a long job keeps the event loop from
        // running. A hidden bar is painted when it is next shown.
        if (isVisible())
            repaint();
    }
    return previous;
}

int CPercentProgressCtrl::SetStep(int step)
{
    const int previous = m_nStep;
    m_nStep = step;
    return previous;
}

COLORREF CPercentProgressCtrl::SetBarColor(COLORREF color)
{
    // update only schedules a paint, so the new colour is stored before it is used.
    update();
    return std::exchange(m_crBar, color);
}

COLORREF CPercentProgressCtrl::SetBackColor(COLORREF color)
{
    update();
    return std::exchange(m_crBack, color);
}

COLORREF CPercentProgressCtrl::SetLabelColor(COLORREF color)
{
    update();
    return std::exchange(m_crText, color);
}

void CPercentProgressCtrl::ShowPercentText(bool show)
{
    if (show != m_bShowText) {
        m_bShowText = show;
        update();
    }
}

void CPercentProgressCtrl::SetWindowText(const QString& text)
{
    if (text != m_text) {
        m_text = text;
        update();
    }
}

QColor CPercentProgressCtrl::Resolve(COLORREF color, QPalette::ColorRole role) const
{
    if (color == kDefault)
        return palette().color(role);
    return ToQColor(color);
}

void CPercentProgressCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_nLastWidth = -1;
}

void CPercentProgressCtrl::paintEvent(QPaintEvent*)
{
    ++m_nPaints;
    QPainter p(this);
    const QRect c = rect();
    const QColor bar = Resolve(m_crBar, QPalette::Highlight);
    const QColor back = Resolve(m_crBack, QPalette::Base);
    if (m_nLower >= m_nUpper) {
        p.fillRect(c, back);
        return;
    }
    const int filled = ProgressFilledWidth(m_nPos, m_nLower, m_nUpper, c.width());
    const QRect done(c.left(), c.top(), filled, c.height());
    // The two parts meet without gap or overlap: 25 of 100 in a bar 200 wide gives 50 and 150
    // pixels.
    const QRect rest(c.left() + filled, c.top(), c.width() - filled, c.height());
    p.fillRect(done, bar);
    p.fillRect(rest, back);
    if (!m_bShowText)
        return;
    const QString label = LabelText();
    p.setFont(parentWidget() ? parentWidget()->font() : font());
    // the text in the other part's colour on each side of the edge
    p.setClipRect(done);
    p.setPen(m_crText == kDefault ? back : Resolve(m_crText, QPalette::Text));
    p.drawText(c, Qt::AlignCenter, label);
    // Both passes lay the label out in the full rectangle, so letters cut by the edge line up.
    p.setClipRect(rest);
    p.setPen(m_crText == kDefault ? bar : Resolve(m_crText, QPalette::Text));
    p.drawText(c, Qt::AlignCenter, label);
}
