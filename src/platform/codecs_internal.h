// Shared pieces of the codec layer; included by the codec sources only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/codecs.h"

class AtomicFile;

namespace codec {

// Bounds-checked little/big-endian readers over a byte span.
struct Reader {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool Has(std::size_t off, std::size_t n) const { return off <= size && n <= size - off; }
    unsigned U8(std::size_t off) const { return Has(off, 1) ? data[off] : 0; }
    unsigned U16(std::size_t off) const { return Has(off, 2) ? unsigned(data[off] | (data[off + 1] << 8)) : 0; }
    std::uint32_t U32(std::size_t off) const
    {
        return Has(off, 4) ? std::uint32_t(data[off]) | (std::uint32_t(data[off + 1]) << 8) |
                                 (std::uint32_t(data[off + 2]) << 16) | (std::uint32_t(data[off + 3]) << 24)
                           : 0;
    }
    unsigned B16(std::size_t off) const { return Has(off, 2) ? unsigned((data[off] << 8) | data[off + 1]) : 0; }
    std::uint32_t B32(std::size_t off) const
    {
        return Has(off, 4) ? (std::uint32_t(data[off]) << 24) | (std::uint32_t(data[off + 1]) << 16) |
                                 (std::uint32_t(data[off + 2]) << 8) | std::uint32_t(data[off + 3])
                           : 0;
    }
};

inline void Put16(std::vector<std::uint8_t>& v, unsigned x)
{
    v.push_back(std::uint8_t(x & 0xFF));
    v.push_back(std::uint8_t((x >> 8) & 0xFF));
}
inline void Put32(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// True when width x height is positive and within Bitmap::kMaxPixels. The
// sides come from headers as 32-bit fields: divided, not multiplied, so that
// two of them near 2^32 cannot overflow the product.
inline bool SizeOk(std::int64_t w, std::int64_t h)
{
    return w > 0 && h > 0 && h <= Bitmap::kMaxPixels / w;
}

// Format by signature, else by the extension (lower case, no dot).
int DetectFormat(const std::uint8_t* data, std::size_t size, const std::string& ext);
// Load with the palette file of a CUT picture (may be null). A picture of
// more than maxPixels is refused with BITMAP_ERROR_TOO_LARGE before it is
// decoded (the size its header gives, else the size the decoder finds first).
// A JPEG to be fitted into boxWidth x boxHeight is decoded at the smallest
// eighth that still covers the fitted size. A JPEG whose decoder would hold
// more than maxDecoderBytes is refused as too large once its headers are read.
int LoadImpl(const std::uint8_t* data, std::size_t size, const std::string& ext,
             const std::vector<std::uint8_t>* sidecar, Bitmap& out, ImageFileInfo* info, int bits,
             std::int64_t maxPixels = Bitmap::kMaxPixels, int boxWidth = 0, int boxHeight = 0,
             std::int64_t maxDecoderBytes = INT64_MAX);
// The reduction a preview of at most maxPixels decodes a picture of probe's
// size at, fitted into boxWidth x boxHeight: 8 (whole), 4, 2 or 1 eighths a
// side (only a JPEG is decoded reduced); 0 when no reduction fits.
int PreviewEighths(const ImageFileInfo& probe, std::int64_t maxPixels, int boxWidth, int boxHeight);
// What libjpeg allocates to decode the JPEG whose headers are in data at
// eighths (8 = whole): its coefficient store (the whole picture's, whatever
// the reduction, when the file has more than one scan), its row buffers and
// the decoded picture. -1 when the headers up to the first scan are not there.
std::int64_t JpegDecodeBytes(const std::uint8_t* data, std::size_t size, int eighths);
// The segments of the JPEG open at fd that JpegDecodeBytes needs (its
// tables, frame and first scan header), followed by seeks from the file's
// start past everything else (colour profiles, editors' blocks), as a JPEG
// head of their own. Empty when they do not lead to a scan.
std::vector<std::uint8_t> JpegHeadersOf(int fd);
// Header probe: fills what the header tells (size, stored depth, palette);
// an error when the header shows the file is cut off, or damaged where the
// format's structure allows no doubt. The size is the picture a load gives
// (a GIF's first frame, not its logical screen).
int ProbeHeader(const std::uint8_t* data, std::size_t size, int format, ImageFileInfo& info);
// The pictures a file's header declares that ImageMagick's reader builds
// whole: the picture the probe found and, where the format has them, the
// others (a PSD's layers and masks; a PICT's frame, clip rectangles, pixel
// maps and embedded JPEGs): the largest width and height among them, their
// pixels together, and the largest buffer the reader allocates for a
// picture outside its pixel cache (a PICT pixel map's rows). Zero where the
// header tells nothing.
struct DeclaredPictures {
    std::int64_t width = 0, height = 0;
    std::uint64_t pixels = 0;
    std::uint64_t bufferBytes = 0;
    std::uint64_t layers = 0; // pictures the reader lists besides the first (a PSD's layers)
};
DeclaredPictures DeclaredPicturesOf(const std::uint8_t* data, std::size_t size, int format,
                                    const ImageFileInfo& probe);
// The headers of formats whose decoders live elsewhere: a BMP file or a
// packed DIB; the DIB a clipboard file holds (offset and length, or an
// error); an EPS page's size in pixels at 72 dpi (false without a box).
void ProbeBmp(const std::uint8_t* data, std::size_t size, ImageFileInfo& info);
int ClpPicture(const std::uint8_t* data, std::size_t size, std::size_t& offset, std::size_t& length);
bool EpsPageSize(const std::uint8_t* data, std::size_t size, int& width, int& height);

// Real progressive JPEGs have about ten scans. Each scan is a pass over the
// whole picture's coefficients, so a file that repeats a scan hundreds of
// times costs minutes of every decode of it: past this many it is refused
// as damaged, whichever decoder reads it.
constexpr int kMaxJpegScans = 100;
// The scans of the JPEG in data (its start-of-scan markers, the entropy-
// coded data between them skipped), counted up to one past most.
int JpegScanCount(const std::uint8_t* data, std::size_t size, int most = kMaxJpegScans);

// The bytes a picture read through ImageMagick gets, for our own readers of
// the same formats to give the same: a 16-bit quantum as a byte, and a
// colour quantum laid over white at an opacity quantum (0 opaque, 65535
// clear), as a pixel and as a palette entry (the two differ by rounding).
// The table holds the pixel for 8-bit colour c at 8-bit alpha a at
// [a * 256 + c].
std::uint8_t QuantumByte(unsigned quantum);
std::uint8_t PixelOverWhite(unsigned colour, unsigned opacity);
std::uint8_t EntryOverWhite(unsigned colour, unsigned opacity);
const std::uint8_t* ByteOverWhiteTable();

// What ImageMagick's pixel cache holds a pixel in at our quantum depth: 8
// bytes of colour and opacity, and 2 of colour index.
constexpr std::int64_t kMagickCachePixelBytes = 8 + 2;

// Decoders: out gets 1/4/8-bit indexed or 24-bit BGR pixels.
int ReadMagick(const std::uint8_t* data, std::size_t size, int format, const ImageFileInfo& probe, Bitmap& out,
               ImageFileInfo& info, std::int64_t maxPixels = Bitmap::kMaxPixels);
int ReadBmp(const std::uint8_t* data, std::size_t size, Bitmap& out, ImageFileInfo& info);
// eighths: the scale decoded at, 8 (whole), 4, 2 or 1 (an eighth a side);
// info tells the whole picture's size. A picture whose decode would take
// more than maxBytes (see JpegDecodeBytes) is BITMAP_ERROR_TOO_LARGE.
int ReadJpeg(const std::uint8_t* data, std::size_t size, Bitmap& out, ImageFileInfo& info, int eighths = 8,
             std::int64_t maxBytes = INT64_MAX);
int ReadPng(const std::uint8_t* data, std::size_t size, int storedBits, Bitmap& out, ImageFileInfo& info);
int ReadMsp(const std::uint8_t* data, std::size_t size, Bitmap& out, ImageFileInfo& info);
int ReadClp(const std::uint8_t* data, std::size_t size, Bitmap& out, ImageFileInfo& info);
int ReadMacPaint(const std::uint8_t* data, std::size_t size, Bitmap& out, ImageFileInfo& info);
// pal: the bytes of the picture's .pal file, or null.
int ReadCut(const std::uint8_t* data, std::size_t size, const std::vector<std::uint8_t>* pal, Bitmap& out,
            ImageFileInfo& info);
int ReadEps(const std::uint8_t* data, std::size_t size, Bitmap& out, ImageFileInfo& info,
            std::int64_t maxPixels = Bitmap::kMaxPixels);
// How long the PostScript interpreter may run before it is stopped (tests
// shorten it); the previous limit.
int SetEpsTimeLimit(int ms);

// The most ImageMagick's pixel cache may take of memory, of mapped files and
// of disk, whatever a file declares: the program's own limits. Each read
// gets what its picture needs below these. Tests lower them; returns the
// previous ones.
struct MagickCeilings {
    std::uint64_t memory = 0, map = 0, disk = 0;
};
MagickCeilings SetMagickCeilings(const MagickCeilings& ceilings);
// Rows our readers decode between looks at the cancel flag.
constexpr int kCancelBandRows = 256;

// Our own readers of two formats the library reads too, giving the same
// bytes and info as ReadMagick (the header probed first); TGA: colour-mapped,
// true-colour and grey, raw or run-length; SGI: 1-4 channels of 8 or 16
// bits, verbatim or run-length. BITMAP_ERROR_NOT_SUPPORTED for any other
// kind (ReadMagick decides those).
int ReadTga(const std::uint8_t* data, std::size_t size, const ImageFileInfo& probe, Bitmap& out,
            ImageFileInfo& info);
int ReadSgi(const std::uint8_t* data, std::size_t size, const ImageFileInfo& probe, Bitmap& out,
            ImageFileInfo& info);
// Our readers of formats ImageMagick once read for us give what its read
// gave (ReadMagick): the same depth, table, pixels and facts about the file,
// so that opening a file changes nothing a user sees. They decode straight
// into the picture's rows, in bands, looking at the cancel flag between
// them. BITMAP_ERROR_NOT_SUPPORTED for the kinds they leave to ReadMagick.
int ReadPcx(const std::uint8_t* data, std::size_t size, int format, const ImageFileInfo& probe, Bitmap& out,
            ImageFileInfo& info);
int ReadGif(const std::uint8_t* data, std::size_t size, const ImageFileInfo& probe, Bitmap& out,
            ImageFileInfo& info);
int ReadWpg(const std::uint8_t* data, std::size_t size, const ImageFileInfo& probe, Bitmap& out,
            ImageFileInfo& info);

// A WordPerfect graphics record's length at pos, in the code both levels
// use (a byte, else a word, else two words); pos goes past it. False when
// the file ends first.
bool WpgLength(const Reader& r, std::size_t& pos, std::size_t& len);

// How an indexed picture of colours (at most 256, a transparent one already
// over white) comes out of such a read: at 1, 4 or 8 bits by how many
// colours the table has and the depth the file stores (storedBits), its
// index rows filled by PackIndices. Tells info what ReadMagick tells of it.
class IndexedPicture {
public:
    IndexedPicture(const std::vector<RGBQUAD>& colours, int storedBits);
    int Create(Bitmap& out, int w, int h) const;
    // w indices, one a byte, into row; an index beyond the table is the
    // first colour, and false says there was one.
    bool PackIndices(std::uint8_t* idx, int w, std::uint8_t* row) const;
    void Tell(const ImageFileInfo& probe, ImageFileInfo& info) const;

private:
    std::vector<RGBQUAD> m_colours;
    int m_bits;
};
// A resolution as ReadMagick takes it from the library: 0 when there is none.
int DpiOf(double resolution, bool perCentimetre);

// 8-bit RGB, grey and palette TIFF in strips; BITMAP_ERROR_NOT_SUPPORTED for
// any other kind and any file libtiff finds fault with (ReadMagick decides those).
int ReadTiff(const std::uint8_t* data, std::size_t size, const ImageFileInfo& probe, Bitmap& out,
             ImageFileInfo& info);

// Appends n bytes as CUT/WPG byte runs (no end-of-row code).
void EncodeByteRuns(const std::uint8_t* s, int n, std::vector<std::uint8_t>& out);

// Encoders: bmp is already at the depth to store.
int WriteMagick(const Bitmap& bmp, int format, int quality, std::vector<std::uint8_t>& out);
int WriteJpeg(const Bitmap& bmp, int quality, std::vector<std::uint8_t>& out);
// Always in bands on all cores, joined at restart markers (WriteJpeg does so for large pictures).
int WriteJpegBanded(const Bitmap& bmp, int quality, std::vector<std::uint8_t>& out);
int WriteBmp(const Bitmap& bmp, std::vector<std::uint8_t>& out);
// 24-bit and 1/4/8-bit palette pictures; BITMAP_ERROR_NOT_SUPPORTED for other depths.
int WritePng(const Bitmap& bmp, std::vector<std::uint8_t>& out);
// 24-bit and 8-bit pictures, LZW; BITMAP_ERROR_NOT_SUPPORTED for other depths.
int WriteTiff(const Bitmap& bmp, std::vector<std::uint8_t>& out);
// The same files written straight to a created temporary file, with no copy
// of the whole file in memory.
int StreamBmp(const Bitmap& bmp, AtomicFile& file);
int StreamJpeg(const Bitmap& bmp, int quality, AtomicFile& file);
int StreamTiff(const Bitmap& bmp, AtomicFile& file); // BITMAP_ERROR_NOT_SUPPORTED as WriteTiff
int StreamMagick(const Bitmap& bmp, int format, int quality, AtomicFile& file);
int WriteCut(const Bitmap& bmp8, std::vector<std::uint8_t>& cut, std::vector<std::uint8_t>& pal);
int WriteWpg(const Bitmap& bmp, std::vector<std::uint8_t>& out);
int WritePict(const Bitmap& bmp, std::vector<std::uint8_t>& out);

} // namespace codec
