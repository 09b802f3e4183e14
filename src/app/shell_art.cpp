/*
 * Paints a fixed-size splash picture from back to front, so each step covers what lies under it:
 * gradient, strokes, icon, title, subtitle and frame. The icon comes from the platform's art
 * through the same function that other code can call for it alone. Each call paints a new pixmap
 * and keeps nothing.
 */
#include "app/shell_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/art_qt.h"

namespace shell_art {

QIcon AppIcon() { return LoadAppIcon(); }

QPixmap SplashPicture()
{
    QPixmap pm(394, 315);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient bg(0, 0, 0, 315);
    bg.setColorAt(0, QColor(32, 64, 128));
    bg.setColorAt(0.68, QColor(70, 130, 210));
    // The two close stops make a nearly hard edge: 0.68 and 0.69 of 315 are about y 214 and 217,
    // so blue turns to pale grey within some three pixels.
    bg.setColorAt(0.69, QColor(236, 240, 246));
    bg.setColorAt(1, QColor(214, 222, 236));
    p.fillRect(pm.rect(), bg);
    // soft paint strokes
    const QColor strokes[] = {QColor(240, 90, 80, 170), QColor(250, 200, 70, 170), QColor(90, 200, 120, 170),
                              QColor(150, 110, 230, 170)};
    for (int i = 0; i < 4; ++i) {
        QPainterPath s;
        s.moveTo(200 + i * 18, 40 + i * 30);
        s.cubicTo(260 + i * 10, 10 + i * 25, 330, 90 + i * 20, 380, 40 + i * 28);
        // Later strokes lie on top and are thinner: 14, 12, 10, then 8 pixels.
        p.setPen(QPen(strokes[i], 14 - i * 2, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(s);
    }
    // the icon, big
    AppIcon().paint(&p, QRect(28, 36, 96, 96));
    QFont title(QStringLiteral("NanumGothic"));
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(28, 130, 340, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("벨루믹스"));
    QFont sub(QStringLiteral("NanumGothic"));
    sub.setPixelSize(14);
    p.setFont(sub);
    p.setPen(QColor(225, 235, 250));
    p.drawText(QRect(30, 182, 340, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("이미지 편집기"));
    p.setPen(QColor(20, 30, 50, 120));
    p.setBrush(Qt::NoBrush);
    // An outline reaches one pixel past its rectangle's size, so the shrunken one keeps the right
    // and bottom edges inside the picture.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return pm;
}

} // namespace shell_art
