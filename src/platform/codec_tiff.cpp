// TIFF through libtiff directly for the common kinds (8-bit RGB, grey and
// palette in strips): no 16-bit intermediate picture as through Magick++.
// Anything else (tiles, other depths, alpha, CMYK, YCbCr, another
// orientation), and any file libtiff reports an error for, goes back to the
// Magick++ reader, which decides what such a file gives.
#include <tiffio.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "platform/atomic_file.h"
#include "platform/codecs_internal.h"
#include "platform/mapped_file.h"
#include "platform/parallel_rows.h"

namespace codec {
namespace {

// A TIFF in memory, for libtiff's client procedures. Reading never goes past
// size; writing grows bytes.
struct MemoryFile {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::vector<std::uint8_t>* bytes = nullptr; // when writing
    std::uint64_t pos = 0;
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n)
{
    auto* f = static_cast<MemoryFile*>(h);
    const std::size_t size = f->bytes ? f->bytes->size() : f->size;
    const std::uint8_t* data = f->bytes ? f->bytes->data() : f->data;
    if (n <= 0 || f->pos >= size)
        return 0;
    const std::size_t k = std::min<std::size_t>(std::size_t(n), size - std::size_t(f->pos));
    std::memcpy(buf, data + f->pos, k);
    f->pos += k;
    return tmsize_t(k);
}

tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t n)
{
    auto* f = static_cast<MemoryFile*>(h);
    if (!f->bytes || n < 0)
        return -1;
    try {
        const std::size_t end = std::size_t(f->pos) + std::size_t(n);
        const auto* from = static_cast<const std::uint8_t*>(buf);
        if (f->pos == f->bytes->size()) {
            // Appending, as for every strip: nothing cleared first.
            f->bytes->insert(f->bytes->end(), from, from + n);
        } else {
            if (end > f->bytes->size())
                f->bytes->resize(end);
            std::memcpy(f->bytes->data() + f->pos, from, std::size_t(n));
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    f->pos += std::uint64_t(n);
    return n;
}

toff_t MemSeek(thandle_t h, toff_t off, int whence)
{
    auto* f = static_cast<MemoryFile*>(h);
    const std::uint64_t size = f->bytes ? f->bytes->size() : f->size;
    std::uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? size : 0;
    const std::int64_t delta = std::int64_t(off);
    if (whence != SEEK_SET && delta < 0 && std::uint64_t(-delta) > base)
        return toff_t(-1);
    const std::uint64_t to = whence == SEEK_SET ? std::uint64_t(off) : base + std::uint64_t(delta);
    // A reader never seeks past the end; a writer may (the gap is filled on write).
    if (!f->bytes && to > size)
        return toff_t(-1);
    f->pos = to;
    return toff_t(to);
}

int MemClose(thandle_t) { return 0; }

toff_t MemSize(thandle_t h)
{
    auto* f = static_cast<MemoryFile*>(h);
    return toff_t(f->bytes ? f->bytes->size() : f->size);
}

int NoMap(thandle_t, void**, toff_t*) { return 0; }
void NoUnmap(thandle_t, void*, toff_t) {}

// libtiff's messages go nowhere; an error marks the file as not ours to read.
int OnError(TIFF*, void* user, const char*, const char*, va_list)
{
    if (user)
        *static_cast<bool*>(user) = true;
    return 1;
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* Open(MemoryFile& file, const char* mode, bool* failed)
{
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, OnError, failed);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, OnWarning, nullptr);
    // No single allocation beyond what the largest picture we take needs.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(Bitmap::kMaxPixels) * 3 + (tmsize_t(1) << 20));
    TIFF* tif = TIFFClientOpenExt("memory", mode, &file, MemRead, MemWrite, MemSeek, MemClose, MemSize, NoMap,
                                  NoUnmap, opts);
    TIFFOpenOptionsFree(opts);
    return tif;
}

struct Closer {
    TIFF* tif;
    ~Closer()
    {
        if (tif)
            TIFFClose(tif);
    }
};

int DpiOf(float res, std::uint16_t unit)
{
    double r = res;
    if (!(r > 0))
        return 0;
    if (unit == RESUNIT_CENTIMETER)
        r *= 2.54;
    if (r > 100000)
        return 0;
    return int(std::lround(r));
}

constexpr int kNotOurs = BITMAP_ERROR_NOT_SUPPORTED;

// How the picture being read lies in its strips.
struct StripLayout {
    std::uint32_t w = 0, h = 0;
    bool rgb = false;
    // Horizontal differences undone here, in the pass that turns RGB to BGR,
    // instead of by libtiff in a pass of its own.
    bool differences = false;
    std::size_t rowBytes = 0;
    std::uint32_t rowsPerStrip = 0;
    tstrip_t strips = 0;
    // The file's bytes, when its strips are stored as they are: a large
    // strip's rows are let go of once read (see MappedFile::DoneWith).
    const std::uint8_t* plainFile = nullptr;
    std::size_t fileSize = 0;
};

// Has tif hand over the horizontal differences as they are stored, for
// DecodeStrips to add up. Before any strip is read: libtiff picks its
// decoder at the first read.
bool TakeOverPredictor(TIFF* tif, const StripLayout& l)
{
    return !l.differences || TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_NONE) == 1;
}

// Rows of decoded strip data in place: differences added up (mod 256, as
// libtiff does), RGB turned to BGR.
void FinishRows(std::uint8_t* p, std::uint32_t rows, const StripLayout& l)
{
    for (std::uint32_t y = 0; y < rows; ++y, p += l.rowBytes) {
        if (l.rgb && l.differences) {
            std::uint8_t r = 0, g = 0, b = 0;
            for (std::size_t i = 0; i < l.rowBytes; i += 3) {
                r = std::uint8_t(r + p[i]);
                g = std::uint8_t(g + p[i + 1]);
                b = std::uint8_t(b + p[i + 2]);
                p[i] = b;
                p[i + 1] = g;
                p[i + 2] = r;
            }
        } else if (l.rgb) {
            for (std::size_t i = 0; i < l.rowBytes; i += 3)
                std::swap(p[i], p[i + 2]);
        } else if (l.differences) {
            std::uint8_t v = 0;
            for (std::size_t i = 0; i < l.rowBytes; ++i)
                p[i] = v = std::uint8_t(v + p[i]);
        }
    }
}

// Strips up to this size are decoded in one call.
constexpr tmsize_t kWholeStripBytes = tmsize_t(4) << 20;

// Decodes strips [s0, s1) through tif straight into their rows, finishing
// each strip while it is still in cache.
bool DecodeStrips(TIFF* tif, const bool& failed, Bitmap& bmp, const StripLayout& l, tstrip_t s0, tstrip_t s1)
{
    CancelPoll cancelled(std::int64_t(l.rowsPerStrip) * l.w);
    std::uint64_t readFrom = 0, readTo = 0; // strips read, not yet let go of
    for (tstrip_t s = s0; s < s1; ++s) {
        if (cancelled())
            return false;
        const std::uint32_t y0 = s * l.rowsPerStrip;
        const std::uint32_t rows = std::min(l.rowsPerStrip, l.h - y0);
        const tmsize_t want = tmsize_t(rows * l.rowBytes);
        std::uint8_t* p = bmp.RowPtr(int(y0));
        if (want <= kWholeStripBytes) {
            if (TIFFReadEncodedStrip(tif, s, p, want) != want || failed)
                return false;
            FinishRows(p, rows, l);
            if (l.plainFile) {
                // Let go of the strips read so far a few megabytes at a time.
                const std::uint64_t from = TIFFGetStrileOffset(tif, s);
                const std::uint64_t to = std::min<std::uint64_t>(from + TIFFGetStrileByteCount(tif, s), l.fileSize);
                if (from != readTo || to < from) {
                    if (readFrom < readTo)
                        MappedFile::DoneWith(l.plainFile + readFrom, l.plainFile + readTo);
                    readFrom = from;
                }
                readTo = std::max(from, to);
                if (readTo - readFrom >= (std::uint64_t(4) << 20) || s + 1 == s1) {
                    MappedFile::DoneWith(l.plainFile + readFrom, l.plainFile + readTo);
                    readFrom = readTo;
                }
            }
            continue;
        }
        // A large strip (a whole picture in one, as some writers make it) a
        // row at a time, so that a cancel stops it part way.
        CancelPoll rowCancelled(l.w);
        const std::uint64_t at = l.plainFile ? TIFFGetStrileOffset(tif, s) : 0;
        const std::size_t releaseEvery = std::max<std::size_t>(1, (std::size_t(4) << 20) / l.rowBytes);
        std::uint32_t released = 0;
        for (std::uint32_t r = 0; r < rows; ++r, p += l.rowBytes) {
            if (rowCancelled())
                return false;
            if (TIFFReadScanline(tif, p, y0 + r, 0) != 1 || failed)
                return false;
            FinishRows(p, 1, l);
            if (l.plainFile && (r + 1 - released >= releaseEvery || r + 1 == rows)) {
                const std::uint64_t from = at + std::uint64_t(released) * l.rowBytes;
                const std::uint64_t to = std::min<std::uint64_t>(at + std::uint64_t(r + 1) * l.rowBytes, l.fileSize);
                if (from < to)
                    MappedFile::DoneWith(l.plainFile + from, l.plainFile + to);
                released = r + 1;
            }
        }
    }
    return true;
}

// Every strip of the picture tif (opened over data) into bmp, on all cores.
// A handle is not safe to share between threads, so each band of strips but
// the first opens its own over the same bytes; the first band uses tif, and
// on one thread that is the whole picture through tif alone. Any error in
// any band fails the whole read, as one handle reading every strip would.
bool DecodeAllStrips(const std::uint8_t* data, std::size_t size, TIFF* tif, const bool& failed, Bitmap& bmp,
                     const StripLayout& l)
{
    std::atomic<bool> ok{true};
    // Decoding costs far more per byte than a plain pass over the rows.
    const std::int64_t work = std::int64_t(l.rowsPerStrip) * std::int64_t(l.rowBytes) * 8;
    ParallelRows(int(l.strips), work, [&](int s0, int s1) {
        if (!ok)
            return;
        if (s0 == 0) {
            if (!TakeOverPredictor(tif, l) || !DecodeStrips(tif, failed, bmp, l, tstrip_t(s0), tstrip_t(s1)))
                ok = false;
            return;
        }
        MemoryFile file;
        file.data = data;
        file.size = size;
        bool ownFailed = false;
        TIFF* own = Open(file, "rm", &ownFailed);
        if (!own) {
            ok = false;
            return;
        }
        Closer closer{own};
        // The same bytes give the same directory; checked all the same, as
        // the rows are written by what this handle believes.
        std::uint32_t rowsPerStrip = 0;
        TIFFGetFieldDefaulted(own, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        if (ownFailed || TIFFNumberOfStrips(own) != l.strips || TIFFScanlineSize64(own) != l.rowBytes ||
            std::clamp<std::uint32_t>(rowsPerStrip, 1, l.h) != l.rowsPerStrip || !TakeOverPredictor(own, l) ||
            !DecodeStrips(own, ownFailed, bmp, l, tstrip_t(s0), tstrip_t(s1)))
            ok = false;
    });
    // Cancelled, the bands not begun were skipped: the picture is not whole.
    return ok && !CancelScope::Cancelled();
}

} // namespace

int ReadTiff(const std::uint8_t* data, std::size_t size, const ImageFileInfo& probe, Bitmap& out, ImageFileInfo& info)
{
    MemoryFile file;
    file.data = data;
    file.size = size;
    bool failed = false;
    TIFF* tif = Open(file, "rm", &failed);
    if (!tif)
        return kNotOurs;
    Closer closer{tif};
    std::uint32_t w = 0, h = 0;
    std::uint16_t bps = 0, spp = 0, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
    std::uint16_t orientation = ORIENTATION_TOPLEFT, extra = 0, compression = COMPRESSION_NONE;
    std::uint16_t* extraTypes = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) ||
        !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        return kNotOurs;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const bool rgb = photometric == PHOTOMETRIC_RGB && spp == 3;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK && spp == 1;
    const bool palette = photometric == PHOTOMETRIC_PALETTE && spp == 1;
    if (!(rgb || grey || palette) || bps != 8 || extra != 0 || planar != PLANARCONFIG_CONTIG ||
        format != SAMPLEFORMAT_UINT || orientation != ORIENTATION_TOPLEFT || TIFFIsTiled(tif) ||
        compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG)
        return kNotOurs;
    if (!SizeOk(w, h))
        return kNotOurs;

    std::vector<RGBQUAD> pal;
    if (palette) {
        std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
            return kNotOurs;
        pal.resize(256);
        auto q8 = [](std::uint16_t v) { return BYTE(std::lround(v * 255.0 / 65535.0)); };
        for (int i = 0; i < 256; ++i)
            pal[std::size_t(i)] = RGBQUAD{q8(blue[i]), q8(green[i]), q8(red[i]), 0};
    }
    Bitmap bmp;
    int r = bmp.Create(int(w), int(h), rgb ? 24 : 8, palette ? pal.data() : nullptr, palette ? 256 : 0);
    if (r != BITMAP_SUCCESS)
        return r;

    // Strip by strip straight into the rows (RGB turned to BGR in place).
    StripLayout l;
    l.w = w;
    l.h = h;
    l.rgb = rgb;
    // Only codecs with a predictor know the tag (asking for its default
    // elsewhere is an error).
    std::uint16_t predictor = PREDICTOR_NONE;
    l.differences = TIFFGetField(tif, TIFFTAG_PREDICTOR, &predictor) == 1 && predictor == PREDICTOR_HORIZONTAL;
    l.rowBytes = std::size_t(w) * spp;
    if (TIFFScanlineSize64(tif) != l.rowBytes)
        return kNotOurs;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &l.rowsPerStrip);
    l.rowsPerStrip = std::clamp<std::uint32_t>(l.rowsPerStrip, 1, h);
    l.strips = TIFFNumberOfStrips(tif);
    if (l.strips != (h + l.rowsPerStrip - 1) / l.rowsPerStrip)
        return kNotOurs;
    if (compression == COMPRESSION_NONE) {
        l.plainFile = data;
        l.fileSize = size;
    }
    if (failed || !DecodeAllStrips(data, size, tif, failed, bmp, l))
        return CancelScope::Cancelled() ? BITMAP_ERROR_CANCELLED : kNotOurs;

    float xr = 0, yr = 0;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xr))
        xr = 0;
    if (!TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yr))
        yr = 0;
    info.width = int(w);
    info.height = int(h);
    info.xResolution = DpiOf(xr, unit);
    info.yResolution = DpiOf(yr, unit);
    if (probe.bitsPerPixel <= 0)
        info.bitsPerPixel = rgb ? 24 : 8;
    // As the Magick++ reader reports them: grey by the file's kind, not by
    // what the pixels happen to hold.
    if (!probe.hasPalette && palette) {
        info.hasPalette = true;
        info.paletteColors = 256;
    }
    if (grey)
        info.grayscale = true;
    bmp.SetXResolution(info.xResolution > 0 ? info.xResolution : 96);
    bmp.SetYResolution(info.yResolution > 0 ? info.yResolution : 96);
    out = std::move(bmp);
    return BITMAP_SUCCESS;
}

namespace {

// What our TIFF of a picture holds: its depth's kind, LZW strips of about
// 64 KiB (as libtiff suggests for LZW).
struct TiffLayout {
    int w = 0, h = 0, depth = 0;
    bool ramp = false; // an 8-bit picture with the plain grey ramp, stored as grey
    std::uint16_t spp = 0;
    std::size_t rowBytes = 0;
    std::uint32_t rowsPerStrip = 0;
    std::uint32_t strips = 0;
};

bool LayoutOf(const Bitmap& bmp, TiffLayout& l)
{
    l.depth = bmp.GetBitsPerPixel();
    if (l.depth != 24 && l.depth != 8)
        return false;
    l.w = bmp.GetWidth();
    l.h = bmp.GetHeight();
    const std::vector<RGBQUAD>& pal = bmp.GetPalette();
    l.ramp = l.depth == 8 && pal.size() == 256;
    for (std::size_t i = 0; l.ramp && i < 256; ++i)
        l.ramp = pal[i].rgbRed == i && pal[i].rgbGreen == i && pal[i].rgbBlue == i;
    l.spp = l.depth == 24 ? 3 : 1;
    l.rowBytes = std::size_t(l.w) * l.spp;
    l.rowsPerStrip =
        std::uint32_t(std::clamp<std::size_t>((std::size_t(1) << 16) / l.rowBytes, 1, std::size_t(l.h)));
    l.strips = (std::uint32_t(l.h) + l.rowsPerStrip - 1) / l.rowsPerStrip;
    return true;
}

void SetTags(TIFF* tif, const Bitmap& bmp, const TiffLayout& l)
{
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(l.w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(l.h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, std::uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.spp);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 l.depth == 24 ? PHOTOMETRIC_RGB : l.ramp ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Differences of neighbours compress far better for photos and greys;
    // palette indices are not values, so they go as they are.
    TIFFSetField(tif, TIFFTAG_PREDICTOR, l.depth == 24 || l.ramp ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, l.rowsPerStrip);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(std::max(bmp.GetXResolution(), 1)));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(std::max(bmp.GetYResolution(), 1)));
    if (l.depth == 8 && !l.ramp) {
        const std::vector<RGBQUAD>& pal = bmp.GetPalette();
        std::vector<std::uint16_t> red(256, 0), green(256, 0), blue(256, 0);
        for (std::size_t i = 0; i < pal.size() && i < 256; ++i) {
            red[i] = std::uint16_t(pal[i].rgbRed * 257);
            green[i] = std::uint16_t(pal[i].rgbGreen * 257);
            blue[i] = std::uint16_t(pal[i].rgbBlue * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
}

// ImageMagick 6 refuses a TIFF smaller than 1 / 2.53 of one uncompressed
// row, which a thin, flat picture compresses below: such a file ends in
// zeros up to half a row, bytes nothing points at and every reader skips.
std::size_t MinimumFileBytes(const TiffLayout& l)
{
    return l.rowBytes / 2 + 1;
}

// A handle of its own compressing strips into memory, each strip's bytes at
// offsets[k]..offsets[k + 1]. It lives for the whole save and its file is
// emptied down to the header between batches, so that its buffers and
// libtiff's tables are allocated once a save.
struct StripEncoder {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> offsets;
    std::vector<std::uint8_t> strip; // the rows going in
    MemoryFile file;
    TIFF* tif = nullptr;
    bool failed = false;
    std::size_t headerBytes = 0;
    StripEncoder() = default;
    StripEncoder(const StripEncoder&) = delete;
    StripEncoder& operator=(const StripEncoder&) = delete;
    ~StripEncoder()
    {
        // Nothing more goes to this file: no directory.
        if (tif)
            TIFFCleanup(tif);
    }
};

// The rows of a strip as the file stores them: RGB turned from BGR, and
// horizontal differences taken (mod 256, as libtiff takes them) where the
// file says so, in the one pass instead of a copy and a pass of libtiff's.
void StripRows(const Bitmap& bmp, const TiffLayout& l, std::uint32_t y0, std::uint32_t rows, std::uint8_t* d)
{
    for (std::uint32_t r = 0; r < rows; ++r, d += l.rowBytes) {
        const std::uint8_t* src = bmp.RowPtr(int(y0 + r));
        if (l.depth == 24) {
            std::uint8_t red = 0, green = 0, blue = 0;
            for (int x = 0; x < l.w; ++x, src += 3) {
                d[3 * x] = std::uint8_t(src[2] - red);
                d[3 * x + 1] = std::uint8_t(src[1] - green);
                d[3 * x + 2] = std::uint8_t(src[0] - blue);
                red = src[2];
                green = src[1];
                blue = src[0];
            }
        } else if (l.ramp) {
            std::uint8_t before = 0;
            for (int x = 0; x < l.w; ++x) {
                d[x] = std::uint8_t(src[x] - before);
                before = src[x];
            }
        } else {
            std::memcpy(d, src, l.rowBytes);
        }
    }
}

// Compresses strips [s0, s1) through the encoder's handle. Each strip is
// compressed on its own (LZW restarts at every strip), so the bytes are
// those one handle writing every strip would give.
bool EncodeStrips(const Bitmap& bmp, const TiffLayout& l, std::uint32_t s0, std::uint32_t s1, StripEncoder& e)
{
    if (!e.tif) {
        e.file.bytes = &e.bytes;
        e.tif = Open(e.file, "w", &e.failed);
        if (!e.tif)
            return false;
        SetTags(e.tif, bmp, l);
        // The differences are taken above: this handle compresses them as they are.
        TIFFSetField(e.tif, TIFFTAG_PREDICTOR, PREDICTOR_NONE);
        e.strip.resize(l.rowBytes * l.rowsPerStrip);
        e.headerBytes = e.bytes.size();
    }
    e.bytes.resize(e.headerBytes);
    e.file.pos = e.headerBytes;
    e.offsets.clear();
    bool ok = !e.failed;
    for (std::uint32_t s = s0; s < s1 && ok; ++s) {
        const std::uint32_t y0 = s * l.rowsPerStrip;
        const std::uint32_t rows = std::min<std::uint32_t>(l.rowsPerStrip, std::uint32_t(l.h) - y0);
        StripRows(bmp, l, y0, rows, e.strip.data());
        // The strip is appended at the end of this handle's file.
        e.offsets.push_back(e.bytes.size());
        ok = TIFFWriteEncodedStrip(e.tif, s, e.strip.data(), tmsize_t(rows * l.rowBytes)) >= 0 && !e.failed;
    }
    e.offsets.push_back(e.bytes.size());
    return ok;
}

// The picture into tif (just opened for writing), a batch of strips at a
// time: each batch is compressed on all cores, then written out in order,
// so that no more than a batch is ever held.
int EncodeTiff(const Bitmap& bmp, const TiffLayout& l, TIFF* tif, const bool& failed)
{
    SetTags(tif, bmp, l);
    const std::uint32_t parts = std::uint32_t(std::max(1, ParallelThreadCount()));
    const std::uint32_t perPart = 8; // some 512 KiB of rows a handle
    std::vector<std::unique_ptr<StripEncoder>> encoders;
    for (std::uint32_t p = 0; p < parts; ++p)
        encoders.push_back(std::make_unique<StripEncoder>());
    for (std::uint32_t first = 0; first < l.strips; first += parts * perPart) {
        const std::uint32_t last = std::min(l.strips, first + parts * perPart);
        const int n = int((last - first + perPart - 1) / perPart);
        std::atomic<bool> ok{true};
        ParallelRows(n, std::int64_t(l.rowBytes) * l.rowsPerStrip * perPart * 8, [&](int p0, int p1) {
            for (int p = p0; p < p1; ++p) {
                const std::uint32_t s0 = first + std::uint32_t(p) * perPart;
                if (!EncodeStrips(bmp, l, s0, std::min(last, s0 + perPart), *encoders[std::size_t(p)]))
                    ok = false;
            }
        });
        if (!ok)
            return BITMAP_ERROR_FILE_WRITE;
        for (std::uint32_t s = first; s < last; ++s) {
            StripEncoder& e = *encoders[(s - first) / perPart];
            const std::size_t k = (s - first) % perPart;
            const std::size_t bytes = e.offsets[k + 1] - e.offsets[k];
            if (TIFFWriteRawStrip(tif, s, e.bytes.data() + e.offsets[k], tmsize_t(bytes)) != tmsize_t(bytes) || failed)
                return BITMAP_ERROR_FILE_WRITE;
        }
    }
    if (!TIFFWriteDirectory(tif) || failed)
        return BITMAP_ERROR_FILE_WRITE;
    return BITMAP_SUCCESS;
}

} // namespace

int WriteTiff(const Bitmap& bmp, std::vector<std::uint8_t>& bytes)
{
    TiffLayout l;
    if (!LayoutOf(bmp, l))
        return kNotOurs;
    bytes.clear();
    MemoryFile file;
    file.bytes = &bytes;
    bool failed = false;
    TIFF* tif = Open(file, "w", &failed);
    if (!tif)
        return BITMAP_ERROR_FILE_WRITE;
    Closer closer{tif};
    const int r = EncodeTiff(bmp, l, tif, failed);
    if (r != BITMAP_SUCCESS)
        return r;
    TIFFClose(tif);
    closer.tif = nullptr;
    if (bytes.empty())
        return BITMAP_ERROR_FILE_WRITE;
    if (bytes.size() < MinimumFileBytes(l))
        bytes.resize(MinimumFileBytes(l), 0);
    return BITMAP_SUCCESS;
}

namespace {

// The temporary file as libtiff's file: every byte goes through it, so that
// a refusal of the file is told apart from libtiff's own (memory).
tmsize_t FileRead(thandle_t, void*, tmsize_t) { return -1; }

tmsize_t FileWrite(thandle_t h, void* buf, tmsize_t n)
{
    return n >= 0 && static_cast<AtomicFile*>(h)->Write(static_cast<const std::uint8_t*>(buf), std::size_t(n)) ? n : -1;
}

toff_t FileSeek(thandle_t h, toff_t off, int whence)
{
    const std::int64_t at = static_cast<AtomicFile*>(h)->Seek(std::int64_t(off), whence);
    return at < 0 ? toff_t(-1) : toff_t(at);
}

toff_t FileSize(thandle_t h)
{
    auto* file = static_cast<AtomicFile*>(h);
    const std::int64_t at = file->Seek(0, SEEK_CUR);
    const std::int64_t end = file->Seek(0, SEEK_END);
    file->Seek(at, SEEK_SET);
    return end < 0 ? 0 : toff_t(end);
}

} // namespace

int StreamTiff(const Bitmap& bmp, AtomicFile& file)
{
    TiffLayout l;
    if (!LayoutOf(bmp, l))
        return kNotOurs;
    bool failed = false;
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts)
        return BITMAP_ERROR_NO_MEMORY;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, OnError, &failed);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, OnWarning, nullptr);
    TIFF* tif = TIFFClientOpenExt("file", "w", &file, FileRead, FileWrite, FileSeek, MemClose, FileSize, NoMap,
                                  NoUnmap, opts);
    TIFFOpenOptionsFree(opts);
    if (!tif)
        return BITMAP_ERROR_FILE_WRITE;
    Closer closer{tif};
    // libtiff and the deflater refuse our own pictures (every size fits)
    // only for want of memory; a refusal of the file is the file's.
    const auto failure = [&file] { return file.WriteError() != 0 ? BITMAP_ERROR_FILE_WRITE : BITMAP_ERROR_NO_MEMORY; };
    const int r = EncodeTiff(bmp, l, tif, failed);
    if (r != BITMAP_SUCCESS)
        return r == BITMAP_ERROR_FILE_WRITE ? failure() : r;
    TIFFClose(tif);
    closer.tif = nullptr;
    if (failed)
        return failure();
    const std::int64_t end = file.Seek(0, SEEK_END);
    if (end < 0)
        return BITMAP_ERROR_FILE_WRITE;
    if (std::size_t(end) < MinimumFileBytes(l)) {
        const std::vector<std::uint8_t> zeros(MinimumFileBytes(l) - std::size_t(end), 0);
        if (!file.Write(zeros.data(), zeros.size()))
            return BITMAP_ERROR_FILE_WRITE;
    }
    return BITMAP_SUCCESS;
}

} // namespace codec
