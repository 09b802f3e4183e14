#include "app/doc_image_io.h"

#include "image/paint_image.h"
#include "platform/bitmap.h"
#include "platform/codecs.h"

#include "image/global_colors.h"

bool DocLoadImage(CPaintImage& image, const std::string& path) { return image.LoadFromFile(path) != FALSE; }

bool DocCreateImage(CPaintImage& image, int width, int height, int background, int kind)
{
    return image.Create(width, height, background, kind, g_crBackground) != FALSE;
}

int DocWriteBitmap(const Bitmap& bitmap, const std::string& path, int formatCode, int bits, int quality)
{
    const int rc = SaveBitmapFile(path, bitmap, formatCode, bits, quality);
    return rc == BITMAP_SUCCESS ? 0 : (rc < 0 ? rc : -1);
}
