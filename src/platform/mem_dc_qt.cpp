/*
 * Redirects painting into an image that starts with the target painter's font, pen and brush, then
 * lays that image over the target on destruction. The target painter has to outlive the CMemDC and
 * still be active at that point. When nothing is buffered, m_pPainter stays the target itself and
 * the destructor does nothing.
 */
#include "platform/mem_dc_qt.h"

#include <QPaintDevice>

bool CMemDC::IsPrinting(const QPainter* painter)
{
    const QPaintDevice* device = painter ? painter->device() : nullptr;
    return device && (device->devType() == QInternal::Printer);
}

CMemDC::CMemDC(QPainter* target, const QRect& rect, const QColor& fill)
    : m_pDC(target), m_bMemDC(!IsPrinting(target)), m_pPainter(target)
{
    if (!m_bMemDC || !target || !target->device())
        return;
    m_rect = rect;
    if (m_rect.isEmpty())
        m_rect = target->hasClipping() ? target->clipBoundingRect().toAlignedRect()
                                       : QRect(0, 0, target->device()->width(), target->device()->height());
    if (m_rect.isEmpty()) {
        m_bMemDC = false;
        return;
    }
    const qreal dpr = target->device()->devicePixelRatioF();
    // Sized in device pixels: a 100x50 rect at ratio 2 gets a 200x100 image.
    m_bitmap = QImage(m_rect.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    m_bitmap.setDevicePixelRatio(dpr);
    m_bitmap.fill(fill);
    m_memPainter = std::make_unique<QPainter>(&m_bitmap);
    m_memPainter->setFont(target->font());
    m_memPainter->setPen(target->pen());
    m_memPainter->setBrush(target->brush());
    // Callers keep target coordinates: with m_rect at (30, 40), a point drawn there lands on (0,
    // 0) of the image.
    m_memPainter->translate(-m_rect.topLeft());
    m_pPainter = m_memPainter.get();
}

CMemDC::~CMemDC()
{
    if (!m_bMemDC || !m_memPainter)
        return;
    m_memPainter->end();
    // Drawn over the target: what the caller left untouched (transparent)
    // keeps the target's pixels, everything drawn replaces them.
    m_pDC->save();
    m_pDC->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_pDC->drawImage(m_rect.topLeft(), m_bitmap);
    m_pDC->restore();
}
