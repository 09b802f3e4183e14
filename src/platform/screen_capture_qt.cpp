/*
 * Reads the primary screen or the mouse cursor into a QImage and turns such pictures into 24-bit
 * bitmaps. Grabs pass through the readability check first, and a null image stands for failure all
 * the way down to an empty Bitmap. The cursor comes from XFixes instead, where that is built in.
 */
#include "platform/screen_capture_qt.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <cstring>

#ifdef PAINT_HAVE_XFIXES
#include <QtGui/qguiapplication_platform.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#endif

bool ScreenReadable()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !QGuiApplication::primaryScreen())
        return false;
    // Wayland hands a client no pixels of other surfaces without the desktop portal.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QImage GrabWholeScreen(QRect* where)
{
    if (!ScreenReadable())
        return {};
    QScreen* screen = QGuiApplication::primaryScreen();
    if (where)
        *where = screen->geometry();
    return screen->grabWindow(0).toImage();
}

QImage GrabScreenRect(const QRect& rect)
{
    QRect screen;
    const QImage whole = GrabWholeScreen(&screen);
    // An unreadable screen leaves the geometry null, so the intersection is empty and the return
    // comes before the divisions by its size.
    const QRect part = rect.intersected(screen);
    if (whole.isNull() || part.isEmpty())
        return {};
    // The grab may be at the device pixel ratio: scale the rectangle with it.
    const double sx = double(whole.width()) / screen.width(), sy = double(whole.height()) / screen.height();
    // With the screen at x 1920, 1920 wide and grabbed 3840 wide, sx is 2: a part at x 2020, 200
    // wide, is copied from x 200, 400 wide.
    const QRect src(int((part.x() - screen.x()) * sx), int((part.y() - screen.y()) * sy), int(part.width() * sx),
                    int(part.height() * sy));
    return whole.copy(src);
}

QImage GrabCursorImage()
{
#ifdef PAINT_HAVE_XFIXES
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return {};
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    if (!cursor)
        return {};
    QImage argb(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
    // The server sends one 32-bit pixel in each unsigned long.
    for (int y = 0; y < cursor->height; ++y) {
        auto* row = reinterpret_cast<quint32*>(argb.scanLine(y));
        for (int x = 0; x < cursor->width; ++x)
            row[x] = quint32(cursor->pixels[std::size_t(y) * cursor->width + x]);
    }
    XFree(cursor);
    QImage out(argb.size(), QImage::Format_RGB32);
    // Transparent cursor pixels show this white, since the RGB32 result carries no alpha.
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, argb);
    return out;
#else
    return {};
#endif
}

Bitmap CaptureImageToBitmap(const QImage& image)
{
    Bitmap bmp;
    if (image.isNull())
        return bmp;
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    if (bmp.Create(bgr.width(), bgr.height(), 24) != BITMAP_SUCCESS)
        return Bitmap();
    // Rows are copied singly, pixels only, because the two images may pad their rows differently.
    for (int y = 0; y < bgr.height(); ++y)
        std::memcpy(bmp.RowPtr(y), bgr.constScanLine(y), std::size_t(bgr.width()) * 3);
    return bmp;
}
