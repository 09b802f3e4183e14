#include "platform/codecs.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/codecs_internal.h"
#include "platform/preview_file.h"
#include "platform/file_name.h"
#include "platform/image_formats.h"
#include "platform/mapped_file.h"
#include "platform/regular_file.h"

namespace {

// Files larger than this are refused before reading (no image we open needs it).
constexpr std::int64_t kMaxImageFileBytes = std::int64_t(1) << 30;

// A preview reads no more than this of a file: a picture within its budget
// never needs as much (16 megapixels at 16 bits a channel with alpha are 128 MB).
constexpr std::int64_t kMaxPreviewFileBytes = std::int64_t(256) << 20;
// What is read of a file beyond those limits, to tell the picture's size.
constexpr std::size_t kPreviewHeadBytes = std::size_t(64) << 10;

// Reads path whole into bytes, or only its first headBytes when it is larger
// than maxBytes (then BITMAP_ERROR_TOO_LARGE; unread when headBytes is 0).
template <class Buffer>
int ReadWholeFile(const std::string& path, Buffer& bytes, std::int64_t maxBytes = kMaxImageFileBytes,
                  std::size_t headBytes = 0)
{
    if (path.empty())
        return BITMAP_ERROR_INV_FILENAME;
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return BITMAP_ERROR_FILE_OPEN;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return BITMAP_ERROR_FILE_OPEN;
    }
    const bool tooLarge = st.st_size > maxBytes;
    if (tooLarge && headBytes == 0) {
        ::close(fd);
        return BITMAP_ERROR_TOO_LARGE;
    }
    try {
        bytes.resize(tooLarge ? headBytes : std::size_t(st.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return BITMAP_ERROR_NO_MEMORY;
    }
    const std::int64_t got = ReadFilePieces(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (got < 0)
        return int(got);
    if (std::size_t(got) != bytes.size())
        return BITMAP_ERROR_FILE_READ;
    return tooLarge ? BITMAP_ERROR_TOO_LARGE : BITMAP_SUCCESS;
}

// Reads size bytes of path from offset on; false when the file holds fewer.
bool ReadPathAt(const std::string& path, std::uint64_t offset, std::size_t size, std::vector<std::uint8_t>& bytes)
{
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return false;
    bytes.resize(size);
    const bool ok = ::ReadFileAt(fd, offset, bytes.data(), size);
    ::close(fd);
    return ok;
}

// Most writers put a TIFF's first directory after its pixels, beyond the
// head: it is read where the header points, with a seek and a small read,
// and probed as if it followed the header (only the size counts then).
void ProbeTiffDirectory(const std::string& path, const std::vector<std::uint8_t>& head, ImageFileInfo& probe)
{
    if (head.size() < 8)
        return;
    const bool be = head[0] == 'M';
    const codec::Reader r{head.data(), head.size()};
    const std::uint32_t at = be ? r.B32(4) : r.U32(4);
    std::vector<std::uint8_t> count;
    if (!ReadPathAt(path, at, 2, count))
        return;
    // As many entries as the probe looks at.
    const codec::Reader n{count.data(), count.size()};
    const std::size_t entries = std::min<std::size_t>(be ? n.B16(0) : n.U16(0), 1000);
    std::vector<std::uint8_t> directory;
    if (!ReadPathAt(path, at, 2 + entries * 12, directory))
        return;
    std::vector<std::uint8_t> bytes(head.begin(), head.begin() + 4);
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    bytes[be ? 7 : 4] = 8;
    bytes.insert(bytes.end(), directory.begin(), directory.end());
    codec::ProbeHeader(bytes.data(), bytes.size(), FILE_TIF, probe);
}

// A CUT palette holds a few hundred colours: a larger file beside the
// picture is not its palette, and is not read.
constexpr std::int64_t kMaxCutPaletteBytes = std::int64_t(1) << 20;

// The colours of a CUT picture are in NAME.pal (either case) beside it: the
// first of those that is a regular file, or empty. bytes gets its size.
std::string CutPalettePath(const std::string& path, std::int64_t* bytes = nullptr)
{
    const std::string stem = path.substr(0, path.size() - LowerFileExtension(path).size());
    for (const char* pe : {"pal", "PAL", "Pal"}) {
        struct stat st {};
        if (::stat((stem + pe).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (bytes)
                *bytes = st.st_size;
            return stem + pe;
        }
    }
    return {};
}

void NormaliseInfo(ImageFileInfo& info, const Bitmap& bmp)
{
    if (info.width <= 0 || info.height <= 0) {
        info.width = bmp.GetWidth();
        info.height = bmp.GetHeight();
    }
    if (info.bitsPerPixel <= 0)
        info.bitsPerPixel = bmp.GetBitsPerPixel();
    int b = info.bitsPerPixel;
    b = b <= 1 ? 1 : b <= 4 ? 4 : b <= 8 ? 8 : b <= 16 ? 16 : b <= 24 ? 24 : b == 32 ? 32 : b <= 48 ? 24 : 32;
    if (info.grayscale && b > 8)
        b = 8;
    info.bitsPerPixel = b;
    if (info.xResolution <= 0)
        info.xResolution = 0;
    if (info.yResolution <= 0)
        info.yResolution = info.xResolution;
}

} // namespace

int FormatFromExtension(const std::string& path)
{
    const std::string ext = path.find('/') == std::string::npos && path.find('.') == std::string::npos
                                ? path
                                : LowerFileExtension(path);
    const ImageFormatRow* row = ImageFormatOfExtension(ext);
    return row ? row->format : FILE_UNKNOWN;
}

int JpegQualityFromFactor(int factor)
{
    // The document speaks the original library's scale: 2 (best) .. 255
    // (smallest file). Halving and subtracting from 100 puts its usual 20..40
    // at libjpeg's 90..80, where photos look clean.
    return std::clamp(100 - std::max(factor, 0) / 2, 5, 100);
}

int codec::DetectFormat(const std::uint8_t* d, std::size_t n, const std::string& extIn)
{
    Reader r{d, n};
    const int byExt = FormatFromExtension(extIn);
    auto is = [&](std::size_t off, const char* sig, std::size_t len) {
        return r.Has(off, len) && std::memcmp(d + off, sig, len) == 0;
    };
    if (is(0, "BM", 2))
        return byExt == FILE_DIB ? FILE_DIB : FILE_BMP;
    if (is(0, "\x89PNG", 4))
        return FILE_PNG;
    if (is(0, "GIF8", 4))
        return FILE_GIF;
    if (is(0, "\xFF\xD8\xFF", 3))
        return FILE_JPEG;
    if (is(0, "II*\0", 4) || is(0, "MM\0*", 4))
        return FILE_TIF;
    if (is(0, "8BPS", 4))
        return FILE_PSD;
    if (r.U32(0) == 0x3ADE68B1u)
        return FILE_DCX;
    if (is(0, "\xFFWPC", 4))
        return FILE_WPG;
    if (is(0, "%!PS", 4) || r.U32(0) == 0xC6D3D0C5u)
        return FILE_EPS;
    if (r.U32(0) == 0x9AC6CDD7u)
        return FILE_WMF;
    if (is(0, "DanM", 4) || is(0, "LinS", 4))
        return FILE_MSP;
    if (n >= 4 && (r.U16(0) == 0xC350 || r.U16(0) == 0xC351 || r.U16(0) == 0xC352) && r.U16(2) > 0)
        return FILE_CLP;
    if (is(2048, "PCD_IPI", 7))
        return FILE_PCD;
    if (r.B16(0) == 0x01DA && (r.U8(2) == 0 || r.U8(2) == 1))
        return FILE_SGI;
    if (r.U8(0) == 0x0A && r.U8(1) <= 5 && r.U8(2) == 1 && byExt != FILE_CUT && byExt != FILE_TGA)
        return byExt == FILE_DCX ? FILE_DCX : FILE_PCX;
    if (r.U16(0) == 0 && r.U16(2) == 1 && r.U16(4) > 0 && byExt != FILE_CUT && byExt != FILE_TGA &&
        byExt != FILE_MAC)
        return FILE_ICO;
    if (r.U8(0) == 0 && r.U8(1) >= 1 && r.U8(1) <= 63 && is(65, "PNTG", 4))
        return FILE_MAC;
    if (is(522, "\x00\x11\x02\xFF", 4))
        return FILE_PCT;
    if ((r.U16(0) == 1 || r.U16(0) == 2) && r.U16(2) == 9 && byExt == FILE_WMF)
        return FILE_WMF;
    if (byExt == FILE_DIB || byExt == FILE_BMP) {
        const std::uint32_t hs = r.U32(0);
        if (hs == 12 || hs == 16 || hs == 40 || hs == 52 || hs == 56 || hs == 64 || hs == 108 || hs == 124)
            return FILE_DIB;
    }
    return byExt;
}

int LoadBitmapMemory(const std::uint8_t* data, std::size_t size, const std::string& ext, Bitmap& out,
                     ImageFileInfo* infoOut, int bits)
{
    return codec::LoadImpl(data, size, ext, nullptr, out, infoOut, bits);
}

int codec::PreviewEighths(const ImageFileInfo& probe, std::int64_t maxPixels, int boxWidth, int boxHeight)
{
    // Beyond maxPixels a JPEG is decoded at the largest eighth that fits.
    int eighths = 8;
    const auto side = [&eighths](int n) { return (std::int64_t(n) * eighths + 7) / 8; };
    while (side(probe.width) * side(probe.height) > maxPixels) {
        if (probe.format != FILE_JPEG || eighths == 1)
            return 0;
        eighths /= 2;
    }
    if (probe.format == FILE_JPEG && boxWidth > 0 && boxHeight > 0 && probe.width > 0 && probe.height > 0) {
        // libjpeg scales by any number of eighths: the fewest that still
        // cover the fitted size.
        const double fit = std::min(double(boxWidth) / probe.width, double(boxHeight) / probe.height);
        while (eighths > 1 && (eighths - 1) / 8.0 >= fit)
            --eighths;
    }
    return eighths;
}

int codec::LoadImpl(const std::uint8_t* data, std::size_t size, const std::string& ext,
                    const std::vector<std::uint8_t>* sidecar, Bitmap& out, ImageFileInfo* infoOut, int bits,
                    std::int64_t maxPixels, int boxWidth, int boxHeight, std::int64_t maxDecoderBytes)
{
    if (bits != 0 && bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return BITMAP_ERROR_INV_PARAMETER;
    if (!data || size == 0)
        return BITMAP_ERROR_FILE_FORMAT;
    const int format = codec::DetectFormat(data, size, ext);
    if (format == FILE_UNKNOWN)
        return BITMAP_ERROR_FILE_FORMAT;
    ImageFileInfo probe;
    probe.format = format;
    int r = codec::ProbeHeader(data, size, format, probe);
    // A picture beyond the size limit is refused as such, whatever else its
    // file lacks.
    // (What the header told goes back with that refusal, so that the caller
    // can say how large the picture is.)
    const auto tooLarge = [&] {
        if (infoOut)
            *infoOut = probe;
        return BITMAP_ERROR_TOO_LARGE;
    };
    if (probe.width > 0 && probe.height > 0 && !codec::SizeOk(probe.width, probe.height))
        return tooLarge();
    if (r != BITMAP_SUCCESS)
        return r;
    if ((probe.width || probe.height) && !codec::SizeOk(probe.width, probe.height))
        return BITMAP_ERROR_BAD_DATA;
    const int eighths = codec::PreviewEighths(probe, maxPixels, boxWidth, boxHeight);
    if (eighths == 0)
        return tooLarge();

    Bitmap bmp;
    ImageFileInfo info = probe;
    try {
    switch (format) {
    case FILE_BMP:
    case FILE_DIB: r = codec::ReadBmp(data, size, bmp, info); break;
    case FILE_MSP: r = codec::ReadMsp(data, size, bmp, info); break;
    case FILE_CLP: r = codec::ReadClp(data, size, bmp, info); break;
    case FILE_MAC: r = codec::ReadMacPaint(data, size, bmp, info); break;
    case FILE_EPS: r = codec::ReadEps(data, size, bmp, info, maxPixels); break;
    case FILE_CUT: r = codec::ReadCut(data, size, sidecar, bmp, info); break;
    case FILE_PNG: r = codec::ReadPng(data, size, probe.bitsPerPixel, bmp, info); break;
    case FILE_TIF:
        r = codec::ReadTiff(data, size, probe, bmp, info);
        if (r == BITMAP_ERROR_NOT_SUPPORTED)
            r = codec::ReadMagick(data, size, format, probe, bmp, info, maxPixels);
        break;
    case FILE_JPEG:
        r = codec::ReadJpeg(data, size, bmp, info, eighths, maxDecoderBytes);
        if (r == BITMAP_ERROR_NOT_SUPPORTED) // CMYK and other rare kinds
            r = codec::ReadMagick(data, size, format, probe, bmp, info, maxPixels);
        break;
    case FILE_TGA:
    case FILE_SGI:
        r = format == FILE_TGA ? codec::ReadTga(data, size, probe, bmp, info) : codec::ReadSgi(data, size, probe, bmp, info);
        if (r == BITMAP_ERROR_NOT_SUPPORTED) // kinds the library reads in ways of its own
            r = codec::ReadMagick(data, size, format, probe, bmp, info, maxPixels);
        break;
    case FILE_PCX:
    case FILE_DCX:
    case FILE_GIF:
    case FILE_WPG:
        // Our readers, for the kinds they know; ImageMagick reads the rest.
        r = format == FILE_GIF   ? codec::ReadGif(data, size, probe, bmp, info)
            : format == FILE_WPG ? codec::ReadWpg(data, size, probe, bmp, info)
                                 : codec::ReadPcx(data, size, format, probe, bmp, info);
        if (r == BITMAP_ERROR_NOT_SUPPORTED) {
            bmp.Free();
            info = probe;
            r = codec::ReadMagick(data, size, format, probe, bmp, info, maxPixels);
        }
        break;
    default: r = codec::ReadMagick(data, size, format, probe, bmp, info, maxPixels); break;
    }
    } catch (const std::bad_alloc&) {
        return BITMAP_ERROR_NO_MEMORY;
    }
    // A cancelled decode may have stopped anywhere: what it made is dropped.
    if (CancelScope::Cancelled())
        return BITMAP_ERROR_CANCELLED;
    if (r == BITMAP_ERROR_TOO_LARGE)
        return tooLarge();
    if (r != BITMAP_SUCCESS)
        return r;
    if (!bmp.IsAllocated())
        return BITMAP_ERROR_BAD_DATA;
    info.format = format;
    NormaliseInfo(info, bmp);
    if (bmp.GetBitsPerPixel() <= 8)
        info.palette = bmp.GetPalette();
    if (bits == 0 && bmp.GetBitsPerPixel() != 24 && bmp.GetBitsPerPixel() > 8)
        bits = 24;
    if (bits != 0 && bits != bmp.GetBitsPerPixel()) {
        r = bmp.ColorRes(bits, CRF_OPTIMIZEDPALETTE | CRF_FLOYDSTEINDITHERING);
        if (CancelScope::Cancelled())
            return BITMAP_ERROR_CANCELLED;
        if (r != BITMAP_SUCCESS)
            return r;
    }
    out = std::move(bmp);
    if (infoOut)
        *infoOut = info;
    return BITMAP_SUCCESS;
}

namespace {

// Decodes the bytes of the file at path (read or mapped by the caller).
int LoadFileBytes(const std::string& path, const std::uint8_t* data, std::size_t size, Bitmap& out,
                  ImageFileInfo* info, int bits, std::int64_t maxPixels, int boxWidth, int boxHeight,
                  std::int64_t maxDecoderBytes = INT64_MAX)
{
    const std::string ext = LowerFileExtension(path);
    std::vector<std::uint8_t> pal;
    const std::vector<std::uint8_t>* sidecar = nullptr;
    if (codec::DetectFormat(data, size, ext) == FILE_CUT) {
        const std::string palPath = CutPalettePath(path);
        if (!palPath.empty() && ReadWholeFile(palPath, pal, kMaxCutPaletteBytes) == BITMAP_SUCCESS)
            sidecar = &pal;
    }
    const int r =
        codec::LoadImpl(data, size, ext, sidecar, out, info, bits, maxPixels, boxWidth, boxHeight, maxDecoderBytes);
    if (r == BITMAP_SUCCESS)
        out.SetFileName(path);
    return r;
}

int LoadFile(const std::string& path, Bitmap& out, ImageFileInfo* info, int bits, std::int64_t maxPixels,
             std::int64_t maxFileBytes, int boxWidth = 0, int boxHeight = 0, std::int64_t maxDecoderBytes = INT64_MAX)
{
    // Mapped, not read: the decoder's reads are all the file costs.
    MappedFile file;
    int r = file.Open(path, maxFileBytes, kPreviewHeadBytes);
    if (r == BITMAP_ERROR_TOO_LARGE && info) {
        // Only the head was mapped: what it tells of the picture's size.
        *info = ImageFileInfo{};
        info->format = codec::DetectFormat(file.Data(), file.Size(), LowerFileExtension(path));
        codec::ProbeHeader(file.Data(), file.Size(), info->format, *info);
    }
    if (r != BITMAP_SUCCESS)
        return r;
    r = LoadFileBytes(path, file.Data(), file.Size(), out, info, bits, maxPixels, boxWidth, boxHeight, maxDecoderBytes);
    if (file.Damaged()) {
        // Cut short while it was read: what came of it is not the picture.
        out.Free();
        return BITMAP_ERROR_FILE_READ;
    }
    return r;
}

} // namespace

int LoadBitmapFile(const std::string& path, Bitmap& out, ImageFileInfo* info, int bits)
{
    return LoadFile(path, out, info, bits, Bitmap::kMaxPixels, kMaxImageFileBytes);
}

namespace {

// What the first bytes of a file tell a preview: the head itself, the file's
// size and the probe of the head (cut short: only the size counts).
struct PreviewHead {
    std::vector<std::uint8_t> bytes;
    std::int64_t fileBytes = 0;
    bool whole = false; // the head is the whole file
    std::int64_t sideBytes = 0; // a file read beside it (a CUT's palette)
    ImageFileInfo probe;
};

// The segments of a JPEG whose headers run past the head, gathered by
// seeks in the head's place (a large colour profile or editors' blocks
// before the frame are not read), and what they tell.
void GatherJpegHeaders(const std::string& path, PreviewHead& head)
{
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return;
    std::vector<std::uint8_t> headers = codec::JpegHeadersOf(fd);
    ::close(fd);
    if (headers.empty())
        return;
    head.bytes.swap(headers);
    head.probe = ImageFileInfo{};
    head.probe.format = FILE_JPEG;
    codec::ProbeHeader(head.bytes.data(), head.bytes.size(), FILE_JPEG, head.probe);
}

int ReadPreviewHead(const std::string& path, PreviewHead& head)
{
    const int r = ReadWholeFile(path, head.bytes, std::int64_t(kPreviewHeadBytes), kPreviewHeadBytes);
    if (r != BITMAP_SUCCESS && r != BITMAP_ERROR_TOO_LARGE)
        return r;
    head.whole = r == BITMAP_SUCCESS;
    head.fileBytes = std::int64_t(head.bytes.size());
    if (!head.whole) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            head.fileBytes = std::max<std::int64_t>(head.fileBytes, st.st_size);
    }
    head.probe.format = codec::DetectFormat(head.bytes.data(), head.bytes.size(), LowerFileExtension(path));
    codec::ProbeHeader(head.bytes.data(), head.bytes.size(), head.probe.format, head.probe);
    if (!head.whole && head.probe.format == FILE_TIF && (head.probe.width <= 0 || head.probe.height <= 0))
        ProbeTiffDirectory(path, head.bytes, head.probe);
    if (!head.whole && head.probe.format == FILE_JPEG &&
        codec::JpegDecodeBytes(head.bytes.data(), head.bytes.size(), 8) < 0)
        GatherJpegHeaders(path, head);
    std::int64_t palette = 0;
    if (head.probe.format == FILE_CUT && !CutPalettePath(path, &palette).empty() && palette <= kMaxCutPaletteBytes)
        head.sideBytes = palette;
    return BITMAP_SUCCESS;
}

// The bytes of a w x h picture at 24 bits, rows padded to four bytes.
std::int64_t PictureBytes(std::int64_t w, std::int64_t h) { return (w * 3 + 3) / 4 * 4 * h; }

// What a preview holds besides its decoder: the file's bytes and those read
// beside it, its head (or the headers gathered in the head's place), the
// fitted copy and the form the frame shows it in.
std::int64_t BesidesDecoder(const PreviewHead& head, int boxWidth, int boxHeight)
{
    const std::int64_t fitted = boxWidth > 0 && boxHeight > 0 ? std::int64_t(boxWidth) * boxHeight * 4 * 3 : 0;
    return head.fileBytes + head.sideBytes + std::int64_t(head.bytes.size()) + fitted;
}

std::int64_t DecodeBytesOf(const PreviewHead& head, std::int64_t maxPixels, int boxWidth, int boxHeight)
{
    const ImageFileInfo& probe = head.probe;
    // What the format's decoder holds.
    std::int64_t decoder = 0;
    const std::int64_t w = probe.width, h = probe.height;
    const int eighths = codec::PreviewEighths(probe, maxPixels, boxWidth, boxHeight);
    if (w <= 0 || h <= 0) {
        // The head does not tell: the most a preview decodes.
        decoder = maxPixels * 11;
    } else if (eighths == 0) {
        decoder = 0; // refused before it is decoded
    } else if (probe.format == FILE_JPEG) {
        decoder = codec::JpegDecodeBytes(head.bytes.data(), head.bytes.size(), eighths);
        if (decoder < 0) // the headers run past the head: every coefficient, four channels
            decoder = ((w + 7) / 8) * ((h + 7) / 8) * 4 * 128 + PictureBytes(w, h);
    } else {
        // The picture at its stored depth and at 24 bits; ImageMagick's
        // readers build it first in their own cache.
        switch (probe.format) {
        case FILE_BMP: case FILE_DIB: case FILE_PNG: case FILE_TIF: case FILE_MSP:
        case FILE_CLP: case FILE_MAC: case FILE_CUT:
            decoder = 2 * PictureBytes(w, h);
            break;
        default: decoder = 2 * PictureBytes(w, h) + w * h * codec::kMagickCachePixelBytes; break;
        }
    }
    return BesidesDecoder(head, boxWidth, boxHeight) + decoder;
}

} // namespace

struct PreviewFile::Head : PreviewHead {};

PreviewFile::PreviewFile(std::string path) : m_path(std::move(path)) {}

PreviewFile::~PreviewFile() = default;

int PreviewFile::ReadHead()
{
    if (!m_head) {
        m_head = std::make_unique<Head>();
        m_nHeadResult = ReadPreviewHead(m_path, *m_head);
    }
    return m_nHeadResult;
}

std::int64_t PreviewFile::DecodeBytes(std::int64_t maxPixels, ImageFileInfo& info, int boxWidth, int boxHeight)
{
    info = ImageFileInfo{};
    if (ReadHead() != BITMAP_SUCCESS)
        return 0;
    info = m_head->probe;
    return DecodeBytesOf(*m_head, maxPixels, boxWidth, boxHeight);
}

int PreviewFile::Load(std::int64_t maxPixels, Bitmap& out, ImageFileInfo& info, int boxWidth, int boxHeight,
                      std::int64_t maxBytes)
{
    info = ImageFileInfo{};
    // The head first: most headers tell the picture's size in their first
    // bytes, and a picture beyond the budget costs no more than those.
    const int r = ReadHead();
    if (r != BITMAP_SUCCESS)
        return r;
    const PreviewHead& head = *m_head;
    const ImageFileInfo& probe = head.probe;
    // (A JPEG is decoded reduced; a GIF's picture is its first frame, which
    // may lie past the head.)
    if (!head.whole && probe.width > 0 && probe.height > 0 && std::int64_t(probe.width) * probe.height > maxPixels &&
        probe.format != FILE_JPEG && probe.format != FILE_GIF) {
        info = probe;
        return BITMAP_ERROR_TOO_LARGE;
    }
    if (DecodeBytesOf(head, maxPixels, boxWidth, boxHeight) > maxBytes) {
        info = probe;
        return BITMAP_ERROR_TOO_LARGE;
    }
    // The decoder checks its share again once it has read the real headers.
    const std::int64_t decoderBytes = maxBytes - BesidesDecoder(head, boxWidth, boxHeight);
    // A small file is all in the head already: mapped again, it would cost
    // more than its decode (and a mapping's end stalls every thread of the
    // program for a moment).
    if (head.whole)
        return LoadFileBytes(m_path, head.bytes.data(), head.bytes.size(), out, &info, 24, maxPixels, boxWidth,
                             boxHeight, decoderBytes);
    return LoadFile(m_path, out, &info, 24, maxPixels, kMaxPreviewFileBytes, boxWidth, boxHeight, decoderBytes);
}

std::int64_t PreviewDecodeBytes(const std::string& path, std::int64_t maxPixels, ImageFileInfo& info, int boxWidth,
                                int boxHeight)
{
    return PreviewFile(path).DecodeBytes(maxPixels, info, boxWidth, boxHeight);
}

int LoadBitmapPreview(const std::string& path, std::int64_t maxPixels, Bitmap& out, ImageFileInfo& info,
                      int boxWidth, int boxHeight, std::int64_t maxBytes)
{
    return PreviewFile(path).Load(maxPixels, out, info, boxWidth, boxHeight, maxBytes);
}

int ProbeBitmapFile(const std::string& path, ImageFileInfo& info)
{
    MappedFile bytes;
    int r = bytes.Open(path, kMaxImageFileBytes);
    if (r != BITMAP_SUCCESS)
        return r;
    info = ImageFileInfo{};
    info.format = codec::DetectFormat(bytes.Data(), bytes.Size(), LowerFileExtension(path));
    if (info.format == FILE_UNKNOWN)
        return BITMAP_ERROR_FILE_FORMAT;
    r = codec::ProbeHeader(bytes.Data(), bytes.Size(), info.format, info);
    if (r != BITMAP_SUCCESS)
        return r;
    if (info.width <= 0 || info.height <= 0 || info.bitsPerPixel <= 0) {
        // The header alone did not tell: decode.
        Bitmap bmp;
        r = LoadBitmapMemory(bytes.Data(), bytes.Size(), LowerFileExtension(path), bmp, &info, 0);
        return bytes.Damaged() ? BITMAP_ERROR_FILE_READ : r;
    }
    Bitmap none;
    NormaliseInfo(info, none);
    return BITMAP_SUCCESS;
}

int WriteFileAtomic(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    if (path.empty())
        return BITMAP_ERROR_INV_FILENAME;
    return WriteWholeFileAtomic(path, bytes) ? BITMAP_SUCCESS : BITMAP_ERROR_FILE_WRITE;
}

namespace {

// The depths each save format can hold, best first for raising.
bool FormatTakes(int format, int bits)
{
    switch (format) {
    case FILE_JPEG: return bits == 8 || bits == 24;
    case FILE_BMP:
    case FILE_TIF:
    case FILE_PCX: return bits == 1 || bits == 4 || bits == 8 || bits == 24;
    case FILE_PSD: return bits == 8 || bits == 24;
    case FILE_CUT: return bits == 8;
    case FILE_PCT: return bits == 8 || bits == 24;
    case FILE_SGI: return bits == 8 || bits == 24;
    case FILE_WPG: return bits == 1 || bits == 4 || bits == 8;
    default: return false;
    }
}

// The depth a picture of bits is stored at in format: raised to the next
// the format holds, or lowered to its deepest.
int StoredDepth(int format, int bits)
{
    if (bits > 24)
        bits = 24;
    int target = bits;
    while (!FormatTakes(format, target)) {
        if (target >= 24)
            return 8; // formats without true colour (CUT, WPG) keep 256 colours
        target = target == 1 ? 4 : target == 4 ? 8 : 24;
    }
    return target;
}

// The largest pictures the editor holds fit the 32-bit sizes of a BMP and
// a TIFF (rows of a BMP padded to four bytes, at most four a pixel).
static_assert(Bitmap::kMaxPixels * 4 < (std::int64_t(1) << 32), "BMP and TIFF sizes hold every picture");

} // namespace

SavedSides LargestSaved(int format, int bits)
{
    constexpr int kAny = INT_MAX;
    switch (format) {
    case FILE_JPEG: return {JPEG_MAX_DIMENSION, JPEG_MAX_DIMENSION};
    case FILE_BMP:
    case FILE_TIF: return {kAny, kAny};
    case FILE_PSD: return {30000, 30000};
    // 16-bit sides, and each row's runs behind a 16-bit count: at their
    // longest a row of n bytes takes n + n / 127 (rounded up) and its end.
    case FILE_CUT: return {65022, 65535};
    // Signed 16-bit rectangles; a row's bytes in the 15 bits beside the
    // pixel map's flag, four a pixel in true colour (an indexed row's below
    // 0x4000, as the oldest readers take them).
    case FILE_PCT: return {StoredDepth(format, bits) == 24 ? 8191 : 16383, 32767};
    case FILE_SGI: return {65535, 65535};
    case FILE_WPG: return {32767, 32767};
    // 16-bit last row and column, and a plane's row in an even 16-bit count.
    case FILE_PCX: return {65534, 65535};
    default: return {};
    }
}

namespace {

// Writes a file through write(file) into the temporary file, which its
// caller puts in place once it is complete.
template <class Write>
int SaveStreamed(AtomicFile& file, const Write& write)
{
    int r;
    try {
        r = write(file);
    } catch (const std::bad_alloc&) {
        r = BITMAP_ERROR_NO_MEMORY;
    }
    return r;
}

// A writer into memory, its bytes then written whole.
template <class Encode>
int SaveEncoded(AtomicFile& file, const Encode& encode)
{
    return SaveStreamed(file, [&](AtomicFile& f) -> int {
        std::vector<std::uint8_t> bytes;
        const int r = encode(bytes);
        if (r != BITMAP_SUCCESS)
            return r;
        return f.Write(bytes.data(), bytes.size()) ? BITMAP_SUCCESS : BITMAP_ERROR_FILE_WRITE;
    });
}

} // namespace

std::string CutPaletteTarget(const std::string& path)
{
    std::string palPath = path;
    const std::size_t slash = palPath.find_last_of('/');
    const std::size_t dot = palPath.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        palPath.erase(dot);
    return palPath + ".pal";
}

int SaveBitmapFile(const std::string& path, const Bitmap& bmp, int format, int bits, int quality)
{
    if (path.empty())
        return BITMAP_ERROR_INV_FILENAME;
    AtomicFile file(path);
    AtomicFile palette(CutPaletteTarget(path));
    if (!file.Create())
        return BITMAP_ERROR_FILE_WRITE;
    const int r = WriteBitmapInto(file, palette, bmp, format, bits, quality);
    if (r != BITMAP_SUCCESS)
        return r;
    return CommitBitmapFile(file, palette) ? BITMAP_SUCCESS : BITMAP_ERROR_FILE_WRITE;
}

bool CommitBitmapFile(AtomicFile& file, AtomicFile& palette)
{
    // An empty file is no picture, whatever its writer said.
    if (file.Seek(0, SEEK_END) <= 0)
        return false;
    // The picture first, then its colours: either failing fails the save.
    return file.Commit() && (!palette.Created() || palette.Commit());
}

int WriteBitmapInto(AtomicFile& file, AtomicFile& palette, const Bitmap& bmp, int format, int bits, int quality)
{
    if (!bmp.IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    if (!FormatTakes(format, 24) && !FormatTakes(format, 8))
        return BITMAP_ERROR_NOT_SUPPORTED;
    if (bits == 0)
        bits = bmp.GetBitsPerPixel();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return BITMAP_ERROR_INV_PARAMETER;
    if (bits > 24)
        bits = 24;
    const SavedSides largest = LargestSaved(format, bits);
    if (bmp.GetWidth() > largest.width || bmp.GetHeight() > largest.height)
        return BITMAP_ERROR_TOO_LARGE;
    int target = StoredDepth(format, bits);
    // JPEG and SGI store 8 bits only as grey: a picture of 256 colours or
    // fewer goes in as true colour unless it is grey itself.
    const bool greyOnly8 = format == FILE_JPEG || format == FILE_SGI;
    if (greyOnly8 && target == 8 && bmp.GetBitsPerPixel() <= 8 && !bmp.IsGrayScale())
        target = 24;

    Bitmap work;
    const Bitmap* src = &bmp;
    // (An 8-bit grey picture is rebuilt too: its table need not be the plain ramp.)
    if (target != bmp.GetBitsPerPixel() || (greyOnly8 && target == 8)) {
        int r = work.Copy(bmp);
        if (r != BITMAP_SUCCESS)
            return r;
        if (greyOnly8 && target == 8)
            r = work.GrayScale(8);
        else
            r = work.ColorRes(target, CRF_OPTIMIZEDPALETTE | CRF_FLOYDSTEINDITHERING);
        if (r != BITMAP_SUCCESS)
            return r;
        src = &work;
    }
    // Indexed PSD files do not open again (in ImageMagick's reader, nor in
    // ours which is that reader): PSD keeps 8 bits as grey only, and the
    // colours of an 8-bit picture go in as RGB.
    if (format == FILE_PSD && src->GetBitsPerPixel() == 8 && !src->IsGrayScale()) {
        if (src != &work) {
            int r = work.Copy(bmp);
            if (r != BITMAP_SUCCESS)
                return r;
        }
        int r = work.ColorRes(24, CRF_BYTEORDERBGR);
        if (r != BITMAP_SUCCESS)
            return r;
        src = &work;
    }

    // Those of BMP, JPEG, our kinds of TIFF and ImageMagick's write
    // straight into the file, with no copy of the whole file in memory.
    switch (format) {
    case FILE_BMP: return SaveStreamed(file, [&](AtomicFile& f) { return codec::StreamBmp(*src, f); });
    case FILE_JPEG: return SaveStreamed(file, [&](AtomicFile& f) { return codec::StreamJpeg(*src, quality, f); });
    case FILE_TIF:
        if (src->GetBitsPerPixel() == 24 || src->GetBitsPerPixel() == 8)
            return SaveStreamed(file, [&](AtomicFile& f) { return codec::StreamTiff(*src, f); });
        return SaveEncoded(file, [&](std::vector<std::uint8_t>& bytes) -> int {
            const int r = codec::WriteTiff(*src, bytes);
            return r == BITMAP_ERROR_NOT_SUPPORTED ? codec::WriteMagick(*src, format, quality, bytes) : r;
        });
    case FILE_WPG: return SaveEncoded(file, [&](std::vector<std::uint8_t>& bytes) { return codec::WriteWpg(*src, bytes); });
    case FILE_PCT: return SaveEncoded(file, [&](std::vector<std::uint8_t>& bytes) { return codec::WritePict(*src, bytes); });
    case FILE_CUT: {
        // 8-bit colour data needs its palette, in a file of its own.
        std::vector<std::uint8_t> pal;
        const int r = SaveEncoded(file, [&](std::vector<std::uint8_t>& bytes) { return codec::WriteCut(*src, bytes, pal); });
        if (r != BITMAP_SUCCESS)
            return r;
        try {
            return palette.Create() && palette.Write(pal.data(), pal.size()) ? BITMAP_SUCCESS : BITMAP_ERROR_FILE_WRITE;
        } catch (const std::bad_alloc&) {
            return BITMAP_ERROR_NO_MEMORY;
        }
    }
    default:
        return SaveStreamed(file, [&](AtomicFile& f) { return codec::StreamMagick(*src, format, quality, f); });
    }
}

int Bitmap::Load(int bits)
{
    Bitmap loaded;
    const std::string name = m_fileName;
    const int r = LoadBitmapFile(name, loaded, nullptr, bits);
    if (r == BITMAP_SUCCESS)
        *this = std::move(loaded);
    return r;
}

int Bitmap::Save(int format, int bits, int quality) const
{
    return SaveBitmapFile(m_fileName, *this, format, bits, quality);
}
