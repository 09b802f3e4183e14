// Save in each of the nine formats and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <csignal>
#include <iterator>
#include <sys/resource.h>

#include "platform/codecs.h"
#include "codec_test_util.h"

namespace fs = std::filesystem;

namespace {

using codec_test::HaveConvert;
using codec_test::ReadBytes;
using codec_test::SamePixels;

// A small picture with gradients, an edge and an odd width.
Bitmap Photo(int w = 37, int h = 23)
{
    Bitmap b;
    b.Create(w, h, 24);
    // Dividing by w - 1 and h - 1 makes the last column and row reach exactly 255, so both sides
    // must be at least 2 or the division is by zero. At the default width of 37, red is 0 at x =
    // 0, 127 at x = 18 and 255 at x = 36, while blue jumps from 40 to 200 at x = 18.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.PutPixelColor(y, x, RGB(x * 255 / (w - 1), y * 255 / (h - 1), x < w / 2 ? 40 : 200));
    return b;
}

// A picture of few colours, as an indexed colour mode leaves it.
Bitmap FewColours(int w = 19, int h = 11)
{
    Bitmap b;
    b.Create(w, h, 24);
    const COLORREF colours[5] = {RGB(255, 0, 0), RGB(0, 128, 255), RGB(255, 255, 255), RGB(0, 0, 0), RGB(12, 200, 7)};
    // The picture is made of blocks 3 wide and 2 high, each one colour further on than its left
    // and upper neighbours. The pixel at x = 7, y = 4 gets entry (2 + 2) % 5 = 4. With 19 columns
    // the last block is a single pixel wide, so runs of equal pixels also end unevenly at the
    // right edge.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.PutPixelColor(y, x, colours[(x / 3 + y / 2) % 5]);
    return b;
}

// Peak signal-to-noise ratio in decibels, higher meaning closer. It walks the size of a and reads
// b at the same places, so b must be at least as large. If every sample is off by 8, the mean
// square is 64 and the result is about 30.1, just over the limit the round trip sets for JPEG.
double Psnr(const Bitmap& a, const Bitmap& b)
{
    double se = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const COLORREF p = a.GetPixelColor(y, x), q = b.GetPixelColor(y, x);
            // A COLORREF holds its three samples in the low 24 bits, so shifts of 0, 8 and 16 pick
            // them out one by one.
            for (int s = 0; s < 24; s += 8) {
                const double d = double((p >> s) & 255) - double((q >> s) & 255);
                se += d * d;
            }
        }
    const double mse = se / (3.0 * a.GetWidth() * a.GetHeight());
    // Identical pictures have no error and would divide by zero; 99 stands in for that and lies
    // above every limit used here.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct SaveCase {
    const char* ext;
    int format;
    int bits;      // as the document passes it
    // The depth the loader must report for the file, which need not be the depth of the bitmap
    // that was saved.
    int storedBits;
    // True when every pixel must come back equal; otherwise Psnr decides.
    bool exact;
};

// Holds no state of its own; it only carries the SaveCase from the list below into the test body.
class SaveRoundTrip : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveRoundTrip, ReadsBackWhatWasSaved)
{
    const SaveCase c = GetParam();
    // Formats saved at 8 bits get a picture of few colours, which they must keep exactly.
    const Bitmap src = c.bits == 8 ? FewColours() : Photo();
    const fs::path path = scratch::Folder() / (std::string("rt.") + c.ext);
    ASSERT_EQ(SaveBitmapFile(path.string(), src, c.format, c.bits, c.format == FILE_JPEG ? 30 : 0), BITMAP_SUCCESS);
    Bitmap back;
    ImageFileInfo info;
    // The final 0 asks for the picture at its stored depth, so nothing is converted before the
    // comparison.
    ASSERT_EQ(LoadBitmapFile(path.string(), back, &info, 0), BITMAP_SUCCESS) << c.ext;
    EXPECT_EQ(info.format, c.format);
    EXPECT_EQ(info.bitsPerPixel, c.storedBits);
    EXPECT_EQ(back.GetWidth(), src.GetWidth());
    EXPECT_EQ(back.GetHeight(), src.GetHeight());
    // Only the JPEG case is inexact. Its limit of 30 dB allows a root mean square error of about 8
    // steps out of 255.
    if (c.exact)
        EXPECT_TRUE(SamePixels(src, back)) << c.ext;
    else
        EXPECT_GT(Psnr(src, back), 30.0) << c.ext;
}

// The extension doubles as the test name, and GoogleTest wants those names unique within a suite.
// A second case with an extension already listed would need another way of naming.
INSTANTIATE_TEST_SUITE_P(NineFormats, SaveRoundTrip,
                         ::testing::Values(SaveCase{"jpg", FILE_JPEG, 24, 24, false},
                                           SaveCase{"bmp", FILE_BMP, 24, 24, true},
                                           SaveCase{"psd", FILE_PSD, 24, 24, true},
                                           SaveCase{"tif", FILE_TIF, 24, 24, true},
                                           SaveCase{"cut", FILE_CUT, 8, 8, true},
                                           SaveCase{"pct", FILE_PCT, 24, 24, true},
                                           SaveCase{"sgi", FILE_SGI, 24, 24, true},
                                           SaveCase{"wpg", FILE_WPG, 8, 8, true},
                                           SaveCase{"pcx", FILE_PCX, 24, 24, true}),
                         [](const auto& info) { return std::string(info.param.ext); });

} // namespace

namespace {

Bitmap BlackWhite()
{
    Bitmap b;
    b.Create(11, 7, 24);
    // Black falls where x * y is a multiple of 3, so row 0 and column 0 are wholly black. The
    // width of 11 is no multiple of 8, which leaves a partly filled last byte in each row when the
    // picture is stored at 1 bit.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x)
            b.PutPixelColor(y, x, (x * y) % 3 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    return b;
}

TEST(Save, DepthIsWhatWasAskedOrTheNearestTheFormatHolds)
{
    struct Case {
        int format;
        const char* ext;
        int bits;
        int stored;
    };
    // Each row gives the depth asked for and the depth expected in the file. WPG and CUT come down
    // from 24 to 8, and PSD goes up from 4 to 8. Since the source has just two colours, none of
    // these depths may change a pixel.
    const Case cases[] = {
        {FILE_BMP, "bmp", 1, 1}, {FILE_BMP, "bmp", 4, 4},  {FILE_BMP, "bmp", 8, 8},  {FILE_TIF, "tif", 1, 1},
        {FILE_WPG, "wpg", 24, 8}, {FILE_CUT, "cut", 24, 8}, {FILE_PSD, "psd", 4, 8}, {FILE_WPG, "wpg", 1, 1},
    };
    const Bitmap src = BlackWhite();
    for (const Case& c : cases) {
        const fs::path path = scratch::Folder() / (std::string("depth.") + c.ext);
        ASSERT_EQ(SaveBitmapFile(path.string(), src, c.format, c.bits, 0), BITMAP_SUCCESS) << c.ext << c.bits;
        Bitmap back;
        ImageFileInfo info;
        ASSERT_EQ(LoadBitmapFile(path.string(), back, &info, 0), BITMAP_SUCCESS) << c.ext << c.bits;
        EXPECT_EQ(info.bitsPerPixel, c.stored) << c.ext << " asked " << c.bits;
        EXPECT_TRUE(SamePixels(src, back)) << c.ext << " asked " << c.bits;
    }
    // JPEG holds 8 bits only as grey.
    const fs::path jpg = scratch::Folder() / "grey.jpg";
    ASSERT_EQ(SaveBitmapFile(jpg.string(), Photo(), FILE_JPEG, 8, 30), BITMAP_SUCCESS);
    ImageFileInfo info;
    Bitmap back;
    ASSERT_EQ(LoadBitmapFile(jpg.string(), back, &info, 0), BITMAP_SUCCESS);
    EXPECT_TRUE(info.grayscale);
    EXPECT_EQ(info.bitsPerPixel, 8);
    // An 8-bit grey picture whose table is not in ramp order keeps its greys.
    std::vector<RGBQUAD> reversed(256);
    // Entry i holds grey 255 - i, so grey 200 sits at index 55. A writer that stored the indices
    // as if they were greys would give 55 back, far outside the tolerance of 2 that is left for
    // JPEG loss.
    for (int i = 0; i < 256; ++i)
        reversed[std::size_t(i)] = RGBQUAD{BYTE(255 - i), BYTE(255 - i), BYTE(255 - i), 0};
    Bitmap grey;
    grey.Create(16, 16, 8, reversed.data(), 256);
    grey.Fill(RGB(200, 200, 200));
    ASSERT_EQ(SaveBitmapFile(jpg.string(), grey, FILE_JPEG, 8, 30), BITMAP_SUCCESS);
    ASSERT_EQ(LoadBitmapFile(jpg.string(), back, nullptr, 0), BITMAP_SUCCESS);
    EXPECT_NEAR(GetRValue(back.GetPixelColor(8, 8)), 200, 2);
}

TEST(Save, JpegQualityFactorSmallerIsBetter)
{
    EXPECT_EQ(JpegQualityFromFactor(30), 85); // what the document passes: a clean photo
    // The first three values fit 100 minus half the factor: 30 gives 85, 2 gives 99 and 0 gives
    // 100. By that rule 255 would fall below zero, so the expected 5 pins the lower end.
    EXPECT_EQ(JpegQualityFromFactor(2), 99);
    EXPECT_EQ(JpegQualityFromFactor(0), 100);
    EXPECT_EQ(JpegQualityFromFactor(255), 5);
    const Bitmap src = Photo(200, 150);
    const fs::path good = scratch::Folder() / "q30.jpg", poor = scratch::Folder() / "q180.jpg";
    ASSERT_EQ(SaveBitmapFile(good.string(), src, FILE_JPEG, 24, 30), BITMAP_SUCCESS);
    ASSERT_EQ(SaveBitmapFile(poor.string(), src, FILE_JPEG, 24, 180), BITMAP_SUCCESS);
    EXPECT_GT(fs::file_size(good), fs::file_size(poor));
    Bitmap back;
    ASSERT_EQ(LoadBitmapFile(good.string(), back, nullptr, 24), BITMAP_SUCCESS);
    // 38 dB is a root mean square error of about 3.2 steps, much stricter than the 30 dB of the
    // round trip.
    EXPECT_GT(Psnr(src, back), 38.0);
}

TEST(Save, ReplacesWholeFilesAndNeverLeavesHalfWrittenOnes)
{
    // A folder of its own, because the test ends by counting everything in it.
    const fs::path dir = scratch::Folder() / "atomic";
    fs::create_directories(dir);
    const fs::path path = dir / "pic.bmp";
    ASSERT_EQ(SaveBitmapFile(path.string(), Photo(40, 30), FILE_BMP, 24, 0), BITMAP_SUCCESS);
    const auto bigSize = fs::file_size(path);
    // The second picture is far smaller: 36 bytes of pixels against 3600. Writing over the old
    // file without cutting it would leave the size unchanged and fail the next check.
    ASSERT_EQ(SaveBitmapFile(path.string(), Photo(4, 3), FILE_BMP, 24, 0), BITMAP_SUCCESS);
    EXPECT_LT(fs::file_size(path), bigSize);
    const auto size = fs::file_size(path);
    // Failures leave the old file as it was, and no temporary files behind.
    EXPECT_EQ(SaveBitmapFile(path.string(), Photo(), 999, 24, 0), BITMAP_ERROR_NOT_SUPPORTED);
    // PNG is read but not written, as GIF and the other read-only kinds.
    EXPECT_EQ(SaveBitmapFile(path.string(), Photo(), FILE_PNG, 24, 0), BITMAP_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(SaveBitmapFile(path.string(), Bitmap(), FILE_BMP, 24, 0), BITMAP_ERROR_NO_BITMAP);
    EXPECT_EQ(SaveBitmapFile((dir / "missing" / "pic.bmp").string(), Photo(), FILE_BMP, 24, 0),
              BITMAP_ERROR_FILE_WRITE);
    // A writer that streams into the temporary file and fails part way.
    EXPECT_EQ(SaveBitmapFile(path.string(), Photo(65501, 2), FILE_JPEG, 24, 30), BITMAP_ERROR_TOO_LARGE);
    EXPECT_EQ(fs::file_size(path), size);
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++files;
    }
    // The iterator counts folders as well as files, so this also shows that the save into
    // "missing" did not create that folder.
    EXPECT_EQ(files, 1);
}

// Every writer that streams into the temporary file, stopped part way by a
// write error (the file size limit, as a full disk would): the old file
// stays as it was, and no temporary file is left.
TEST(Save, StreamedSavesThatFailPartWayLeaveTheOldFile)
{
    Bitmap noise;
    ASSERT_EQ(noise.Create(1200, 1000, 24), BITMAP_SUCCESS);
    // A fixed seed gives the same noise on every run. The multiplication wraps at 32 bits, and the
    // top byte is taken because the low bits of such a generator repeat after short periods. Noise
    // hardly compresses, so the 3.6 million bytes of samples stay well above the size limit in the
    // compressed formats too.
    std::uint32_t seed = 7;
    for (int y = 0; y < noise.GetHeight(); ++y)
        for (int i = 0; i < noise.GetBytesPerLine(); ++i)
            noise.RowPtr(y)[i] = BYTE((seed = seed * 1664525u + 1013904223u) >> 24);
    const struct {
        int format;
        const char* name;
    } kinds[] = {{FILE_BMP, "pic.bmp"}, {FILE_JPEG, "pic.jpg"}, {FILE_TIF, "pic.tif"}};
    for (const auto& k : kinds) {
        const fs::path dir = scratch::Folder() / ("cut-" + std::string(k.name));
        fs::create_directories(dir);
        const fs::path path = dir / k.name;
        // The small picture is saved before the limit is lowered, so there is a good old file to
        // lose.
        ASSERT_EQ(SaveBitmapFile(path.string(), Photo(), k.format, 24, 30), BITMAP_SUCCESS) << k.name;
        const auto before = ReadBytes(path);
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // Only the soft limit changes in this copy. The hard limit stays as it was, so the process
        // may raise the soft one again afterwards.
        struct rlimit cut = old;
        cut.rlim_cur = 256 << 10;
        // The default action of SIGXFSZ ends the process, which would take the whole test run with
        // it.
        void (*oldSignal)(int) = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &cut), 0);
        // The result is kept and checked only after the limit and the signal handler are back. A
        // failed assertion in between would leave the low limit in force for the tests that
        // follow.
        const int r = SaveBitmapFile(path.string(), noise, k.format, 24, 30);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_EQ(r, BITMAP_ERROR_FILE_WRITE) << k.name;
        EXPECT_EQ(ReadBytes(path), before) << k.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << k.name;
    }
}

TEST(Load, RefusesWhatIsNotAPictureOrTooLarge)
{
    Bitmap b;
    EXPECT_EQ(LoadBitmapFile((scratch::Folder() / "nothing-here.png").string(), b), BITMAP_ERROR_FILE_OPEN);
    // A folder exists but is no file to read, and it must give the same error as a missing path.
    EXPECT_EQ(LoadBitmapFile(scratch::Folder().string(), b), BITMAP_ERROR_FILE_OPEN);
    EXPECT_FALSE(BitmapErrorText(BITMAP_ERROR_FILE_OPEN).empty());

    const std::string text = "hello, not a picture";
    EXPECT_EQ(LoadBitmapMemory(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), "xyz", b),
              BITMAP_ERROR_FILE_FORMAT);
    // A drawing script named as a PNG is read as a PNG, never run.
    const std::string mvg = "push graphic-context\nviewbox 0 0 10 10\nimage over 0,0 0,0 '/etc/passwd'\n";
    // Any error code will do here, since all of them are negative; what matters is that no picture
    // comes out.
    EXPECT_LT(LoadBitmapMemory(reinterpret_cast<const std::uint8_t*>(mvg.data()), mvg.size(), "png", b), 0);

    // Headers that claim huge pictures fail before anything that size is made.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                     0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 2, 0, 0, 0, 0, 0, 0, 0};
    // Neither this array nor the next holds pixel data, so the answer must come from the claimed
    // size, ahead of any complaint about missing pixels.
    EXPECT_EQ(LoadBitmapMemory(png.data(), png.size(), "png", b), BITMAP_ERROR_TOO_LARGE);
    std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, ';'};
    EXPECT_EQ(LoadBitmapMemory(gif.data(), gif.size(), "gif", b), BITMAP_ERROR_TOO_LARGE);
}

TEST(Load, ContentWinsOverTheNameAndTheProbeTellsTheStoredForm)
{
    // A PNG named .jpg.
    const fs::path png = scratch::Folder() / "really-png.png", jpg = scratch::Folder() / "really-png.jpg";
    std::vector<std::uint8_t> bytes;
    {
        // The file that ends up under the .jpg name is this 1-bit BMP, which is why the format
        // expected further down is FILE_BMP.
        Bitmap mono = BlackWhite();
        ASSERT_EQ(mono.ColorRes(1, CRF_FIXEDPALETTE), BITMAP_SUCCESS);
        const fs::path bmp = scratch::Folder() / "mono.bmp";
        ASSERT_EQ(SaveBitmapFile(bmp.string(), mono, FILE_BMP, 1, 0), BITMAP_SUCCESS);
        ImageFileInfo info;
        ASSERT_EQ(ProbeBitmapFile(bmp.string(), info), BITMAP_SUCCESS);
        EXPECT_EQ(info.bitsPerPixel, 1);
        // A table of just black and white counts as grey and as a palette at the same time.
        EXPECT_TRUE(info.grayscale);
        EXPECT_TRUE(info.hasPalette);
        fs::copy_file(bmp, jpg, fs::copy_options::overwrite_existing);
    }
    Bitmap b;
    ImageFileInfo info;
    ASSERT_EQ(LoadBitmapFile(jpg.string(), b, &info), BITMAP_SUCCESS);
    EXPECT_EQ(info.format, FILE_BMP);
    EXPECT_EQ(b.GetBitsPerPixel(), 1);

    // A 1-bit picture in two colours other than black and white is not grey.
    const RGBQUAD two[2] = {{0, 0, 200, 0}, {200, 0, 0, 0}};
    Bitmap rb;
    // RGBQUAD lists blue first and RGB lists red first, so entry 0 is red and entry 1 is blue.
    // Only the pixel at row 0, column 1 is set to blue; the others keep index 0 and must read back
    // red, which would show a swapped table or swapped samples.
    rb.Create(5, 2, 1, two, 2);
    rb.PutPixelColor(0, 1, RGB(0, 0, 200));
    const fs::path path = scratch::Folder() / "redblue.bmp";
    ASSERT_EQ(SaveBitmapFile(path.string(), rb, FILE_BMP, 1, 0), BITMAP_SUCCESS);
    ASSERT_EQ(LoadBitmapFile(path.string(), b, &info, 0), BITMAP_SUCCESS);
    EXPECT_EQ(info.bitsPerPixel, 1);
    EXPECT_FALSE(info.grayscale);
    EXPECT_FALSE(b.IsGrayScale());
    EXPECT_EQ(b.GetPixelColor(0, 1), RGB(0, 0, 200));
    EXPECT_EQ(b.GetPixelColor(0, 0), RGB(200, 0, 0));
    // Asked for the working form, the file's own table still comes with the probe.
    ASSERT_EQ(LoadBitmapFile(path.string(), b, &info, 24), BITMAP_SUCCESS);
    EXPECT_EQ(b.GetBitsPerPixel(), 24);
    // This stops the test if the table is short, because the next line reads entry 1.
    ASSERT_EQ(info.palette.size(), 2u);
    EXPECT_EQ(info.palette[1].rgbBlue, 200);
}

} // namespace
