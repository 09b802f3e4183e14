// JPEG saving in bands on all cores: the joined file must be the one a
// single encoder with a restart marker per MCU row writes, and decode to the
// same pixels as a plain file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

#include "codec_test_util.h"
#include "jpeg_writer.h"
#include "platform/codecs.h"
#include "platform/codecs_internal.h"
#include "platform/parallel_rows.h"

namespace {

using codec_test::Bytes;

// Gradients, a few hard edges and some noise, so every band has real
// coefficients and the entropy-coded data has stuffed 0xFF bytes.
Bitmap Picture(int w, int h, bool grey)
{
    Bitmap bmp;
    EXPECT_EQ(bmp.Create(w, h, grey ? 8 : 24), BITMAP_SUCCESS);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = bmp.RowPtr(y);
        for (int x = 0; x < w * (grey ? 1 : 3); ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int(seed >> 27) - 16;
            const int edge = ((x / 37 + y / 29) & 1) ? 60 : 0;
            row[x] = std::uint8_t(std::clamp((x * 7 + y * 3) % 200 + edge + noise, 0, 255));
        }
    }
    bmp.SetXResolution(300);
    bmp.SetYResolution(150);
    return bmp;
}

// What libjpeg itself writes for bmp with our save settings (quality 85,
// standard tables, DPI density), optionally with a restart marker every
// restartRows MCU rows and with full-size chroma.
Bytes Reference(const Bitmap& bmp, int restartRows, bool fullChroma = false)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long len = 0;
    jpeg_mem_dest(&c, &buf, &len);
    const bool grey = bmp.GetBitsPerPixel() == 8;
    c.image_width = JDIMENSION(bmp.GetWidth());
    c.image_height = JDIMENSION(bmp.GetHeight());
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    c.optimize_coding = FALSE;
    c.density_unit = 1;
    c.X_density = UINT16(bmp.GetXResolution());
    c.Y_density = UINT16(bmp.GetYResolution());
    c.restart_in_rows = restartRows;
    if (fullChroma)
        c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bmp.RowPtr(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(buf, buf + len);
    std::free(buf);
    return out;
}

TEST(JpegBands, JoinedFileIsOneEncodersFileAndDecodesAsAPlainOne)
{
    // Bands are 128 rows: sizes around their edges, odd sizes, tiny ones.
    struct Case {
        int w, h;
        bool grey;
    } cases[] = {
        {1, 1, false},     {17, 9, false},     {33, 128, false},  {33, 129, false}, {100, 300, false},
        {250, 257, true},  {7, 130, true},     {999, 700, true},  {2000, 1500, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + (c.grey ? " grey" : " colour");
        const Bitmap bmp = Picture(c.w, c.h, c.grey);
        Bytes banded;
        ASSERT_EQ(codec::WriteJpegBanded(bmp, 30, banded), BITMAP_SUCCESS) << what;
        const Bytes oneEncoder = Reference(bmp, 1);
        EXPECT_TRUE(banded == oneEncoder) << what << ": " << banded.size() << " bytes against " << oneEncoder.size();

        const codec_test::LibjpegDecoded got = codec_test::LibjpegDecode(banded), plain = codec_test::LibjpegDecode(Reference(bmp, 0));
        ASSERT_TRUE(got.ok && plain.ok) << what;
        EXPECT_EQ(got.warnings, 0) << what;
        EXPECT_TRUE(got.pixels == plain.pixels) << what;
        EXPECT_EQ(got.unit, 1) << what;
        EXPECT_EQ(got.xDensity, 300) << what;
        EXPECT_EQ(got.yDensity, 150) << what;
    }
}

TEST(JpegBands, LargePicturesSaveInBandsTheSameOnAnyNumberOfThreads)
{
    const Bitmap bmp = Picture(2000, 1500, false);
    Bytes banded, saved, oneThread;
    ASSERT_EQ(codec::WriteJpegBanded(bmp, 30, banded), BITMAP_SUCCESS);
    ASSERT_EQ(codec::WriteJpeg(bmp, 30, saved), BITMAP_SUCCESS);
    EXPECT_TRUE(saved == banded);

    const auto path = scratch::Folder() / "photo.jpg";
    ASSERT_EQ(SaveBitmapFile(path.string(), bmp, FILE_JPEG, 24, 30), BITMAP_SUCCESS);
    EXPECT_TRUE(codec_test::ReadBytes(path) == banded);

    SetParallelThreadLimit(1);
    const int r = codec::WriteJpegBanded(bmp, 30, oneThread);
    SetParallelThreadLimit(0);
    ASSERT_EQ(r, BITMAP_SUCCESS);
    EXPECT_TRUE(oneThread == banded);

    Bitmap back;
    ASSERT_EQ(LoadBitmapFile(path.string(), back), BITMAP_SUCCESS);
    EXPECT_EQ(back.GetWidth(), 2000);
    EXPECT_EQ(back.GetHeight(), 1500);
    EXPECT_EQ(back.GetXResolution(), 300);
    EXPECT_EQ(back.GetYResolution(), 150);
}

// Decoding in bands must give what one decoder gives, and anything not laid
// out for it (or damaged) must still load as before.
TEST(JpegBands, FilesWithARestartMarkerPerRowLoadAsOneDecoderReadsThem)
{
    struct Case {
        const char* what;
        int w, h;
        bool grey;
        int restartRows;
        bool fullChroma;
        int damage; // 1: a restart marker misnumbered, 2: cut short
    } cases[] = {
        {"colour", 2000, 1500, false, 1, false, 0},
        {"odd width and height", 1501, 1001, false, 1, false, 0},
        {"grey", 1203, 1000, true, 1, false, 0},
        {"full-size chroma", 1200, 1000, false, 1, true, 0},
        {"a marker every other row", 1200, 1000, false, 2, false, 0},
        {"no markers", 1200, 1000, false, 0, false, 0},
        {"a misnumbered marker", 1200, 1000, false, 1, false, 1},
        {"cut short", 1200, 1000, false, 1, false, 2},
    };
    for (const Case& c : cases) {
        Bytes file = Reference(Picture(c.w, c.h, c.grey), c.restartRows, c.fullChroma);
        if (c.damage == 1) {
            // The tenth restart marker (after the stuffing-free SOS), numbered one too high.
            int seen = 0;
            for (std::size_t i = 600; i + 1 < file.size(); ++i)
                if (file[i] == 0xFF && file[i + 1] >= 0xD0 && file[i + 1] <= 0xD7 && ++seen == 10) {
                    file[i + 1] = std::uint8_t(0xD0 + (file[i + 1] - 0xD0 + 1) % 8);
                    break;
                }
            ASSERT_EQ(seen, 10);
        }
        if (c.damage == 2)
            file.resize(file.size() * 2 / 3);
        Bitmap bmp;
        const int r = LoadBitmapMemory(file.data(), file.size(), "jpg", bmp, nullptr, 0);
        if (c.damage == 2) {
            EXPECT_EQ(r, BITMAP_ERROR_TRUNCATED) << c.what;
            continue;
        }
        ASSERT_EQ(r, BITMAP_SUCCESS) << c.what;
        const codec_test::LibjpegDecoded want = codec_test::LibjpegDecode(file);
        ASSERT_TRUE(want.ok) << c.what;
        ASSERT_EQ(bmp.GetBitsPerPixel(), c.grey ? 8 : 24) << c.what;
        Bytes got;
        got.reserve(want.pixels.size());
        for (int y = 0; y < c.h; ++y) {
            const std::uint8_t* row = bmp.RowPtr(y);
            for (int x = 0; x < c.w; ++x)
                if (c.grey)
                    got.push_back(row[x]);
                else
                    got.insert(got.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        }
        EXPECT_TRUE(got == want.pixels) << c.what;
        EXPECT_EQ(bmp.GetXResolution(), 300) << c.what;
        EXPECT_EQ(bmp.GetYResolution(), 150) << c.what;
    }
}

} // namespace
