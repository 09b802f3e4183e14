// JPEG files with the quirks real cameras and photo software leave in them,
// CMYK and YCCK files, and files really cut short.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <jpeglib.h>
#include <vector>

#include "platform/codecs.h"
#include "platform/codecs_internal.h"
#include "platform/jpeg_dc.h"
#include "codec_test_util.h"
#include "jpeg_writer.h"
#include "../test_paths.h"

namespace {

using codec_test::Bytes;
using codec_test::Load;

using codec_test::JpegShape;
using codec_test::WriteJpeg;

Bytes JpegPhoto(bool progressive = false)
{
    JpegShape s;
    s.progressive = progressive;
    return WriteJpeg(s, [](int x, int y, std::uint8_t* p) {
        p[0] = std::uint8_t(x * 4);
        p[1] = std::uint8_t(y * 5);
        p[2] = std::uint8_t((x + y) & 1 ? 40 : 220);
    });
}

// Sets a decompressor whose headers are read as a thumbnail's decode sets
// it: an eighth a side, without the finer work.
void DecodeAsThumbnail(jpeg_decompress_struct& c, bool grey)
{
    c.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    c.scale_num = 1;
    c.scale_denom = 8;
    c.do_fancy_upsampling = FALSE;
    c.do_block_smoothing = FALSE;
    c.dct_method = JDCT_IFAST;
    jpeg_calc_output_dimensions(&c);
}

// A decompressor over a file's bytes, its headers read (warnings unsaid)
// and set as a thumbnail's decode sets it; destroyed with it.
struct ThumbnailDecompressor {
    jpeg_decompress_struct c;
    jpeg_error_mgr err;
    bool headersRead = false;

    ThumbnailDecompressor(const std::uint8_t* data, std::size_t size)
    {
        c.err = jpeg_std_error(&err);
        err.emit_message = [](j_common_ptr, int) {};
        jpeg_create_decompress(&c);
        jpeg_mem_src(&c, data, static_cast<unsigned long>(size));
        headersRead = jpeg_read_header(&c, TRUE) == JPEG_HEADER_OK;
        if (headersRead)
            DecodeAsThumbnail(c, c.num_components == 1);
    }
    ~ThumbnailDecompressor() { jpeg_destroy_decompress(&c); }
    ThumbnailDecompressor(const ThumbnailDecompressor&) = delete;
    ThumbnailDecompressor& operator=(const ThumbnailDecompressor&) = delete;
};

void ExpectNear(COLORREF got, COLORREF want, const std::string& what)
{
    EXPECT_NEAR(GetRValue(got), GetRValue(want), 8) << what;
    EXPECT_NEAR(GetGValue(got), GetGValue(want), 8) << what;
    EXPECT_NEAR(GetBValue(got), GetBValue(want), 8) << what;
}

TEST(Jpeg, WarningsThatDoNotMeanMissingDataStillOpen)
{
    for (bool progressive : {false, true}) {
        const Bytes good = JpegPhoto(progressive);
        ASSERT_GT(good.size(), 100u);
        ASSERT_EQ(good[good.size() - 2], 0xFF);
        ASSERT_EQ(good[good.size() - 1], 0xD9);
        Bitmap ref;
        ASSERT_EQ(Load(good, "jpg", ref), BITMAP_SUCCESS);

        struct Case {
            const char* what;
            Bytes file;
        } cases[] = {
            {"two stray bytes before the end marker", good},
            {"JFIF major version 2", good},
            {"no end marker after complete data", Bytes(good.begin(), good.end() - 2)},
        };
        cases[0].file.insert(cases[0].file.end() - 2, {0x12, 0x34});
        ASSERT_EQ(std::memcmp(&good[6], "JFIF", 4), 0);
        cases[1].file[11] = 2;
        for (const Case& c : cases) {
            Bitmap bmp;
            ASSERT_EQ(Load(c.file, "jpg", bmp), BITMAP_SUCCESS) << c.what << (progressive ? " (progressive)" : "");
            EXPECT_EQ(bmp.GetPixelColor(20, 30), ref.GetPixelColor(20, 30)) << c.what;
        }
    }
}

TEST(Jpeg, FilesCutShortAreRefusedAsCutShort)
{
    for (bool progressive : {false, true}) {
        const Bytes good = JpegPhoto(progressive);
        for (std::size_t keep : {good.size() / 2, good.size() * 3 / 4, std::size_t(300), std::size_t(40)}) {
            Bitmap bmp;
            EXPECT_EQ(Load(Bytes(good.begin(), good.begin() + std::ptrdiff_t(keep)), "jpg", bmp), BITMAP_ERROR_TRUNCATED)
                << keep << " of " << good.size() << (progressive ? " (progressive)" : "");
        }
    }
}

// A decoder reads every table segment before the first scan for the few
// tables it keeps: past a small total the file is refused, however the
// segments before them lie (libjpeg passes over stray bytes, a restart
// marker and a comment too short for its length, where a walk of the
// segments might stop).
TEST(Jpeg, TablesPastASmallTotalAreRefusedHoweverTheSegmentsBeforeThemLie)
{
    const Bytes good = JpegPhoto();
    Bitmap ref;
    ASSERT_EQ(Load(good, "jpg", ref), BITMAP_SUCCESS);
    // Segments of empty Huffman tables, 17 bytes each.
    const auto emptyTables = [](int segments) {
        Bytes b;
        for (int i = 0; i < segments; ++i) {
            b.insert(b.end(), {0xFF, 0xC4, 0xFF, 0xF0});
            b.insert(b.end(), 65518, 0);
        }
        return b;
    };
    const struct Case {
        const char* what;
        Bytes before;
        int segments;
        int code;
    } cases[] = {
        {"200 KB of tables", {}, 3, BITMAP_SUCCESS},
        {"300 KB of tables", {}, 5, BITMAP_ERROR_BAD_DATA},
        {"300 KB of tables after a stray byte", {0x00}, 5, BITMAP_ERROR_BAD_DATA},
        {"300 KB of tables after a restart marker", {0xFF, 0xD0}, 5, BITMAP_ERROR_BAD_DATA},
        {"300 KB of tables after a comment of length 0", {0xFF, 0xFE, 0, 0}, 5, BITMAP_ERROR_BAD_DATA},
    };
    for (const Case& c : cases) {
        Bytes file(good.begin(), good.begin() + 2);
        file.insert(file.end(), c.before.begin(), c.before.end());
        const Bytes tables = emptyTables(c.segments);
        file.insert(file.end(), tables.begin(), tables.end());
        file.insert(file.end(), good.begin() + 2, good.end());
        Bitmap bmp;
        EXPECT_EQ(Load(file, "jpg", bmp), c.code) << c.what;
        if (c.code == BITMAP_SUCCESS) {
            EXPECT_TRUE(codec_test::SamePixels(bmp, ref)) << c.what;
        }
    }
}

// Patches of known colours, written as ink amounts (0 = no ink).
TEST(Jpeg, CmykAndYcckShowTheirColours)
{
    struct Patch {
        std::uint8_t ink[4];
        COLORREF rgb;
    } patches[] = {
        {{0, 255, 255, 0}, RGB(255, 0, 0)},     {{255, 0, 255, 0}, RGB(0, 255, 0)},
        {{255, 255, 0, 0}, RGB(0, 0, 255)},     {{0, 0, 0, 0}, RGB(255, 255, 255)},
        {{0, 0, 0, 255}, RGB(0, 0, 0)},         {{0, 0, 0, 128}, RGB(127, 127, 127)},
        {{0, 0, 255, 0}, RGB(255, 255, 0)},     {{0, 128, 0, 64}, RGB(191, 95, 191)},
    };
    const int n = int(std::size(patches));
    struct Case {
        const char* what;
        J_COLOR_SPACE stored;
        bool adobe;
    } cases[] = {{"CMYK, inverted", JCS_CMYK, true}, {"YCCK, inverted", JCS_YCCK, true},
                 {"CMYK, plain", JCS_CMYK, false}};
    for (const Case& c : cases) {
        JpegShape s;
        s.width = 16 * n;
        s.height = 16;
        s.input = JCS_CMYK;
        s.stored = c.stored;
        s.adobeMarker = c.adobe;
        const Bytes file = WriteJpeg(s, [&](int x, int, std::uint8_t* p) {
            for (int k = 0; k < 4; ++k)
                p[k] = c.adobe ? std::uint8_t(255 - patches[x / 16].ink[k]) : patches[x / 16].ink[k];
        });
        Bitmap bmp;
        ASSERT_EQ(Load(file, "jpg", bmp), BITMAP_SUCCESS) << c.what;
        for (int i = 0; i < n; ++i)
            ExpectNear(bmp.GetPixelColor(8, 16 * i + 8), patches[i].rgb, std::string(c.what) + " patch " +
                                                                              std::to_string(i));
    }
}

// A thumbnail of a progressive photo is read from its DC scans (and the
// chroma's AC scans where libjpeg scales the chroma up 2 x 2): the bytes
// libjpeg gives at an eighth a side, for every sampling; a file it does not
// read so is left to libjpeg.
TEST(Jpeg, ProgressiveEighthFromItsDcScansIsLibjpegsOwn)
{
    struct Case {
        const char* what;
        int hSamp, vSamp; // 0: grey
        bool progressive = true;
        bool restarts = false;
        int width = 333, height = 250, quality = 90;
        std::size_t cutTo = 0; // bytes kept of the file, 0: all
        bool read = true;
        bool crowdedTable = false; // the first Huffman table given more short codes than their length holds
    } cases[] = {
        {"4:2:0", 2, 2},
        {"4:2:0, restart markers, odd size", 2, 2, true, true, 517, 131},
        {"4:2:0, quality 100", 2, 2, true, false, 333, 250, 100},
        {"4:2:2", 2, 1},
        {"4:4:0", 1, 2, true, true},
        {"4:4:4", 1, 1},
        {"4:1:1", 4, 1, true, false, 250, 333},
        {"4:1:0", 4, 2},
        {"grey", 0, 0, true, true, 99, 250, 75},
        {"baseline", 2, 2, false, false, 333, 250, 90, 0, false},
        {"cut short in its last scans", 2, 2, true, false, 333, 250, 90, 30000, false},
        {"cut short in its first scan", 2, 2, true, false, 333, 250, 90, 1500, false},
        {"a Huffman table crowded at its shortest length", 2, 2, true, false, 333, 250, 90, 0, false, true},
    };
    for (const Case& k : cases) {
        JpegShape shape;
        shape.width = k.width;
        shape.height = k.height;
        shape.input = k.hSamp ? JCS_RGB : JCS_GRAYSCALE;
        shape.hSamp = k.hSamp;
        shape.vSamp = k.vSamp;
        shape.progressive = k.progressive;
        shape.restarts = k.restarts;
        shape.quality = k.quality;
        // Edges, gradients and grain: terms in every band.
        const bool colour = shape.input == JCS_RGB; // a grey row holds one byte a pixel
        Bytes file = WriteJpeg(shape, [colour](int x, int y, std::uint8_t* p) {
            const unsigned grain = (unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) >> 27;
            p[0] = std::uint8_t((x / 23 + y / 17) % 2 ? 200 + grain : x + grain);
            if (colour) {
                p[1] = std::uint8_t(y * 3 + grain);
                p[2] = std::uint8_t((x * y) >> 6);
            }
        });
        if (k.cutTo)
            file.resize(std::min(file.size(), k.cutTo));
        if (k.crowdedTable) {
            // Three codes a bit long, the count of the table unchanged.
            bool crowded = false;
            for (std::size_t i = 2; !crowded && i + 21 < file.size(); ++i) {
                if (file[i] != 0xFF || file[i + 1] != 0xC4)
                    continue;
                std::uint8_t* counts = &file[i + 5];
                for (int len = 1; len < 16 && !crowded; ++len)
                    if (counts[len] >= 3) {
                        counts[len] = std::uint8_t(counts[len] - 3);
                        counts[0] = std::uint8_t(counts[0] + 3);
                        crowded = true;
                    }
            }
            ASSERT_TRUE(crowded);
        }
        ThumbnailDecompressor d(file.data(), file.size());
        jpeg_decompress_struct& c = d.c;
        ASSERT_TRUE(d.headersRead) << k.what;
        const bool grey = k.hSamp == 0;
        const int w = int(c.output_width), h = int(c.output_height), bytes = grey ? w : 3 * w;
        Bitmap ours;
        ASSERT_EQ(ours.Create(w, h, grey ? 8 : 24), BITMAP_SUCCESS);
        EXPECT_EQ(codec::ReadJpegDcScans(file.data(), file.size(), c, ours), k.read) << k.what;
        if (k.read) {
            jpeg_start_decompress(&c);
            std::vector<std::uint8_t> row(static_cast<std::size_t>(bytes));
            int differ = 0;
            while (c.output_scanline < c.output_height) {
                const int y = int(c.output_scanline);
                JSAMPROW r = row.data();
                jpeg_read_scanlines(&c, &r, 1);
                differ += std::memcmp(row.data(), ours.RowPtr(y), std::size_t(bytes)) != 0;
            }
            jpeg_finish_decompress(&c);
            EXPECT_EQ(differ, 0) << k.what << ": rows unlike libjpeg's of " << h;
        }
    }
}


// The file with its last scan header naming its one channel twice.
Bytes ChannelNamedTwiceInLastScan(Bytes file)
{
    std::size_t at = 0;
    for (std::size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA)
            at = i;
    EXPECT_EQ(file[at + 3], 8);
    file[at + 3] = 10;
    file[at + 4] = 2;
    file.insert(file.begin() + std::ptrdiff_t(at) + 7, {file[at + 5], file[at + 6]});
    return file;
}

// A progressive file the fuzzer made: an AC refinement scan naming a table
// never given. A thumbnail's read leaves it to libjpeg, as it does every
// file it cannot read as libjpeg would, and touches nothing outside.
TEST(Jpeg, ARefinementScanWithoutItsTableIsLeftToLibjpeg)
{
    std::ifstream in(std::string(testpaths::kTestDataDir) + "/jpeg/ac-refinement-without-table.jpg", std::ios::binary);
    const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(file.empty());
    Bitmap ours, theirs;
    ImageFileInfo info;
    const int r = codec::ReadJpeg(file.data(), file.size(), ours, info, 1);
    // libjpeg's own answer: the same file at the same scale, the reader of ours out of the way.
    ThumbnailDecompressor d(file.data(), file.size());
    const jpeg_decompress_struct& c = d.c;
    ASSERT_TRUE(d.headersRead);
    EXPECT_TRUE(c.progressive_mode);
    ASSERT_EQ(theirs.Create(int(c.output_width), int(c.output_height), c.num_components == 1 ? 8 : 24), BITMAP_SUCCESS);
    EXPECT_FALSE(codec::ReadJpegDcScans(file.data(), file.size(), c, theirs));
    EXPECT_EQ(r, BITMAP_ERROR_FILE_FORMAT) << "libjpeg refuses a scan whose table was never given";
}


// A file's bytes laid so that the page after its last byte is not mapped:
// a read past the end faults there and then, in any build.
class BeforeAGuardPage {
public:
    explicit BeforeAGuardPage(const Bytes& b)
    {
        const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
        m_span = (b.size() + page - 1) / page * page + page;
        void* map = ::mmap(nullptr, m_span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED)
            std::abort();
        m_map = static_cast<std::uint8_t*>(map);
        if (::mprotect(m_map + m_span - page, page, PROT_NONE) != 0)
            std::abort();
        m_data = m_map + m_span - page - b.size();
        std::memcpy(m_data, b.data(), b.size());
        m_size = b.size();
    }
    ~BeforeAGuardPage() { ::munmap(m_map, m_span); }
    BeforeAGuardPage(const BeforeAGuardPage&) = delete;
    BeforeAGuardPage& operator=(const BeforeAGuardPage&) = delete;
    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    std::uint8_t* m_map = nullptr;
    std::uint8_t* m_data = nullptr;
    std::size_t m_span = 0, m_size = 0;
};

// libjpeg's own eighth of a grey file, set up as a thumbnail's decode; false
// where it refuses the file.
bool LibjpegGreyEighth(const std::uint8_t* data, std::size_t size, Bitmap& out)
{
    const codec_test::LibjpegDecoded d =
        codec_test::LibjpegDecode(data, size, [](jpeg_decompress_struct& c) { DecodeAsThumbnail(c, true); });
    if (!d.ok)
        return false;
    if (out.Create(d.width, d.height, 8) != BITMAP_SUCCESS)
        std::abort();
    for (int y = 0; y < d.height; ++y)
        std::memcpy(out.RowPtr(y), d.pixels.data() + std::size_t(y) * std::size_t(d.width), std::size_t(d.width));
    return true;
}

// Progressive grey files made to break the thumbnail's reader of DC scans:
// it reads no byte past the file, reads what it reads as libjpeg does, and
// leaves the rest to libjpeg (whose answer the thumbnail then is).
TEST(Jpeg, CraftedDcScansAreReadWithinTheFileAndAsLibjpeg)
{
    struct Case {
        const char* what;
        Bytes file;
        bool ours; // read by our reader, not left to libjpeg
    } cases[] = {
        {"a file ending in an empty scan header", crafted::GreyDcJpeg(16, 16, 0, 1, false, {0xFF, 0xDA, 0, 2}), false},
        {"a file ending in a scan header's marker", crafted::GreyDcJpeg(16, 16, 0, 1, false, {0xFF, 0xDA}), false},
        {"DC values summed and shifted past 16 bits, refined to bit 0",
         crafted::GreyDcJpeg(32, 32, 13, 32767, true, {0xFF, 0xD9}), true},
        {"the same never refined", crafted::GreyDcJpeg(32, 32, 13, 32767, false, {0xFF, 0xD9}), false},
        {"a DC sum past int", crafted::GreyDcJpeg(2056, 2048, 0, 32767, false, {0xFF, 0xD9}), false},
        {"a refinement naming its channel twice",
         ChannelNamedTwiceInLastScan(crafted::GreyDcJpeg(16, 16, 1, 1, true, {0xFF, 0xD9})), false},
    };
    for (const Case& k : cases) {
        const BeforeAGuardPage file(k.file);
        Bitmap theirs;
        const bool libjpegReads = LibjpegGreyEighth(file.data(), file.size(), theirs);

        Bitmap ours;
        {
            const ThumbnailDecompressor d(file.data(), file.size());
            ASSERT_TRUE(d.headersRead) << k.what;
            ASSERT_EQ(ours.Create(int(d.c.output_width), int(d.c.output_height), 8), BITMAP_SUCCESS);
            EXPECT_EQ(codec::ReadJpegDcScans(file.data(), file.size(), d.c, ours), k.ours) << k.what;
        }
        if (k.ours) {
            ASSERT_TRUE(libjpegReads) << k.what;
            EXPECT_TRUE(codec_test::SamePixels(ours, theirs)) << k.what;
        }
        // The thumbnail's whole read: libjpeg's answer where ours left it.
        Bitmap thumb;
        ImageFileInfo info;
        const int r = codec::ReadJpeg(file.data(), file.size(), thumb, info, 1);
        EXPECT_EQ(r == BITMAP_SUCCESS, libjpegReads) << k.what << ": code " << r;
        if (r == BITMAP_SUCCESS && libjpegReads) {
            EXPECT_TRUE(codec_test::SamePixels(thumb, theirs)) << k.what;
        }
    }
}

} // namespace
