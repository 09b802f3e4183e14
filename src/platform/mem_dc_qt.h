// Flicker-free drawing: paint into an off-screen image that is copied to
// the target when the CMemDC goes out of scope. On a printer it draws
// straight into the target and copies nothing.
//
//   void Widget::paintEvent(QPaintEvent* e) {
//       QPainter target(this);
//       CMemDC dc(&target, e->rect());
//       dc->fillRect(...);      // target coordinates
//   }                           // copied here
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <memory>

class CMemDC {
public:
    // rect: the area drawn off screen, in the target's coordinates; an empty
    // one takes the target's clip box, or its whole device. The buffer starts
    // filled with fill; transparent parts of it leave the target as it was.
    explicit CMemDC(QPainter* target, const QRect& rect = QRect(), const QColor& fill = Qt::transparent);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    QPainter* operator->() { return m_pPainter; }
    QPainter& Painter() { return *m_pPainter; }
    // False while printing (drawing goes straight to the target).
    bool IsMemDC() const { return m_bMemDC; }
    const QRect& Rect() const { return m_rect; }

    static bool IsPrinting(const QPainter* painter);

private:
    QPainter* m_pDC;         // the target
    QRect m_rect;            // the area drawn off screen
    bool m_bMemDC;
    QImage m_bitmap;         // the off-screen buffer
    std::unique_ptr<QPainter> m_memPainter;
    QPainter* m_pPainter;    // what callers draw with
};
