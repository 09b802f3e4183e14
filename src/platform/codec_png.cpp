// PNG through libpng's full reader: straight into our rows, several times
// faster than through Magick++'s 16-bit picture. Interlaced and 16-bit files
// come through libpng's own interlace handling and 16-to-8 scaling; samples
// follow the file's gamma to the screen's. Palette files keep their table and
// indices; transparency is shown over white.
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/codecs_internal.h"
#include "platform/parallel_rows.h"
#include "platform/scratch_buffer.h"
#include "platform/uninit_bytes.h"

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
    std::vector<png_bytep> band; // the row pointers of one band
    std::vector<RGBQUAD> pal;
};

// --- the direct way for the common kinds ------------------------------------

bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One chunk at pos, checked whole: its length, its name, that it lies in the
// file and that its CRC matches.
struct ChunkAt {
    std::size_t data = 0, next = 0;
    std::uint32_t length = 0;
    const std::uint8_t* type = nullptr;
};

bool GoodChunk(const Reader& r, std::size_t pos, ChunkAt& c)
{
    if (!r.Has(pos, 12))
        return false;
    c.length = r.B32(pos);
    c.type = r.data + pos + 4;
    if (c.length > 0x7FFFFFFFu || !r.Has(pos + 8, std::size_t(c.length) + 4))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!IsLetter(c.type[i]))
            return false;
    c.data = pos + 8;
    c.next = c.data + c.length + 4;
    return libdeflate_crc32(0, c.type, std::size_t(c.length) + 4) == r.B32(c.data + c.length);
}

bool IsType(const ChunkAt& c, const char* name) { return std::memcmp(c.type, name, 4) == 0; }

#if defined(__SSE2__)
inline __m128i Load3(const std::uint8_t* p)
{
    // Assembled in a register: a 3-byte memcpy goes through the stack and
    // stalls on store forwarding.
    const std::uint32_t v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128());
}

inline __m128i Abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Paeth of red-first pixels into blue-first ones, a pixel at a time in 16-bit
// lanes: no branch to mispredict on the noise of a photo.
void UnPaethRgbToBgr(const std::uint8_t* f, const std::uint8_t* above, std::uint8_t* o, int w)
{
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi16(0xFF);
    for (int x = 0; x < w; ++x, f += 3, above += 3, o += 3) {
        // Everything that does not wait for the pixel to the left first, so
        // the chain from one pixel to the next stays short.
        const __m128i b = Load3(above);
        const __m128i d = _mm_shufflelo_epi16(Load3(f), _MM_SHUFFLE(3, 0, 1, 2));
        const __m128i bc = _mm_sub_epi16(b, c);
        const __m128i pa = Abs16(bc);
        const __m128i withB = _mm_and_si128(_mm_add_epi16(d, b), low);
        const __m128i withC = _mm_and_si128(_mm_add_epi16(d, c), low);
        const __m128i ac = _mm_sub_epi16(a, c), ca = _mm_sub_epi16(c, a);
        const __m128i pb = _mm_max_epi16(ac, ca);
        const __m128i pc = _mm_max_epi16(_mm_add_epi16(ac, bc), _mm_sub_epi16(ca, bc));
        const __m128i withA = _mm_and_si128(_mm_add_epi16(d, a), low);
        // a when pa <= pb and pa <= pc; else b when pb <= pc; else c.
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        a = Select(notA, Select(_mm_cmpgt_epi16(pb, pc), withC, withB), withA);
        c = b;
        const std::uint32_t v = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(a, a)));
        o[0] = std::uint8_t(v);
        o[1] = std::uint8_t(v >> 8);
        o[2] = std::uint8_t(v >> 16);
    }
}
#endif

// Sample c with opacity a (0..255) shown over white, rounded.
inline std::uint8_t OverWhite(unsigned c, unsigned a) { return std::uint8_t((c * a + 255 * (255 - a) + 127) / 255); }

// The Paeth predictor: a when pa <= pb and pa <= pc, else b when pb <= pc,
// else c; chosen by masks, without a branch to mispredict on noisy rows.
inline int Paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int notA = -int(pa > pb || pa > pc), useC = -int(pb > pc);
    const int bOrC = (c & useC) | (b & ~useC);
    return (bOrC & notA) | (a & ~notA);
}

// One row back from its filter, into the bitmap's order: Bpp 3 turns the
// file's red-first pixels into blue-first ones. above is null on the first
// row (zeros). False for a filter type the format lacks.
template <int Bpp>
bool UnfilterRow(int type, const std::uint8_t* f, const std::uint8_t* above, std::uint8_t* o, int w)
{
    const auto in = [f](int x, int c) { return f[x * Bpp + (Bpp == 3 ? 2 - c : c)]; };
    switch (type) {
    case 0:
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < Bpp; ++c)
                o[x * Bpp + c] = in(x, c);
        return true;
    case 2:
        if (above) {
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < Bpp; ++c)
                    o[x * Bpp + c] = std::uint8_t(in(x, c) + above[x * Bpp + c]);
            return true;
        }
        return UnfilterRow<Bpp>(0, f, above, o, w);
    case 3:
        for (int c = 0; c < Bpp; ++c)
            o[c] = std::uint8_t(in(0, c) + (above ? above[c] >> 1 : 0));
        for (int x = 1; x < w; ++x)
            for (int c = 0; c < Bpp; ++c) {
                const int i = x * Bpp + c;
                o[i] = std::uint8_t(in(x, c) + ((o[i - Bpp] + (above ? above[i] : 0)) >> 1));
            }
        return true;
    case 4:
        if (above) {
#if defined(__SSE2__)
            if constexpr (Bpp == 3) {
                UnPaethRgbToBgr(f, above, o, w);
                return true;
            }
#endif
            for (int c = 0; c < Bpp; ++c)
                o[c] = std::uint8_t(in(0, c) + above[c]);
            for (int x = 1; x < w; ++x)
                for (int c = 0; c < Bpp; ++c) {
                    const int i = x * Bpp + c;
                    o[i] = std::uint8_t(in(x, c) + Paeth(o[i - Bpp], above[i], above[i - Bpp]));
                }
            return true;
        }
        [[fallthrough]]; // against zeros Paeth takes the left neighbour
    case 1:
        for (int c = 0; c < Bpp; ++c)
            o[c] = in(0, c);
        for (int x = 1; x < w; ++x)
            for (int c = 0; c < Bpp; ++c)
                o[x * Bpp + c] = std::uint8_t(in(x, c) + o[(x - 1) * Bpp + c]);
        return true;
    default:
        return false;
    }
}

// Inflated image data of a picture this large is not kept for reuse.
constexpr std::size_t kKeepInflatedBelow = std::size_t(64) << 20;

// 8-bit grey, palette or RGB without interlace, read here instead of by
// libpng: libdeflate inflates at about twice zlib's speed, and the rows go
// back from their filters straight into the bitmap with the SIMD Paeth that
// Debian's libpng lacks. Only a flawless file is read this way: at any fault
// (a CRC, the stream, a filter type, a chunk after the data) this gives up
// and libpng reads the file as before, so a damaged file gets the same result
// and the same message as ever.
bool ReadDirect(const std::uint8_t* data, std::size_t size, int w, int h, int bpp, Bitmap& out)
{
    const Reader r{data, size};
    ChunkAt c;
    std::size_t pos = 8;
    for (;;) {
        if (!GoodChunk(r, pos, c))
            return false;
        if (IsType(c, "IDAT"))
            break;
        pos = c.next;
    }
    // The image data: one run of IDAT chunks, then nothing critical but the end.
    const std::size_t first = pos;
    std::size_t packed = 0, chunks = 0;
    for (; GoodChunk(r, pos, c) && IsType(c, "IDAT"); pos = c.next, ++chunks)
        packed += c.length;
    for (std::size_t p = pos;; p = c.next) {
        if (!GoodChunk(r, p, c))
            return false;
        if (IsType(c, "IEND"))
            break;
        if (c.type[0] & 0x20) // ancillary: skipped, as libpng would
            continue;
        return false;
    }
    const std::size_t rowBytes = std::size_t(w) * std::size_t(bpp) + 1;
    const std::size_t unpacked = rowBytes * std::size_t(h);
    // Deflate packs at most 1032:1; less data cannot fill the picture.
    if (packed < 6 || unpacked / 1032 > packed)
        return false;
    ScratchBuffer buf(unpacked + (chunks > 1 ? packed : 0));
    const std::uint8_t* z = data + first + 8;
    if (chunks > 1) {
        std::uint8_t* to = buf.data() + unpacked;
        for (std::size_t p = first; p < pos; p = c.next) {
            GoodChunk(r, p, c);
            std::memcpy(to, data + c.data, c.length);
            to += c.length;
        }
        z = buf.data() + unpacked;
    }
    // zlib header: deflate, window up to 32 KiB, no preset dictionary.
    if ((z[0] & 0x0F) != 8 || (z[0] >> 4) > 7 || (z[1] & 0x20) || ((z[0] << 8) | z[1]) % 31 != 0)
        return false;
    // A cancelled load drops the picture whole: stopping here is enough.
    if (CancelScope::Cancelled())
        return true;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d)
        throw std::bad_alloc();
    std::size_t usedIn = 0, made = 0;
    const libdeflate_result res =
        libdeflate_deflate_decompress_ex(d, z + 2, packed - 2, buf.data(), unpacked, &usedIn, &made);
    libdeflate_free_decompressor(d);
    if (res != LIBDEFLATE_SUCCESS || made != unpacked || packed - 2 - usedIn != 4 ||
        Reader{z, packed}.B32(2 + usedIn) != libdeflate_adler32(1, buf.data(), unpacked))
        return false;

    for (int y = 0; y < h; ++y) {
        if (y % 256 == 0 && CancelScope::Cancelled())
            return true;
        const std::uint8_t* f = buf.data() + std::size_t(y) * rowBytes;
        const std::uint8_t* above = y > 0 ? out.RowPtr(y - 1) : nullptr;
        const bool ok = bpp == 3 ? UnfilterRow<3>(f[0], f + 1, above, out.RowPtr(y), w)
                                 : UnfilterRow<1>(f[0], f + 1, above, out.RowPtr(y), w);
        if (!ok)
            return false;
    }
    return true;
}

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
    volatile bool direct = false;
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
    // Files whose samples libpng passes through unchanged may take the
    // direct way (the gamma well inside libpng's 5 % of sRGB's).
    const bool sameGamma = fileGamma == PNG_DEFAULT_sRGB || std::abs(fileGamma * 2.2 - 1) < 0.02;
    direct = sameGamma && depth == 8 && interlace == PNG_INTERLACE_NONE &&
             (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_PALETTE) &&
             !png_get_valid(d.png, d.pinfo, PNG_INFO_tRNS);
    png_set_gamma(d.png, PNG_DEFAULT_sRGB, fileGamma);
    png_set_scale_16(d.png);
    const bool trns = png_get_valid(d.png, d.pinfo, PNG_INFO_tRNS) != 0;
    alpha = !indexed && ((type & PNG_COLOR_MASK_ALPHA) || trns);
    if (indexed) {
        png_set_packing(d.png); // one index a byte
    } else {
        if (grey)
            png_set_expand_gray_1_2_4_to_8(d.png);
        if (trns)
            png_set_tRNS_to_alpha(d.png);
        if (!grey)
            png_set_bgr(d.png);
    }
    const int passes = png_set_interlace_handling(d.png);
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
        // Transparent entries of the table are mixed with white the way
        // alpha pixels are below (libpng's own mixing works in linear light
        // and would show half-transparent colours lighter).
        png_bytep tableAlpha = nullptr;
        int alphas = 0;
        if (trns)
            png_get_tRNS(d.png, d.pinfo, &tableAlpha, &alphas, nullptr);
        for (int i = 0; i < n && i < int(pal.size()); ++i) {
            const unsigned a = tableAlpha && i < alphas ? tableAlpha[i] : 255;
            pal[std::size_t(i)] =
                RGBQUAD{OverWhite(plte[i].blue, a), OverWhite(plte[i].green, a), OverWhite(plte[i].red, a), 0};
        }
    } else if (grey) {
        bits = 8;
    }
    int r = bits <= 8 && indexed ? out.Create(w, h, bits, pal.data(), int(pal.size())) : out.Create(w, h, bits);
    if (r != BITMAP_SUCCESS) {
        result = r;
        png_longjmp(d.png, 1);
    }
    // Rows go straight into the picture, or into a buffer of their own to
    // be converted after. No table of all row pointers: a tall picture has
    // as many rows as pixels.
    const bool intoPicture = (bits == 8 || bits == 24) && !alpha;
    if (!intoPicture)
        d.rows.resize(rowBytes * std::size_t(h), 0); // each interlaced pass writes only its own pixels
    const auto rowAt = [&](int y) -> png_bytep {
        return intoPicture ? out.RowPtr(y) : d.rows.data() + std::size_t(y) * rowBytes;
    };
    bool read = false;
    if (direct && out.GetBitsPerPixel() == 8 * channels) {
        try {
            read = ReadDirect(data, size, w, h, channels, out);
        } catch (const std::bad_alloc&) {
            // libpng needs less memory.
        }
    }
    if (direct && std::size_t(w) * std::size_t(channels) * std::size_t(h) >= kKeepInflatedBelow) {
        // The inflated rows were as large as the picture: kept for reuse they
        // would be a second whole picture beside the one the editor holds.
        ScratchBuffer::ReleaseCached();
    }
    if (!read) {
        // Every pass over every row (as png_read_image reads), in bands, so
        // that a cancelled load stops soon.
        d.band.resize(256);
        for (int pass = 0; pass < passes && !CancelScope::Cancelled(); ++pass)
            for (int y = 0; y < h && !CancelScope::Cancelled(); y += 256) {
                const int n = std::min(256, h - y);
                for (int i = 0; i < n; ++i)
                    d.band[std::size_t(i)] = rowAt(y + i);
                png_read_rows(d.png, d.band.data(), nullptr, png_uint_32(n));
            }
        if (!CancelScope::Cancelled())
            png_read_end(d.png, nullptr);
    }
    png_destroy_read_struct(&d.png, &d.pinfo, nullptr);
    if (CancelScope::Cancelled()) {
        out.Free();
        return BITMAP_ERROR_CANCELLED;
    }

    CancelPoll cancelled(w);
    if (alpha) {
        // Transparent parts over white, as in the other formats.
        const int colourChannels = channels - 1;
        for (int y = 0; y < h && !cancelled(); ++y) {
            const std::uint8_t* s = rowAt(y);
            std::uint8_t* o = out.RowPtr(y);
            for (int x = 0; x < w; ++x, s += channels) {
                const unsigned a = s[colourChannels];
                for (int c = 0; c < colourChannels; ++c)
                    *o++ = OverWhite(s[c], a);
            }
        }
    } else if (bits < 8) {
        for (int y = 0; y < h && !cancelled(); ++y) {
            const std::uint8_t* s = rowAt(y);
            for (int x = 0; x < w; ++x)
                out.SetIndex(y, x, s[x] < pal.size() ? s[x] : 0);
        }
    } else if (indexed) {
        // Indices past the table would read as its first colour.
        for (int y = 0; y < h && !cancelled(); ++y) {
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
            for (int y = 0; y < h && !cancelled(); ++y)
                for (int x = 0; x < w; ++x)
                    mono.SetIndex(y, x, out.RowPtr(y)[x] >= 128 ? 1 : 0);
            out = std::move(mono);
        }
        info.grayscale = true;
    }
    if (CancelScope::Cancelled()) {
        out.Free();
        return BITMAP_ERROR_CANCELLED;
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

// zlib level 3 with the Paeth filter: for photos within a few per cent of the
// smallest file zlib makes (level 9, every filter tried on every row) at a
// fraction of its time.
constexpr int kLevel = 3;
// Filtered bytes each compression task takes. The chunks depend on the
// picture alone, never on the thread count, so every machine writes the same
// file.
constexpr std::size_t kChunkBytes = std::size_t(512) << 10;
constexpr std::size_t kWindow = 32768;

// Paeth of one 24-bit row, then turned from the bitmap's blue-first order to
// the file's red-first one (the filter treats each channel alike). The first
// row has no row above and takes the left neighbour (Sub), which is what
// Paeth gives against zeros.
void FilterRgbRow(const std::uint8_t* cur, const std::uint8_t* above, int w, std::uint8_t* out)
{
    const std::size_t n = std::size_t(w) * 3;
    std::uint8_t* o = out + 1;
    std::size_t i = 3;
    if (!above) {
        out[0] = 1;
        std::memcpy(o, cur, 3);
        for (; i < n; ++i)
            o[i] = std::uint8_t(cur[i] - cur[i - 3]);
    } else {
        out[0] = 4;
        for (int c = 0; c < 3; ++c)
            o[c] = std::uint8_t(cur[c] - above[c]);
#if defined(__SSE2__)
        // No row depends on another here: eight bytes at a time.
        const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi16(0xFF);
        const auto load8 = [&](const std::uint8_t* p) {
            return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
        };
        for (; i + 8 <= n; i += 8) {
            const __m128i a = load8(cur + i - 3), b = load8(above + i), c = load8(above + i - 3);
            __m128i pa = _mm_sub_epi16(b, c), pb = _mm_sub_epi16(a, c);
            const __m128i pc = Abs16(_mm_add_epi16(pa, pb));
            pa = Abs16(pa);
            pb = Abs16(pb);
            const __m128i least = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
            const __m128i pred =
                Select(_mm_cmpeq_epi16(least, pa), a, Select(_mm_cmpeq_epi16(least, pb), b, c));
            const __m128i d = _mm_and_si128(_mm_sub_epi16(load8(cur + i), pred), low);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o + i), _mm_packus_epi16(d, d));
        }
#endif
        for (; i < n; ++i)
            o[i] = std::uint8_t(cur[i] - Paeth(cur[i - 3], above[i], above[i - 3]));
    }
    for (std::size_t x = 0; x < n; x += 3)
        std::swap(o[x], o[x + 2]);
}

// One chunk of the image data: its rows filtered and raw-deflated, primed with
// the window of filtered bytes before it so the chunks join into one stream.
struct Chunk {
    UninitBytes bytes; // "IDAT" then the compressed data
    std::uint32_t crc = 0; // of those bytes
    std::uint32_t adler = 1;
    std::size_t inBytes = 0;
};

class ChunkWriter {
public:
    ChunkWriter(const Bitmap& bmp, std::size_t fileRowBytes)
        : m_bmp(bmp), m_rowBytes(fileRowBytes + 1), m_rgb(bmp.GetBitsPerPixel() == 24)
    {
        std::memset(&m_z, 0, sizeof m_z);
        if (deflateInit2(&m_z, kLevel, Z_DEFLATED, -15, 8, m_rgb ? Z_FILTERED : Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
    }
    ~ChunkWriter() { deflateEnd(&m_z); }
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // Rows [y0, y1); last says whether the stream ends here.
    void Write(int y0, int y1, bool last, Chunk& out)
    {
        const int primeRows = int(std::min<std::size_t>(std::size_t(y0), (kWindow + m_rowBytes - 1) / m_rowBytes));
        const int from = y0 - primeRows;
        m_filtered.resize(std::size_t(y1 - from) * m_rowBytes);
        for (int y = from; y < y1; ++y)
            FilterRow(y, m_filtered.data() + std::size_t(y - from) * m_rowBytes);
        const std::size_t primeBytes = std::size_t(primeRows) * m_rowBytes;
        const std::uint8_t* in = m_filtered.data() + primeBytes;
        const std::size_t inBytes = m_filtered.size() - primeBytes;

        if (deflateReset(&m_z) != Z_OK)
            throw std::bad_alloc();
        if (primeBytes > 0) {
            const std::size_t dict = std::min(primeBytes, kWindow);
            if (deflateSetDictionary(&m_z, in - dict, uInt(dict)) != Z_OK)
                throw std::bad_alloc();
        }
        out.inBytes = inBytes;
        out.adler = std::uint32_t(adler32_z(1, in, inBytes));
        out.bytes.resize(4 + deflateBound(&m_z, uLong(inBytes)) + 16);
        std::memcpy(out.bytes.data(), "IDAT", 4);
        m_z.next_in = const_cast<Bytef*>(in);
        m_z.avail_in = uInt(inBytes);
        std::size_t used = 4;
        for (;;) {
            m_z.next_out = out.bytes.data() + used;
            m_z.avail_out = uInt(std::min<std::size_t>(out.bytes.size() - used, 1u << 30));
            const int r = deflate(&m_z, last ? Z_FINISH : Z_SYNC_FLUSH);
            used = std::size_t(m_z.next_out - out.bytes.data());
            if (r == Z_STREAM_END || (!last && r == Z_OK && m_z.avail_in == 0 && m_z.avail_out > 0))
                break;
            if (r != Z_OK && r != Z_BUF_ERROR)
                throw std::bad_alloc();
            out.bytes.resize(out.bytes.size() * 2);
        }
        out.bytes.resize(used);
        out.crc = libdeflate_crc32(0, out.bytes.data(), used);
    }

private:
    void FilterRow(int y, std::uint8_t* out) const
    {
        const std::uint8_t* cur = m_bmp.RowPtr(y);
        if (m_rgb) {
            FilterRgbRow(cur, y > 0 ? m_bmp.RowPtr(y - 1) : nullptr, m_bmp.GetWidth(), out);
        } else {
            out[0] = 0;
            std::memcpy(out + 1, cur, m_rowBytes - 1);
        }
    }

    const Bitmap& m_bmp;
    const std::size_t m_rowBytes;
    const bool m_rgb;
    z_stream m_z;
    UninitBytes m_filtered;
};

void PutB32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

void PutChunk(std::vector<std::uint8_t>& out, const std::uint8_t* typeAndData, std::size_t dataBytes,
              std::uint32_t crc)
{
    std::uint8_t len[4], sum[4];
    PutB32(len, std::uint32_t(dataBytes));
    PutB32(sum, crc);
    out.insert(out.end(), len, len + 4);
    out.insert(out.end(), typeAndData, typeAndData + 4 + dataBytes);
    out.insert(out.end(), sum, sum + 4);
}

// The image data as IDAT chunks, one per compressed chunk of rows: the rows
// are filtered and deflated on every core, pigz-style.
void AppendImageData(const Bitmap& bmp, std::vector<std::uint8_t>& out)
{
    const int h = bmp.GetHeight();
    const std::size_t fileRowBytes = (std::size_t(bmp.GetWidth()) * std::size_t(bmp.GetBitsPerPixel()) + 7) / 8;
    const int rowsPerChunk = int(std::clamp<std::size_t>(kChunkBytes / (fileRowBytes + 1), 1, std::size_t(h)));
    const int nChunks = (h + rowsPerChunk - 1) / rowsPerChunk;
    std::vector<Chunk> chunks(static_cast<std::size_t>(nChunks));
    ParallelRows(nChunks, std::int64_t(kChunkBytes) * 8, [&](int c0, int c1) {
        ChunkWriter writer(bmp, fileRowBytes);
        for (int c = c0; c < c1; ++c)
            writer.Write(c * rowsPerChunk, std::min(h, (c + 1) * rowsPerChunk), c == nChunks - 1,
                         chunks[std::size_t(c)]);
    });

    std::uint32_t adler = 1;
    std::size_t total = 0;
    for (const Chunk& c : chunks) {
        adler = std::uint32_t(adler32_combine(adler, c.adler, z_off_t(c.inBytes)));
        total += c.bytes.size() + 8;
    }
    out.reserve(out.size() + total + 64);
    // The zlib header (32-KiB window, the level's class) alone in the first
    // IDAT; the checksum of every filtered byte closes the last.
    constexpr unsigned kHeader = 0x7800u | (kLevel < 2 ? 0u : kLevel < 6 ? 1u : kLevel == 6 ? 2u : 3u) << 6;
    std::uint8_t head[6] = {'I', 'D', 'A', 'T', std::uint8_t(kHeader >> 8),
                            std::uint8_t((kHeader & 0xFF) + 31 - kHeader % 31)};
    PutChunk(out, head, 2, std::uint32_t(crc32(0, head, 6)));
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        Chunk& c = chunks[i];
        if (i + 1 == chunks.size()) {
            const std::size_t n = c.bytes.size();
            c.bytes.resize(n + 4);
            PutB32(c.bytes.data() + n, adler);
            c.crc = libdeflate_crc32(c.crc, c.bytes.data() + n, 4);
        }
        PutChunk(out, c.bytes.data(), c.bytes.size() - 4, c.crc);
        UninitBytes().swap(c.bytes);
    }
}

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
    // libpng writes the signature and the chunks before the image data; the
    // image data and the end are ours.
    png_set_write_fn(png, &bytes, WriteToMemory, NoFlush);
    png_set_IHDR(png, pinfo, png_uint_32(w), png_uint_32(h), depth == 24 ? 8 : depth,
                 depth == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (depth != 24)
        png_set_PLTE(png, pinfo, plte.data(), int(plte.size()));
    const png_uint_32 ppm = png_uint_32((std::int64_t(bmp.GetXResolution()) * 10000 + 127) / 254);
    const png_uint_32 ppmY = png_uint_32((std::int64_t(bmp.GetYResolution()) * 10000 + 127) / 254);
    png_set_pHYs(png, pinfo, ppm, ppmY, PNG_RESOLUTION_METER);
    png_write_info(png, pinfo);
    png_destroy_write_struct(&png, &pinfo);
    try {
        AppendImageData(bmp, bytes);
        static const std::uint8_t kEnd[4] = {'I', 'E', 'N', 'D'};
        PutChunk(bytes, kEnd, 0, std::uint32_t(crc32(0, kEnd, 4)));
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return BITMAP_ERROR_NO_MEMORY;
    }
    return BITMAP_SUCCESS;
}

} // namespace codec
