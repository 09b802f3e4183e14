#include "app/shell_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "res/menus/command_ids.h"

namespace shell_art {
namespace {

const QColor kInk(40, 52, 72);
const QColor kBlue(52, 120, 206);
const QColor kPaper(250, 250, 246);
const QColor kYellow(240, 190, 60);
const QColor kRed(214, 70, 60);
const QColor kGreen(70, 160, 90);

// Draws in a 24 x 24 design space scaled to the target.
struct Canvas {
    QPixmap pm;
    QPainter p;
    Canvas(int w, int h, double scale) : pm(w, h)
    {
        pm.fill(Qt::transparent);
        p.begin(&pm);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(scale, scale);
    }
    QPixmap Done()
    {
        p.end();
        return pm;
    }
};

void Page(QPainter& p, QRectF r, QColor fill = kPaper)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 4, r.top());
    path.lineTo(r.right(), r.top() + 4);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(fill);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 4, r.top()), QPointF(r.right() - 4, r.top() + 4));
    p.drawLine(QPointF(r.right() - 4, r.top() + 4), QPointF(r.right(), r.top() + 4));
}

void Arrow(QPainter& p, bool redo)
{
    p.setPen(QPen(kBlue, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    if (!redo) {
        arc.moveTo(6, 10);
        arc.cubicTo(12, 4, 21, 8, 19, 16);
    } else {
        arc.moveTo(18, 10);
        arc.cubicTo(12, 4, 3, 8, 5, 16);
    }
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    QPolygonF head;
    if (!redo)
        head << QPointF(2, 10) << QPointF(9, 5) << QPointF(9, 14);
    else
        head << QPointF(22, 10) << QPointF(15, 5) << QPointF(15, 14);
    p.drawPolygon(head);
}

void Scissors(QPainter& p)
{
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(7, 18), 3, 3);
    p.drawEllipse(QPointF(17, 18), 3, 3);
    p.setPen(QPen(QColor(110, 120, 135), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 16), QPointF(17, 3));
    p.drawLine(QPointF(15, 16), QPointF(7, 3));
}

void Album(QPainter& p, bool add)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(160, 90, 60));
    p.drawRoundedRect(QRectF(3, 3, 17, 18), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 6, 10, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF() << QPointF(8, 13) << QPointF(11, 9) << QPointF(14, 13));
    if (add) {
        p.setBrush(kGreen.darker(110));
        p.drawEllipse(QPointF(18, 18), 5, 5);
        p.setPen(QPen(Qt::white, 1.8));
        p.drawLine(QPointF(18, 15.5), QPointF(18, 20.5));
        p.drawLine(QPointF(15.5, 18), QPointF(20.5, 18));
    }
}

void DrawToolbarImage(QPainter& p, int index)
{
    switch (index) {
    case 0: // new
        Page(p, QRectF(5, 2.5, 14, 19));
        p.setPen(Qt::NoPen);
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(17, 17), 4, 4);
        break;
    case 1: // open
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kYellow.darker(115));
        p.drawRect(QRectF(2.5, 6.5, 17, 13));
        p.setBrush(kYellow);
        p.drawPolygon(QPolygonF() << QPointF(5, 10) << QPointF(22, 10) << QPointF(19.5, 19.5) << QPointF(2.5, 19.5));
        break;
    case 2: // save
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(6, 3, 12, 7));
        p.setBrush(QColor(220, 225, 235));
        p.drawRect(QRectF(7, 14, 10, 7));
        break;
    case 3: Scissors(p); break;
    case 4: // copy
        Page(p, QRectF(3, 2.5, 11, 14), QColor(230, 235, 245));
        Page(p, QRectF(9, 7.5, 11, 14));
        break;
    case 5: // paste
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(190, 140, 80));
        p.drawRoundedRect(QRectF(3, 4, 14, 17), 2, 2);
        p.setBrush(QColor(200, 200, 205));
        p.drawRect(QRectF(7, 2.5, 6, 4));
        Page(p, QRectF(10, 9.5, 10, 12));
        break;
    case 6: Arrow(p, false); break;
    case 7: Arrow(p, true); break;
    case 8: // print
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(6.5, 2.5, 11, 8));
        p.setBrush(QColor(150, 155, 165));
        p.drawRoundedRect(QRectF(2.5, 9.5, 19, 8), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(6.5, 14.5, 11, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(18.5, 12), 1, 1);
        break;
    case 9: // scanner / camera
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(80, 85, 95));
        p.drawRoundedRect(QRectF(2.5, 7.5, 19, 13), 2, 2);
        p.drawRect(QRectF(6.5, 5, 5, 3));
        p.setBrush(QColor(150, 190, 240));
        p.drawEllipse(QPointF(12, 14), 4.2, 4.2);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(10.8, 12.8), 1.2, 1.2);
        break;
    case 10: Album(p, false); break;
    case 11: Album(p, true); break;
    case 12: // about
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 7), 1.6, 1.6);
        p.drawRoundedRect(QRectF(10.6, 10, 2.8, 8.5), 1, 1);
        break;
    default: break;
    }
}

// Tool pictures, by the group the command belongs to.
void DrawTool(QPainter& p, UINT cmd)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::NoBrush);
    switch (cmd) {
    case ID_TOOL_RECT_SELECT: // rectangle selection
        p.setPen(QPen(kInk, 1.2, Qt::DashLine));
        p.drawRect(QRectF(4.5, 5.5, 15, 12));
        break;
    case ID_TOOL_ELLIPSE_SELECT:
        p.setPen(QPen(kInk, 1.2, Qt::DashLine));
        p.drawEllipse(QRectF(3.5, 5.5, 17, 12));
        break;
    case ID_TOOL_LASSO_SELECT: {
        QPainterPath l;
        l.moveTo(5, 14);
        l.cubicTo(2, 6, 16, 2, 19, 8);
        l.cubicTo(22, 14, 12, 18, 9, 15);
        p.setPen(QPen(kInk, 1.2, Qt::DashLine));
        p.drawPath(l);
        p.setPen(QPen(kInk, 1.2));
        p.drawLine(QPointF(9, 15), QPointF(7, 20));
        break;
    }
    case ID_TOOL_POLYGON_SELECT:
        p.setPen(QPen(kInk, 1.2, Qt::DashLine));
        p.drawPolygon(QPolygonF() << QPointF(4, 17) << QPointF(8, 4) << QPointF(20, 8) << QPointF(15, 19));
        break;
    case ID_TOOL_MAGIC_WAND: // magic wand
        p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 19), QPointF(15, 9));
        p.setPen(QPen(kYellow.darker(110), 1.4));
        p.drawLine(QPointF(18, 3), QPointF(18, 9));
        p.drawLine(QPointF(15, 6), QPointF(21, 6));
        break;
    case ID_TOOL_MOVE: { // move
        p.setPen(QPen(kInk, 1.6));
        p.drawLine(QPointF(12, 3), QPointF(12, 20));
        p.drawLine(QPointF(3.5, 11.5), QPointF(20.5, 11.5));
        p.setBrush(kInk);
        p.drawPolygon(QPolygonF() << QPointF(12, 2) << QPointF(9.5, 5.5) << QPointF(14.5, 5.5));
        p.drawPolygon(QPolygonF() << QPointF(12, 21) << QPointF(9.5, 17.5) << QPointF(14.5, 17.5));
        p.drawPolygon(QPolygonF() << QPointF(2.5, 11.5) << QPointF(6, 9) << QPointF(6, 14));
        p.drawPolygon(QPolygonF() << QPointF(21.5, 11.5) << QPointF(18, 9) << QPointF(18, 14));
        break;
    }
    case ID_TOOL_CROP: // crop
        p.setPen(QPen(kInk, 2));
        p.drawPolyline(QPolygonF() << QPointF(7, 2) << QPointF(7, 16) << QPointF(21, 16));
        p.drawPolyline(QPolygonF() << QPointF(3, 7) << QPointF(17, 7) << QPointF(17, 21));
        break;
    case ID_TOOL_SEL_RESIZE: case ID_TOOL_SEL_ROTATE: case ID_TOOL_SEL_SKEW_H: // transform
    case ID_TOOL_SEL_SKEW_V: case ID_TOOL_SEL_DISTORT:
        p.setPen(QPen(kInk, 1.0, Qt::DashLine));
        p.drawRect(QRectF(5.5, 5.5, 13, 12));
        p.setPen(QPen(kInk, 1));
        p.setBrush(Qt::white);
        for (QPointF c : {QPointF(5.5, 5.5), QPointF(18.5, 5.5), QPointF(5.5, 17.5), QPointF(18.5, 17.5)})
            p.drawRect(QRectF(c.x() - 2, c.y() - 2, 4, 4));
        break;
    case ID_TOOL_ZOOM: case ID_TOOL_HAND: // zoom, hand
        p.setPen(QPen(kInk, 1.6));
        p.setBrush(QColor(200, 225, 250));
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    case ID_TOOL_EYEDROPPER: // eyedropper
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(200, 210, 220));
        p.drawPolygon(QPolygonF() << QPointF(4, 20) << QPointF(4, 17) << QPointF(14, 7) << QPointF(17, 10)
                                  << QPointF(7, 20));
        p.setBrush(kInk);
        p.drawEllipse(QPointF(17.5, 6.5), 3.5, 3.5);
        break;
    case ID_TOOL_TEXT: { // text
        QFont f(QStringLiteral("Serif"));
        f.setPixelSize(19);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kInk);
        p.drawText(QRectF(0, 0, 24, 23), Qt::AlignCenter, QStringLiteral("T"));
        break;
    }
    case ID_TOOL_PENCIL: case ID_TOOL_BRUSH: case ID_TOOL_ERASER: case ID_TOOL_AIRBRUSH: // pencil group
        p.setPen(QPen(kInk, 1.1));
        p.setBrush(kYellow);
        p.drawPolygon(QPolygonF() << QPointF(6, 15) << QPointF(16, 5) << QPointF(19, 8) << QPointF(9, 18));
        p.setBrush(QColor(240, 210, 170));
        p.drawPolygon(QPolygonF() << QPointF(6, 15) << QPointF(9, 18) << QPointF(4, 20));
        break;
    case ID_TOOL_STAMP: case ID_TOOL_PHOTO_BRUSH: // stamp
        p.setPen(QPen(kInk, 1.1));
        p.setBrush(QColor(160, 100, 60));
        p.drawRoundedRect(QRectF(9, 3, 6, 9), 2, 2);
        p.setBrush(QColor(120, 120, 130));
        p.drawRect(QRectF(5, 12, 14, 4));
        p.setBrush(kRed);
        p.drawRect(QRectF(5, 16, 14, 3));
        break;
    case ID_TOOL_GRADIENT: case ID_TOOL_BUCKET: { // gradient
        QLinearGradient g(4, 0, 20, 0);
        g.setColorAt(0, Qt::black);
        g.setColorAt(1, Qt::white);
        p.setBrush(g);
        p.drawRect(QRectF(3.5, 5.5, 17, 12));
        break;
    }
    case ID_TOOL_BLUR: case ID_TOOL_SHARPEN: case ID_TOOL_SMUDGE: // blur (drop)
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(120, 170, 230));
        {
            QPainterPath d;
            d.moveTo(12, 3);
            d.cubicTo(16, 9, 19, 12, 19, 15);
            d.cubicTo(19, 19, 15, 21, 12, 21);
            d.cubicTo(9, 21, 5, 19, 5, 15);
            d.cubicTo(5, 12, 8, 9, 12, 3);
            p.drawPath(d);
        }
        break;
    case ID_TOOL_LIGHTEN: case ID_TOOL_DARKEN: // dodge
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(40, 40, 45));
        p.drawEllipse(QPointF(10, 9), 5.5, 5.5);
        p.drawLine(QPointF(14, 13), QPointF(20, 20));
        break;
    default: { // effect and distortion brushes
        QRadialGradient g(QPointF(12, 11), 9);
        const bool distort = cmd == ID_TOOL_SPREAD_BRUSH || cmd == ID_TOOL_SHIFT_BRUSH || cmd == ID_TOOL_TEXTURE_BRUSH
                             || cmd == ID_TOOL_FIBERS_BRUSH || cmd == ID_TOOL_TILE_BRUSH
                             || cmd == ID_TOOL_GLASS_TILE_BRUSH || cmd == ID_TOOL_PIXELATE_BRUSH;
        g.setColorAt(0, distort ? QColor(255, 170, 60) : QColor(190, 120, 220));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QPointF(12, 11), 9, 9);
        p.setPen(QPen(kInk, 1.2));
        p.drawLine(QPointF(12, 11), QPointF(20, 19));
        break;
    }
    }
}

} // namespace

QPixmap MainToolbarImage(int index, int size, bool hot)
{
    Canvas c(size, size, size / 24.0);
    DrawToolbarImage(c.p, index);
    QPixmap pm = c.Done();
    if (hot) {
        QPainter p(&pm);
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(pm.rect(), QColor(255, 255, 255, 40));
    }
    return pm;
}

QIcon MainToolbarIcon(int index)
{
    QIcon icon;
    icon.addPixmap(MainToolbarImage(index, 24), QIcon::Normal);
    icon.addPixmap(MainToolbarImage(index, 16), QIcon::Normal);
    icon.addPixmap(MainToolbarImage(index, 24, true), QIcon::Active);
    return icon;
}

QPixmap ToolImage(UINT command, bool flyout)
{
    Canvas c(24, 23, 1.0);
    DrawTool(c.p, command);
    if (flyout) {
        c.p.setRenderHint(QPainter::Antialiasing, false);
        c.p.setPen(Qt::NoPen);
        c.p.setBrush(Qt::black);
        c.p.drawPolygon(QPolygon() << QPoint(20, 22) << QPoint(23, 22) << QPoint(23, 19));
    }
    return c.Done();
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 256}) {
        Canvas c(size, size, size / 24.0);
        QPainter& p = c.p;
        QLinearGradient bg(0, 0, 24, 24);
        bg.setColorAt(0, QColor(70, 150, 235));
        bg.setColorAt(1, QColor(40, 70, 160));
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(1, 1, 22, 22), 5, 5);
        // a palette with three paint spots and a brush
        p.setBrush(QColor(250, 245, 230));
        p.drawEllipse(QRectF(3.5, 6, 15, 12));
        p.setBrush(kRed);
        p.drawEllipse(QPointF(7.5, 10), 1.8, 1.8);
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(11, 8.8), 1.8, 1.8);
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(14.5, 10), 1.8, 1.8);
        p.setPen(QPen(QColor(120, 70, 40), 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 19), QPointF(20, 5));
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(10.5, 19.5), 1.6, 1.6);
        icon.addPixmap(c.Done());
    }
    return icon;
}

QPixmap SplashPicture()
{
    QPixmap pm(394, 315);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient bg(0, 0, 0, 315);
    bg.setColorAt(0, QColor(32, 64, 128));
    bg.setColorAt(0.68, QColor(70, 130, 210));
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
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return pm;
}

} // namespace shell_art
