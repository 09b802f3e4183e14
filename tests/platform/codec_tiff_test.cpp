// The direct TIFF path: it must give what the Magick++ reader gives for the
// kinds it takes (pixels, table, depth, what the info reports), hand every
// other kind back, and round-trip the pictures the editor saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/codecs.h"
#include "platform/codecs_internal.h"

namespace {

struct Case {
    std::string name;
    Bitmap bmp;
};

Bitmap Make(int bits, const std::vector<RGBQUAD>& pal, int w, int h, COLORREF (*colour)(int x, int y),
            int (*index)(int x, int y))
{
    Bitmap b;
    b.Create(w, h, bits, pal.empty() ? nullptr : pal.data(), int(pal.size()));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bits == 24)
                b.PutPixelColor(y, x, colour(x, y));
            else
                b.SetIndex(y, x, index(x, y));
    b.SetXResolution(150);
    b.SetYResolution(200);
    return b;
}

std::vector<Case> Cases()
{
    std::vector<RGBQUAD> colours(256), greys(256), blackWhite(256, RGBQUAD{0, 0, 0, 0});
    for (int i = 0; i < 256; ++i) {
        colours[std::size_t(i)] = RGBQUAD{BYTE(i * 7), BYTE(255 - i), BYTE(i * 3), 0};
        greys[std::size_t(i)] = RGBQUAD{BYTE(255 - i), BYTE(255 - i), BYTE(255 - i), 0};
    }
    blackWhite[1] = RGBQUAD{255, 255, 255, 0};
    std::vector<Case> cases;
    cases.push_back({"colour", Make(24, {}, 301, 97, [](int x, int y) { return RGB(x, y * 2, (x ^ y) & 255); }, nullptr)});
    cases.push_back({"grey pixels in RGB", Make(24, {}, 64, 40, [](int x, int y) {
                         const int v = (x * 4 + y) & 255;
                         return RGB(v, v, v);
                     }, nullptr)});
    cases.push_back({"grey ramp", Make(8, {}, 130, 70, nullptr, [](int x, int y) { return (x + 3 * y) & 255; })});
    cases.push_back({"palette", Make(8, colours, 77, 55, nullptr, [](int x, int y) { return (x * y) & 255; })});
    cases.push_back({"grey palette", Make(8, greys, 50, 20, nullptr, [](int x, int y) { return (x + y) & 255; })});
    cases.push_back({"black and white", Make(8, blackWhite, 33, 21, nullptr, [](int x, int y) { return (x + y) & 1; })});
    return cases;
}

void ExpectSameInfo(const ImageFileInfo& a, const ImageFileInfo& b, const std::string& what)
{
    EXPECT_EQ(a.width, b.width) << what;
    EXPECT_EQ(a.height, b.height) << what;
    EXPECT_EQ(a.bitsPerPixel, b.bitsPerPixel) << what;
    EXPECT_EQ(a.grayscale, b.grayscale) << what;
    EXPECT_EQ(a.hasPalette, b.hasPalette) << what;
    EXPECT_EQ(a.paletteColors, b.paletteColors) << what;
    EXPECT_EQ(a.xResolution, b.xResolution) << what;
    EXPECT_EQ(a.yResolution, b.yResolution) << what;
}

TEST(Tiff, DirectReaderGivesWhatTheMagickReaderGives)
{
    int ours = 0;
    for (const Case& c : Cases()) {
        for (bool viaMagick : {false, true}) {
            std::vector<std::uint8_t> bytes;
            const int w = viaMagick ? codec::WriteMagick(c.bmp, FILE_TIF, 0, bytes) : codec::WriteTiff(c.bmp, bytes);
            ASSERT_EQ(w, BITMAP_SUCCESS) << c.name;
            ImageFileInfo probe;
            probe.format = FILE_TIF;
            ASSERT_EQ(codec::ProbeHeader(bytes.data(), bytes.size(), FILE_TIF, probe), BITMAP_SUCCESS) << c.name;
            Bitmap direct, magick;
            ImageFileInfo directInfo = probe, magickInfo = probe;
            const int r = codec::ReadTiff(bytes.data(), bytes.size(), probe, direct, directInfo);
            ASSERT_EQ(codec::ReadMagick(bytes.data(), bytes.size(), FILE_TIF, probe, magick, magickInfo),
                      BITMAP_SUCCESS)
                << c.name;
            const std::string what = c.name + (viaMagick ? " (written by Magick++)" : "");
            if (!viaMagick) {
                ASSERT_EQ(r, BITMAP_SUCCESS) << what;
            }
            if (r == BITMAP_ERROR_NOT_SUPPORTED)
                continue;
            ASSERT_EQ(r, BITMAP_SUCCESS) << what;
            ++ours;
            EXPECT_TRUE(direct == magick) << what;
            EXPECT_EQ(direct.GetXResolution(), magick.GetXResolution()) << what;
            EXPECT_EQ(direct.GetYResolution(), magick.GetYResolution()) << what;
            ExpectSameInfo(directInfo, magickInfo, what);
        }
    }
    EXPECT_GE(ours, 6);
}

TEST(Tiff, SavedPicturesComeBackUnchanged)
{
    for (const Case& c : Cases()) {
        std::vector<std::uint8_t> bytes;
        ASSERT_EQ(codec::WriteTiff(c.bmp, bytes), BITMAP_SUCCESS) << c.name;
        Bitmap back;
        ASSERT_EQ(LoadBitmapMemory(bytes.data(), bytes.size(), "tif", back), BITMAP_SUCCESS) << c.name;
        EXPECT_TRUE(back == c.bmp) << c.name;
        EXPECT_EQ(back.GetXResolution(), 150) << c.name;
        EXPECT_EQ(back.GetYResolution(), 200) << c.name;
    }
    // Depths the direct writer does not take go through Magick++.
    Bitmap mono;
    mono.Create(20, 10, 1);
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(codec::WriteTiff(mono, bytes), BITMAP_ERROR_NOT_SUPPORTED);
}

TEST(Tiff, DamagedFilesFailCleanly)
{
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(codec::WriteTiff(Cases()[0].bmp, bytes), BITMAP_SUCCESS);
    // Cut short at several points, and with the compressed data overwritten:
    // an error or a picture, never a crash or a read past the end.
    for (std::size_t keep : {std::size_t(8), std::size_t(200), bytes.size() / 2, bytes.size() - 1}) {
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep));
        Bitmap b;
        const int r = LoadBitmapMemory(cut.data(), cut.size(), "tif", b);
        if (r == BITMAP_SUCCESS) {
            EXPECT_TRUE(b.IsAllocated());
        }
    }
    std::vector<std::uint8_t> garbled = bytes;
    for (std::size_t i = 16; i + 16 < garbled.size(); i += 7)
        garbled[i] ^= 0x5A;
    Bitmap b;
    const int r = LoadBitmapMemory(garbled.data(), garbled.size(), "tif", b);
    if (r == BITMAP_SUCCESS) {
        EXPECT_TRUE(b.IsAllocated());
    }
}

} // namespace
