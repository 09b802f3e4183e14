// JPEG files with the quirks real cameras and photo software leave in them,
// CMYK and YCCK files, and files really cut short.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <jpeglib.h>
#include <vector>

#include "platform/codecs.h"
#include "codec_test_util.h"
#include "jpeg_writer.h"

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

} // namespace
