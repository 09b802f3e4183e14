// Whatever we save must open again: every save format at every shape, from a
// single pixel to wide flat strips, keeps its pixels and its resolution.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/codecs.h"
#include "codec_test_util.h"

namespace fs = std::filesystem;

namespace {

using codec_test::HaveConvert;
using codec_test::SamePixels;

struct Format {
    int format;
    const char* ext;
    bool lossy;
    bool keepsResolution;
    bool greyAt8; // 8 bits asked of a true-colour picture store grey
};

const Format kFormats[] = {
    {FILE_BMP, "bmp", false, true, false}, {FILE_JPEG, "jpg", true, true, true},
    {FILE_TIF, "tif", false, true, false},  {FILE_PCX, "pcx", false, true, false},
    {FILE_PSD, "psd", false, true, false},  {FILE_CUT, "cut", false, false, false},
    {FILE_PCT, "pct", false, true, false},  {FILE_SGI, "sgi", false, false, true},
    {FILE_WPG, "wpg", false, true, false},
};

// Few colours (every format can keep them exactly at 8 bits), some of them
// strong (a lime pixel once came back as 4,2,0 from a one-pixel-wide PICT).
// Blocks of 16 suit the lossy format, whose colour is kept per 16 x 16.
Bitmap Shape(int w, int h, bool white, int block = 2)
{
    Bitmap b;
    b.Create(w, h, 24);
    const COLORREF c[4] = {RGB(0, 255, 0), RGB(255, 0, 0), RGB(20, 40, 200), RGB(255, 255, 255)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.PutPixelColor(y, x, white ? RGB(255, 255, 255) : c[(x / block + (block == 2 ? y : y / block)) % 4]);
    b.SetXResolution(150);
    b.SetYResolution(150);
    return b;
}

// Mean difference a sample, for the lossy format (its colour edges blur).
double MeanDifference(const Bitmap& a, const Bitmap& b)
{
    double sum = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const COLORREF p = a.GetPixelColor(y, x), q = b.GetPixelColor(y, x);
            for (int s = 0; s < 24; s += 8)
                sum += std::abs(int((p >> s) & 255) - int((q >> s) & 255));
        }
    return sum / (3.0 * a.GetWidth() * a.GetHeight());
}

TEST(Reopen, EverySaveFormatAtEveryShape)
{
    struct Size {
        int w, h;
        bool white;
    } sizes[] = {{1, 1, false}, {2, 1, false}, {1, 2, false}, {2, 3, false}, {3, 2, false},
                 {1920, 100, true}, {1030, 3, false}, {3, 1030, false}, {17, 9, false}};
    for (const Format& f : kFormats)
        for (const Size& s : sizes)
            for (int bits : {24, 8}) {
                if (f.greyAt8 && bits == 8)
                    continue; // grey by design (tested with the depths)
                const Bitmap src = Shape(s.w, s.h, s.white, f.lossy ? 16 : 2);
                const std::string what = std::string(f.ext) + " " + std::to_string(s.w) + "x" +
                                         std::to_string(s.h) + " at " + std::to_string(bits);
                const fs::path path = scratch::Folder() / (std::string("shape.") + f.ext);
                ASSERT_EQ(SaveBitmapFile(path.string(), src, f.format, bits, 10), BITMAP_SUCCESS) << what;
                Bitmap back;
                ImageFileInfo info;
                ASSERT_EQ(LoadBitmapFile(path.string(), back, &info, 0), BITMAP_SUCCESS) << what;
                ASSERT_EQ(back.GetWidth(), s.w) << what;
                ASSERT_EQ(back.GetHeight(), s.h) << what;
                if (f.lossy)
                    EXPECT_LE(MeanDifference(src, back), 8) << what;
                else
                    EXPECT_TRUE(SamePixels(src, back)) << what;
                if (f.keepsResolution) {
                    EXPECT_EQ(info.xResolution, 150) << what;
                    EXPECT_EQ(info.yResolution, 150) << what;
                }
            }
}

// Pictures of 256 colours or fewer in colour formats that store 8 bits only
// as grey (JPEG, SGI) keep their colours.
TEST(Reopen, IndexedColourPictureStaysInColour)
{
    for (const Format& f : kFormats) {
        Bitmap src = Shape(32, 16, false, f.lossy ? 16 : 2);
        ASSERT_EQ(src.ColorRes(8, CRF_OPTIMIZEDPALETTE), BITMAP_SUCCESS);
        const fs::path path = scratch::Folder() / (std::string("indexed.") + f.ext);
        ASSERT_EQ(SaveBitmapFile(path.string(), src, f.format, 0, 10), BITMAP_SUCCESS) << f.ext;
        Bitmap back;
        ImageFileInfo info;
        ASSERT_EQ(LoadBitmapFile(path.string(), back, &info, 0), BITMAP_SUCCESS) << f.ext;
        EXPECT_FALSE(info.grayscale) << f.ext;
        if (f.lossy)
            EXPECT_LE(MeanDifference(src, back), 8) << f.ext;
        else
            EXPECT_TRUE(SamePixels(src, back)) << f.ext;
    }
}

// Another reader opens our indexed files too.
TEST(Reopen, ImageMagickReadsOurIndexedFiles)
{
    if (!HaveConvert())
        GTEST_SKIP() << "convert-im6.q16 not installed";
    Bitmap src = Shape(12, 7, false);
    ASSERT_EQ(src.ColorRes(8, CRF_OPTIMIZEDPALETTE), BITMAP_SUCCESS);
    for (const Format& f : kFormats) {
        if (f.format == FILE_CUT || f.lossy)
            continue;
        const fs::path path = scratch::Folder() / (std::string("im.") + f.ext);
        const fs::path bmp = scratch::Folder() / (std::string("im-") + f.ext + ".bmp");
        ASSERT_EQ(SaveBitmapFile(path.string(), src, f.format, 8, 0), BITMAP_SUCCESS) << f.ext;
        const std::string cmd = "convert-im6.q16 '" + path.string() + "[0]' -type TrueColor 'bmp3:" + bmp.string() +
                                "' 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        Bitmap back;
        ASSERT_EQ(LoadBitmapFile(bmp.string(), back, nullptr, 0), BITMAP_SUCCESS) << f.ext;
        EXPECT_TRUE(SamePixels(src, back)) << f.ext;
    }
}

// Cut-off files of our own formats are refused, never shown half blank. TIFF
// and PSD keep data after the pixels (tags, layers) that a cut may lose
// without harm: there a cut file may open, but only with all its pixels.
TEST(Reopen, CutOffFilesAreRefused)
{
    const Bitmap src = Shape(40, 30, false);
    for (const Format& f : kFormats) {
        const bool trailing = f.format == FILE_TIF || f.format == FILE_PSD;
        for (int bits : {24, 8}) {
            const fs::path path = scratch::Folder() / (std::string("cut.") + f.ext);
            ASSERT_EQ(SaveBitmapFile(path.string(), src, f.format, bits, 10), BITMAP_SUCCESS) << f.ext;
            const std::vector<std::uint8_t> bytes = codec_test::ReadBytes(path);
            Bitmap full;
            ASSERT_EQ(LoadBitmapMemory(bytes.data(), bytes.size(), f.ext, full, nullptr, 0), BITMAP_SUCCESS);
            for (double part : {0.1, 0.5, 0.8, 0.97}) {
                const std::size_t n = std::size_t(double(bytes.size()) * part);
                Bitmap back;
                const int r = LoadBitmapMemory(bytes.data(), n, f.ext, back, nullptr, 0);
                const std::string what = std::string(f.ext) + " at " + std::to_string(bits) + " cut at " +
                                         std::to_string(n) + " of " + std::to_string(bytes.size());
                if (trailing && r == BITMAP_SUCCESS)
                    EXPECT_TRUE(SamePixels(full, back)) << what;
                else
                    EXPECT_LT(r, 0) << what;
            }
        }
    }
}

} // namespace
