// Files of a few bytes whose headers claim pictures of hundreds of megabytes
// (or beyond the size limit): each is refused before its picture is
// allocated. Every load runs in a fresh process of this program under an
// address-space ceiling, which reports its own peak memory and load time.
#include <Magick++.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/codecs.h"
#include "codec_test_util.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

void P16(Bytes& b, unsigned v) { b.push_back(std::uint8_t(v)); b.push_back(std::uint8_t(v >> 8)); }
void P32(Bytes& b, std::uint32_t v) { P16(b, v & 0xFFFF); P16(b, v >> 16); }
void B16(Bytes& b, unsigned v) { b.push_back(std::uint8_t(v >> 8)); b.push_back(std::uint8_t(v)); }
void B32(Bytes& b, std::uint32_t v) { B16(b, v >> 16); B16(b, v & 0xFFFF); }

// --- the bombs --------------------------------------------------------------

void PngChunk(Bytes& b, const char* type, const Bytes& data)
{
    B32(b, std::uint32_t(data.size()));
    Bytes td(type, type + 4);
    td.insert(td.end(), data.begin(), data.end());
    b.insert(b.end(), td.begin(), td.end());
    B32(b, std::uint32_t(crc32(0, td.data(), uInt(td.size()))));
}

// A complete PNG whose image data is zeros bytes of zeros, deflated.
Bytes Png(std::uint32_t w, std::uint32_t h, int depth, int type, std::size_t zeroBytes = 300)
{
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    B32(ihdr, w);
    B32(ihdr, h);
    ihdr.insert(ihdr.end(), {std::uint8_t(depth), std::uint8_t(type), 0, 0, 0});
    PngChunk(b, "IHDR", ihdr);
    const Bytes zeros(zeroBytes, 0);
    uLongf n = compressBound(uLong(zeros.size()));
    Bytes z(n);
    compress2(z.data(), &n, zeros.data(), uLong(zeros.size()), 9);
    z.resize(n);
    PngChunk(b, "IDAT", z);
    PngChunk(b, "IEND", {});
    return b;
}

// A little-endian TIFF of one strip holding stripBytes bytes.
Bytes Tiff(std::uint32_t w, std::uint32_t h, unsigned spp, unsigned compression, std::size_t stripBytes)
{
    struct Entry { unsigned tag, type; std::uint32_t count, value; };
    const std::uint32_t nEntries = 9;
    const std::uint32_t extra = 8 + 2 + nEntries * 12 + 4; // bits per sample (3 shorts) here
    const std::uint32_t data = extra + 8;
    const Entry entries[nEntries] = {
        {256, 4, 1, w},
        {257, 4, 1, h},
        {258, 3, spp, spp == 1 ? 8u : extra},
        {259, 3, 1, compression},
        {262, 3, 1, spp == 1 ? 1u : 2u},
        {273, 4, 1, data},
        {277, 3, 1, spp},
        {278, 4, 1, h},
        {279, 4, 1, std::uint32_t(stripBytes)},
    };
    Bytes b = {'I', 'I', 42, 0};
    P32(b, 8);
    P16(b, nEntries);
    for (const Entry& e : entries) {
        P16(b, e.tag);
        P16(b, e.type);
        P32(b, e.count);
        if (e.type == 3 && e.count == 1) {
            P16(b, e.value);
            P16(b, 0);
        } else {
            P32(b, e.value);
        }
    }
    P32(b, 0);
    for (int i = 0; i < 4; ++i)
        P16(b, 8);
    b.resize(data + stripBytes, 0);
    return b;
}

// An RGB PSD in PackBits rows: its row-length table, then each row as
// one run of 128 zeros (two bytes), however wide the row.
Bytes PsdRle(std::uint32_t w, std::uint32_t h)
{
    Bytes b = {'8', 'B', 'P', 'S'};
    B16(b, 1);
    b.resize(b.size() + 6, 0);
    B16(b, 3);
    B32(b, h);
    B32(b, w);
    B16(b, 8);
    B16(b, 3);
    for (int section = 0; section < 3; ++section)
        B32(b, 0);
    B16(b, 1);
    const std::size_t rows = std::size_t(h) * 3;
    for (std::size_t i = 0; i < rows; ++i)
        B16(b, 2);
    for (std::size_t i = 0; i < rows; ++i)
        b.insert(b.end(), {0x81, 0});
    return b;
}

Bytes Pcx(unsigned w, unsigned h)
{
    Bytes b = {0x0A, 5, 1, 8};
    P16(b, 0);
    P16(b, 0);
    P16(b, w - 1);
    P16(b, h - 1);
    P16(b, 72);
    P16(b, 72);
    b.resize(65, 0);
    b.push_back(1);              // planes
    P16(b, (w + 1) & ~1u);       // bytes a line
    P16(b, 1);
    b.resize(128, 0);
    for (int i = 0; i < 100; ++i)
        b.insert(b.end(), {0xFF, 0}); // runs of 63 zeros
    b.push_back(0x0C);
    b.resize(b.size() + 768, 0);
    return b;
}

Bytes Dcx(unsigned w, unsigned h)
{
    Bytes b;
    P32(b, 0x3ADE68B1u);
    P32(b, 12);
    P32(b, 0);
    const Bytes page = Pcx(w, h);
    b.insert(b.end(), page.begin(), page.end());
    return b;
}

Bytes Gif(unsigned w, unsigned h)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    P16(b, w);
    P16(b, h);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255}); // two colours
    b.push_back(0x2C);
    P16(b, 0);
    P16(b, 0);
    P16(b, w);
    P16(b, h);
    b.push_back(0);
    b.push_back(2);                                  // code size
    b.insert(b.end(), {4, 0x84, 0x8F, 0xA9, 0x01, 0}); // a few codes
    b.push_back(0x3B);
    return b;
}

Bytes TgaRle(unsigned w, unsigned h)
{
    Bytes b = {0, 0, 10, 0, 0, 0, 0, 0};
    P16(b, 0);
    P16(b, 0);
    P16(b, w);
    P16(b, h);
    b.insert(b.end(), {24, 0x20});
    for (int i = 0; i < 100; ++i)
        b.insert(b.end(), {0xFF, 0, 0, 0}); // runs of 128 black pixels
    return b;
}

Bytes Sgi(unsigned w, unsigned h)
{
    Bytes b;
    B16(b, 0x01DA);
    b.insert(b.end(), {0, 1});
    B16(b, 3);
    B16(b, w);
    B16(b, h);
    B16(b, 3);
    b.resize(512 + 1000, 0);
    return b;
}

Bytes PsdRaw(std::uint32_t w, std::uint32_t h)
{
    Bytes b = {'8', 'B', 'P', 'S'};
    B16(b, 1);
    b.resize(b.size() + 6, 0);
    B16(b, 3);
    B32(b, h);
    B32(b, w);
    B16(b, 8);
    B16(b, 3);
    for (int section = 0; section < 3; ++section)
        B32(b, 0);
    B16(b, 0);
    b.resize(b.size() + 1000, 0);
    return b;
}

// A version 2 PICT whose frame is w x h, holding nothing.
Bytes Pict(unsigned w, unsigned h)
{
    Bytes b(512, 0);
    B16(b, 0);
    B16(b, 0);
    B16(b, 0);
    B16(b, h);
    B16(b, w);
    B16(b, 0x0011);
    B16(b, 0x02FF);
    B16(b, 0x0C00);
    B16(b, 0xFFFE);
    B16(b, 0);
    B32(b, 72u << 16);
    B32(b, 72u << 16);
    B16(b, 0);
    B16(b, 0);
    B16(b, h);
    B16(b, w);
    B32(b, 0);
    B16(b, 0x00FF);
    return b;
}

// A baseline JPEG whose scan is a few bytes.
Bytes Jpeg(unsigned w, unsigned h)
{
    Bytes b = {0xFF, 0xD8, 0xFF, 0xC0};
    B16(b, 11);
    b.push_back(8);
    B16(b, h);
    B16(b, w);
    b.insert(b.end(), {1, 1, 0x11, 0});
    b.insert(b.end(), {0xFF, 0xDA});
    B16(b, 8);
    b.insert(b.end(), {1, 1, 0, 0, 63, 0});
    b.resize(b.size() + 200, 0);
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// --- loading in a process of its own --------------------------------------

struct Outcome {
    int code = 1;
    long peakKb = -1;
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

// Runs this program again with only the child test below, which loads path
// under the address-space ceiling and writes what happened to result.
Outcome LoadInChild(const Bytes& bytes, const std::string& ext)
{
    const fs::path dir = codec_test::ScratchFolder("paint-bomb");
    static int serial = 0;
    const fs::path file = dir / ("bomb" + std::to_string(++serial) + "." + ext);
    const fs::path result = dir / ("result" + std::to_string(serial));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 std::streamsize(bytes.size()));
    const std::string fileVar = "PAINT_BOMB_FILE=" + file.string();
    const std::string resultVar = "PAINT_BOMB_RESULT=" + result.string();
    std::vector<std::string> env = {fileVar, resultVar};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PAINT_BOMB_", 11) != 0 && std::strncmp(*e, "GTEST_", 6) != 0)
            env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=BombChild.DISABLED_Load",
                all = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), all.data(), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, 1);
        ::execve("/proc/self/exe", argv, envp.data());
        ::_exit(127);
    }
    Outcome o;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return o;
    std::ifstream in(result);
    in >> o.code >> o.peakKb;
    return o;
}

// The picture's peak resident size of this process, in KiB.
long PeakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

} // namespace

// Run by LoadInChild only (in a process of its own).
TEST(BombChild, DISABLED_Load)
{
    const char* file = std::getenv("PAINT_BOMB_FILE");
    const char* result = std::getenv("PAINT_BOMB_RESULT");
    ASSERT_TRUE(file && result);
    const rlimit limit{kCeiling, kCeiling};
    if (kCeilingApplies)
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    Bitmap bmp;
    const int code = LoadBitmapFile(file, bmp, nullptr, 0);
    std::ofstream(result) << code << ' ' << PeakKb() << '\n';
}

TEST(Bombs, RefusedBeforeThePictureIsAllocated)
{
    constexpr unsigned k = 16384; // within the size limit: only the data is missing
    constexpr unsigned big = 20000; // beyond it
    struct Case {
        const char* what;
        Bytes bytes;
        const char* ext;
        int want;
    } cases[] = {
        {"ordinary small PNG (the harness works)", Png(64, 64, 8, 2, 64 * 193), "png", BITMAP_SUCCESS},
        {"PNG 16-bit RGBA", Png(k, k, 16, 6), "png", BITMAP_ERROR_TOO_LARGE},
        {"PNG RGB", Png(k, k, 8, 2), "png", BITMAP_ERROR_TOO_LARGE},
        {"PNG grey beyond the limit", Png(big, big, 8, 0), "png", BITMAP_ERROR_TOO_LARGE},
        {"TIFF grey LZW", Tiff(k, k, 1, 5, 130), "tif", BITMAP_ERROR_TOO_LARGE},
        {"TIFF RGB deflate", Tiff(k, k, 3, 8, 130), "tif", BITMAP_ERROR_TOO_LARGE},
        {"TIFF RGB PackBits", Tiff(k, k, 3, 32773, 4000), "tif", BITMAP_ERROR_TOO_LARGE},
        {"TIFF raw, one short strip", Tiff(k, k, 1, 1, 130), "tif", BITMAP_ERROR_TRUNCATED},
        {"TIFF beyond the limit", Tiff(big, big, 3, 5, 130), "tif", BITMAP_ERROR_TOO_LARGE},
        {"JPEG baseline", Jpeg(k, k), "jpg", BITMAP_ERROR_TOO_LARGE},
        {"PSD PackBits", PsdRle(k, k), "psd", BITMAP_ERROR_TOO_LARGE},
        {"PSD raw", PsdRaw(k, k), "psd", BITMAP_ERROR_TRUNCATED},
        {"PSD beyond the limit", PsdRaw(big, big), "psd", BITMAP_ERROR_TOO_LARGE},
        {"PCX", Pcx(k, k), "pcx", BITMAP_ERROR_TOO_LARGE},
        {"PCX beyond the limit", Pcx(big, big), "pcx", BITMAP_ERROR_TOO_LARGE},
        {"DCX beyond the limit", Dcx(big, big), "dcx", BITMAP_ERROR_TOO_LARGE},
        {"GIF", Gif(k, k), "gif", BITMAP_ERROR_TOO_LARGE},
        {"GIF beyond the limit", Gif(big, big), "gif", BITMAP_ERROR_TOO_LARGE},
        {"TGA run-length", TgaRle(k, k), "tga", BITMAP_ERROR_TOO_LARGE},
        {"TGA beyond the limit", TgaRle(big, big), "tga", BITMAP_ERROR_TOO_LARGE},
        {"SGI beyond the limit", Sgi(big, big), "sgi", BITMAP_ERROR_TOO_LARGE},
        {"PICT beyond the limit", Pict(big, big), "pct", BITMAP_ERROR_TOO_LARGE},
    };
    for (const Case& c : cases) {
        const Outcome o = LoadInChild(c.bytes, c.ext);
        EXPECT_EQ(o.code, c.want) << c.what;
        EXPECT_GT(o.peakKb, 0) << c.what;
        if (kCeilingApplies)
            EXPECT_LT(o.peakKb, 100 * 1024) << c.what;
    }
}

// ImageMagick works to the program's limits, not the system policy's smaller
// ones, and its refusals reach the user as a picture too large to open.
TEST(MagickLimits, OwnLimitsAndRefusalsAreTooLarge)
{
    InitImageCodecs();
    const auto limit = MagickCore::MagickSizeType(Bitmap::kMaxPixels);
    EXPECT_EQ(Magick::ResourceLimits::area(), limit);
    EXPECT_EQ(Magick::ResourceLimits::width(), limit);
    EXPECT_EQ(Magick::ResourceLimits::height(), limit);
    EXPECT_EQ(Magick::ResourceLimits::memory(), MagickCore::MagickSizeType(1) << 30);

    Bitmap photo;
    ASSERT_EQ(photo.Create(120, 80, 24), BITMAP_SUCCESS);
    photo.Fill(RGB(10, 200, 30));
    const std::string path = (codec_test::ScratchFolder("paint-bomb") / "limits.pcx").string();
    ASSERT_EQ(SaveBitmapFile(path, photo, FILE_PCX, 24, 0), BITMAP_SUCCESS);
    Bitmap back;
    ASSERT_EQ(LoadBitmapFile(path, back), BITMAP_SUCCESS);

    struct Restore {
        ~Restore()
        {
            InitImageCodecs();
            Magick::ResourceLimits::width(MagickCore::MagickSizeType(Bitmap::kMaxPixels));
            Magick::ResourceLimits::memory(MagickCore::MagickSizeType(1) << 30);
            Magick::ResourceLimits::map(MagickCore::MagickSizeType(2) << 30);
            Magick::ResourceLimits::disk(MagickCore::MagickSizeType(4) << 30);
        }
    } restore;
    // A side beyond the library's limit.
    Magick::ResourceLimits::width(100);
    EXPECT_EQ(LoadBitmapFile(path, back), BITMAP_ERROR_TOO_LARGE);
    Magick::ResourceLimits::width(MagickCore::MagickSizeType(Bitmap::kMaxPixels));
    // No room for its pixels in memory or on disk.
    Magick::ResourceLimits::memory(1000);
    Magick::ResourceLimits::map(1000);
    Magick::ResourceLimits::disk(1000);
    EXPECT_EQ(LoadBitmapFile(path, back), BITMAP_ERROR_TOO_LARGE);
}
