// Every format of the Open dialog opens a small file with the right pixels and
// the stored depth; cut-off files of each fail with an error code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/codecs.h"
#include "codec_test_util.h"

namespace fs = std::filesystem;

namespace {

using codec_test::HaveConvert;
using codec_test::ReadBytes;
using codec_test::SamePixels;

// Five colours in blocks: exact in every format, indexed or not.
Bitmap Blocks(int w = 21, int h = 13)
{
    Bitmap b;
    b.Create(w, h, 24);
    const COLORREF c[5] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 255, 0)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.PutPixelColor(y, x, c[(x / 4 + y / 3) % 5]);
    return b;
}

// Cutting a file short gives an error, never a crash; a few formats keep
// trailing data that is not needed for the picture, and there a cut file may
// still open, but only with the full file's pixels.
void ExpectTruncationsFail(const std::vector<std::uint8_t>& bytes, const std::string& ext)
{
    Bitmap full;
    ASSERT_EQ(LoadBitmapMemory(bytes.data(), bytes.size(), ext, full, nullptr, 0), BITMAP_SUCCESS);
    for (double part : {0.02, 0.3, 0.6, 0.9}) {
        const std::size_t n = std::max<std::size_t>(1, std::size_t(double(bytes.size()) * part));
        Bitmap b;
        const int r = LoadBitmapMemory(bytes.data(), n, ext, b, nullptr, 0);
        if (r == BITMAP_SUCCESS)
            EXPECT_TRUE(SamePixels(full, b)) << ext << " cut at " << n << " opened with other pixels";
        else
            EXPECT_FALSE(BitmapErrorText(r).empty());
    }
}

struct ConvertCase {
    const char* name;
    const char* ext;
    const char* args;   // between the input and the output
    const char* prefix; // output coder
    int format;
    int storedBits;
    bool exact;
};

class ConvertMade : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertMade, OpensWithPixelsAndDepth)
{
    if (!HaveConvert())
        GTEST_SKIP() << "convert-im6.q16 not installed";
    const ConvertCase c = GetParam();
    const Bitmap src = Blocks();
    const fs::path in = scratch::Folder() / (std::string(c.name) + "-src.bmp");
    const fs::path out = scratch::Folder() / (std::string(c.name) + "." + c.ext);
    // An indexed source spares ImageMagick a slow quantisation for the indexed outputs.
    ASSERT_EQ(SaveBitmapFile(in.string(), src, FILE_BMP, 8, 0), BITMAP_SUCCESS);
    const std::string cmd = "convert-im6.q16 '" + in.string() + "' " + c.args + " '" + c.prefix + ":" + out.string() +
                            "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    Bitmap b;
    ImageFileInfo info;
    ASSERT_EQ(LoadBitmapFile(out.string(), b, &info, 0), BITMAP_SUCCESS) << c.name;
    EXPECT_EQ(info.format, c.format);
    EXPECT_EQ(info.bitsPerPixel, c.storedBits) << c.name;
    if (c.exact) {
        EXPECT_TRUE(SamePixels(src, b)) << c.name;
    } else {
        EXPECT_GT(b.GetWidth(), 0);
    }
    Bitmap work;
    ASSERT_EQ(LoadBitmapFile(out.string(), work, nullptr, 24), BITMAP_SUCCESS);
    EXPECT_EQ(work.GetBitsPerPixel(), 24);
    ExpectTruncationsFail(ReadBytes(out), c.ext);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ConvertMade,
    ::testing::Values(ConvertCase{"gif", "gif", "", "gif", FILE_GIF, 8, true},
                      ConvertCase{"ico", "ico", "-type TrueColor", "ico", FILE_ICO, 32, true},
                      ConvertCase{"dcx", "dcx", "-type TrueColor", "dcx", FILE_DCX, 24, true},
                      ConvertCase{"pcd", "pcd", "", "pcd", FILE_PCD, 24, false},
                      ConvertCase{"pict", "pict", "-type TrueColor", "pict", FILE_PCT, 24, true},
                      ConvertCase{"tga", "tga", "-type TrueColor", "tga", FILE_TGA, 24, true},
                      ConvertCase{"tga8", "tga", "-type Palette", "tga", FILE_TGA, 8, true},
                      ConvertCase{"png", "png", "", "png24", FILE_PNG, 24, true},
                      ConvertCase{"png8", "png", "", "png8", FILE_PNG, 8, true},
                      ConvertCase{"pnggrey", "png", "-colorspace Gray -type Grayscale", "png", FILE_PNG, 8, false},
                      ConvertCase{"pngmono", "png", "-threshold 50% -define png:bit-depth=1 -define png:color-type=0", "png", FILE_PNG, 1, false},
                      ConvertCase{"sgi", "sgi", "-type TrueColor", "sgi", FILE_SGI, 24, true},
                      ConvertCase{"psd", "psd", "-type TrueColor", "psd", FILE_PSD, 24, true},
                      ConvertCase{"psdrle", "psd", "-type TrueColor -compress RLE", "psd", FILE_PSD, 24, true},
                      ConvertCase{"psdgrey", "psd", "-colorspace Gray -type Grayscale", "psd", FILE_PSD, 8, false},
                      ConvertCase{"bmprle", "bmp", "-type Palette -compress RLE", "bmp3", FILE_BMP, 8, true},
                      ConvertCase{"dib", "dib", "-type TrueColor", "bmp3", FILE_DIB, 24, true},
                      ConvertCase{"tif", "tif", "-compress lzw -type TrueColor", "tiff", FILE_TIF, 24, true},
                      ConvertCase{"tifpal", "tif", "-type Palette", "tiff", FILE_TIF, 8, true},
                      ConvertCase{"jpg", "jpg", "-quality 95", "jpeg", FILE_JPEG, 24, false},
                      ConvertCase{"pcx", "pcx", "-type Palette", "pcx", FILE_PCX, 8, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A Photo CD file holds its picture at several resolutions: the base one
// (768 x 512) opens, not the smallest.
TEST(Pcd, OpensAtTheBaseResolution)
{
    if (!HaveConvert())
        GTEST_SKIP() << "convert-im6.q16 not installed";
    const fs::path in = scratch::Folder() / "pcd-src.bmp", out = scratch::Folder() / "base.pcd";
    ASSERT_EQ(SaveBitmapFile(in.string(), Blocks(96, 64), FILE_BMP, 24, 0), BITMAP_SUCCESS);
    const std::string cmd = "convert-im6.q16 '" + in.string() + "' 'pcd:" + out.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Bitmap b;
    ImageFileInfo info;
    ASSERT_EQ(LoadBitmapFile(out.string(), b, &info, 0), BITMAP_SUCCESS);
    EXPECT_EQ(b.GetWidth(), 768);
    EXPECT_EQ(b.GetHeight(), 512);
    EXPECT_EQ(info.width, 768);
}

// A GIF's transparent colour shows white, as transparency does in the other
// formats, not the colour the table happens to hold for it.
TEST(Gif, TransparentPixelsShowOverWhite)
{
    if (!HaveConvert())
        GTEST_SKIP() << "convert-im6.q16 not installed";
    const fs::path out = scratch::Folder() / "transparent.gif";
    const std::string cmd = "convert-im6.q16 -size 8x4 xc:black -fill red -draw 'point 1,1' -transparent black 'gif:" +
                            out.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Bitmap b;
    ASSERT_EQ(LoadBitmapFile(out.string(), b, nullptr, 24), BITMAP_SUCCESS);
    EXPECT_EQ(b.GetPixelColor(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(b.GetPixelColor(1, 1), RGB(255, 0, 0));
}

// A GIF's picture is its first frame, whatever its logical screen: the
// header probe tells the size the loader gives, at the stored depth, in the
// working form and in a preview (a screen of 16384 x 16384 around a frame of
// one pixel once opened as 16384 x 16384 in the window).
TEST(Gif, ThePictureIsTheFirstFrameNotTheScreen)
{
    const fs::path path = scratch::Folder() / "screen.gif";
    ASSERT_TRUE(crafted::WriteBytes(path.string(), crafted::GifOnePixelFrame(16384)));
    ImageFileInfo probe;
    ASSERT_EQ(ProbeBitmapFile(path.string(), probe), BITMAP_SUCCESS);
    EXPECT_EQ(probe.width, 1);
    EXPECT_EQ(probe.height, 1);
    for (const int bits : {0, 24}) {
        Bitmap b;
        ImageFileInfo info;
        ASSERT_EQ(LoadBitmapFile(path.string(), b, &info, bits), BITMAP_SUCCESS) << bits;
        EXPECT_EQ(b.GetWidth(), 1) << bits;
        EXPECT_EQ(b.GetHeight(), 1) << bits;
        EXPECT_EQ(info.width, 1) << bits;
    }
    Bitmap preview;
    ImageFileInfo info;
    ASSERT_EQ(LoadBitmapPreview(path.string(), 1000, preview, info), BITMAP_SUCCESS);
    EXPECT_EQ(preview.GetWidth(), 1);
}

// A JPEG previewed into a box comes out of the decoder at the fewest eighths
// a side that still cover the box (libjpeg scales by any eighth), in its
// colours; a picture within the box whole.
TEST(Jpeg, PreviewsDecodeAtTheFewestEighthsThatCoverTheBox)
{
    const struct {
        int w, h, box, wantW, wantH;
    } cases[] = {{2400, 1600, 150, 300, 200},  // an eighth
                 {640, 480, 150, 160, 120},    // two
                 {200, 150, 150, 150, 113},    // six, not whole
                 {300, 300, 150, 150, 150},    // four
                 {120, 80, 150, 120, 80}};     // within the box: whole
    for (const auto& c : cases) {
        Bitmap b;
        ASSERT_EQ(b.Create(c.w, c.h, 24), BITMAP_SUCCESS);
        b.Fill(RGB(200, 60, 30));
        const fs::path path = scratch::Folder() / ("fit" + std::to_string(c.w) + ".jpg");
        ASSERT_EQ(SaveBitmapFile(path.string(), b, FILE_JPEG, 24, 30), BITMAP_SUCCESS);
        Bitmap preview;
        ImageFileInfo info;
        ASSERT_EQ(LoadBitmapPreview(path.string(), std::int64_t(64) << 20, preview, info, c.box, c.box), BITMAP_SUCCESS)
            << c.w;
        EXPECT_EQ(preview.GetWidth(), c.wantW) << c.w;
        EXPECT_EQ(preview.GetHeight(), c.wantH) << c.w;
        EXPECT_EQ(info.width, c.w);
        const COLORREF mid = preview.GetPixelColor(preview.GetHeight() / 2, preview.GetWidth() / 2);
        EXPECT_NEAR(GetRValue(mid), 200, 4) << c.w;
        EXPECT_NEAR(GetGValue(mid), 60, 4) << c.w;
        EXPECT_NEAR(GetBValue(mid), 30, 4) << c.w;
    }
}

// CMYK TIFF and PSD files store inks: red is no ink of cyan, full magenta and
// yellow, and must open red, not as the inks read as red, green and blue.
TEST(Cmyk, TiffAndPsdOpenInTheirColours)
{
    if (!HaveConvert())
        GTEST_SKIP() << "convert-im6.q16 not installed";
    for (const char* coder : {"tiff", "psd"}) {
        const fs::path out = scratch::Folder() / (std::string("cmyk.") + (coder[0] == 't' ? "tif" : "psd"));
        const std::string cmd = "convert-im6.q16 -size 6x3 xc:red -colorspace cmyk '" + std::string(coder) + ":" +
                                out.string() + "' 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        Bitmap b;
        ASSERT_EQ(LoadBitmapFile(out.string(), b, nullptr, 24), BITMAP_SUCCESS) << coder;
        EXPECT_EQ(b.GetPixelColor(1, 2), RGB(255, 0, 0)) << coder;
    }
}

} // namespace
