/*
 * Paints small tool icons with QPainter primitives. A command id selects a case in DrawTool, which
 * draws on a logical grid 24 wide and 23 high, helped by a few shape functions. ToolPicture gives
 * that drawing a transparent canvas of the same size, while ToolArtBitmap first turns a bitmap id
 * into a command and shrinks the drawing onto grey, or goes to ModeButton for the selection modes.
 * The shape functions leave pen and brush changed, so a case sets what it needs before it draws,
 * and both entry points start with a fresh painter.
 */
#include "controls/tool_art.h"

#include <QPainter>
#include <QPainterPath>

#include "controls/control_bitmaps.h"
#include "res/menus/command_ids.h"

namespace {

const QColor kInk(30, 30, 30);
const QColor kBlue(40, 90, 200);
const QColor kRed(205, 45, 40);
const QColor kYellow(240, 200, 40);
const QColor kGreen(40, 150, 70);
const QColor kWood(160, 105, 55);
const QColor kSteel(150, 160, 175);

// Widths are in logical units, not fixed pixels, so the strokes shrink with the rest of the
// drawing when ToolArtBitmap scales the painter.
QPen Pen(const QColor& c, double w = 1.2) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

void Marquee(QPainter& p, bool ellipse)
{
    QPen pen = Pen(kInk, 1.0);
    // The dash pattern counts in pen widths, so a width of 1.0 gives two pixels on and two off. A
    // wider pen would stretch the dashes too.
    pen.setDashPattern({2, 2});
    p.setPen(pen);
    // Half coordinates keep one-pixel lines sharp under antialiasing: a line at x = 4.5 covers 4.0
    // to 5.0, exactly pixel column 4. At a whole coordinate it would smear over two columns.
    const QRectF r(4.5, 5.5, 15, 12);
    if (ellipse) p.drawEllipse(r); else p.drawRect(r);
}

// A pencil-like shaft from the lower left to the upper right, tip at (x, y).
void Shaft(QPainter& p, QPointF tip, const QColor& body, const QColor& end, double len = 14)
{
    // A unit step up and to the right, since y grows downwards. With the tip at (4, 19) and len
    // 14, the body runs from about (6.8, 16.2) to (13.9, 9.1).
    const QPointF dir(0.7071, -0.7071);
    const QPointF a = tip + dir * 4, b = tip + dir * len;
    // Flat caps stop the stroke exactly at a and b; round caps would bulge into the point and the
    // coloured end.
    p.setPen(QPen(body, 4.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(a, b);
    p.setPen(QPen(end, 4.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(b, b + dir * 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 200, 150));
    // n is at right angles to dir, and 2 units to either side equal half of the 4.0 pen, so the
    // base of the point meets the edges of the body.
    const QPointF n(0.7071, 0.7071);
    p.drawPolygon(QPolygonF() << tip << a + n * 2 << a - n * 2);
}

// Traces the outline as two mirrored curves, down the right side and back up the left to the
// starting point. The shape reaches 7 above c and 5 below it, so c = (12, 12) spans y from 5 to
// 17.
void Drop(QPainter& p, QPointF c, const QColor& fill)
{
    QPainterPath path;
    path.moveTo(c.x(), c.y() - 7);
    path.cubicTo(c.x() + 6, c.y(), c.x() + 5, c.y() + 5, c.x(), c.y() + 5);
    path.cubicTo(c.x() - 5, c.y() + 5, c.x() - 6, c.y(), c.x(), c.y() - 7);
    p.setPen(Pen(kInk, 1.0));
    p.setBrush(fill);
    p.drawPath(path);
}

// Leaves no pen and an ink brush behind. The resize and rotate cases set a pen afterwards and draw
// just lines and arcs, which ignore the brush.
void Frame(QPainter& p)
{
    // the dashed selection frame with its handles, the transform tools' base
    QPen pen = Pen(kInk, 1.0);
    pen.setDashPattern({2, 2});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4.5, 4.5, 14, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // The handles are centred on the corners of the rectangle above, so both sets of numbers have
    // to change together. The first handle covers 3 to 6 in both directions, which is whole
    // pixels.
    for (QPointF h : {QPointF(4.5, 4.5), QPointF(18.5, 4.5), QPointF(4.5, 17.5), QPointF(18.5, 17.5)})
        p.drawRect(QRectF(h.x() - 1.5, h.y() - 1.5, 3, 3));
}

// Colour a fills the brush head, b its spot, and pattern chooses the shape of the spot. DrawTool
// tells twelve tools apart with four shapes and different colour pairs.
void EffectBrush(QPainter& p, const QColor& a, const QColor& b, int pattern)
{
    // a round brush with a coloured spot: the effect shows in the spot
    p.setPen(QPen(kWood, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 3), QPointF(12, 11));
    p.setPen(Pen(kInk, 1.0));
    p.setBrush(a);
    p.drawEllipse(QPointF(8.5, 15), 6, 5.5);
    p.setPen(Qt::NoPen);
    p.setBrush(b);
    // The remainder keeps a larger pattern within the four shapes: 5 would draw the same two
    // squares as 1.
    switch (pattern % 4) {
    case 0: p.drawEllipse(QPointF(8.5, 15), 3, 2.5); break;
    case 1: p.drawRect(QRectF(5, 12.5, 3, 3)); p.drawRect(QRectF(9, 15.5, 3, 3)); break;
    // Odd squares drop by 2, which gives a zigzag: x = 4.5, 6.5, 8.5, 10.5 with y = 13, 15, 13,
    // 15.
    case 2: for (int i = 0; i < 4; ++i) p.drawRect(QRectF(4.5 + i * 2, 13 + (i % 2) * 2, 1.5, 1.5)); break;
    default: p.drawRect(QRectF(4, 14, 9, 2)); break;
    }
}

// Size and antialiasing are up to the caller, through the painter's transform and hints. Pen,
// brush and font stay as the chosen case set them, so a caller that goes on drawing has to set its
// own.
void DrawTool(QPainter& p, UINT cmd)
{
    // Cases that draw just an outline, such as the marquees and the skew shapes, rely on this to
    // stay hollow.
    p.setBrush(Qt::NoBrush);
    switch (cmd) {
    case ID_TOOL_RECT_SELECT: Marquee(p, false); break;
    case ID_TOOL_ELLIPSE_SELECT: Marquee(p, true); break;
    case ID_TOOL_LASSO_SELECT: { // lasso: a free loop with its rope
        QPainterPath path;
        path.moveTo(6, 9);
        path.cubicTo(4, 3, 20, 2, 19, 9);
        // The loop stays open and ends at (9, 11), where the rope begins, so the two parts read as
        // one line.
        path.cubicTo(18, 15, 8, 14, 9, 11);
        p.setPen(Pen(kInk));
        p.drawPath(path);
        p.drawLine(QPointF(9, 11), QPointF(7, 20));
        break;
    }
    case ID_TOOL_POLYGON_SELECT: { // polygon lasso
        p.setPen(Pen(kInk));
        // A polyline does not close itself, hence the first point (5, 16) is repeated at the end.
        p.drawPolyline(QPolygonF() << QPointF(5, 16) << QPointF(8, 4) << QPointF(19, 7) << QPointF(15, 13)
                                   << QPointF(20, 18) << QPointF(5, 16));
        break;
    }
    case ID_TOOL_MAGIC_WAND: // magic wand with sparkles
        p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 20), QPointF(14, 10));
        p.setPen(Pen(kYellow.darker(130), 1.2));
        // The four strokes share the midpoint (17, 6), which makes them an eight-pointed star.
        for (QLineF l : {QLineF(17, 3, 17, 9), QLineF(14, 6, 20, 6), QLineF(15, 4, 19, 8), QLineF(19, 4, 15, 8)})
            p.drawLine(l);
        break;
    case ID_TOOL_MOVE: { // move: four-way arrow
        p.setPen(Pen(kInk, 1.4));
        p.drawLine(QPointF(12, 3), QPointF(12, 20));
        p.drawLine(QPointF(3, 11.5), QPointF(21, 11.5));
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawPolygon(QPolygonF() << QPointF(12, 1.5) << QPointF(9, 5) << QPointF(15, 5));
        p.drawPolygon(QPolygonF() << QPointF(12, 21.5) << QPointF(9, 18) << QPointF(15, 18));
        p.drawPolygon(QPolygonF() << QPointF(1.5, 11.5) << QPointF(5, 8.5) << QPointF(5, 14.5));
        p.drawPolygon(QPolygonF() << QPointF(22.5, 11.5) << QPointF(19, 8.5) << QPointF(19, 14.5));
        break;
    }
    case ID_TOOL_CROP: // crop: two interlocking corners
        // Square caps lengthen an open end by half the pen width, so the arm starting at y = 2
        // reaches up to y = 1.
        p.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::SquareCap));
        p.drawPolyline(QPolygonF() << QPointF(7, 2) << QPointF(7, 16) << QPointF(21, 16));
        p.drawPolyline(QPolygonF() << QPointF(3, 7) << QPointF(17, 7) << QPointF(17, 21));
        break;
    case ID_TOOL_SEL_RESIZE: // resize: frame with a diagonal arrow
        Frame(p);
        p.setPen(Pen(kBlue, 1.4));
        p.drawLine(QPointF(8, 14), QPointF(15, 7));
        p.drawPolyline(QPolygonF() << QPointF(11, 7) << QPointF(15, 7) << QPointF(15, 11));
        break;
    case ID_TOOL_SEL_ROTATE: // rotate: frame with a curved arrow
        Frame(p);
        p.setPen(Pen(kBlue, 1.4));
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The arc runs
        // from 30 to 290 degrees, leaving a gap at the lower right, and the arrowhead sits at its
        // 30 degree end.
        p.drawArc(QRectF(7, 6, 10, 10), 30 * 16, 260 * 16);
        p.drawPolyline(QPolygonF() << QPointF(14, 4.5) << QPointF(16.5, 7.5) << QPointF(13, 8.5));
        break;
    case ID_TOOL_SEL_SKEW_H: // horizontal skew
        p.setPen(Pen(kInk, 1.0));
        // The top edge is the bottom edge moved 5 to the right, both 13 long, so the slanted sides
        // stay parallel.
        p.drawPolygon(QPolygonF() << QPointF(8, 5) << QPointF(21, 5) << QPointF(16, 18) << QPointF(3, 18));
        p.setPen(Pen(kBlue, 1.4));
        p.drawLine(QPointF(9, 11.5), QPointF(16, 11.5));
        break;
    case ID_TOOL_SEL_SKEW_V: // vertical skew
        p.setPen(Pen(kInk, 1.0));
        // The same idea turned: the right edge sits 5 lower than the left, and both are 12 long.
        p.drawPolygon(QPolygonF() << QPointF(5, 3) << QPointF(18, 8) << QPointF(18, 20) << QPointF(5, 15));
        p.setPen(Pen(kBlue, 1.4));
        p.drawLine(QPointF(11.5, 8), QPointF(11.5, 15));
        break;
    case ID_TOOL_SEL_DISTORT: // free transform
        p.setPen(Pen(kInk, 1.0));
        p.drawPolygon(QPolygonF() << QPointF(4, 6) << QPointF(19, 3) << QPointF(21, 19) << QPointF(7, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        // These points repeat the corners of the polygon above; changing one list alone would pull
        // the handles off the shape.
        for (QPointF h : {QPointF(4, 6), QPointF(19, 3), QPointF(21, 19), QPointF(7, 16)})
            p.drawRect(QRectF(h.x() - 1.5, h.y() - 1.5, 3, 3));
        break;
    case ID_TOOL_ZOOM: // zoom: magnifier
        p.setPen(Pen(kInk, 1.6));
        p.setBrush(QColor(210, 230, 250));
        p.drawEllipse(QPointF(10, 9.5), 6, 6);
        p.setPen(QPen(kInk, 3.0, Qt::SolidLine, Qt::RoundCap));
        // The handle starts about 6.4 from the lens centre, just beyond its radius of 6, and the
        // thick round cap reaches back over the rim to close the joint.
        p.drawLine(QPointF(14.5, 14), QPointF(20, 19.5));
        break;
    case ID_TOOL_HAND: { // hand
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(QColor(250, 220, 190));
        QPainterPath path;
        path.addRoundedRect(QRectF(6, 10, 12, 10), 3, 3);
        // Four fingers of width 3 fill the palm from x = 6 to 18. The outer two, i = 0 and i = 3,
        // start at y = 5 instead of 3 and so look shorter.
        for (int i = 0; i < 4; ++i)
            path.addRoundedRect(QRectF(6 + i * 3, 3 + (i == 0 || i == 3 ? 2 : 0), 3, 10), 1.5, 1.5);
        path.addRoundedRect(QRectF(2, 11, 6, 3), 1.5, 1.5);
        // The parts overlap, and the path's default odd-even rule would leave overlaps unfilled
        // and show inner edges. simplified() merges them into one outline first.
        p.drawPath(path.simplified());
        break;
    }
    case ID_TOOL_EYEDROPPER: // eyedropper
        p.setPen(QPen(kInk, 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 8), QPointF(19, 4));
        p.setPen(Pen(kInk, 1.2));
        p.setBrush(QColor(220, 235, 250));
        p.drawPolygon(QPolygonF() << QPointF(13, 7) << QPointF(16, 10) << QPointF(7, 19) << QPointF(4, 19)
                                  << QPointF(4, 16));
        break;
    case ID_TOOL_TEXT: { // text: a serif T
        // Qt substitutes another font where this one is not installed, so the letter can look
        // different between systems. The pixel size keeps it independent of the screen's DPI.
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPixelSize(19);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kInk);
        p.drawText(QRectF(0, 0, 24, 23), Qt::AlignCenter, QStringLiteral("T"));
        break;
    }
    case ID_TOOL_PENCIL: Shaft(p, QPointF(4, 19), kYellow, kRed.lighter(130)); break; // pencil
    case ID_TOOL_BRUSH: // brush: wooden handle, dark bristles
        p.setPen(QPen(kWood, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(20, 3), QPointF(11, 12));
        p.setPen(Pen(kInk));
        p.setBrush(kInk);
        p.drawPolygon(QPolygonF() << QPointF(10, 11) << QPointF(12.5, 13.5) << QPointF(6, 20) << QPointF(3, 20)
                                  << QPointF(3.5, 17));
        break;
    case ID_TOOL_ERASER: // eraser: a tilted block
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(QColor(245, 160, 170));
        p.drawPolygon(QPolygonF() << QPointF(10, 5) << QPointF(20, 5) << QPointF(14, 16) << QPointF(4, 16));
        p.setBrush(QColor(90, 120, 200));
        p.drawPolygon(QPolygonF() << QPointF(4, 16) << QPointF(10, 16) << QPointF(8, 19.5) << QPointF(2, 19.5));
        break;
    case ID_TOOL_AIRBRUSH: // airbrush: nozzle and spray
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(kSteel);
        p.drawRect(QRectF(11, 9, 10, 5));
        p.drawRect(QRectF(14, 14, 3, 6));
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        for (QPointF d : {QPointF(3, 8), QPointF(6, 10), QPointF(4, 13), QPointF(7, 14), QPointF(3, 16),
                          QPointF(8, 11), QPointF(5, 6)})
            p.drawEllipse(d, 0.9, 0.9);
        break;
    case ID_TOOL_STAMP: // clone stamp: a rubber stamp
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(kWood);
        p.drawEllipse(QPointF(12, 5.5), 3.5, 3.5);
        p.drawRect(QRectF(10.5, 8, 3, 5));
        p.setBrush(kSteel);
        p.drawRect(QRectF(5, 13, 14, 4));
        p.setBrush(kRed);
        p.drawRect(QRectF(5, 17, 14, 2.5));
        break;
    case ID_TOOL_PHOTO_BRUSH: // photo brush: brush over a small picture
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(QColor(170, 215, 245));
        p.drawRect(QRectF(2.5, 9.5, 12, 10));
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF() << QPointF(3, 19) << QPointF(7, 13) << QPointF(11, 19));
        p.setPen(QPen(kWood, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(21, 2), QPointF(15, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(QPointF(14, 9), 2.5, 2.5);
        break;
    case ID_TOOL_GRADIENT: { // gradient: a shaded box
        // The gradient is placed in drawing coordinates, not relative to the box, so moving the
        // box means moving these ends too. They lie just outside its sides at 3.5 and 20.5.
        QLinearGradient g(3, 0, 21, 0);
        g.setColorAt(0, Qt::black);
        g.setColorAt(1, Qt::white);
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(g);
        p.drawRect(QRectF(3.5, 5.5, 17, 12));
        break;
    }
    case ID_TOOL_BUCKET: // paint bucket
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(kSteel);
        p.drawPolygon(QPolygonF() << QPointF(5, 9) << QPointF(12, 3) << QPointF(19, 10) << QPointF(12, 17));
        p.setBrush(kBlue);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(19.5, 16), 2, 3);
        break;
    case ID_TOOL_BLUR: Drop(p, QPointF(12, 12), QColor(180, 200, 230)); break; // blur
    case ID_TOOL_SHARPEN: // sharpen: a cone
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(QColor(120, 150, 200));
        p.drawPolygon(QPolygonF() << QPointF(12, 2) << QPointF(18, 19) << QPointF(6, 19));
        break;
    case ID_TOOL_SMUDGE: // smudge: a pointing finger
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(QColor(250, 220, 190));
        p.drawRoundedRect(QRectF(4, 5, 4, 12), 2, 2);
        p.drawRoundedRect(QRectF(7, 10, 11, 9), 3, 3);
        p.setPen(Pen(kBlue, 1.4));
        p.drawLine(QPointF(2, 21), QPointF(9, 21));
        break;
    case ID_TOOL_LIGHTEN: // lighten: a round dodge tool
        p.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 12), QPointF(19, 20));
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(9, 8), 6, 6);
        break;
    case ID_TOOL_DARKEN: // darken: a burning hand shape (a dark cup)
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(QColor(70, 70, 80));
        // Starting at 180 degrees and spanning 180 keeps the lower half of the circle, closed by a
        // straight rim at y = 10. Its lowest point is y = 18, where the stem begins.
        p.drawChord(QRectF(4, 2, 16, 16), 180 * 16, 180 * 16);
        p.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 18), QPointF(12, 21));
        break;
    // colour effects
    case ID_TOOL_GRAY_BRUSH: EffectBrush(p, QColor(200, 200, 200), QColor(90, 90, 90), 0); break;
    case ID_TOOL_COLORIZE_BRUSH: EffectBrush(p, QColor(250, 200, 120), kRed, 0); break;
    case ID_TOOL_OLD_PHOTO_BRUSH: EffectBrush(p, QColor(220, 190, 140), QColor(130, 90, 50), 3); break;
    case ID_TOOL_NOISE_BRUSH: EffectBrush(p, QColor(230, 230, 230), kInk, 2); break;
    case ID_TOOL_COLOR_FILTER_BRUSH: EffectBrush(p, QColor(160, 220, 160), kBlue, 0); break;
    // distortions
    case ID_TOOL_SPREAD_BRUSH: EffectBrush(p, QColor(240, 240, 200), kGreen, 2); break;
    case ID_TOOL_SHIFT_BRUSH: EffectBrush(p, QColor(220, 230, 250), kBlue, 1); break;
    case ID_TOOL_TEXTURE_BRUSH: EffectBrush(p, QColor(235, 225, 200), kWood, 3); break;
    case ID_TOOL_FIBERS_BRUSH: EffectBrush(p, QColor(245, 235, 220), kWood.darker(120), 2); break;
    case ID_TOOL_TILE_BRUSH: EffectBrush(p, QColor(250, 250, 250), kRed, 1); break;
    case ID_TOOL_GLASS_TILE_BRUSH: EffectBrush(p, QColor(200, 235, 250), QColor(80, 160, 220), 1); break;
    case ID_TOOL_PIXELATE_BRUSH: EffectBrush(p, QColor(250, 230, 120), QColor(200, 60, 160), 3); break;
    default: // an unknown command: a plain square
        p.setPen(Pen(kInk, 1.0));
        p.drawRect(QRectF(6.5, 6.5, 10, 10));
        break;
    }
}

// A new QImage holds undefined pixels, so the fill is required. The value is stored as raw
// premultiplied data: 0 is fully transparent and an opaque colour is unchanged, but a
// half-transparent one would have to be premultiplied by the caller.
QImage Canvas(int w, int h, QRgb fill)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// The result 0 means that the id has no tool icon, which ToolArtBitmap turns into a null image.
// Two ids may share a picture, as 5021 and 221 do.
UINT CommandOfPanelBitmap(UINT id)
{
    switch (id) {
    case 330: return ID_TOOL_PENCIL;
    case 222: return ID_TOOL_BRUSH;
    case 326: return ID_TOOL_ERASER;
    case 5021: case 221: return ID_TOOL_AIRBRUSH;
    case 394: return ID_TOOL_PHOTO_BRUSH;
    case 331: return ID_TOOL_STAMP;
    case 276: return ID_TOOL_BLUR;
    case 383: return ID_TOOL_SHARPEN;
    case 274: return ID_TOOL_SMUDGE;
    case 325: return ID_TOOL_LIGHTEN;
    case 340: return ID_TOOL_DARKEN;
    case 334: return ID_TOOL_RECT_SELECT;
    case 333: return ID_TOOL_ELLIPSE_SELECT;
    case 335: return ID_TOOL_LASSO_SELECT;
    case 336: return ID_TOOL_POLYGON_SELECT;
    case 337: return ID_TOOL_MAGIC_WAND;
    case 327: return ID_TOOL_GRADIENT;
    case 225: return ID_TOOL_BUCKET;
    case 228: return ID_TOOL_MOVE;
    case 282: return ID_TOOL_CROP;
    case 332: return ID_TOOL_ZOOM;
    case 5019: case 5020: return ID_TOOL_HAND;
    case 352: return ID_TOOL_EYEDROPPER;
    case 353: return ID_TOOL_TEXT;
    default: return 0;
    }
}

// The four selection modes: new, add, subtract, intersect as two squares.
QImage ModeButton(int mode, bool down)
{
    QImage img = Canvas(19, 19, kMappedGrey);
    QPainter p(&img);
    // A darker face with shadow lines along the top and left makes the button look sunk. It has to
    // be painted before the squares, which it would otherwise cover.
    if (down) {
        p.fillRect(img.rect(), QColor(170, 170, 170));
        p.setPen(QColor(90, 90, 90));
        p.drawLine(0, 0, 18, 0);
        p.drawLine(0, 0, 0, 18);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    // The squares cover 3 to 10 and 8 to 15, so they overlap in the 3 x 3 block from 8 to 10, the
    // part that intersect mode fills.
    const QRect a(3, 3, 8, 8), b(8, 8, 8, 8);
    const QColor fill(90, 130, 210);
    p.setPen(kInk);
    switch (mode) {
    // With a one-pixel pen drawRect covers one pixel more than its size, so the outline of 10 fits
    // the fill of 11. The adjusted() calls in the other modes do the same for the 8-pixel squares.
    case 0: p.fillRect(QRect(4, 4, 11, 11), fill); p.drawRect(QRect(4, 4, 10, 10)); break;
    case 1: p.fillRect(a, fill); p.fillRect(b, fill); p.drawRect(a.adjusted(0, 0, -1, -1)); p.drawRect(b.adjusted(0, 0, -1, -1)); break;
    // Subtraction paints b over a in the face colour. That colour has to match the background
    // chosen above for the raised or pressed state, or a patch would show.
    case 2: p.fillRect(a, fill); p.fillRect(b, down ? QColor(170, 170, 170) : QColor(kMappedGrey)); p.drawRect(a.adjusted(0, 0, -1, -1)); p.drawRect(b.adjusted(0, 0, -1, -1)); break;
    default: p.fillRect(a.intersected(b), fill); p.drawRect(a.adjusted(0, 0, -1, -1)); p.drawRect(b.adjusted(0, 0, -1, -1)); break;
    }
    return img;
}

} // namespace

QImage ToolPicture(UINT command)
{
    // The zero fill is transparent, so whatever face the button paints shows around the tool.
    QImage img = Canvas(24, 23, 0);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    DrawTool(p, command);
    return img;
}

void MarkFlyoutTriangle(QImage& image)
{
    // A painter cannot be opened on a null image.
    if (image.isNull()) return;
    const int w = image.width(), h = image.height();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    // On a 24 x 23 picture the corners are (20, 22), (23, 22) and (23, 19).
    p.drawPolygon(QPolygon() << QPoint(w - 4, h - 1) << QPoint(w - 1, h - 1) << QPoint(w - 1, h - 4));
}

QImage ToolArtBitmap(UINT id)
{
    // In these pairs the raised picture has the lower id and the pressed one the next: 5007 and
    // 5008 both show subtract.
    switch (id) {
    case 5084: return ModeButton(0, false);
    case 5085: return ModeButton(0, true);
    case 5005: return ModeButton(1, false);
    case 5006: return ModeButton(1, true);
    case 5007: return ModeButton(2, false);
    case 5008: return ModeButton(2, true);
    case 5086: return ModeButton(3, false);
    case 5087: return ModeButton(3, true);
    default: break;
    }
    const UINT cmd = CommandOfPanelBitmap(id);
    if (!cmd) return {};
    QImage img = Canvas(23, 22, kMappedGrey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Fits the 24 x 23 grid into 23 x 22 pixels. Half coordinates no longer hit pixel centres, 4.5
    // becoming about 4.3, so thin lines come out a little softer than in ToolPicture.
    p.scale(23.0 / 24.0, 22.0 / 23.0);
    DrawTool(p, cmd);
    // The painter must let go of the image before its pixels are read for the conversion.
    p.end();
    // Tool icons lose their alpha channel here, while the mode buttons returned above keep the
    // premultiplied format, so callers should not count on one format.
    return img.convertToFormat(QImage::Format_RGB32);
}
