/*
 * Shows one of two preloaded pictures in a fixed-size widget. DrawPressed and DrawNormal set a
 * flag and repaint at once; paintEvent consumes that flag, so the down look lasts for a single
 * paint.
 */
#include "controls/drop_button.h"

#include <QEvent>
#include <QPainter>

#include "controls/control_bitmaps.h"

CDropButton::CDropButton(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(14, 15);
}

void CDropButton::SetBitmaps(UINT upId, UINT downId)
{
    m_nUpId = upId;
    m_nDownId = downId;
    LoadBitmaps();
    update();
}

void CDropButton::LoadBitmaps()
{
    const QColor face = palette().color(QPalette::Button);
    m_bmpUp = LoadMappedBitmap(m_nUpId, face);
    m_bmpDown = LoadMappedBitmap(m_nDownId, face);
}

void CDropButton::DrawPressed()
{
    m_bShowDown = true;
    repaint();
}

void CDropButton::DrawNormal()
{
    m_bShowDown = false;
    repaint();
}

void CDropButton::paintEvent(QPaintEvent*)
{
    // Any repaint other than the one DrawPressed asks for shows the up look.
    const bool down = m_bShowDown;
    m_bShowDown = false;
    m_bDrawnDown = down;
    QPainter p(this);
    const QImage& img = down ? m_bmpDown : m_bmpUp;
    if (img.isNull()) {
        p.fillRect(rect(), palette().color(QPalette::Button));
        return;
    }
    // The pictures are 16 rows high; the source rectangle leaves out the last one.
    p.drawImage(QPoint(0, 0), img, QRect(0, 0, 14, 15));
}

void CDropButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The button colour is baked into the pictures when they load, so a new palette needs a
        // reload as well as a repaint.
        LoadBitmaps();
        update();
    }
}
