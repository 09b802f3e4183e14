#include "image/image_decoder.h"

#include <Magick++.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

#include "image/file_helpers.h"

namespace {

ImageFileDecoder& InstalledDecoder()
{
    static ImageFileDecoder decoder;
    return decoder;
}

// Built-in decoder through Magick++: pixels in working form and the stored
// depth as far as Magick++ reports it.
int MagickDecode(const std::string& path, Bitmap& pixels, ImageSourceInfo& info)
{
    static std::once_flag init;
    std::call_once(init, [] { Magick::InitializeMagick(nullptr); });
    try {
        Magick::Image image;
        image.quiet(true);
        image.read(path);
        const int w = static_cast<int>(image.columns());
        const int h = static_cast<int>(image.rows());
        if (w <= 0 || h <= 0)
            return BITMAP_ERROR_BAD_DATA;
        info = ImageSourceInfo();
        switch (image.type()) {
        case MagickCore::BilevelType:
            info.nBitsPerPixel = 1;
            info.bGrayScale = true;
            break;
        case MagickCore::GrayscaleType:
        case MagickCore::GrayscaleMatteType:
            info.nBitsPerPixel = 8;
            info.bGrayScale = true;
            break;
        case MagickCore::PaletteType:
        case MagickCore::PaletteMatteType: {
            const std::size_t n = image.colorMapSize();
            info.nBitsPerPixel = n <= 2 ? 1 : n <= 16 ? 4 : 8;
            for (std::size_t i = 0; i < n && i < 256; ++i) {
                const Magick::ColorRGB c = image.colorMap(i);
                info.palette.push_back(RGBQUAD{BYTE(c.blue() * 255.0 + 0.5), BYTE(c.green() * 255.0 + 0.5),
                                               BYTE(c.red() * 255.0 + 0.5), 0});
            }
            break;
        }
        case MagickCore::TrueColorMatteType:
            info.nBitsPerPixel = 32;
            break;
        default:
            info.nBitsPerPixel = 24;
            break;
        }
        const int rc = pixels.Create(w, h, 24);
        if (rc != BITMAP_SUCCESS)
            return rc;
        image.write(0, 0, std::size_t(w), std::size_t(h), "BGR", MagickCore::CharPixel, pixels.Data());
        return BITMAP_SUCCESS;
    } catch (const Magick::Exception&) {
        return BITMAP_ERROR_FILE_FORMAT;
    } catch (const std::bad_alloc&) {
        return BITMAP_ERROR_NO_MEMORY;
    }
}

} // namespace

int DecodeImageFile(const std::string& path, Bitmap& pixels, ImageSourceInfo& info)
{
    if (InstalledDecoder())
        return InstalledDecoder()(path, pixels, info);
    return MagickDecode(path, pixels, info);
}

void SetImageFileDecoder(ImageFileDecoder decoder)
{
    InstalledDecoder() = std::move(decoder);
}

int ScaleBitmap(Bitmap& bmp, int width, int height)
{
    if (!bmp.IsAllocated() || bmp.GetBitsPerPixel() != 24)
        return BITMAP_ERROR_NO_BITMAP;
    if (width == bmp.GetWidth() && height == bmp.GetHeight())
        return BITMAP_SUCCESS;
    Bitmap out;
    const int rc = out.Create(width, height, 24);
    if (rc != BITMAP_SUCCESS)
        return rc;
    const int sw = bmp.GetWidth(), sh = bmp.GetHeight();
    std::vector<int> sx(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        sx[x] = std::min(sw - 1, int(std::int64_t(x) * sw / width)) * 3;
    for (int y = 0; y < height; ++y) {
        const BYTE* src = bmp.RowPtr(std::min(sh - 1, int(std::int64_t(y) * sh / height)));
        BYTE* dst = out.RowPtr(y);
        for (int x = 0; x < width; ++x, dst += 3)
            std::copy_n(src + sx[x], 3, dst);
    }
    bmp = std::move(out);
    return BITMAP_SUCCESS;
}

std::string LowerFileExtension(const std::string& path)
{
    std::string ext = GetFileExtension(path);
    if (ext == " ")
        return std::string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}
