// Files of a few bytes whose headers claim pictures of hundreds of megabytes
// (or beyond the size limit): each is refused before its picture is
// allocated. Every load runs in a fresh process of this program under an
// address-space ceiling, with a temporary folder of its own, and reports its
// peak memory and the most that folder held.
#include <Magick++.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/codecs.h"
#include "platform/codecs_internal.h"
#include "child_test.h"
#include "codec_test_util.h"
#include "../crafted_files.h"
#include "../folder_peak.h"

namespace {

using namespace crafted;
namespace fs = std::filesystem;

// A layer whose rectangle claims w x h while its channels hold a few rows.
PsdLayer PsdThinLayer(std::int32_t w, std::int32_t h)
{
    PsdLayer l = PsdRgbLayer(16, 16);
    l.bottom = h;
    l.right = w;
    return l;
}

// A small layer whose mask claims side x side with a few rows of data.
PsdLayer PsdMaskedLayer(std::int32_t side)
{
    PsdLayer l = PsdRgbLayer(16, 16);
    l.mask = true;
    l.maskBottom = side;
    l.maskRight = side;
    l.channels.push_back({-2, PsdZeroRows(16, 16)});
    return l;
}

// A layer whose last channel says it runs far past the end of the file.
PsdLayer PsdLongChannel()
{
    PsdLayer l = PsdRgbLayer(16, 16);
    l.channels.back().claimed = 1u << 20;
    return l;
}

// A large document (the PSD variant for them) of one grey column of h rows
// whose composite names a compression that does not exist.
Bytes PsbOfAnUnknownCompression(std::uint32_t h)
{
    Bytes b = {'8', 'B', 'P', 'S'};
    B16(b, 2);
    b.resize(b.size() + 6, 0);
    B16(b, 1);
    B32(b, h);
    B32(b, 1);
    B16(b, 8);
    B16(b, 1);
    for (int i = 0; i < 4; ++i) // colour table, resources, and the layers' length of 8 bytes
        B32(b, 0);
    B16(b, 57);
    return b;
}

// A layer whose first channel names a compression that does not exist.
PsdLayer PsdLayerOfAnUnknownCompression()
{
    PsdLayer l = PsdRgbLayer(16, 16);
    l.channels.front().bytes[1] = 57;
    return l;
}

// --- loading in a process of its own --------------------------------------

struct Outcome {
    int code = 1;
    long peakKb = -1;
    long long tempBytes = -1; // the most the child's temporary folder held
};

constexpr rlim_t kCeiling = rlim_t(1) << 30;

// AddressSanitizer maps terabytes of shadow at start-up, so an address-space
// ceiling would refuse its every later mapping: the sanitizer build checks the
// codes only and leaves the memory figures to the ordinary build.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kCeilingApplies = false;
#else
constexpr bool kCeilingApplies = true;
#endif

// Runs this program again with only the child test below, which loads the
// bytes as a file of that extension at bits under the address-space ceiling
// (or, given headroom, the child's own address space and that much more)
// and writes what happened to a file of results.
Outcome LoadInChild(const Bytes& bytes, const std::string& ext, int bits = 0, rlim_t ceiling = kCeiling,
                    rlim_t headroom = 0)
{
    const fs::path dir = scratch::Folder();
    static int serial = 0;
    const fs::path file = dir / ("bomb" + std::to_string(++serial) + "." + ext);
    const fs::path result = dir / ("result" + std::to_string(serial));
    const fs::path temp = dir / ("temp" + std::to_string(serial));
    fs::create_directories(temp);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 std::streamsize(bytes.size()));
    Outcome o;
    if (!child_test::Run("BombChild.DISABLED_Load",
                         {"PAINT_BOMB_FILE=" + file.string(), "PAINT_BOMB_RESULT=" + result.string(),
                          "PAINT_BOMB_BITS=" + std::to_string(bits), "PAINT_BOMB_CEILING=" + std::to_string(ceiling),
                          "PAINT_BOMB_HEADROOM=" + std::to_string(headroom), "TMPDIR=" + temp.string()},
                         {"PAINT_BOMB_", "TMPDIR=", "MAGICK_TEMPORARY_PATH="}))
        return o;
    std::ifstream in(result);
    in >> o.code >> o.peakKb >> o.tempBytes;
    return o;
}

// The picture's peak resident size of this process, in KiB.
long PeakKb() { return child_test::StatusKb("VmHWM:"); }

// Set when a file of the process outgrew the file-size ceiling (its write
// or its extension then failed, leaving nothing for the watcher to see).
volatile std::sig_atomic_t g_fileTooLarge = 0;
void NoteFileTooLarge(int) { g_fileTooLarge = 1; }

long long EnvNumber(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::strtoll(v, nullptr, 10) : -1;
}

} // namespace

// Run by LoadInChild only (in a process of its own).
TEST(BombChild, DISABLED_Load)
{
    const char* file = std::getenv("PAINT_BOMB_FILE");
    const char* result = std::getenv("PAINT_BOMB_RESULT");
    ASSERT_TRUE(file && result);
    const long long headroom = EnvNumber("PAINT_BOMB_HEADROOM");
    if (headroom > 0) {
        // The libraries and the row workers are up before the ceiling, as in
        // a program that has run a while.
        InitImageCodecs();
        ParallelRows(64, 1 << 20, [](int, int) {});
    }
    const rlim_t ceiling = headroom > 0 ? rlim_t(child_test::StatusKb("VmSize:")) * 1024 + rlim_t(headroom)
                                        : rlim_t(EnvNumber("PAINT_BOMB_CEILING"));
    const rlimit limit{ceiling, ceiling};
    if (kCeilingApplies) {
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    }
    // A file that would spill gigabytes to the temporary folder is stopped
    // at a quarter of one (its writes then fail) and counted as that much.
    constexpr rlim_t kFileCeiling = rlim_t(256) << 20;
    const rlimit fileSize{kFileCeiling, kFileCeiling};
    std::signal(SIGXFSZ, NoteFileTooLarge);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &fileSize), 0);
    folder_peak::FolderPeak temp(fs::temp_directory_path());
    Bitmap bmp;
    const int code = LoadBitmapFile(file, bmp, nullptr, int(EnvNumber("PAINT_BOMB_BITS")));
    const long long tempBytes = std::max(temp.Stop(), g_fileTooLarge ? (long long)kFileCeiling : 0LL);
    std::ofstream(result) << code << ' ' << PeakKb() << ' ' << tempBytes << '\n';
}

// A file opened in a process of its own: the code it gives and, where the
// ceiling applies, a peak under 100 MB; nothing of note in the temporary
// folder (the library's policy file, written and removed at its start, is a
// block). A larger address-space ceiling lets a fault that allocates more
// than the usual one show as a peak rather than as a failed allocation.
struct SmallOpen {
    const char* what;
    Bytes bytes;
    const char* ext;
    int want;
    rlim_t ceiling = kCeiling;
};

template <std::size_t N>
void ExpectSmallOpens(const SmallOpen (&cases)[N])
{
    for (const SmallOpen& c : cases) {
        const Outcome o = LoadInChild(c.bytes, c.ext, 0, c.ceiling);
        EXPECT_EQ(o.code, c.want) << c.what;
        EXPECT_GT(o.peakKb, 0) << c.what;
        if (kCeilingApplies) {
            EXPECT_LT(o.peakKb, 100 * 1024) << c.what;
        }
        EXPECT_GE(o.tempBytes, 0) << c.what;
        EXPECT_LT(o.tempBytes, 1 << 20) << c.what;
    }
}

TEST(Bombs, RefusedBeforeThePictureIsAllocated)
{
    constexpr unsigned k = 16384; // within the size limit: only the data is missing
    constexpr unsigned big = 20000; // beyond it
    const SmallOpen cases[] = {
        {"ordinary small PNG (the harness works)", Png(64, 64, 8, 2, 64 * 193), "png", BITMAP_SUCCESS},
        {"PNG 16-bit RGBA", Png(k, k, 16, 6), "png", BITMAP_ERROR_BAD_DATA},
        {"PNG RGB", Png(k, k, 8, 2), "png", BITMAP_ERROR_BAD_DATA},
        {"PNG grey beyond the limit", Png(big, big, 8, 0), "png", BITMAP_ERROR_TOO_LARGE},
        {"TIFF grey LZW", Tiff(k, k, 1, 5, 130), "tif", BITMAP_ERROR_BAD_DATA},
        {"TIFF RGB deflate", Tiff(k, k, 3, 8, 130), "tif", BITMAP_ERROR_BAD_DATA},
        {"TIFF RGB PackBits", Tiff(k, k, 3, 32773, 4000), "tif", BITMAP_ERROR_BAD_DATA},
        {"TIFF raw, one short strip", Tiff(k, k, 1, 1, 130), "tif", BITMAP_ERROR_TRUNCATED},
        {"TIFF beyond the limit", Tiff(big, big, 3, 5, 130), "tif", BITMAP_ERROR_TOO_LARGE},
        {"JPEG baseline", Jpeg(k, k), "jpg", BITMAP_ERROR_BAD_DATA},
        {"PSD PackBits", PsdRle(k, k), "psd", BITMAP_ERROR_BAD_DATA},
        {"PSD raw", PsdRaw(k, k), "psd", BITMAP_ERROR_TRUNCATED},
        {"PSD beyond the limit", PsdRaw(big, big), "psd", BITMAP_ERROR_TOO_LARGE},
        {"PSD built from its layers (the harness works)", PsdLayered(16, 16, {PsdRgbLayer(16, 16)}), "psd",
         BITMAP_SUCCESS},
        {"PSD layer of tiny data", PsdLayered(16, 16, {PsdThinLayer(k, k)}), "psd", BITMAP_ERROR_BAD_DATA},
        {"PSD layer beyond the limit", PsdLayered(16, 16, {PsdThinLayer(big, big)}), "psd",
         BITMAP_ERROR_TOO_LARGE},
        {"PSD layer without channels", PsdLayered(16, 16, {PsdLayer{0, 0, std::int32_t(k), std::int32_t(k), {}}}),
         "psd", BITMAP_ERROR_BAD_DATA},
        {"PSD layer mask of tiny data", PsdLayered(16, 16, {PsdMaskedLayer(k)}), "psd", BITMAP_ERROR_BAD_DATA},
        {"PSD layer upside down", PsdLayered(16, 16, {PsdLayer{16, 0, 0, 16, PsdRgbLayer(16, 16).channels}}), "psd",
         BITMAP_ERROR_BAD_DATA},
        {"PSD channel beyond the file", PsdLayered(16, 16, {PsdLongChannel()}), "psd", BITMAP_ERROR_TRUNCATED},
        {"PSD layer of tiny data under a real composite", PsdLayered(16, 16, {PsdThinLayer(k, k)}, true), "psd",
         BITMAP_ERROR_BAD_DATA},
        {"PCX", Pcx(k, k), "pcx", BITMAP_ERROR_BAD_DATA},
        {"PCX beyond the limit", Pcx(big, big), "pcx", BITMAP_ERROR_TOO_LARGE},
        {"DCX beyond the limit", Dcx(big, big), "dcx", BITMAP_ERROR_TOO_LARGE},
        {"GIF", Gif(k, k), "gif", BITMAP_ERROR_BAD_DATA},
        {"GIF beyond the limit", Gif(big, big), "gif", BITMAP_ERROR_TOO_LARGE},
        {"TGA run-length", TgaRle(k, k), "tga", BITMAP_ERROR_BAD_DATA},
        {"TGA beyond the limit", TgaRle(big, big), "tga", BITMAP_ERROR_TOO_LARGE},
        {"SGI beyond the limit", Sgi(big, big), "sgi", BITMAP_ERROR_TOO_LARGE},
        {"PICT beyond the limit", Pict(big, big), "pct", BITMAP_ERROR_TOO_LARGE},
        {"BMP run-length at 8 bits, no end", RleBmpWithoutEnd(k, 8, 400), "bmp", BITMAP_ERROR_TRUNCATED},
        {"BMP run-length at 4 bits, no end", RleBmpWithoutEnd(k, 4, 100), "bmp", BITMAP_ERROR_TRUNCATED},
        {"ICO of a PNG (the harness works)", IcoPng(16, 16, 16 * 65), "ico", BITMAP_SUCCESS},
        {"ICO of a PNG of tiny data", IcoPng(k, k), "ico", BITMAP_ERROR_BAD_DATA},
    };
    ExpectSmallOpens(cases);
}

// Small damaged files that once cost seconds and most of a gigabyte each:
// what the format's structure forbids is refused, ImageMagick may take no
// more than the picture the header declares, and no page is rendered that
// no one could mean.
TEST(Bombs, DamagedFilesCostNoMoreThanTheirHeadersDeclare)
{
    const SmallOpen cases[] = {
        {"GIF, a stray byte before a 12000 x 8000 frame", GifStrayByte(12000, 8000), "gif", BITMAP_ERROR_BAD_DATA},
        {"WPG, a bitmap record shorter than its header", WpgShortBitmapRecord(12000, 8000), "wpg",
         BITMAP_ERROR_BAD_DATA},
        {"WPG, a second bitmap of 12000 x 8000 after the picture", WpgSecondBitmap(12000, 8000), "wpg",
         BITMAP_ERROR_BAD_DATA},
        {"EPS, a page of 16000 x 16000 points", Eps(16000, 16000), "eps", BITMAP_ERROR_TOO_LARGE},
        // (Under the usual ceiling the reader's first allocation for these fails at once.)
        {"WPG, a 12000 x 8000 bitmap of a few kilobytes of runs", WpgShortRaster(12000, 8000), "wpg",
         BITMAP_ERROR_BAD_DATA, rlim_t(3) << 30},
        {"WPG level 2, a 12000 x 8000 bitmap of a few kilobytes of runs", Wpg2Bitmap(12000, 8000, 2000), "wpg",
         BITMAP_ERROR_BAD_DATA, rlim_t(3) << 30},
        {"WPG level 2 of 128 x 32 (the harness works)", Wpg2Bitmap(128, 32, 64), "wpg", BITMAP_SUCCESS},
        {"PICT, a pixel map of 40 x 16384 rows, 900 of them there, in a frame of 40 x 30",
         Pict(PictShape{40, 30, 40, 30, 40, 16384, 900}), "pct", BITMAP_ERROR_BAD_DATA, rlim_t(3) << 30},
        {"PICT of 40 x 30 (the harness works)", Pict(PictShape{40, 30, 40, 30, 40, 30, 30}), "pct", BITMAP_SUCCESS},
        {"PICT, a frame of 16384 x 16384 around a clipped picture of 40 x 30",
         Pict(PictShape{16384, 16384, 40, 30, 40, 30, 30}), "pct", BITMAP_ERROR_TOO_LARGE},
        // (The library took minutes over such a file of 852,224 rows: its time grows with their square.)
        {"PSB, a composite of 1 x 40000 of no known compression", PsbOfAnUnknownCompression(40000), "psd",
         BITMAP_ERROR_BAD_DATA},
        {"PSD, a layer's channel of no known compression", PsdLayered(16, 16, {PsdLayerOfAnUnknownCompression()}),
         "psd", BITMAP_ERROR_BAD_DATA},
    };
    ExpectSmallOpens(cases);
}

// A picture as tall as the size limit, in a kilobyte, opens within a few
// bytes a pixel (the stored 8 bits and the 24 of the working form), however
// many rows it has; reduced to one bit too, whose error diffusion once kept
// a counter for every row.
TEST(Bombs, ATallPictureOpensWithinItsOwnPixels)
{
    // (The sanitizer build, which checks the codes only, takes fewer rows.)
    const std::int64_t most = kCeilingApplies ? Bitmap::kMaxPixels : Bitmap::kMaxPixels / 16;
    const struct Case {
        std::int64_t rows;
        int bits;
    } cases[] = {{most, 24}, {most / 4, 1}};
    for (const Case& c : cases) {
        // (The address space holds the libraries and every thread's arena besides.)
        const rlim_t ceiling = rlim_t(c.rows) * 5 + (rlim_t(1) << 30);
        const Outcome o = LoadInChild(RleBmp(1, std::uint32_t(c.rows)), "bmp", c.bits, ceiling);
        EXPECT_EQ(o.code, BITMAP_SUCCESS) << c.bits;
        if (kCeilingApplies) {
            EXPECT_LT(o.peakKb, (c.rows * 5 + (std::int64_t(64) << 20)) / 1024) << c.bits;
        }
    }
}

// Header sides are 32-bit fields: two near 2^32 once multiplied past the
// 64-bit range and wrapped to a "small" picture.
TEST(Bombs, TheSizeCheckHoldsForSidesNearFourBillion)
{
    const struct {
        std::int64_t w, h;
        bool ok;
    } cases[] = {
        {3082270709, 3082270648, false}, {0xFFFFFFFF, 0xFFFFFFFF, false}, {1, Bitmap::kMaxPixels, true},
        {1 << 14, 1 << 14, true},         {1 << 14, (1 << 14) + 1, false},  {0, 5, false},
        {5, -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codec::SizeOk(c.w, c.h), c.ok) << c.w << " x " << c.h;
}

// ImageMagick works to the program's limits, not the system policy's smaller
// ones, and has them back after each read; a read keeps its pixel cache in
// memory, never on disk however much disk the ceilings allow, and a cache
// that does not fit reaches the user as a picture too large to open.
TEST(MagickLimits, ReadsKeepTheirCacheInMemoryAndRefusalsAreTooLarge)
{
    InitImageCodecs();
    const auto limit = MagickCore::MagickSizeType(Bitmap::kMaxPixels);
    const auto expectProgramLimits = [&] {
        EXPECT_EQ(Magick::ResourceLimits::area(), limit);
        EXPECT_EQ(Magick::ResourceLimits::width(), limit);
        EXPECT_EQ(Magick::ResourceLimits::height(), limit);
    };
    expectProgramLimits();

    Bitmap photo;
    ASSERT_EQ(photo.Create(120, 80, 24), BITMAP_SUCCESS);
    photo.Fill(RGB(10, 200, 30));
    // (A PSD: the library reads it.)
    const std::string path = (scratch::Folder() / "limits.psd").string();
    ASSERT_EQ(SaveBitmapFile(path, photo, FILE_PSD, 24, 0), BITMAP_SUCCESS);
    Bitmap back;
    ASSERT_EQ(LoadBitmapFile(path, back), BITMAP_SUCCESS);
    expectProgramLimits();

    struct Restore {
        codec::MagickCeilings ceilings = codec::SetMagickCeilings({1000, std::uint64_t(1) << 40, std::uint64_t(1) << 40});
        ~Restore() { codec::SetMagickCeilings(ceilings); }
    } restore;
    EXPECT_EQ(LoadBitmapFile(path, back), BITMAP_ERROR_TOO_LARGE);
    expectProgramLimits();
}

// A real picture that memory cannot hold, decoded by the program's own
// readers or by libjpeg, libpng and libtiff: the refusal is named as lack of
// memory, not as a damaged file. (ImageMagick's own refusals read as damage:
// it says the same of files that lie.)
TEST(ShortOfMemory, TheDecodersNameIt)
{
    if (!kCeilingApplies)
        GTEST_SKIP() << "no address-space ceiling under the sanitizer";
    constexpr int kSide = 6000; // 108 MB in the working form
    constexpr rlim_t kHeadroom = rlim_t(32) << 20;
    Bitmap picture;
    ASSERT_EQ(picture.Create(kSide, kSide, 24), BITMAP_SUCCESS);
    picture.Fill(RGB(90, 120, 200));
    const struct Case {
        int format;
        int bits;
        const char* ext;
    } cases[] = {{FILE_JPEG, 24, "jpg"}, {FILE_TIF, 24, "tif"}, {FILE_BMP, 1, "bmp"}, {FILE_CUT, 8, "cut"}};
    for (const Case& c : cases) {
        const fs::path path = scratch::Folder() / (std::string("short.") + c.ext);
        ASSERT_EQ(SaveBitmapFile(path.string(), picture, c.format, c.bits, 30), BITMAP_SUCCESS) << c.ext;
        EXPECT_EQ(LoadInChild(codec_test::ReadBytes(path), c.ext, 24, 0, kHeadroom).code, BITMAP_ERROR_NO_MEMORY)
            << c.ext;
    }
    const Bytes png = Png(kSide, kSide, 1, 0, std::size_t(kSide) * (1 + kSide / 8));
    EXPECT_EQ(LoadInChild(png, "png", 24, 0, kHeadroom).code, BITMAP_ERROR_NO_MEMORY) << "png";
}
