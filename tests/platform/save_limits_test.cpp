// What each save format's file can hold: a picture at its largest sides
// saves and opens again whole, one a pixel larger is refused as too large
// for the format (not as short of memory) before anything is written.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/bitmap.h"
#include "platform/codecs.h"
#include "platform/codecs_internal.h"
#include "codec_test_util.h"

namespace {

namespace fs = std::filesystem;

// A w x h picture of stripes at bits (8: the grey ramp).
Bitmap Stripes(int w, int h, int bits)
{
    Bitmap b;
    if (b.Create(w, h, bits) != BITMAP_SUCCESS)
        std::abort();
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = b.RowPtr(y);
        for (int i = 0; i < w * bits / 8; ++i)
            row[i] = std::uint8_t(i * 7 + y * 31);
    }
    return b;
}

// The report's picture, legal in the editor: as large as a format's side
// is tried where its fields hold more.
constexpr int kReportedWidth = 70000;

// A name the format's files go by (formats without a signature are told by it).
std::string ExtensionOf(int format)
{
    for (const char* ext : {"jpg", "bmp", "psd", "tif", "cut", "pct", "sgi", "wpg", "pcx"})
        if (FormatFromExtension(std::string("x.") + ext) == format)
            return ext;
    return "unknown";
}

} // namespace

TEST(SaveLimits, EachFormatHoldsItsLargestSidesAndRefusesOnePixelMore)
{
    int saved = 0;
    for (int format = 0; format < 256; ++format) {
        // The table of sides and the writers agree on which formats are saved.
        const std::string tinyPath = scratch::Path("tiny" + std::to_string(format));
        const bool writes = SaveBitmapFile(tinyPath, Stripes(4, 3, 24), format, 24, 30) == BITMAP_SUCCESS;
        EXPECT_EQ(writes, LargestSaved(format, 24).width > 0) << "format " << format;
        fs::remove(tinyPath);
        fs::remove(tinyPath + ".pal");
        if (!writes)
            continue;
        ++saved;
        for (const int bits : {8, 24}) {
            const SavedSides largest = LargestSaved(format, bits);
            for (const bool wide : {true, false}) {
                const int side = std::min(wide ? largest.width : largest.height, kReportedWidth);
                const int w = wide ? side : 8, h = wide ? 8 : side;
                const std::string what = "format " + std::to_string(format) + ", " + std::to_string(bits) +
                                         " bits, " + std::to_string(w) + " x " + std::to_string(h);
                const std::string path = scratch::Path("limit." + ExtensionOf(format));
                ASSERT_EQ(SaveBitmapFile(path, Stripes(w, h, bits), format, bits, 30), BITMAP_SUCCESS) << what;
                // The header holds the sides; a wide row's counts hold its bytes.
                ImageFileInfo info;
                const codec_test::Bytes file = codec_test::ReadBytes(path);
                info.format = codec::DetectFormat(file.data(), file.size(), ExtensionOf(format));
                ASSERT_EQ(info.format, format) << what;
                ASSERT_EQ(codec::ProbeHeader(file.data(), file.size(), format, info), BITMAP_SUCCESS) << what;
                EXPECT_EQ(info.width, w) << what;
                EXPECT_EQ(info.height, h) << what;
                if (wide) {
                    Bitmap back;
                    ASSERT_EQ(LoadBitmapFile(path, back, nullptr, 0), BITMAP_SUCCESS) << what;
                    EXPECT_EQ(back.GetWidth(), w) << what;
                    EXPECT_EQ(back.GetHeight(), h) << what;
                }
                fs::remove(path);
                fs::remove(scratch::Path("limit.pal"));
                if (side == (wide ? largest.width : largest.height) && side < INT_MAX) {
                    const int code = SaveBitmapFile(path, Stripes(wide ? w + 1 : w, wide ? h : h + 1, bits), format,
                                                    bits, 30);
                    EXPECT_EQ(code, BITMAP_ERROR_TOO_LARGE) << what << ", one more";
                    EXPECT_FALSE(fs::exists(path)) << what << ", one more";
                }
            }
        }
    }
    EXPECT_EQ(saved, 9);
}
