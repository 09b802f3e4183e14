// Save in each of the nine formats and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/codecs.h"

namespace fs = std::filesystem;

namespace {

fs::path TempDir()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("paint-codec-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A small picture with gradients, an edge and an odd width.
Bitmap Photo(int w = 37, int h = 23)
{
    Bitmap b;
    b.Create(w, h, 24);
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
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.PutPixelColor(y, x, colours[(x / 3 + y / 2) % 5]);
    return b;
}

bool SamePixels(const Bitmap& a, const Bitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixelColor(y, x) != b.GetPixelColor(y, x))
                return false;
    return true;
}

double Psnr(const Bitmap& a, const Bitmap& b)
{
    double se = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const COLORREF p = a.GetPixelColor(y, x), q = b.GetPixelColor(y, x);
            for (int s = 0; s < 24; s += 8) {
                const double d = double((p >> s) & 255) - double((q >> s) & 255);
                se += d * d;
            }
        }
    const double mse = se / (3.0 * a.GetWidth() * a.GetHeight());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct SaveCase {
    const char* ext;
    int format;
    int bits;      // as the document passes it
    int storedBits;
    bool exact;
};

class SaveRoundTrip : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveRoundTrip, ReadsBackWhatWasSaved)
{
    const SaveCase c = GetParam();
    // Formats saved at 8 bits get a picture of few colours, which they must keep exactly.
    const Bitmap src = c.bits == 8 ? FewColours() : Photo();
    const fs::path path = TempDir() / (std::string("rt.") + c.ext);
    ASSERT_EQ(SaveBitmapFile(path.string(), src, c.format, c.bits, c.format == FILE_JPEG ? 30 : 0), BITMAP_SUCCESS);
    Bitmap back;
    ImageFileInfo info;
    ASSERT_EQ(LoadBitmapFile(path.string(), back, &info, 0), BITMAP_SUCCESS) << c.ext;
    EXPECT_EQ(info.format, c.format);
    EXPECT_EQ(info.bitsPerPixel, c.storedBits);
    EXPECT_EQ(back.GetWidth(), src.GetWidth());
    EXPECT_EQ(back.GetHeight(), src.GetHeight());
    if (c.exact)
        EXPECT_TRUE(SamePixels(src, back)) << c.ext;
    else
        EXPECT_GT(Psnr(src, back), 30.0) << c.ext;
}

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
