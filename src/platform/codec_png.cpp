// PNG through libpng's full reader: straight into our rows, several times
// faster than through Magick++'s 16-bit picture. Interlaced and 16-bit files
// come through libpng's own interlace handling and 16-to-8 scaling; samples
// follow the file's gamma to the screen's. Palette files keep their table and
// indices; transparency is shown over white.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "platform/codecs_internal.h"

namespace codec {
namespace {

struct MemorySource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    bool ranOut;
};

void ReadFromMemory(png_structp png, png_bytep to, png_size_t n)
{
    auto* src = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (n > src->size - src->pos) {
        src->ranOut = true;
        png_error(png, "unexpected end of data");
    }
    std::memcpy(to, src->data + src->pos, n);
    src->pos += n;
}

void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Everything with a destructor lives here, made before the libpng error frame
// is set, so a longjmp out of libpng skips no destructor.
struct Decode {
    png_structp png = nullptr;
    png_infop pinfo = nullptr;
    PixelBytes rows;
    std::vector<png_bytep> rowPtrs;
    std::vector<RGBQUAD> pal;
};

} // namespace

int ReadPng(const std::uint8_t* data, std::size_t size, int storedBits, Bitmap& out, ImageFileInfo& info)
{
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return BITMAP_ERROR_FILE_FORMAT;
    Decode d;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!d.png)
        return BITMAP_ERROR_NO_MEMORY;
    d.pinfo = png_create_info_struct(d.png);
    if (!d.pinfo) {
        png_destroy_read_struct(&d.png, nullptr, nullptr);
        return BITMAP_ERROR_NO_MEMORY;
    }
    MemorySource src{data, size, 0, false};
    // No chunk of a real picture is larger than its file; text, suggested
    // palettes and unknown chunks are skipped unread.
    png_set_user_limits(d.png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_cache_max(d.png, 1000);
    png_set_chunk_malloc_max(d.png, std::min<std::size_t>(std::max<std::size_t>(size, 1 << 20), 64u << 20));
    png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    static const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0sPLT\0";
    png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 4);

    volatile int result = BITMAP_ERROR_BAD_DATA;
    volatile bool indexed = false, grey = false, alpha = false;
    volatile int colors = 0;
    if (setjmp(png_jmpbuf(d.png))) {
        png_destroy_read_struct(&d.png, &d.pinfo, nullptr);
        out.Free();
        return src.ranOut ? BITMAP_ERROR_TRUNCATED : result;
    }
    png_set_read_fn(d.png, &src, ReadFromMemory);
    png_read_info(d.png, d.pinfo);
    png_uint_32 pw = 0, ph = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(d.png, d.pinfo, &pw, &ph, &depth, &type, &interlace, nullptr, nullptr);
    const int w = int(pw & 0x7FFFFFFF), h = int(ph & 0x7FFFFFFF);
    if (!SizeOk(w, h)) {
        result = w > 0 && h > 0 ? BITMAP_ERROR_TOO_LARGE : BITMAP_ERROR_BAD_DATA;
        png_longjmp(d.png, 1);
    }
    indexed = type == PNG_COLOR_TYPE_PALETTE;
    grey = (type & PNG_COLOR_MASK_COLOR) == 0;

    // Gamma from the file (gAMA, sRGB) to the screen's sRGB; none when the
    // file says nothing.
    double fileGamma = 0;
    if (!png_get_gAMA(d.png, d.pinfo, &fileGamma) || !(fileGamma > 0))
        fileGamma = PNG_DEFAULT_sRGB;
    png_set_gamma(d.png, PNG_DEFAULT_sRGB, fileGamma);
    png_set_scale_16(d.png);
    const bool trns = png_get_valid(d.png, d.pinfo, PNG_INFO_tRNS) != 0;
    alpha = !indexed && ((type & PNG_COLOR_MASK_ALPHA) || trns);
    if (indexed) {
        png_set_packing(d.png); // one index a byte
        // Transparent entries of the table are mixed with white by libpng.
        if (trns) {
            png_color_16 white{};
            white.red = white.green = white.blue = 255;
            png_set_background_fixed(d.png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, PNG_FP_1);
        }
    } else {
        if (grey)
            png_set_expand_gray_1_2_4_to_8(d.png);
        if (trns)
            png_set_tRNS_to_alpha(d.png);
        if (!grey)
            png_set_bgr(d.png);
    }
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.pinfo);
    const std::size_t rowBytes = png_get_rowbytes(d.png, d.pinfo);
    const int channels = png_get_channels(d.png, d.pinfo);
    if (channels != (grey || indexed ? 1 : 3) + (alpha ? 1 : 0) || rowBytes < std::size_t(w) * std::size_t(channels))
        png_longjmp(d.png, 1);

    std::vector<RGBQUAD>& pal = d.pal;
    int bits = 24;
    if (indexed) {
        png_colorp plte = nullptr;
        int n = 0;
        if (!png_get_PLTE(d.png, d.pinfo, &plte, &n) || n <= 0 || n > 256)
            png_longjmp(d.png, 1);
        colors = n;
        bits = n <= 2 && storedBits <= 1 ? 1 : n <= 16 && storedBits <= 4 ? 4 : 8;
        pal.assign(std::size_t(1) << bits, RGBQUAD{0, 0, 0, 0});
        for (int i = 0; i < n && i < int(pal.size()); ++i)
            pal[std::size_t(i)] = RGBQUAD{plte[i].blue, plte[i].green, plte[i].red, 0};
    } else if (grey) {
        bits = 8;
    }
    int r = bits <= 8 && indexed ? out.Create(w, h, bits, pal.data(), int(pal.size())) : out.Create(w, h, bits);
    if (r != BITMAP_SUCCESS) {
        result = r;
        png_longjmp(d.png, 1);
    }
    if ((bits == 8 || bits == 24) && !alpha) {
        d.rowPtrs.resize(std::size_t(h));
        for (int y = 0; y < h; ++y)
            d.rowPtrs[std::size_t(y)] = out.RowPtr(y);
    } else {
        d.rows.resize(rowBytes * std::size_t(h));
        d.rowPtrs.resize(std::size_t(h));
        for (int y = 0; y < h; ++y)
            d.rowPtrs[std::size_t(y)] = d.rows.data() + std::size_t(y) * rowBytes;
    }
    png_read_image(d.png, d.rowPtrs.data());
    png_read_end(d.png, nullptr);
    png_destroy_read_struct(&d.png, &d.pinfo, nullptr);

    if (alpha) {
        // Transparent parts over white, as in the other formats.
        const int colourChannels = channels - 1;
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* s = d.rowPtrs[std::size_t(y)];
            std::uint8_t* o = out.RowPtr(y);
            for (int x = 0; x < w; ++x, s += channels) {
                const unsigned a = s[colourChannels];
                for (int c = 0; c < colourChannels; ++c)
                    *o++ = std::uint8_t((s[c] * a + 255 * (255 - a) + 127) / 255);
            }
        }
    } else if (bits < 8) {
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* s = d.rowPtrs[std::size_t(y)];
            for (int x = 0; x < w; ++x)
                out.SetIndex(y, x, s[x] < pal.size() ? s[x] : 0);
        }
    } else if (indexed) {
        // Indices past the table would read as its first colour.
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = out.RowPtr(y);
            for (int x = 0; x < w; ++x)
                if (row[x] >= colors)
                    row[x] = 0;
        }
    }
    if (indexed) {
        info.hasPalette = true;
        info.paletteColors = colors;
    } else if (grey) {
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
    }
    info.width = w;
    info.height = h;
    if (info.xResolution > 0) {
        out.SetXResolution(info.xResolution);
        out.SetYResolution(info.yResolution > 0 ? info.yResolution : info.xResolution);
    }
    return BITMAP_SUCCESS;
}

namespace {

void WriteToMemory(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + n);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void NoFlush(png_structp) {}

} // namespace

int WritePng(const Bitmap& bmp, std::vector<std::uint8_t>& bytes)
{
    const int depth = bmp.GetBitsPerPixel();
    if (depth != 24 && depth != 8 && depth != 4 && depth != 1)
        return BITMAP_ERROR_NOT_SUPPORTED;
    const int w = bmp.GetWidth(), h = bmp.GetHeight();
    bytes.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png)
        return BITMAP_ERROR_NO_MEMORY;
    png_infop pinfo = png_create_info_struct(png);
    if (!pinfo) {
        png_destroy_write_struct(&png, nullptr);
        return BITMAP_ERROR_NO_MEMORY;
    }
    // Made before the error frame, so a longjmp skips no destructor and
    // finds it as it was.
    std::vector<png_color> plte;
    if (depth != 24) {
        const std::vector<RGBQUAD>& pal = bmp.GetPalette();
        plte.resize(std::max<std::size_t>(std::min<std::size_t>(pal.size(), std::size_t(1) << depth), 1),
                    png_color{0, 0, 0});
        for (std::size_t i = 0; i < plte.size() && i < pal.size(); ++i)
            plte[i] = png_color{pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue};
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &pinfo);
        bytes.clear();
        return BITMAP_ERROR_FILE_WRITE;
    }
    png_set_write_fn(png, &bytes, WriteToMemory, NoFlush);
    // zlib level 3 with the Paeth filter alone: for photos within a few per
    // cent of the smallest file the library makes (level 9, every filter
    // tried on every row) at a fraction of its time.
    png_set_compression_level(png, 3);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, depth == 24 ? PNG_FILTER_PAETH : PNG_FILTER_NONE);
    png_set_IHDR(png, pinfo, png_uint_32(w), png_uint_32(h), depth == 24 ? 8 : depth,
                 depth == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (depth != 24)
        png_set_PLTE(png, pinfo, plte.data(), int(plte.size()));
    const png_uint_32 ppm = png_uint_32((std::int64_t(bmp.GetXResolution()) * 10000 + 127) / 254);
    const png_uint_32 ppmY = png_uint_32((std::int64_t(bmp.GetYResolution()) * 10000 + 127) / 254);
    png_set_pHYs(png, pinfo, ppm, ppmY, PNG_RESOLUTION_METER);
    png_write_info(png, pinfo);
    if (depth == 24)
        png_set_bgr(png);
    // Rows straight from the bitmap (libpng copies each before filtering).
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(bmp.RowPtr(y)));
    png_write_end(png, pinfo);
    png_destroy_write_struct(&png, &pinfo);
    return BITMAP_SUCCESS;
}

} // namespace codec
