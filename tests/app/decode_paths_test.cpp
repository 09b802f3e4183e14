// Every way the program decodes a user's file (the browser's thumbnail, the
// Open dialog's preview, File > Open) over crafted files: the code each
// gives, and what each costs in CPU time, peak memory and bytes read. Each
// decode runs in a fresh process of this program, so that its figures are
// its own. A row is a file and what each path must do with it.
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/browser_bar.h"
#include "app/dlg_open_image.h"
#include "app/image_preview.h"
#include "image/paint_image.h"
#include "platform/bitmap.h"
#include "platform/codecs.h"
#include "platform/mapped_file.h"
#include "../cpu_time.h"
#include "../crafted_files.h"
#include "../platform/child_test.h"
#include "../platform/jpeg_writer.h"
#include "../resident_pages.h"
#include "../scratch_folder.h"
#include "../test_paths.h"

namespace {

namespace fs = std::filesystem;
using crafted::Bytes;

// --- the paths --------------------------------------------------------------

// The Open dialog's preview is fitted to the dialog's own frame.
QSize OpenDialogPreviewBox()
{
    CDlgImageFile dlg(true, QString(), QString(), QStringLiteral("*.*"));
    return dlg.m_pPreviewFrame->PreviewRect().size();
}

struct DecodePath {
    const char* name;
    // Made ready before the figures are taken (what the program has at hand
    // before its decode starts).
    std::function<std::function<int(const std::string&)>()> prepare;
};

const DecodePath kDecodePaths[] = {
    {"thumbnail",
     [] {
         return [](const std::string& file) {
             return DecodeImagePreview(QString::fromStdString(file), QSize(kThumbnailBox, kThumbnailBox)).code;
         };
     }},
    {"preview",
     [] {
         const QSize box = OpenDialogPreviewBox();
         return [box](const std::string& file) { return DecodeImagePreview(QString::fromStdString(file), box).code; };
     }},
    {"open",
     [] {
         return [](const std::string& file) {
             Bitmap pixels;
             ImageSourceInfo info;
             return CPaintImage::DecodeForLoad(file, CSize(0, 0), pixels, info);
         };
     }},
};
constexpr int kPathCount = int(std::size(kDecodePaths));

// --- one decode in a process of its own ---------------------------------------

struct Cost {
    int code = INT_MIN + 1; // no answer from the child
    long long peakBytes = -1; // the most resident memory grew while it ran
    long long readBytes = -1;
    double seconds = -1; // of CPU
};

long long IoCount(const char* key)
{
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value)
        if (name == key)
            return value;
    return -1;
}

// Bytes of files read through mappings: each mapping's pages in this
// process's memory as they leave it (reads through a mapping are no reads
// to the system's count).
std::atomic<long long> s_mappedBytes{0};

void CountMappedPages(const std::uint8_t* from, std::size_t size)
{
    const long pages = test_memory::MappedPages(from, size);
    s_mappedBytes += pages < 0 ? LLONG_MIN / 2 : pages * static_cast<long long>(test_memory::PageSize());
}

Cost DecodeInChild(const fs::path& file, int path, bool unmappable)
{
    static int serial = 0;
    const fs::path result = scratch::Folder() / ("decode-cost" + std::to_string(++serial));
    Cost c;
    std::vector<std::string> vars = {"PAINT_DECODE_FILE=" + file.string(), "PAINT_DECODE_PATH=" + std::to_string(path),
                                      "PAINT_DECODE_RESULT=" + result.string()};
    if (unmappable) {
        vars.push_back(std::string("LD_PRELOAD=") + testpaths::kUnmappableLib);
        vars.push_back("PAINT_UNMAPPABLE_FILE=" + fs::canonical(file).string());
    }
    if (!child_test::Run("DecodePathChild.DISABLED_Run", vars, {"PAINT_DECODE_", "LD_PRELOAD", "PAINT_UNMAPPABLE_"}))
        return c;
    std::ifstream(result) >> c.code >> c.peakBytes >> c.readBytes >> c.seconds;
    return c;
}

// --- the rows -------------------------------------------------------------------

// The sanitizer build slows every allocation unevenly and keeps what is
// freed a while: it checks the codes and leaves the figures to the ordinary build.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kFiguresApply = false;
constexpr bool kCanPreload = false; // the sanitizer's runtime must be the first library loaded
#else
constexpr bool kFiguresApply = true;
constexpr bool kCanPreload = true;
#endif

// (Not a code: the codes are 1 for success and negative numbers for errors.)
constexpr int kNotRun = INT_MIN;
constexpr long long kMB = 1 << 20;

struct Expect {
    int code = kNotRun;
    long long peakBytes = 0; // ceilings
    long long readBytes = 0;
};

struct DecodeRow {
    const char* what;
    const char* name; // the file's name in the scratch folder
    std::function<bool(const std::string&)> write;
    Expect paths[kPathCount]; // thumbnail, preview, open
    double seconds = 10;     // of CPU: a generous ceiling for each decode, not a speed figure
    // Read as from a file system that maps nothing (its mmap fails with ENODEV).
    bool unmappable = false;
    // Out of the system's cache before each decode, as a file not read since
    // the machine started (or let go of under memory pressure): what a decode
    // costs must not follow what the cache holds.
    bool uncached = false;
};

std::function<bool(const std::string&)> Write(Bytes bytes)
{
    return [bytes = std::move(bytes)](const std::string& path) { return crafted::WriteBytes(path, bytes); };
}

// A progressive JPEG of w x h in one colour (ten scans, whose refinements
// take a few bytes however large the picture: each still a pass over it),
// in colour or of two channels of no known colour space (which our own
// decoder leaves to ImageMagick).
Bytes ProgressiveJpeg(int w, int h, J_COLOR_SPACE input = JCS_RGB)
{
    codec_test::JpegShape shape;
    shape.input = input;
    shape.width = w;
    shape.height = h;
    shape.progressive = true;
    return codec_test::WriteJpeg(shape, [input](int, int, std::uint8_t* p) {
        p[0] = 90;
        p[1] = 160;
        if (input != JCS_UNKNOWN)
            p[2] = 128;
    });
}

// A JPEG of w x h in one colour: grey and progressive, or in colour with a
// restart marker after every row of blocks (as we save large pictures).
Bytes FlatJpeg(int w, int h, bool grey)
{
    codec_test::JpegShape shape;
    shape.input = grey ? JCS_GRAYSCALE : JCS_RGB;
    shape.width = w;
    shape.height = h;
    shape.progressive = grey;
    shape.restarts = !grey;
    return codec_test::WriteJpeg(shape, [grey](int, int, std::uint8_t* p) {
        p[0] = 90;
        if (!grey) {
            p[1] = 160;
            p[2] = 128;
        }
    });
}

// The JPEG with blockBytes of blocks of zeros (as colour profiles and
// editors' blocks carry, marker's segments of at most 64 KB, each of at most
// most bytes) between its start marker and the rest, written sparse: only
// their markers take disk. (Zeros in a Huffman table's segment are empty
// tables of 17 bytes each.)
std::function<bool(const std::string&)> AfterBlocks(Bytes jpeg, std::uint64_t blockBytes, std::uint8_t marker,
                                                    unsigned most = 65533)
{
    return [jpeg = std::move(jpeg), blockBytes, marker, most](const std::string& path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        bool ok = ::pwrite(fd, jpeg.data(), 2, 0) == 2;
        std::uint64_t at = 2;
        for (std::uint64_t left = blockBytes; ok && left > 0;) {
            const unsigned body = unsigned(std::min<std::uint64_t>(left, most));
            const std::uint8_t head[4] = {0xFF, marker, std::uint8_t((body + 2) >> 8), std::uint8_t((body + 2) & 0xFF)};
            ok = ::pwrite(fd, head, 4, off_t(at)) == 4;
            at += 4 + body;
            left -= body;
        }
        const std::size_t rest = jpeg.size() - 2;
        ok = ok && ::pwrite(fd, jpeg.data() + 2, rest, off_t(at)) == ssize_t(rest);
        return ::close(fd) == 0 && ok;
    };
}

// The JPEG with count empty comments between its start marker and the rest.
Bytes AfterEmptyComments(const Bytes& jpeg, int count)
{
    Bytes b(jpeg.begin(), jpeg.begin() + 2);
    for (int i = 0; i < count; ++i)
        b.insert(b.end(), {0xFF, 0xFE, 0, 2});
    b.insert(b.end(), jpeg.begin() + 2, jpeg.end());
    return b;
}

// A 16 x 16 CUT picture beside a palette file of paletteBytes (sparse).
std::function<bool(const std::string&)> CutBesidePalette(std::uint64_t paletteBytes)
{
    return [paletteBytes](const std::string& path) {
        Bytes cut;
        for (unsigned v : {16u, 16u, 0u})
            crafted::P16(cut, v);
        for (int y = 0; y < 16; ++y) {
            crafted::P16(cut, 3);
            cut.insert(cut.end(), {0x90, 0x55, 0x00}); // sixteen of index 0x55, the row's end
        }
        crafted::SparseBytes pal;
        pal.head = {'A', 'H'};
        pal.gap = paletteBytes - 3;
        pal.tail = {0};
        return crafted::WriteBytes(path, cut) &&
               crafted::WriteSparse(fs::path(path).replace_extension(".pal").string(), pal);
    };
}

// A 16 x 16 PSD of so many layers as large over its composite.
Bytes LayeredPsd(int layers, bool merged)
{
    const std::vector<crafted::PsdLayer> all(std::size_t(layers), crafted::PsdRgbLayer(16, 16));
    return crafted::PsdLayered(16, 16, all, merged);
}

// Takes the file's pages out of the system's cache.
bool DropFromCache(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // (Only pages written to the disk can leave.)
    const bool ok = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    return ::close(fd) == 0 && ok;
}

// The same ceilings on every path.
constexpr Expect All(int code, long long peak, long long read) { return {code, peak, read}; }

std::vector<DecodeRow> Rows()
{
    using namespace crafted;
    const Expect small = All(BITMAP_SUCCESS, 40 * kMB, 2 * kMB);
    const Expect damaged = All(BITMAP_ERROR_BAD_DATA, 20 * kMB, kMB);
    const Expect scans = All(BITMAP_ERROR_BAD_DATA, 40 * kMB, kMB);
    const Bytes photo = ProgressiveJpeg(2048, 1536);
    const Expect costly = All(BITMAP_ERROR_TOO_LARGE, 8 * kMB, kMB);
    const Expect photo50 = All(BITMAP_SUCCESS, 400 * kMB, 2 * kMB);
    const Expect tiny = All(BITMAP_SUCCESS, 20 * kMB, kMB);
    const Bytes square420 = BlankProgressiveJpeg(16384, 16384, true);
    const Bytes photo16 = FlatJpeg(2048, 2048, false);
    const auto blocks = AfterBlocks(photo16, 64 << 20, 0xED);
    const Expect blocksThumb = All(BITMAP_SUCCESS, 40 * kMB, 6 * kMB);
    const Expect blocksOpen = All(BITMAP_SUCCESS, 60 * kMB, 16 * kMB);
    const auto tables40 = AfterBlocks(FlatJpeg(7296, 5472, false), std::uint64_t(1600) * 65518, 0xC4, 65518);
    const Expect tables40Each = All(BITMAP_ERROR_BAD_DATA, 20 * kMB, 12 * kMB);
    return {
        {"a progressive JPEG of 2048 x 1536 (the harness works)", "photo.jpg", Write(photo),
         {small, small, All(BITMAP_SUCCESS, 60 * kMB, 2 * kMB)}},
        {"a progressive JPEG whose last scan repeats 6000 times", "scans.jpg", Write(RepeatLastScan(photo, 6000)),
         {scans, scans, scans}},
        {"a two-channel progressive JPEG whose last scan repeats 3000 times", "channels.jpg",
         Write(RepeatLastScan(ProgressiveJpeg(2048, 1536, JCS_UNKNOWN), 3000)), {scans, scans, scans}},
        {"a raw 10000 x 5000 TIFF whose directory follows its pixels", "last.tif",
         [](const std::string& path) { return WriteSparse(path, TiffDirectoryLast(10000, 5000)); },
         {All(BITMAP_ERROR_TOO_LARGE, 4 * kMB, kMB), All(BITMAP_ERROR_TOO_LARGE, 4 * kMB, kMB),
          All(BITMAP_SUCCESS, 400 * kMB, 160 * kMB)}},
        {"a GIF of a few bytes declaring 4096 x 4096", "short.gif", Write(Gif(4096, 4096)), {damaged, damaged, damaged}},
        {"a PNG of a few bytes declaring 16384 x 16384", "short.png", Write(Png(16384, 16384, 8, 2, 30)),
         {damaged, damaged, damaged}},
        {"a JPEG of a few hundred bytes declaring 16384 x 16384", "short.jpg", Write(Jpeg(16384, 16384)),
         {damaged, damaged, damaged}},
        // Legal, and their whole coefficient store would be 1.6 and 0.8 GB
        // for any reduced picture: refused from the head (Open is left out:
        // it takes the picture whole).
        {"a legal progressive JPEG of 16384 x 16384, 4:4:4", "square444.jpg",
         Write(BlankProgressiveJpeg(16384, 16384, false)), {costly, costly, {}}},
        {"a legal progressive JPEG of 16384 x 16384, 4:2:0", "square420.jpg",
         Write(square420), {costly, costly, {}}},
        // Photos carry colour profiles and editors' blocks before their
        // frame: the head's 64 KB do not reach it. Followed by seeks; and
        // where even those give up, the decoder checks once it has the frame.
        {"the same behind 200 KB of colour profile", "profiled420.jpg", AfterBlocks(square420, 200 << 10, 0xE2),
         {costly, costly, {}}},
        {"the same behind 20,000 empty comments", "commented420.jpg", Write(AfterEmptyComments(square420, 20000)),
         {costly, costly, {}}},
        // Decoded in bands on every core, each band given what the decoder
        // reads of the headers only.
        // (Each block's marker is a page of the file read: 4 MB of them.)
        {"a 2048 x 2048 JPEG with restart markers behind 64 MB of editors' blocks", "blocks.jpg", blocks,
         {blocksThumb, blocksThumb, blocksOpen}, 2},
        {"the same, out of the system's cache", "blocks-uncached.jpg", blocks, {blocksThumb, blocksThumb, blocksOpen},
         2, false, true},
        // A decoder keeps the last of each of its tables: a header walk
        // keeps no more, and past a small total of them gives up (the size
        // unknown, a preview is refused as costly) or refuses the file.
        {"a sparse 1 GB file of empty 64 KB Huffman table segments before a JPEG", "tables.jpg",
         AfterBlocks(FlatJpeg(64, 64, false), std::uint64_t(16383) * 65518, 0xC4, 65518),
         // (Open's probe looks for the frame past every segment's marker,
         // all 16,383 of them.)
         {All(BITMAP_ERROR_TOO_LARGE, 8 * kMB, 2 * kMB), All(BITMAP_ERROR_TOO_LARGE, 8 * kMB, 2 * kMB),
          All(BITMAP_ERROR_BAD_DATA, 80 * kMB, 80 * kMB)},
         0.5},
        {"a 40-megapixel JPEG with restart markers behind 100 MB of empty Huffman tables", "tables40.jpg", tables40,
         {tables40Each, tables40Each, tables40Each}, 0.5},
        {"the same, out of the system's cache", "tables40-uncached.jpg", tables40,
         {tables40Each, tables40Each, tables40Each}, 0.5, false, true},
        // The scans counted in the bytes, before the first is decoded.
        {"a grey progressive JPEG of 4096 x 4096 whose last scan repeats 500 times", "greyscans.jpg",
         Write(RepeatLastScan(FlatJpeg(4096, 4096, true), 500)),
         {All(BITMAP_ERROR_BAD_DATA, 8 * kMB, 2 * kMB), All(BITMAP_ERROR_BAD_DATA, 8 * kMB, 2 * kMB),
          All(BITMAP_ERROR_BAD_DATA, 8 * kMB, 2 * kMB)},
         0.5},
        // Designers' files have scores of layers: the composite opens.
        {"a PSD of 70 layers", "layers70.psd", Write(LayeredPsd(70, true)), {tiny, tiny, tiny}, 1},
        {"a PSD of 1,000 layers and no composite of its own (built from them)", "layers1000.psd",
         Write(LayeredPsd(1000, false)),
         {All(BITMAP_SUCCESS, 100 * kMB, kMB), All(BITMAP_SUCCESS, 100 * kMB, kMB),
          All(BITMAP_SUCCESS, 100 * kMB, kMB)},
         2},
        // What is beside a picture is refused from its size, not read.
        {"a 16 x 16 CUT beside a 600 MB palette file", "side.cut", CutBesidePalette(std::uint64_t(600) << 20),
         {tiny, tiny, tiny}, 0.5},
        // Sysfs and FUSE without caching map nothing: the file is read.
        {"a progressive JPEG of 2048 x 1536 on a file system that maps nothing", "unmapped.jpg",
         AfterBlocks(photo, 200 << 10, 0xE1), {small, small, All(BITMAP_SUCCESS, 60 * kMB, 2 * kMB)}, 10, true},
        {"a legal progressive JPEG of 50 megapixels, 4:4:4", "photo50.jpg",
         Write(BlankProgressiveJpeg(8192, 6144, false)), {photo50, photo50, {}}},
    };
}

} // namespace

// Run by DecodeInChild only (in a process of its own).
TEST(DecodePathChild, DISABLED_Run)
{
    const char* file = std::getenv("PAINT_DECODE_FILE");
    const char* path = std::getenv("PAINT_DECODE_PATH");
    const char* result = std::getenv("PAINT_DECODE_RESULT");
    ASSERT_TRUE(file && path && result);
    InitImageCodecs();
    const auto decode = kDecodePaths[std::atoi(path)].prepare();
    const long long rss = child_test::StatusKb("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
    MappedFile::s_leaving = CountMappedPages;
    const long long read0 = IoCount("rchar:");
    // CPU time, all threads: busy cores stretch the wall clock, not the work.
    const double cpu0 = cputime::Process();
    const int code = decode(file);
    const double seconds = cputime::Process() - cpu0;
    const long long read = IoCount("rchar:") - read0 + s_mappedBytes.load();
    MappedFile::s_leaving = nullptr;
    const long long peak = (child_test::StatusKb("VmHWM:") - rss) * 1024;
    std::ofstream(result) << code << ' ' << peak << ' ' << read << ' ' << seconds << '\n';
}

TEST(DecodePaths, EachFileCostsWhatItsPicturesNeedAndGivesItsTrueCode)
{
    for (const DecodeRow& row : Rows()) {
        if (row.unmappable && !kCanPreload)
            continue;
        const fs::path file = scratch::Folder() / row.name;
        ASSERT_TRUE(row.write(file.string())) << row.what;
        for (int p = 0; p < kPathCount; ++p) {
            const Expect& want = row.paths[p];
            if (want.code == kNotRun)
                continue;
            if (row.uncached) {
                ASSERT_TRUE(DropFromCache(file)) << row.what;
            }
            const Cost got = DecodeInChild(file, p, row.unmappable);
            const std::string where = std::string(row.what) + ", " + kDecodePaths[p].name;
            std::printf("%s: code %d, %.3f s of CPU, peak %.1f MB, read %.2f MB\n", where.c_str(), got.code, got.seconds,
                        double(got.peakBytes) / kMB, double(got.readBytes) / kMB);
            EXPECT_EQ(got.code, want.code) << where;
            if (!kFiguresApply)
                continue;
            EXPECT_GE(got.seconds, 0) << where;
            EXPECT_LT(got.seconds, row.seconds) << where;
            EXPECT_GE(got.peakBytes, 0) << where;
            EXPECT_LT(got.peakBytes, want.peakBytes) << where;
            EXPECT_GE(got.readBytes, 0) << where;
            EXPECT_LT(got.readBytes, want.readBytes) << where;
        }
        fs::remove(file);
    }
}
