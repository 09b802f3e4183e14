// JPEG through libjpeg-turbo directly: it decodes into and encodes from our
// blue-green-red rows without the 16-bit intermediate picture Magick++ builds,
// which makes a 12-megapixel photo several times faster both ways.
#include <algorithm>
#include <array>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include <jpeglib.h>
#include <jerror.h>

#include <immintrin.h>

#include "platform/atomic_file.h"
#include "platform/codecs_internal.h"
#include "platform/cpu_features.h"
#include "platform/jpeg_dc.h"
#include "platform/kept_blocks.h"
#include "platform/mapped_file.h"
#include "platform/parallel_rows.h"

namespace codec {
namespace {

// Below this a picture encodes or decodes in a few milliseconds on one thread.
constexpr std::int64_t kBandedPixels = std::int64_t(1) << 20;

bool IsFrameMarker(unsigned m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Walks the header segments of a JPEG in p[0, n): where the entropy-coded
// data of its first scan starts (just past the scan header), where the frame
// header holds the picture height, and which frame marker it has. 0 when the
// headers do not read as one frame followed by a scan.
std::size_t ScanDataStart(const std::uint8_t* p, std::size_t n, std::size_t* heightAt, unsigned* frame)
{
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return 0;
    *frame = 0;
    std::size_t i = 2;
    for (;;) {
        if (i >= n || p[i] != 0xFF)
            return 0;
        while (i < n && p[i] == 0xFF) // fill bytes may precede a marker
            ++i;
        if (i + 2 >= n)
            return 0;
        const unsigned marker = p[i++];
        const std::size_t length = std::size_t(p[i] << 8 | p[i + 1]);
        if (length < 2 || length > n - i)
            return 0;
        if (IsFrameMarker(marker)) {
            if (*frame != 0 || length < 8)
                return 0;
            *frame = marker;
            *heightAt = i + 3;
        }
        i += length;
        if (marker == 0xDA)
            return *frame != 0 ? i : 0;
    }
}

// The segments a decoder reads before a scan's data: its tables and the
// frame and scan headers. The others (colour profiles, editors' blocks,
// comments) it passes over.
bool DecoderReads(unsigned marker)
{
    return IsFrameMarker(marker) || marker == 0xC4 || marker == 0xCC || marker == 0xDB || marker == 0xDD ||
           marker == 0xDA;
}

// A file of a million tiny segments is not followed to its end.
constexpr int kMostSegmentsFollowed = 16384;
// The most bytes of the segments a decoder reads (tables, frame, restart
// interval) before the first scan: a real file's are a few kilobytes.
constexpr std::uint64_t kMostHeaderBytes = 256 << 10;

// The tables a decoder reads before its first scan, each at its last
// definition (each replaces the one before under its number), and the
// segments it reads once.
struct HeaderTables {
    std::array<std::vector<std::uint8_t>, 4> quant;    // precision and number, then the values
    std::array<std::vector<std::uint8_t>, 8> huffman;  // class and number, the counts, then the symbols
    std::array<std::vector<std::uint8_t>, 32> arith;   // class and number, then the conditioning
    std::vector<std::uint8_t> restart, frame;          // whole segments, marker first

    // Takes the tables of a segment's body; false where libjpeg would
    // refuse it (a number past its tables, a short or overlong table).
    bool Take(unsigned marker, const std::uint8_t* p, std::size_t n)
    {
        while (n > 0) {
            std::size_t size = 0;
            std::vector<std::uint8_t>* slot = nullptr;
            if (marker == 0xDB) {
                const unsigned precision = p[0] >> 4, number = p[0] & 15;
                size = 1 + (precision ? 128 : 64);
                if (precision > 1 || number >= quant.size())
                    return false;
                slot = &quant[number];
            } else if (marker == 0xC4) {
                if (n < 17)
                    return false;
                const unsigned kind = p[0] >> 4, number = p[0] & 15;
                std::size_t symbols = 0;
                for (int i = 1; i <= 16; ++i)
                    symbols += p[i];
                size = 17 + symbols;
                if (kind > 1 || number >= 4 || symbols > 256)
                    return false;
                slot = &huffman[kind * 4 + number];
            } else { // arithmetic conditioning
                const unsigned kind = p[0] >> 4, number = p[0] & 15;
                size = 2;
                if (kind > 1)
                    return false;
                slot = &arith[kind * 16 + number];
            }
            if (size > n)
                return false;
            slot->assign(p, p + size);
            p += size;
            n -= size;
        }
        return true;
    }

    // The headers from the start marker: each table in a segment of its
    // own, then the frame, then scan (a whole segment). *heightAt is where
    // the frame's height lies in them.
    std::vector<std::uint8_t> Headers(const std::vector<std::uint8_t>& scan, std::size_t* heightAt) const
    {
        std::vector<std::uint8_t> b = {0xFF, 0xD8};
        const auto segment = [&b](unsigned marker, const std::vector<std::uint8_t>& body) {
            if (body.empty())
                return;
            b.insert(b.end(), {0xFF, std::uint8_t(marker), std::uint8_t((body.size() + 2) >> 8),
                               std::uint8_t((body.size() + 2) & 0xFF)});
            b.insert(b.end(), body.begin(), body.end());
        };
        for (const auto& t : quant)
            segment(0xDB, t);
        for (const auto& t : huffman)
            segment(0xC4, t);
        for (const auto& t : arith)
            segment(0xCC, t);
        b.insert(b.end(), restart.begin(), restart.end());
        *heightAt = b.size() + 5; // past the marker, the length and the precision
        b.insert(b.end(), frame.begin(), frame.end());
        b.insert(b.end(), scan.begin(), scan.end());
        return b;
    }
};

// The segments a decoder reads, up to and with the first scan header, after
// a start marker, as a decoder keeps them (the last of each table), and
// where they lie.
struct GatheredHeaders {
    std::vector<std::uint8_t> bytes; // empty when the segments do not lead to a scan
    std::size_t heightAt = 0;        // the frame's height field in bytes
    unsigned frame = 0;              // the frame's marker
    std::uint64_t dataStart = 0;     // the first scan's data in the file
    bool pastTotal = false;          // more than a decoder's tables in reason
};

// Follows the segments from the file's start through read(offset, n, to),
// which is false when the file holds fewer bytes there.
template <class Read>
GatheredHeaders GatherHeaders(const Read& read)
{
    GatheredHeaders out;
    HeaderTables tables;
    std::vector<std::uint8_t> body;
    std::uint64_t at = 2, total = 0;
    for (int segments = 0; segments < kMostSegmentsFollowed; ++segments) {
        std::uint8_t m[4];
        if (!read(at, 4, m) || m[0] != 0xFF)
            return out;
        if (m[1] == 0xFF) { // a fill byte
            ++at;
            continue;
        }
        const std::size_t length = std::size_t(m[2] << 8 | m[3]);
        if (length < 2)
            return out;
        if (DecoderReads(m[1])) {
            total += length + 2;
            if (total > kMostHeaderBytes) {
                out.pastTotal = true;
                return out;
            }
            body.assign(m, m + 4);
            body.resize(length + 2);
            if (!read(at + 4, length - 2, body.data() + 4))
                return out;
            if (m[1] == 0xDA) {
                if (!tables.frame.empty()) {
                    out.bytes = tables.Headers(body, &out.heightAt);
                    out.frame = tables.frame[1];
                    out.dataStart = at + 2 + length;
                }
                return out;
            }
            if (IsFrameMarker(m[1])) {
                // (A second frame, or one too short for its sides, libjpeg refuses.)
                if (!tables.frame.empty() || length < 8)
                    return out;
                tables.frame = body;
            } else if (m[1] == 0xDD) {
                tables.restart = body;
            } else if (!tables.Take(m[1], body.data() + 4, length - 2)) {
                return out;
            }
        }
        at += 2 + length;
    }
    return out;
}

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool endOfData;   // the data ran out (the reader then invents an end marker)
    bool missingData; // the scan needed bytes that were not there
    bool cancelled = false;
    bool tooManyScans = false;
    bool headersPastTotal = false;
};

// Called by the library as it goes, inside jpeg_start_decompress too (where a
// progressive file's every scan is read before the first row comes out): a
// cancelled load, or one past the most scans, leaves through the error exit.
void OnProgress(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans) {
        err->tooManyScans = true;
        std::longjmp(err->jump, 1);
    }
    if (!CancelScope::Cancelled())
        return;
    err->cancelled = true;
    std::longjmp(err->jump, 1);
}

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

// The library's errors leave through err's jump, its warnings are noted.
jpeg_error_mgr* UseErrorManager(ErrorManager& err)
{
    jpeg_error_mgr* pub = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.endOfData = err.missingData = false;
    return pub;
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

// Reads of GatherHeaders from bytes in memory.
auto ReadFromMemory(const std::uint8_t* data, std::size_t end)
{
    return [data, end](std::uint64_t at, std::size_t n, std::uint8_t* to) {
        if (at > end || n > end - at)
            return false;
        std::memcpy(to, data + at, n);
        return true;
    };
}

// Reads of GatherHeaders from the file open as fd.
auto ReadFromFile(int fd)
{
    return [fd](std::uint64_t at, std::size_t n, std::uint8_t* to) { return ReadFileAt(fd, at, to, n); };
}

// libjpeg's source over a file in memory, as jpeg_mem_src, but handing out
// the headers a few kilobytes at a time to count the bytes the decoder reads
// of them (not those it passes over): past the headers' total, the file is
// refused. Where a walk of the segments stops (a stray byte, a restart
// marker, a length too short), the decoder goes on reading tables. A mapped
// file's headers are read through its descriptor, as GatherHeaders reads
// them.
constexpr std::size_t kHeaderPiece = 4096;

struct CountedSource {
    jpeg_source_mgr pub;
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;               // the next byte to hand out
    std::uint64_t handed, passed; // passed: handed out, then skipped
    bool headers;                 // counting, until the first scan's data
    int fd;                       // the mapped file's, or -1
    JOCTET piece[kHeaderPiece];   // a header piece read through fd

    // Where the decoder stands in the file.
    std::size_t Position() const { return at - pub.bytes_in_buffer; }
};

boolean FillCounted(j_decompress_ptr cinfo)
{
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    auto* src = reinterpret_cast<CountedSource*>(cinfo->src);
    if (src->at >= src->size) {
        // As libjpeg's own memory source: a warning and an end marker.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->pub.next_input_byte = kEnd;
        src->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    // (Called with the buffer used up: all handed out and not passed was
    // read. The end marker made up past the end may be passed, not handed.)
    if (src->headers && src->handed > src->passed + kMostHeaderBytes) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        err->headersPastTotal = true;
        std::longjmp(err->jump, 1);
    }
    const std::size_t n = src->headers ? std::min(kHeaderPiece, src->size - src->at) : src->size - src->at;
    src->pub.next_input_byte = src->data + src->at;
    if (src->headers && src->fd >= 0) {
        if (!ReadFileAt(src->fd, src->at, src->piece, n)) { // cut short since it was mapped
            src->at = src->size;
            return FillCounted(cinfo);
        }
        src->pub.next_input_byte = src->piece;
    }
    src->pub.bytes_in_buffer = n;
    src->at += n;
    src->handed += n;
    return TRUE;
}

void SkipCounted(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<CountedSource*>(cinfo->src);
    if (count <= 0)
        return;
    const std::size_t inBuffer = src->pub.bytes_in_buffer, n = std::size_t(count);
    if (n <= inBuffer) {
        src->pub.next_input_byte += n;
        src->pub.bytes_in_buffer -= n;
        src->passed += n;
        return;
    }
    src->passed += inBuffer;
    src->at += std::min(n - inBuffer, src->size - src->at);
    src->pub.bytes_in_buffer = 0;
}

void ReadCounted(jpeg_decompress_struct& cinfo, CountedSource& src, const std::uint8_t* data, std::size_t size)
{
    src.pub.init_source = [](j_decompress_ptr) {};
    src.pub.fill_input_buffer = FillCounted;
    src.pub.skip_input_data = SkipCounted;
    src.pub.resync_to_restart = jpeg_resync_to_restart;
    src.pub.term_source = [](j_decompress_ptr) {};
    src.pub.bytes_in_buffer = 0;
    src.pub.next_input_byte = nullptr;
    src.data = data;
    src.size = size;
    src.at = 0;
    src.handed = src.passed = 0;
    src.headers = true;
    src.fd = MappedFile::DescriptorOf(data, size);
    cinfo.src = &src.pub;
}

// A large baseline file with a restart marker after every row of MCUs (as
// we save them) decodes in bands on all cores. Each band is decoded as a
// JPEG of its own: the file's headers with the band's height, the entropy-
// coded data of its MCU rows plus one row above and one below, the restart
// markers renumbered from 0. The extra rows give the chroma upsampling the
// same neighbours as in the whole picture and are dropped, so the rows kept
// are the ones one decoder gives.
struct RowSegments {
    std::size_t headerEnd = 0; // the scan's entropy-coded data starts here
    // The headers every band reads, one copy for all: only the tables the
    // decoder keeps and its frame and scan (a photo may carry hundreds of
    // megabytes of other blocks).
    std::vector<std::uint8_t> header;
    std::size_t heightAt = 0; // the frame header's height field in header
    std::vector<std::size_t> begin, end; // each MCU row's data
};

// Finds each MCU row's data; false unless every row but the last ends in a
// restart marker of the right number and the data ends at the end marker.
bool FindRowSegments(const std::uint8_t* p, std::size_t n, int mcuRows, RowSegments& s)
{
    s.begin.reserve(std::size_t(mcuRows));
    s.end.reserve(std::size_t(mcuRows));
    s.begin.push_back(s.headerEnd);
    std::size_t i = s.headerEnd;
    for (;;) {
        const void* hit = i < n ? std::memchr(p + i, 0xFF, n - i) : nullptr;
        if (hit == nullptr)
            return false;
        const std::size_t ff = std::size_t(static_cast<const std::uint8_t*>(hit) - p);
        std::size_t j = ff + 1;
        while (j < n && p[j] == 0xFF) // fill bytes
            ++j;
        if (j >= n)
            return false;
        const unsigned code = p[j];
        i = j + 1;
        if (code == 0x00) // a stuffed data byte
            continue;
        const std::size_t row = s.end.size();
        if (code >= 0xD0 && code <= 0xD7) {
            if (int(row) + 1 >= mcuRows || code != 0xD0 + row % 8)
                return false;
            s.end.push_back(ff);
            s.begin.push_back(i);
            continue;
        }
        if (code != 0xD9 || int(row) + 1 != mcuRows)
            return false;
        s.end.push_back(ff);
        return true;
    }
}

constexpr int kDecodeBandMcuRows = 16;

// A band's file as the decoder reads it, in pieces where they lie: the
// headers every band shares, its own height, the rows' data in the mapped
// file and the restart markers between them. Nothing is copied.
struct Piece {
    const std::uint8_t* p;
    std::size_t n;
};

struct PieceSource {
    jpeg_source_mgr pub;
    const std::vector<Piece>* pieces;
    std::size_t next = 0;
};

boolean FillFromPieces(j_decompress_ptr cinfo)
{
    static const std::uint8_t kEnd[2] = {0xFF, 0xD9};
    auto* src = reinterpret_cast<PieceSource*>(cinfo->src);
    while (src->next < src->pieces->size() && (*src->pieces)[src->next].n == 0)
        ++src->next;
    if (src->next < src->pieces->size()) {
        const Piece& piece = (*src->pieces)[src->next++];
        src->pub.next_input_byte = piece.p;
        src->pub.bytes_in_buffer = piece.n;
        return TRUE;
    }
    // Past the end, as libjpeg's own memory source: a warning and an end marker.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->pub.next_input_byte = kEnd;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
}

void SkipInPieces(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr* src = cinfo->src;
    while (count > long(src->bytes_in_buffer)) {
        count -= long(src->bytes_in_buffer);
        FillFromPieces(cinfo);
    }
    if (count > 0) {
        src->next_input_byte += count;
        src->bytes_in_buffer -= std::size_t(count);
    }
}

void ReadFromPieces(jpeg_decompress_struct& cinfo, PieceSource& src, const std::vector<Piece>& pieces)
{
    src.pub.init_source = [](j_decompress_ptr) {};
    src.pub.fill_input_buffer = FillFromPieces;
    src.pub.skip_input_data = SkipInPieces;
    src.pub.resync_to_restart = jpeg_resync_to_restart;
    src.pub.term_source = [](j_decompress_ptr) {};
    src.pub.bytes_in_buffer = 0;
    src.pub.next_input_byte = nullptr;
    src.pieces = &pieces;
    src.next = 0;
    cinfo.src = &src.pub;
}

// Decodes MCU rows [r0, r1) into out's rows; false on any error or warning.
bool DecodeBand(const std::uint8_t* p, const RowSegments& seg, int mcuHeight, int mcuRows, int r0, int r1, bool grey,
                Bitmap& out)
{
    static const std::uint8_t kRestarts[8][2] = {{0xFF, 0xD0}, {0xFF, 0xD1}, {0xFF, 0xD2}, {0xFF, 0xD3},
                                                 {0xFF, 0xD4}, {0xFF, 0xD5}, {0xFF, 0xD6}, {0xFF, 0xD7}};
    static const std::uint8_t kEnd[2] = {0xFF, 0xD9};
    const int h = out.GetHeight();
    const int f0 = std::max(0, r0 - 1), f1 = std::min(mcuRows, r1 + 1); // rows fed to the decoder
    const int top = f0 * mcuHeight, rows = std::min(h, f1 * mcuHeight) - top;
    const std::uint8_t height[2] = {std::uint8_t(rows >> 8), std::uint8_t(rows & 0xFF)};
    std::vector<Piece> pieces = {{seg.header.data(), seg.heightAt},
                                 {height, 2},
                                 {seg.header.data() + seg.heightAt + 2, seg.header.size() - seg.heightAt - 2}};
    pieces.reserve(pieces.size() + 2 * std::size_t(f1 - f0) + 1);
    for (int r = f0; r < f1; ++r) {
        if (r > f0)
            pieces.push_back({kRestarts[(r - 1 - f0) % 8], 2});
        pieces.push_back({p + seg.begin[std::size_t(r)], seg.end[std::size_t(r)] - seg.begin[std::size_t(r)]});
    }
    pieces.push_back({kEnd, 2});

    std::vector<std::uint8_t> spare(std::size_t(out.GetBytesPerLine()));
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = [](j_common_ptr c, int level) {
        if (level < 0)
            ++c->err->num_warnings;
    };
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    PieceSource source;
    ReadFromPieces(cinfo, source, pieces);
    jpeg_read_header(&cinfo, TRUE);
    // (As the whole file's headers said: the band has none of its markers
    // that tell the colour space.)
    cinfo.jpeg_color_space = grey ? JCS_GRAYSCALE : JCS_YCbCr;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const int keep0 = r0 * mcuHeight, keep1 = std::min(h, r1 * mcuHeight);
    JSAMPROW rowPtrs[16];
    while (cinfo.output_scanline < cinfo.output_height) {
        const int first = int(cinfo.output_scanline);
        const int n = std::min<int>(16, int(cinfo.output_height) - first);
        for (int i = 0; i < n; ++i) {
            const int y = top + first + i;
            rowPtrs[i] = y >= keep0 && y < keep1 ? out.RowPtr(y) : spare.data();
        }
        jpeg_read_scanlines(&cinfo, rowPtrs, JDIMENSION(n));
    }
    jpeg_finish_decompress(&cinfo);
    const bool clean = cinfo.err->num_warnings == 0 && int(cinfo.output_height) == rows;
    jpeg_destroy_decompress(&cinfo);
    return clean;
}

// After jpeg_read_header of the whole file, whose headers were gathered,
// with the decoder at scanData in the file: decodes it in bands when it is
// laid out for that; false leaves it to the one decoder.
bool DecodeInBands(const std::uint8_t* data, std::size_t size, const jpeg_decompress_struct& cinfo,
                   std::size_t scanData, GatheredHeaders& headers, Bitmap& out)
{
    const int w = int(cinfo.image_width), h = int(cinfo.image_height);
    if (std::int64_t(w) * h < kBandedPixels || cinfo.progressive_mode || cinfo.arith_code ||
        cinfo.data_precision != 8 || cinfo.comps_in_scan != cinfo.num_components)
        return false;
    const bool grey = cinfo.num_components == 1;
    if (grey ? cinfo.jpeg_color_space != JCS_GRAYSCALE
             : cinfo.num_components != 3 || cinfo.jpeg_color_space != JCS_YCbCr)
        return false;
    const int mcuWidth = grey ? 8 : cinfo.max_h_samp_factor * 8;
    const int mcuHeight = grey ? 8 : cinfo.max_v_samp_factor * 8;
    const int mcuRows = (h + mcuHeight - 1) / mcuHeight;
    if (cinfo.restart_interval != unsigned((w + mcuWidth - 1) / mcuWidth) || mcuRows < 2 * kDecodeBandMcuRows)
        return false;
    // The decoder stands at the data of the scan the headers lead to.
    RowSegments seg;
    seg.headerEnd = scanData;
    if (headers.bytes.empty() || headers.dataStart != seg.headerEnd || (headers.frame != 0xC0 && headers.frame != 0xC1))
        return false;
    seg.header = std::move(headers.bytes);
    seg.heightAt = headers.heightAt;
    if (!FindRowSegments(data, size, mcuRows, seg))
        return false;
    const int nBands = (mcuRows + kDecodeBandMcuRows - 1) / kDecodeBandMcuRows;
    std::atomic<bool> ok{true};
    ParallelRows(nBands, std::int64_t(out.GetBytesPerLine()) * mcuHeight * kDecodeBandMcuRows * 16, [&](int b0, int b1) {
        for (int b = b0; b < b1 && ok && !CancelScope::Cancelled(); ++b)
            if (!DecodeBand(data, seg, mcuHeight, mcuRows, b * kDecodeBandMcuRows,
                            std::min(mcuRows, (b + 1) * kDecodeBandMcuRows), grey, out))
                ok = false;
    });
    return ok;
}

// What a decoded file tells of itself, once its pixels are in out.
void Describe(const jpeg_decompress_struct& cinfo, bool grey, Bitmap& out, ImageFileInfo& info)
{
    const int xDpi = Dpi(cinfo.density_unit, cinfo.X_density), yDpi = Dpi(cinfo.density_unit, cinfo.Y_density);
    info.width = int(cinfo.image_width);
    info.height = int(cinfo.image_height);
    info.bitsPerPixel = grey ? 8 : 24;
    info.grayscale = grey;
    info.xResolution = xDpi;
    info.yResolution = yDpi;
    if (xDpi > 0) {
        out.SetXResolution(xDpi);
        out.SetYResolution(yDpi > 0 ? yDpi : xDpi);
    }
}

} // namespace

std::vector<std::uint8_t> JpegHeadersOf(int fd)
{
    return GatherHeaders(ReadFromFile(fd)).bytes;
}

namespace {

// Sets the reduction a decompressor whose headers are read decodes at. A
// reduced picture stands in for the photo (a thumbnail, a preview, a
// picture too large to open whole): none of the finer work for what the
// reduction drops anyway.
void DecodeAt(jpeg_decompress_struct& cinfo, int eighths)
{
    if (eighths >= 1 && eighths < 8) {
        cinfo.scale_num = unsigned(eighths);
        cinfo.scale_denom = 8;
        cinfo.do_fancy_upsampling = FALSE;
        cinfo.do_block_smoothing = FALSE;
        cinfo.dct_method = JDCT_IFAST;
    }
    jpeg_calc_output_dimensions(&cinfo);
}

// What libjpeg allocates to decode cinfo's picture at the output size set.
std::int64_t DecoderBytes(const jpeg_decompress_struct& cinfo)
{
    // More than one scan (progressive, or components in scans of their own):
    // every coefficient of the whole picture is kept until the last scan.
    const bool wholeStore = cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
    const auto roundUp = [](std::int64_t n, std::int64_t m) { return m > 0 ? (n + m - 1) / m * m : n; };
    std::int64_t bytes = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        const std::int64_t wide = roundUp(comp.width_in_blocks, comp.h_samp_factor);
        const std::int64_t high = wholeStore ? roundUp(comp.height_in_blocks, comp.v_samp_factor) : comp.v_samp_factor;
        bytes += wide * high * DCTSIZE2 * std::int64_t(sizeof(JCOEF));
        // Its samples: a few rows of blocks for the upsampling's context.
        bytes += wide * DCTSIZE * comp.v_samp_factor * DCTSIZE * 3;
    }
    const std::int64_t outW = cinfo.output_width, outH = cinfo.output_height;
    // The colour conversion's rows, the decoded picture (24 bits, or 32 for
    // the ink row of CMYK), and the library's tables.
    bytes += outW * 4 * cinfo.max_v_samp_factor * DCTSIZE * 2 + (outW * 3 + 3) / 4 * 4 * outH + (std::int64_t(1) << 20);
    return bytes;
}

} // namespace

std::int64_t JpegDecodeBytes(const std::uint8_t* data, std::size_t size, int eighths)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = UseErrorManager(err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    // Up to the first scan's header: the frame's sizes and sampling are set.
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || err.endOfData || cinfo.num_components < 1) {
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    DecodeAt(cinfo, eighths);
    const std::int64_t bytes = DecoderBytes(cinfo);
    jpeg_destroy_decompress(&cinfo);
    return bytes;
}

int ReadJpeg(const std::uint8_t* data, std::size_t size, Bitmap& out, ImageFileInfo& info, int eighths,
             std::int64_t maxBytes)
{
    // A decoder would walk every segment before the first scan (a gigabyte
    // of empty tables) for the few tables it keeps. (Gathered before the
    // error exit's mark: a jump back there passes over no destructor.) A
    // mapped file's are read through its descriptor: what a walk through the
    // mapping costs follows what the system's cache holds around each segment.
    const int fd = MappedFile::DescriptorOf(data, size);
    GatheredHeaders headers =
        fd >= 0 ? GatherHeaders(ReadFromFile(fd)) : GatherHeaders(ReadFromMemory(data, size));
    if (headers.pastTotal)
        return BITMAP_ERROR_BAD_DATA;
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    CountedSource source;
    cinfo.err = UseErrorManager(err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        out.Free();
        return err.cancelled                              ? BITMAP_ERROR_CANCELLED
               : err.tooManyScans || err.headersPastTotal ? BITMAP_ERROR_BAD_DATA
               : err.pub.msg_code == JERR_OUT_OF_MEMORY   ? BITMAP_ERROR_NO_MEMORY
               : err.endOfData                            ? BITMAP_ERROR_TRUNCATED
                                                          : BITMAP_ERROR_FILE_FORMAT;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnProgress;
    cinfo.progress = &progress;
    ReadCounted(cinfo, source, data, size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return BITMAP_ERROR_FILE_FORMAT;
    }
    source.headers = false; // the scans' data is handed out whole
    if (!SizeOk(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return cinfo.image_width > 0 && cinfo.image_height > 0 ? BITMAP_ERROR_TOO_LARGE : BITMAP_ERROR_BAD_DATA;
    }
    const bool grey = cinfo.num_components == 1;
    // Four-channel files are CMYK, or YCCK which the library turns into CMYK.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool ours = grey || cmyk || cinfo.num_components == 3;
    if (ours)
        cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
    // A reduced picture comes out of the decoder reduced (it skips the finer
    // frequencies), never through a whole-size picture.
    const bool reduced = eighths >= 1 && eighths < 8;
    DecodeAt(cinfo, eighths);
    // The caller's budget, against the real headers (its estimate may not
    // have reached them).
    if (DecoderBytes(cinfo) > maxBytes) {
        jpeg_destroy_decompress(&cinfo);
        return BITMAP_ERROR_TOO_LARGE;
    }
    // Each scan is a pass over the whole picture: too many are refused
    // before the first, counted in the bytes (also for the kinds read elsewhere).
    if (jpeg_has_multiple_scans(&cinfo) && JpegScanCount(data, size) > kMaxJpegScans) {
        jpeg_destroy_decompress(&cinfo);
        return BITMAP_ERROR_BAD_DATA;
    }
    if (!ours) {
        jpeg_destroy_decompress(&cinfo);
        return BITMAP_ERROR_NOT_SUPPORTED;
    }
    const int w = int(cinfo.output_width), h = int(cinfo.output_height);
    // Photo software writes CMYK inverted (0 is full ink) and says so with
    // its own marker; without that marker the values are plain ink amounts.
    const bool inverted = cmyk && cinfo.saw_Adobe_marker;
    // Every row is written below, or the bitmap freed.
    const int r = out.CreateUnwritten(w, h, grey ? 8 : 24);
    if (r != BITMAP_SUCCESS) {
        jpeg_destroy_decompress(&cinfo);
        return r;
    }
    // A progressive photo for a thumbnail: its DC scans are all of it.
    if (reduced && cinfo.progressive_mode && ReadJpegDcScans(data, size, cinfo, out)) {
        Describe(cinfo, grey, out, info);
        jpeg_destroy_decompress(&cinfo);
        return BITMAP_SUCCESS;
    }
    bool banded = false;
    if (!cmyk && !reduced) {
        try {
            banded = DecodeInBands(data, size, cinfo, source.Position(), headers, out);
        } catch (const std::bad_alloc&) {
            banded = false; // the one decoder needs less memory
        }
    }
    if (banded) {
        Describe(cinfo, grey, out, info);
        jpeg_destroy_decompress(&cinfo);
        return BITMAP_SUCCESS;
    }
    // The ink row lives in the decoder's own pool: freed with it, even on a longjmp.
    JSAMPARRAY inkRow = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                           JDIMENSION(w) * 4, 1)
                             : nullptr;
    jpeg_start_decompress(&cinfo);
    // Every scan of a progressive file is in the decoder's store by now:
    // the file's pages are not needed while the rows come out.
    if (jpeg_has_multiple_scans(&cinfo))
        MappedFile::DoneWith(data, data + size);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        if (y % 256 == 0 && CancelScope::Cancelled()) {
            jpeg_destroy_decompress(&cinfo);
            out.Free();
            return BITMAP_ERROR_CANCELLED;
        }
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
    if (err.endOfData && (err.missingData || unrefined)) {
        // Cut short: showing it would invite saving a grey band over the photo.
        jpeg_destroy_decompress(&cinfo);
        out.Free();
        return BITMAP_ERROR_TRUNCATED;
    }
    Describe(cinfo, grey, out, info);
    jpeg_destroy_decompress(&cinfo);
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

// libjpeg's conversion to YCbCr in 16-bit fixed point, rounded as it rounds.
inline void YccOf(const std::uint8_t* bgr, int& y, int& cb, int& cr)
{
    const int b = bgr[0], g = bgr[1], r = bgr[2];
    y = (19595 * r + 38470 * g + 7471 * b + 32768) >> 16;
    cb = (-11059 * r - 21709 * g + 32768 * b + (128 << 16) + 32767) >> 16;
    cr = (32768 * r - 27439 * g - 5329 * b + (128 << 16) + 32767) >> 16;
}

// Columns [x0, cols) of two picture rows: luma of both, and chroma averaged
// over each 2 x 2 square with libjpeg's alternating rounding (1, 2, 1, ...).
// Columns past the picture's width repeat its last one.
void YccPairRows(const std::uint8_t* s0, const std::uint8_t* s1, int width, int x0, int cols, std::uint8_t* y0,
                 std::uint8_t* y1, std::uint8_t* cb, std::uint8_t* cr)
{
    for (int x = x0; x < cols; x += 2) {
        const std::uint8_t* p[4] = {s0 + 3 * std::min(x, width - 1), s0 + 3 * std::min(x + 1, width - 1),
                                    s1 + 3 * std::min(x, width - 1), s1 + 3 * std::min(x + 1, width - 1)};
        int yy[4], b[4], r[4];
        for (int i = 0; i < 4; ++i)
            YccOf(p[i], yy[i], b[i], r[i]);
        y0[x] = std::uint8_t(yy[0]);
        y0[x + 1] = std::uint8_t(yy[1]);
        y1[x] = std::uint8_t(yy[2]);
        y1[x + 1] = std::uint8_t(yy[3]);
        const int bias = (x / 2) % 2 ? 2 : 1;
        cb[x / 2] = std::uint8_t((b[0] + b[1] + b[2] + b[3] + bias) >> 2);
        cr[x / 2] = std::uint8_t((r[0] + r[1] + r[2] + r[3] + bias) >> 2);
    }
}

#if defined(__clang__) // the fuzz build; clang ignores GCC's target pragma
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vbmi"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi")
#endif

// vpermt2b indices taking channel c of 32 BGR pixels (96 bytes in two
// registers) into the low byte of 16-bit lanes.
struct Channel512 {
    alignas(64) std::uint8_t idx[3][64];
    constexpr Channel512() : idx{}
    {
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 32; ++i) {
                idx[c][2 * i] = std::uint8_t(3 * i + c);
                idx[c][2 * i + 1] = 0;
            }
    }
};
constexpr Channel512 kChannel512;

inline __m512i Pair512(int lo, int hi)
{
    return _mm512_set1_epi32(int(std::uint32_t(std::uint16_t(lo)) | (std::uint32_t(std::uint16_t(hi)) << 16)));
}

inline __attribute__((always_inline)) __m512i Mix512(__m512i a, __m512i b, __m512i wab, __m512i c, __m512i d,
                                                     __m512i wcd, __m512i round)
{
    const __m512i lo = _mm512_add_epi32(_mm512_add_epi32(_mm512_madd_epi16(_mm512_unpacklo_epi16(a, b), wab),
                                                         _mm512_madd_epi16(_mm512_unpacklo_epi16(c, d), wcd)),
                                        round);
    const __m512i hi = _mm512_add_epi32(_mm512_add_epi32(_mm512_madd_epi16(_mm512_unpackhi_epi16(a, b), wab),
                                                         _mm512_madd_epi16(_mm512_unpackhi_epi16(c, d), wcd)),
                                        round);
    return _mm512_packs_epi32(_mm512_maskz_srli_epi32(0xFFFF, lo, 16), _mm512_maskz_srli_epi32(0xFFFF, hi, 16));
}

struct Ycc512 {
    __m512i y, cb, cr;
};

inline __attribute__((always_inline)) Ycc512 YccOf32(const std::uint8_t* s)
{
    const __m512i p0 = _mm512_loadu_si512(s);
    const __m512i p1 = _mm512_maskz_loadu_epi8(0xFFFFFFFFull, s + 64);
    const __mmask64 low = 0x5555555555555555ull;
    const __m512i b = _mm512_maskz_permutex2var_epi8(low, p0, _mm512_load_si512(kChannel512.idx[0]), p1);
    const __m512i g = _mm512_maskz_permutex2var_epi8(low, p0, _mm512_load_si512(kChannel512.idx[1]), p1);
    const __m512i r = _mm512_maskz_permutex2var_epi8(low, p0, _mm512_load_si512(kChannel512.idx[2]), p1);
    const __m512i half = Pair512(16384, 16384);
    const __m512i chromaRound = _mm512_set1_epi32((128 << 16) + 32767);
    Ycc512 v;
    v.y = Mix512(r, g, Pair512(19595, 22086), b, g, Pair512(7471, 16384), _mm512_set1_epi32(32768));
    v.cb = Mix512(r, g, Pair512(-11059, -21709), b, b, half, chromaRound);
    v.cr = Mix512(g, b, Pair512(-27439, -5329), r, r, half, chromaRound);
    return v;
}

inline __attribute__((always_inline)) void Average16(std::uint8_t* d, __m512i top, __m512i bottom)
{
    const __m512i sums = _mm512_madd_epi16(_mm512_add_epi16(top, bottom), _mm512_set1_epi16(1));
    const __m512i bias = _mm512_set_epi32(2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm512_maskz_cvtepi32_epi8(0xFFFF, _mm512_maskz_srli_epi32(0xFFFF, _mm512_add_epi32(sums, bias), 2)));
}

int YccPairRowsAvx512(const std::uint8_t* s0, const std::uint8_t* s1, int width, std::uint8_t* y0, std::uint8_t* y1,
                      std::uint8_t* cb, std::uint8_t* cr)
{
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const Ycc512 a = YccOf32(s0 + 3 * x), b = YccOf32(s1 + 3 * x);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(y0 + x), _mm512_maskz_cvtepi16_epi8(0xFFFFFFFF, a.y));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(y1 + x), _mm512_maskz_cvtepi16_epi8(0xFFFFFFFF, b.y));
        Average16(cb + x / 2, a.cb, b.cb);
        Average16(cr + x / 2, a.cr, b.cr);
    }
    return x;
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// The colour conversion below needs byte permutes (AVX-512 VBMI); without
// them libjpeg's own converts as fast, so the rows go in as they are. A cap
// on the vector set below AVX-512 turns them off too.
bool HaveByteShuffles()
{
    static const bool ok = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi");
    }();
    return ok && UsableVectorSet() == VectorSet::Avx512;
}

// The settings every encode shares; restarts puts a restart marker after
// every row of MCUs, which makes the rows' entropy-coded data independent.
void SetUpEncoder(jpeg_compress_struct& cinfo, const Bitmap& bmp, int quality, int rows, bool restarts)
{
    const bool grey = bmp.GetBitsPerPixel() == 8;
    cinfo.image_width = JDIMENSION(bmp.GetWidth());
    cinfo.image_height = JDIMENSION(rows);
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
    if (restarts)
        cinfo.restart_in_rows = 1;
    // Colour goes in already converted and averaged where that is faster
    // (see WriteRawRows); the file is the same.
    cinfo.raw_data_in = !grey && HaveByteShuffles() ? TRUE : FALSE;
}

// Feeds rows [y0, y0 + cinfo.image_height) of bmp to a started encoder,
// straight from the bitmap.
void WriteRows(jpeg_compress_struct& cinfo, const Bitmap& bmp, int y0)
{
    JSAMPROW rows[32];
    while (cinfo.next_scanline < cinfo.image_height) {
        const int first = int(cinfo.next_scanline);
        const int n = std::min<int>(32, int(cinfo.image_height) - first);
        for (int i = 0; i < n; ++i)
            rows[i] = const_cast<JSAMPROW>(bmp.RowPtr(y0 + first + i));
        jpeg_write_scanlines(&cinfo, rows, JDIMENSION(n));
    }
}

// Feeds rows [y0, y0 + cinfo.image_height) of a colour bmp to a started raw
// encoder a row of MCUs (16 rows) at a time, converted to YCbCr and the
// chroma averaged 2 x 2, as libjpeg's own conversion, downsampling and edge
// padding would give them: columns past the width repeat the last pixel
// before averaging, a lone last row pairs with itself, and rows past the
// height repeat the last converted luma and averaged chroma rows.
void WriteRawRows(jpeg_compress_struct& cinfo, const Bitmap& bmp, int y0)
{
    const int width = bmp.GetWidth(), height = int(cinfo.image_height);
    const int chromaCols = (width + 15) / 16 * 8, lumaCols = 2 * chromaCols;
    std::vector<std::uint8_t> luma(std::size_t(16) * lumaCols), chroma(std::size_t(16) * chromaCols);
    JSAMPROW yRows[16], cbRows[8], crRows[8];
    JSAMPARRAY planes[3] = {yRows, cbRows, crRows};
    while (cinfo.next_scanline < cinfo.image_height) {
        const int top = int(cinfo.next_scanline);
        for (int p = 0; p < 8; ++p) {
            const int r = top + 2 * p;
            if (r >= height) {
                // Past the picture: the last rows made stand in.
                yRows[2 * p] = yRows[2 * p + 1] = yRows[2 * p - 1];
                cbRows[p] = cbRows[p - 1];
                crRows[p] = crRows[p - 1];
                continue;
            }
            yRows[2 * p] = &luma[std::size_t(2 * p) * lumaCols];
            yRows[2 * p + 1] = &luma[std::size_t(2 * p + 1) * lumaCols];
            cbRows[p] = &chroma[std::size_t(p) * chromaCols];
            crRows[p] = &chroma[std::size_t(8 + p) * chromaCols];
            const std::uint8_t* s0 = bmp.RowPtr(y0 + r);
            const std::uint8_t* s1 = bmp.RowPtr(y0 + std::min(r + 1, height - 1));
            const int done = YccPairRowsAvx512(s0, s1, width, yRows[2 * p], yRows[2 * p + 1], cbRows[p], crRows[p]);
            YccPairRows(s0, s1, width, done, lumaCols, yRows[2 * p], yRows[2 * p + 1], cbRows[p], crRows[p]);
        }
        jpeg_write_raw_data(&cinfo, planes, 16);
    }
}

int CheckEncodable(const Bitmap& bmp)
{
    if (bmp.GetBitsPerPixel() != 8 && bmp.GetBitsPerPixel() != 24)
        return BITMAP_ERROR_INV_PARAMETER;
    if (bmp.GetWidth() > 65500 || bmp.GetHeight() > 65500)
        return BITMAP_ERROR_TOO_LARGE;
    return BITMAP_SUCCESS;
}

// Encodes bmp to file (when not null) or into a malloc'd buffer, on this thread.
int EncodeJpeg(const Bitmap& bmp, int quality, AtomicFile* file, unsigned char** buffer, unsigned long* length)
{
    const int check = CheckEncodable(bmp);
    if (check != BITMAP_SUCCESS)
        return check;
    jpeg_compress_struct cinfo;
    ErrorManager err;
    FileDestination dest;
    cinfo.err = UseErrorManager(err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return err.pub.msg_code == JERR_OUT_OF_MEMORY ? BITMAP_ERROR_NO_MEMORY : BITMAP_ERROR_FILE_WRITE;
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
    SetUpEncoder(cinfo, bmp, quality, bmp.GetHeight(), false);
    jpeg_start_compress(&cinfo, TRUE);
    if (cinfo.raw_data_in)
        WriteRawRows(cinfo, bmp, 0);
    else
        WriteRows(cinfo, bmp, 0);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return dest.failed ? BITMAP_ERROR_FILE_WRITE : BITMAP_SUCCESS;
}

// libjpeg is one thread per picture, so a large picture is encoded in bands
// of rows on all cores, each band a JPEG of its own with a restart marker
// after every MCU row, and the bands' entropy-coded data joined with the
// restart markers the whole picture would have there. That gives the very
// bytes one encoder with the same restart interval writes: each interval
// starts from zero DC predictions and an empty bit buffer, and colour
// conversion, 2x2 chroma averaging and the DCT never look across an MCU row.
// A band is a multiple of eight MCU rows (16 rows in colour, 8 in grey), so
// the markers inside it are numbered as in the whole picture.
constexpr int kBandRows = 128;

// The bands' buffers: one block for the whole picture, each run of bands
// writing from its first row's place in it, kept from one save to the next.
// Buffers made afresh were larger than the allocator's own-mapping size:
// every save mapped them, faulted them in and unmapped them again, each
// unmapping stopping every core the program runs on. On huge pages: the
// first save after the start faulted its bands in 4 KiB at a time, for over
// twice the CPU of a later save; each run holds at most one huge page more
// than it writes, and the block is a kept one (under the bound, given back
// when memory is refused).
KeptBlock& BandBlock()
{
    // Never destroyed: it goes with the process.
    static auto* kept = new KeptBlock(KeptBlock::Pages::HugeAdvised);
    return *kept;
}

// One run of bands' JPEG: in its part of the shared block, or in a malloc'd
// buffer of its own once that part is full.
struct EncodedBand {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
    bool own = false;
    bool outOfMemory = false;
    EncodedBand() = default;
    EncodedBand(const EncodedBand&) = delete;
    EncodedBand& operator=(const EncodedBand&) = delete;
    ~EncodedBand()
    {
        if (own)
            std::free(data);
    }
};

struct BandDestination {
    jpeg_destination_mgr pub;
    EncodedBand* band;
};

void StartBand(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<BandDestination*>(cinfo->dest);
    EncodedBand& b = *d->band;
    d->pub.next_output_byte = b.data;
    d->pub.free_in_buffer = b.capacity;
}

boolean GrowBand(j_compress_ptr cinfo)
{
    // Called when the buffer is full, whatever free_in_buffer says.
    auto* d = reinterpret_cast<BandDestination*>(cinfo->dest);
    EncodedBand& b = *d->band;
    auto* bigger = static_cast<std::uint8_t*>(b.own ? std::realloc(b.data, b.capacity * 2)
                                                     : std::malloc(b.capacity * 2));
    if (bigger == nullptr) {
        b.outOfMemory = true;
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    }
    if (!b.own)
        std::memcpy(bigger, b.data, b.capacity);
    b.data = bigger;
    b.own = true;
    d->pub.next_output_byte = b.data + b.capacity;
    d->pub.free_in_buffer = b.capacity;
    b.capacity *= 2;
    return TRUE;
}

void EndBand(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<BandDestination*>(cinfo->dest);
    d->band->size = d->band->capacity - d->pub.free_in_buffer;
}

// Rows [y0, y1) of bmp as a JPEG of their own, with restart markers, into
// out.data (out.capacity bytes, grown when full).
int EncodeBand(const Bitmap& bmp, int quality, int y0, int y1, EncodedBand& out)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    BandDestination dest;
    dest.band = &out;
    dest.pub.init_destination = StartBand;
    dest.pub.empty_output_buffer = GrowBand;
    dest.pub.term_destination = EndBand;
    cinfo.err = UseErrorManager(err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return out.outOfMemory ? BITMAP_ERROR_NO_MEMORY : BITMAP_ERROR_FILE_WRITE;
    }
    jpeg_create_compress(&cinfo);
    cinfo.dest = &dest.pub;
    SetUpEncoder(cinfo, bmp, quality, y1 - y0, true);
    jpeg_start_compress(&cinfo, TRUE);
    if (cinfo.raw_data_in)
        WriteRawRows(cinfo, bmp, y0);
    else
        WriteRows(cinfo, bmp, y0);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return BITMAP_SUCCESS;
}

// Encodes bmp in bands and hands the finished file to put(data, size) in
// pieces; put returns false when it cannot take them.
template <class Put>
int EncodeJpegBands(const Bitmap& bmp, int quality, Put&& put)
{
    const int check = CheckEncodable(bmp);
    if (check != BITMAP_SUCCESS)
        return check;
    const int h = bmp.GetHeight();
    const int nBands = (h + kBandRows - 1) / kBandRows;
    // A thread's run of neighbouring bands is one encoder's JPEG: the same
    // bytes as band by band, without setting up an encoder and its memory
    // for each band. pieces[b] holds the run that starts at band b.
    std::vector<EncodedBand> pieces(static_cast<std::size_t>(nBands));
    std::vector<int> results(static_cast<std::size_t>(nBands), BITMAP_SUCCESS);
    // A photo at usual qualities comes to well under half its bytes, though
    // a detailed run of bands may come to more than a quarter (a band that
    // outgrows its part is copied out); a band has a few kilobytes at least.
    // Only the pages written are ever mapped in.
    const std::size_t perRow = std::max<std::size_t>(std::size_t(bmp.GetBytesPerLine()) / 2, 32);
    std::size_t blockCapacity = 0;
    auto* const block = static_cast<std::uint8_t*>(BandBlock().Take(perRow * std::size_t(h), &blockCapacity));
    if (block == nullptr)
        return BITMAP_ERROR_NO_MEMORY;
    struct GiveBack {
        std::uint8_t* block;
        std::size_t capacity;
        ~GiveBack() { BandBlock().Give(block, capacity); }
    } giveBack{block, blockCapacity};
    // Encoding costs some tens of times a copy of the band's bytes.
    ParallelRows(nBands, std::int64_t(bmp.GetBytesPerLine()) * kBandRows * 32, [&](int b0, int b1) {
        const int y0 = b0 * kBandRows, y1 = std::min(h, b1 * kBandRows);
        EncodedBand& piece = pieces[std::size_t(b0)];
        piece.data = block + perRow * std::size_t(y0);
        piece.capacity = perRow * std::size_t(y1 - y0);
        results[std::size_t(b0)] = EncodeBand(bmp, quality, y0, y1, piece);
    });
    for (int r : results)
        if (r != BITMAP_SUCCESS)
            return r;
    std::vector<std::size_t> starts(pieces.size());
    std::size_t heightAt = 0;
    for (std::size_t b = 0; b < pieces.size(); ++b) {
        const EncodedBand& piece = pieces[b];
        if (piece.data == nullptr)
            continue; // inside a run that starts before it
        unsigned frame = 0;
        starts[b] = piece.size >= 4 && piece.data[piece.size - 2] == 0xFF && piece.data[piece.size - 1] == 0xD9
                        ? ScanDataStart(piece.data, piece.size - 2, &heightAt, &frame)
                        : 0;
        if (starts[b] == 0 || frame != 0xC0)
            return BITMAP_ERROR_FILE_WRITE;
    }
    // The first run's headers describe the whole picture but for its height.
    pieces[0].data[heightAt] = std::uint8_t(h >> 8);
    pieces[0].data[heightAt + 1] = std::uint8_t(h & 0xFF);
    const int mcuRows = bmp.GetBitsPerPixel() == 8 ? 8 : 16;
    if (!put(pieces[0].data, pieces[0].size - 2))
        return BITMAP_ERROR_FILE_WRITE;
    for (std::size_t b = 1; b < pieces.size(); ++b) {
        if (pieces[b].data == nullptr)
            continue;
        // The marker that ends the MCU row before this run.
        const int row = int(b) * kBandRows / mcuRows;
        const std::uint8_t marker[2] = {0xFF, std::uint8_t(0xD0 + (row - 1) % 8)};
        if (!put(marker, 2) || !put(pieces[b].data + starts[b], pieces[b].size - 2 - starts[b]))
            return BITMAP_ERROR_FILE_WRITE;
    }
    static const std::uint8_t kEnd[2] = {0xFF, 0xD9};
    return put(kEnd, 2) ? BITMAP_SUCCESS : BITMAP_ERROR_FILE_WRITE;
}

bool UseBands(const Bitmap& bmp)
{
    return std::int64_t(bmp.GetWidth()) * bmp.GetHeight() >= kBandedPixels && bmp.GetHeight() > kBandRows;
}

} // namespace

int StreamJpeg(const Bitmap& bmp, int quality, AtomicFile& file)
{
    try {
        if (UseBands(bmp))
            return EncodeJpegBands(bmp, quality,
                                   [&](const std::uint8_t* data, std::size_t size) { return file.Write(data, size); });
        return EncodeJpeg(bmp, quality, &file, nullptr, nullptr);
    } catch (const std::bad_alloc&) {
        return BITMAP_ERROR_NO_MEMORY;
    }
}

int WriteJpegBanded(const Bitmap& bmp, int quality, std::vector<std::uint8_t>& bytes)
{
    try {
        bytes.clear();
        return EncodeJpegBands(bmp, quality, [&](const std::uint8_t* data, std::size_t size) {
            bytes.insert(bytes.end(), data, data + size);
            return true;
        });
    } catch (const std::bad_alloc&) {
        return BITMAP_ERROR_NO_MEMORY;
    }
}

int WriteJpeg(const Bitmap& bmp, int quality, std::vector<std::uint8_t>& bytes)
{
    if (UseBands(bmp))
        return WriteJpegBanded(bmp, quality, bytes);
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
