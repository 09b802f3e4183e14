/*
 * Loads a picture file into 24-bit pixels together with a description of how it was stored,
 * through an installed decoder or, when there is none, through the built-in loader. Also resizes
 * bitmaps on request.
 */
#include "image/image_decoder.h"

#include "platform/codecs.h"

namespace {

ImageFileDecoder& InstalledDecoder()
{
    static ImageFileDecoder decoder;
    return decoder;
}

} // namespace

int DecodeImageFile(const std::string& path, Bitmap& pixels, ImageSourceInfo& info)
{
    if (InstalledDecoder())
        return InstalledDecoder()(path, pixels, info);
    // Load at the stored depth first, so the file's own colour table and
    // greyness are seen, then go to the working form.
    ImageFileInfo file;
    int rc = LoadBitmapFile(path, pixels, &file, 0);
    if (rc != BITMAP_SUCCESS)
        return rc;
    info = ImageSourceInfo();
    info.nBitsPerPixel = file.bitsPerPixel > 0 ? file.bitsPerPixel : pixels.GetBitsPerPixel();
    info.bGrayScale = file.grayscale || (pixels.GetBitsPerPixel() <= 8 && pixels.IsGrayScale());
    // The palette has to be taken before the conversion below, since a 24-bit bitmap has no colour
    // table to read it from.
    if (pixels.GetBitsPerPixel() <= 8)
        info.palette = pixels.GetPalette();
    if (pixels.GetBitsPerPixel() != 24)
        rc = pixels.ColorRes(24, CRF_BYTEORDERBGR);
    return rc;
}

void SetImageFileDecoder(ImageFileDecoder decoder)
{
    InstalledDecoder() = std::move(decoder);
}

int ScaleBitmap(Bitmap& bmp, int width, int height)
{
    if (!bmp.IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    // An equal size returns at once and leaves the pixels untouched.
    if (width == bmp.GetWidth() && height == bmp.GetHeight())
        return BITMAP_SUCCESS;
    return bmp.Size(width, height, SIZE_NORMAL);
}

