/*
 * Thin bridges from the document to the image, picture reading and codec code, turning their
 * result codes into the bool or int the document expects.
 */
#include "app/doc_image_io.h"

#include "image/paint_image.h"
#include "view/picture_read.h"
#include "platform/bitmap.h"
#include "platform/codecs.h"

#include "image/global_colors.h"

bool DocLoadImage(CPaintImage& image, const std::string& path)
{
    PictureRead read;
    if (!ReadPicture(path, read) || !CPaintImage::ReportLoadHead(read.head, path))
        return false;
    return image.FinishLoad(path, read.rc, read.pixels, read.info) != FALSE;
}

bool DocCreateImage(CPaintImage& image, int width, int height, int background, int kind)
{
    return image.Create(width, height, background, kind, g_crBackground()) != FALSE;
}

// A positive failure code becomes -1, since callers take 0 or more as success; negative codes pass
// through unchanged.
int DocWriteBitmap(const Bitmap& bitmap, AtomicFile& file, AtomicFile& palette, int formatCode, int bits, int quality)
{
    const int rc = WriteBitmapInto(file, palette, bitmap, formatCode, bits, quality);
    return rc == BITMAP_SUCCESS ? 0 : (rc < 0 ? rc : -1);
}
