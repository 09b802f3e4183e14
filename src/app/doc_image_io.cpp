#include "app/doc_image_io.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "image/paint_image.h"
#include "platform/bitmap.h"
#include "platform/codecs.h"

#include "image/global_colors.h"

bool DocLoadImage(CPaintImage& image, const std::string& path)
{
    // Placeable metafiles are sized at the screen's real resolution.
    int dpiX = 96, dpiY = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dpiX = std::max(1, static_cast<int>(screen->physicalDotsPerInchX()));
        dpiY = std::max(1, static_cast<int>(screen->physicalDotsPerInchY()));
    }
    return image.LoadFromFile(path, dpiX, dpiY) != FALSE;
}

bool DocCreateImage(CPaintImage& image, int width, int height, int background, int kind)
{
    return image.Create(width, height, background, kind, g_crBackground) != FALSE;
}

int DocWriteBitmap(const Bitmap& bitmap, const std::string& path, int formatCode, int bits, int quality)
{
    const int rc = SaveBitmapFile(path, bitmap, formatCode, bits, quality);
    return rc == BITMAP_SUCCESS ? 0 : (rc < 0 ? rc : -1);
}
