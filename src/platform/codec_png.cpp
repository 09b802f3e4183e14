// PNG through libpng's simplified reader: straight into our rows, several
// times faster than through Magick++'s 16-bit picture. Palette files keep
// their table and indices; transparency is shown over white.
#include <png.h>

#include <cstring>

#include "platform/codecs_internal.h"

namespace codec {

int ReadPng(const std::uint8_t* data, std::size_t size, int storedBits, Bitmap& out, ImageFileInfo& info)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size))
        return BITMAP_ERROR_FILE_FORMAT;
    const int w = int(img.width), h = int(img.height);
    if (!SizeOk(w, h)) {
        png_image_free(&img);
        return w > 0 && h > 0 ? BITMAP_ERROR_TOO_LARGE : BITMAP_ERROR_BAD_DATA;
    }
    const png_color white{255, 255, 255};
    const bool indexed = (img.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    const bool grey = !indexed && (img.format & PNG_FORMAT_FLAG_COLOR) == 0;
    int r;
    if (indexed) {
        img.format = PNG_FORMAT_BGR_COLORMAP;
        PixelBytes indices(std::size_t(w) * std::size_t(h));
        std::uint8_t colormap[256 * 3] = {};
        if (!png_image_finish_read(&img, &white, indices.data(), w, colormap))
            return BITMAP_ERROR_BAD_DATA;
        const int colors = int(img.colormap_entries);
        const int bits = colors <= 2 && storedBits <= 1 ? 1 : colors <= 16 && storedBits <= 4 ? 4 : 8;
        std::vector<RGBQUAD> pal(std::size_t(1) << bits, RGBQUAD{0, 0, 0, 0});
        for (int i = 0; i < colors && i < int(pal.size()); ++i)
            pal[std::size_t(i)] = RGBQUAD{colormap[3 * i], colormap[3 * i + 1], colormap[3 * i + 2], 0};
        r = out.Create(w, h, bits, pal.data(), int(pal.size()));
        if (r != BITMAP_SUCCESS)
            return r;
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* s = indices.data() + std::size_t(y) * std::size_t(w);
            if (bits == 8) {
                std::memcpy(out.RowPtr(y), s, std::size_t(w));
            } else {
                for (int x = 0; x < w; ++x)
                    out.SetIndex(y, x, s[x] < pal.size() ? s[x] : 0);
            }
        }
        info.hasPalette = true;
        info.paletteColors = colors;
    } else if (grey) {
        img.format = PNG_FORMAT_GRAY;
        r = out.Create(w, h, 8);
        if (r != BITMAP_SUCCESS) {
            png_image_free(&img);
            return r;
        }
        if (!png_image_finish_read(&img, &white, out.Data(), w, nullptr)) {
            out.Free();
            return BITMAP_ERROR_BAD_DATA;
        }
        if (storedBits == 1) {
            Bitmap mono;
            r = mono.Create(w, h, 1);
            if (r != BITMAP_SUCCESS)
                return r;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    mono.SetIndex(y, x, out.RowPtr(y)[x] >= 128 ? 1 : 0);
            out = std::move(mono);
        }
        info.grayscale = true;
    } else {
        img.format = PNG_FORMAT_BGR;
        r = out.Create(w, h, 24);
        if (r != BITMAP_SUCCESS) {
            png_image_free(&img);
            return r;
        }
        if (!png_image_finish_read(&img, &white, out.Data(), w * 3, nullptr)) {
            out.Free();
            return BITMAP_ERROR_BAD_DATA;
        }
    }
    info.width = w;
    info.height = h;
    if (info.xResolution > 0) {
        out.SetXResolution(info.xResolution);
        out.SetYResolution(info.yResolution > 0 ? info.yResolution : info.xResolution);
    }
    return BITMAP_SUCCESS;
}

} // namespace codec
