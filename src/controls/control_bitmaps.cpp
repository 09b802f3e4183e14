#include "controls/control_bitmaps.h"

#include <QPainter>

#include "controls/tool_art.h"
#include "platform/art_qt.h"

namespace {

QImage Blank(int w, int h, QRgb fill)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// An upward-pointing thumb: apex at the top centre, `inner` inside a black edge.
QImage SliderThumbImage(QRgb inner)
{
    QImage img = Blank(11, 6, kMappedGrey);
    for (int y = 0; y < 6; ++y) {
        const int l = 5 - y, r = 5 + y;
        for (int x = l; x <= r; ++x) {
            const bool edge = x == l || x == r || y == 5;
            img.setPixel(x, y, edge ? 0xFF000000u : inner);
        }
    }
    return img;
}

QImage DrawDropButton(bool down)
{
    QImage img = Blank(14, 16, kMappedGrey);
    const QRgb light = 0xFFFFFFFFu, dark = 0xFF808080u, black = 0xFF000000u;
    const int w = 14, h = 15;
    for (int x = 0; x < w; ++x) {
        img.setPixel(x, 0, down ? dark : light);
        img.setPixel(x, h - 1, down ? light : black);
        if (!down) img.setPixel(x, h - 2, dark);
    }
    for (int y = 0; y < h; ++y) {
        img.setPixel(0, y, down ? dark : light);
        img.setPixel(w - 1, y, down ? light : black);
        if (!down && y > 0 && y < h - 1) img.setPixel(w - 2, y, dark);
    }
    if (down) {
        img.setPixel(0, h - 1, dark);
        img.setPixel(w - 1, 0, dark);
    }
    // A small down-pointing arrow, shifted one pixel when pressed.
    const int d = down ? 1 : 0;
    for (int row = 0; row < 3; ++row)
        for (int x = 4 + row; x <= 8 - row; ++x)
            img.setPixel(x + d, 6 + row + d, black);
    return img;
}

// Two 15 x 12 icons on magenta: a plain letter box (other fonts) and an
// outline-font mark (scalable fonts), the one the font list shows.
QImage DrawFontTypes()
{
    QImage img = Blank(30, 12, kMagentaKey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Plain: a grey box with a dark bar.
    p.fillRect(QRect(2, 1, 10, 10), QColor(0x80, 0x80, 0x80));
    p.fillRect(QRect(4, 3, 6, 2), Qt::black);
    p.fillRect(QRect(6, 5, 2, 4), Qt::black);
    // Scalable: a blue rounded tile with a white "T" and a smaller grey one behind.
    p.fillRect(QRect(15 + 6, 0, 8, 9), QColor(0x70, 0x70, 0x70));
    p.fillRect(QRect(15 + 7, 1, 6, 2), Qt::white);
    p.fillRect(QRect(15 + 9, 3, 2, 5), Qt::white);
    p.fillRect(QRect(15 + 1, 3, 8, 9), QColor(0x20, 0x50, 0xC0));
    p.fillRect(QRect(15 + 2, 4, 6, 2), Qt::white);
    p.fillRect(QRect(15 + 4, 6, 2, 5), Qt::white);
    return img;
}

QImage Generated(UINT id)
{
    switch (id) {
    case IDB_SLIDER_THUMB: return SliderThumbImage(0xFF808080u);
    case IDB_LEVELS_BLACK: return SliderThumbImage(0xFF000000u);
    case IDB_LEVELS_WHITE: return SliderThumbImage(0xFFFFFFFFu);
    case IDB_LEVELS_GAMMA: return SliderThumbImage(0xFF808080u);
    case IDB_DROP_UP: return DrawDropButton(false);
    case IDB_DROP_DOWN: return DrawDropButton(true);
    case IDB_FONT_TYPES: return DrawFontTypes();
    default: return ToolArtBitmap(id);
    }
}

} // namespace

QImage LoadBitmapRes(UINT id)
{
    if (id == 0) return {};
    const QImage art = LoadArtImage(art_kind::kBitmap, id);
    if (!art.isNull()) return art.convertToFormat(QImage::Format_RGB32);
    return Generated(id);
}

QImage MapBitmapColor(const QImage& image, QRgb from, QRgb to)
{
    if (image.isNull()) return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = from & 0x00FFFFFFu;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] & 0x00FFFFFFu) == key) row[x] = to;
    }
    return out;
}

QImage LoadMappedBitmap(UINT id, const QColor& face)
{
    return MapBitmapColor(LoadBitmapRes(id), kMappedGrey, face.rgb());
}
