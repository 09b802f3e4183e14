// JPEG through libjpeg-turbo directly: it decodes into and encodes from our
// blue-green-red rows without the 16-bit intermediate picture Magick++ builds,
// which makes a 12-megapixel photo several times faster both ways.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <jerror.h>

#include "platform/atomic_file.h"
#include "platform/codecs_internal.h"

namespace codec {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool endOfData;   // the data ran out (the reader then invents an end marker)
    bool missingData; // the scan needed bytes that were not there
};

[[noreturn]] void OnError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level)
{
    // Level -1 is a warning. Only running out of data means a cut-off file:
    // stray bytes before a marker or an unknown JFIF version are harmless,
    // and so is a missing end marker once the scans were complete.
    if (level >= 0)
        return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    const int code = err->pub.msg_code;
    if (code == JWRN_JPEG_EOF)
        err->endOfData = true;
    else if (code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC)
        err->missingData = true;
}

int Dpi(int unit, int density)
{
    if (density <= 0)
        return 0;
    if (unit == 1)
        return density;
    if (unit == 2)
        return (density * 254 + 50) / 100;
    return 0;
}

} // namespace

int ReadJpeg(const std::uint8_t* data, std::size_t size, Bitmap& out, ImageFileInfo& info)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.endOfData = err.missingData = false;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        out.Free();
        return err.endOfData ? BITMAP_ERROR_TRUNCATED : BITMAP_ERROR_FILE_FORMAT;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return BITMAP_ERROR_FILE_FORMAT;
    }
    const bool grey = cinfo.num_components == 1;
    // Four-channel files are CMYK, or YCCK which the library turns into CMYK.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (!grey && !cmyk && cinfo.num_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return BITMAP_ERROR_NOT_SUPPORTED;
    }
    const int w = int(cinfo.image_width), h = int(cinfo.image_height);
    if (!SizeOk(w, h)) {
        jpeg_destroy_decompress(&cinfo);
        return w > 0 && h > 0 ? BITMAP_ERROR_TOO_LARGE : BITMAP_ERROR_BAD_DATA;
    }
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
    // Photo software writes CMYK inverted (0 is full ink) and says so with
    // its own marker; without that marker the values are plain ink amounts.
    const bool inverted = cmyk && cinfo.saw_Adobe_marker;
    const int r = out.Create(w, h, grey ? 8 : 24);
    if (r != BITMAP_SUCCESS) {
        jpeg_destroy_decompress(&cinfo);
        return r;
    }
    // The ink row lives in the decoder's own pool: freed with it, even on a longjmp.
    JSAMPARRAY inkRow = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                           JDIMENSION(w) * 4, 1)
                             : nullptr;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW row = cmyk ? inkRow[0] : out.RowPtr(y);
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) {
            std::uint8_t* d = out.RowPtr(y);
            for (int x = 0; x < w; ++x, row += 4, d += 3) {
                // What each ink leaves of its primary, then what the black leaves.
                const unsigned red = inverted ? row[0] : 255u - row[0], green = inverted ? row[1] : 255u - row[1],
                               blue = inverted ? row[2] : 255u - row[2], left = inverted ? row[3] : 255u - row[3];
                d[0] = std::uint8_t((blue * left + 127) / 255);
                d[1] = std::uint8_t((green * left + 127) / 255);
                d[2] = std::uint8_t((red * left + 127) / 255);
            }
        }
    }
    // A progressive file can end between two scans: then some coefficient
    // has not had its last refinement (its bit position is not yet 0). All
    // scans were read before the first row came out; the table goes with
    // the image's memory at the finish.
    bool unrefined = false;
    if (cinfo.progressive_mode && cinfo.coef_bits)
        for (int c = 0; c < cinfo.num_components && !unrefined; ++c)
            for (int k = 0; k < DCTSIZE2; ++k)
                if (cinfo.coef_bits[c][k] != 0) {
                    unrefined = true;
                    break;
                }
    jpeg_finish_decompress(&cinfo);
    const int xDpi = Dpi(cinfo.density_unit, cinfo.X_density), yDpi = Dpi(cinfo.density_unit, cinfo.Y_density);
    jpeg_destroy_decompress(&cinfo);
    if (err.endOfData && (err.missingData || unrefined)) {
        // Cut short: showing it would invite saving a grey band over the photo.
        out.Free();
        return BITMAP_ERROR_TRUNCATED;
    }
    info.width = w;
    info.height = h;
    info.bitsPerPixel = grey ? 8 : 24;
    info.grayscale = grey;
    info.xResolution = xDpi;
    info.yResolution = yDpi;
    if (xDpi > 0) {
        out.SetXResolution(xDpi);
        out.SetYResolution(yDpi > 0 ? yDpi : xDpi);
    }
    return BITMAP_SUCCESS;
}

namespace {

// libjpeg's output straight into a temporary file, a buffer at a time.
struct FileDestination {
    jpeg_destination_mgr pub;
    AtomicFile* file = nullptr;
    std::vector<JOCTET> buffer;
    bool failed = false;
};

void StartFile(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<FileDestination*>(cinfo->dest);
    d->pub.next_output_byte = d->buffer.data();
    d->pub.free_in_buffer = d->buffer.size();
}

boolean EmptyFileBuffer(j_compress_ptr cinfo)
{
    // Called when the buffer is full, whatever free_in_buffer says.
    auto* d = reinterpret_cast<FileDestination*>(cinfo->dest);
    if (!d->file->Write(d->buffer.data(), d->buffer.size()))
        d->failed = true;
    d->pub.next_output_byte = d->buffer.data();
    d->pub.free_in_buffer = d->buffer.size();
    return TRUE;
}

void TermFile(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<FileDestination*>(cinfo->dest);
    const std::size_t n = d->buffer.size() - d->pub.free_in_buffer;
    if (n > 0 && !d->file->Write(d->buffer.data(), n))
        d->failed = true;
}

// Encodes bmp to file (when not null) or into a malloc'd buffer.
int EncodeJpeg(const Bitmap& bmp, int quality, AtomicFile* file, unsigned char** buffer, unsigned long* length)
{
    const bool grey = bmp.GetBitsPerPixel() == 8;
    if (!grey && bmp.GetBitsPerPixel() != 24)
        return BITMAP_ERROR_INV_PARAMETER;
    if (bmp.GetWidth() > 65500 || bmp.GetHeight() > 65500)
        return BITMAP_ERROR_TOO_LARGE;
    jpeg_compress_struct cinfo;
    ErrorManager err;
    FileDestination dest;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.endOfData = err.missingData = false;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return BITMAP_ERROR_FILE_WRITE;
    }
    jpeg_create_compress(&cinfo);
    if (file != nullptr) {
        dest.file = file;
        dest.buffer.resize(std::size_t(1) << 18);
        dest.pub.init_destination = StartFile;
        dest.pub.empty_output_buffer = EmptyFileBuffer;
        dest.pub.term_destination = TermFile;
        cinfo.dest = &dest.pub;
    } else {
        jpeg_mem_dest(&cinfo, buffer, length);
    }
    cinfo.image_width = JDIMENSION(bmp.GetWidth());
    cinfo.image_height = JDIMENSION(bmp.GetHeight());
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, JpegQualityFromFactor(quality), TRUE);
    // Standard Huffman tables: optimised ones buffer every coefficient of
    // the picture and encode it twice for a file a few per cent smaller.
    cinfo.optimize_coding = FALSE;
    cinfo.density_unit = 1;
    cinfo.X_density = UINT16(std::clamp(bmp.GetXResolution(), 1, 65535));
    cinfo.Y_density = UINT16(std::clamp(bmp.GetYResolution(), 1, 65535));
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bmp.RowPtr(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return dest.failed ? BITMAP_ERROR_FILE_WRITE : BITMAP_SUCCESS;
}

} // namespace

int StreamJpeg(const Bitmap& bmp, int quality, AtomicFile& file)
{
    try {
        return EncodeJpeg(bmp, quality, &file, nullptr, nullptr);
    } catch (const std::bad_alloc&) {
        return BITMAP_ERROR_NO_MEMORY;
    }
}

int WriteJpeg(const Bitmap& bmp, int quality, std::vector<std::uint8_t>& bytes)
{
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    const int r = EncodeJpeg(bmp, quality, nullptr, &buffer, &length);
    if (r != BITMAP_SUCCESS) {
        std::free(buffer);
        return r;
    }
    bool ok = buffer && length > 0;
    if (ok) {
        try {
            bytes.assign(buffer, buffer + length);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    std::free(buffer);
    return ok ? BITMAP_SUCCESS : BITMAP_ERROR_NO_MEMORY;
}

} // namespace codec
