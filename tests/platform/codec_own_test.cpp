// The formats read by our own code or by an interpreter: MSP, MacPaint, CLP,
// CUT, EPS, WMF, and BMP/DIB files at every depth.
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
using codec_test::Bytes;
using codec_test::Load;
using crafted::P16;
using crafted::P32;

void ExpectCutsFail(const Bytes& b, const std::string& ext, std::size_t keepAtLeast = 1)
{
    for (std::size_t n : {keepAtLeast, b.size() / 3, b.size() / 2, b.size() - 1}) {
        if (n == 0 || n >= b.size())
            continue;
        Bitmap out;
        EXPECT_LT(LoadBitmapMemory(b.data(), n, ext, out, nullptr, 0), 0) << ext << " cut at " << n;
    }
}

// --- MSP -----------------------------------------------------------------

Bytes MspHeader(const char* key, int w, int h)
{
    Bytes b(key, key + 4);
    P16(b, unsigned(w));
    P16(b, unsigned(h));
    b.resize(32, 0);
    return b;
}

TEST(Msp, Version1RawRowsSetBitIsWhite)
{
    Bytes b = MspHeader("DanM", 10, 2);
    b.insert(b.end(), {0xF0, 0x00, 0x0F, 0xC0}); // row 0: 1111 0000 00, row 1: 0000 1111 11
    Bitmap bmp;
    ImageFileInfo info;
    ASSERT_EQ(Load(b, "msp", bmp, &info), BITMAP_SUCCESS);
    EXPECT_EQ(info.format, FILE_MSP);
    EXPECT_EQ(info.bitsPerPixel, 1);
    EXPECT_EQ(bmp.GetBitsPerPixel(), 1);
    EXPECT_EQ(bmp.GetPixelColor(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(bmp.GetPixelColor(0, 4), RGB(0, 0, 0));
    EXPECT_EQ(bmp.GetPixelColor(1, 3), RGB(0, 0, 0));
    EXPECT_EQ(bmp.GetPixelColor(1, 9), RGB(255, 255, 255));
    ExpectCutsFail(b, "msp");
}

TEST(Msp, Version2RunLengthRows)
{
    Bytes b = MspHeader("LinS", 16, 3);
    const Bytes row0 = {0, 2, 0xFF};        // run: 2 x FF (white)
    const Bytes row1 = {2, 0x00, 0xF0};     // literal: 00 F0
    P16(b, unsigned(row0.size()));
    P16(b, unsigned(row1.size()));
    P16(b, 0); // empty entry: a white row
    b.insert(b.end(), row0.begin(), row0.end());
    b.insert(b.end(), row1.begin(), row1.end());
    Bitmap bmp;
    ASSERT_EQ(Load(b, "msp", bmp), BITMAP_SUCCESS);
    EXPECT_EQ(bmp.GetPixelColor(0, 15), RGB(255, 255, 255));
    EXPECT_EQ(bmp.GetPixelColor(1, 7), RGB(0, 0, 0));
    EXPECT_EQ(bmp.GetPixelColor(1, 8), RGB(255, 255, 255));
    EXPECT_EQ(bmp.GetPixelColor(1, 12), RGB(0, 0, 0));
    EXPECT_EQ(bmp.GetPixelColor(2, 0), RGB(255, 255, 255));
    ExpectCutsFail(b, "msp");
    // A row length pointing past the end of the file.
    Bytes bad = b;
    bad[32] = 0xFF;
    Bitmap out;
    EXPECT_LT(Load(bad, "msp", out), 0);
}

// --- MacPaint ----------------------------------------------------------------

Bytes MacPaintBody()
{
    Bytes b(512, 0);
    for (int y = 0; y < 720; ++y) {
        if (y == 5) { // literal row: first byte 0x80 (leftmost pixel black), rest white
            b.push_back(71);
            b.push_back(0x80);
            b.insert(b.end(), 71, 0x00);
        } else {
            b.push_back(std::uint8_t(-71)); // 72 copies
            b.push_back(y < 360 ? 0xFF : 0x00);
        }
    }
    return b;
}

TEST(MacPaint, ReadsPlainAndMacBinaryWrapped)
{
    const Bytes plain = MacPaintBody();
    Bytes wrapped(128, 0);
    wrapped[1] = 4;
    std::memcpy(&wrapped[2], "pict", 4);
    std::memcpy(&wrapped[65], "PNTGMPNT", 8);
    wrapped.insert(wrapped.end(), plain.begin(), plain.end());
    for (const Bytes* b : {&plain, static_cast<const Bytes*>(&wrapped)}) {
        Bitmap bmp;
        ImageFileInfo info;
        ASSERT_EQ(Load(*b, "pntg", bmp, &info), BITMAP_SUCCESS);
        EXPECT_EQ(info.format, FILE_MAC);
        EXPECT_EQ(info.bitsPerPixel, 1);
        ASSERT_EQ(bmp.GetWidth(), 576);
        ASSERT_EQ(bmp.GetHeight(), 720);
        EXPECT_EQ(bmp.GetPixelColor(0, 0), RGB(0, 0, 0));       // set bit is black
        EXPECT_EQ(bmp.GetPixelColor(719, 575), RGB(255, 255, 255));
        EXPECT_EQ(bmp.GetPixelColor(5, 0), RGB(0, 0, 0));
        EXPECT_EQ(bmp.GetPixelColor(5, 1), RGB(255, 255, 255));
        EXPECT_TRUE(bmp.IsGrayScale());
    }
    ExpectCutsFail(plain, "pntg", 100);
    // The wrapped form is recognised by its header whatever the name.
    Bitmap bmp;
    EXPECT_EQ(Load(wrapped, "", bmp), BITMAP_SUCCESS);
}

// --- BMP / DIB ----------------------------------------------------------------

Bytes InfoHeader(int w, int h, int bits, std::uint32_t compression, std::uint32_t colors)
{
    Bytes b;
    P32(b, 40);
    P32(b, std::uint32_t(w));
    P32(b, std::uint32_t(h));
    P16(b, 1);
    P16(b, unsigned(bits));
    P32(b, compression);
    P32(b, 0);
    P32(b, 3780); // 96 dpi
    P32(b, 3780);
    P32(b, colors);
    P32(b, 0);
    return b;
}

Bytes FileOf(const Bytes& dib, std::uint32_t bitsOffsetInDib)
{
    Bytes b = {'B', 'M'};
    P32(b, std::uint32_t(14 + dib.size()));
    P32(b, 0);
    P32(b, 14 + bitsOffsetInDib);
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

TEST(Bmp, SixteenBitFileReportsSixteenAndKeepsColours)
{
    // 2 x 2, 5-5-5: red, green / blue, white; rows bottom-up, padded to 4 bytes.
    Bytes dib = InfoHeader(2, 2, 16, 0, 0);
    for (unsigned px : {0x001Fu, 0x7FFFu, 0x7C00u, 0x03E0u})
        P16(dib, px);
    Bitmap bmp;
    ImageFileInfo info;
    ASSERT_EQ(Load(FileOf(dib, 40), "bmp", bmp, &info), BITMAP_SUCCESS);
    EXPECT_EQ(info.bitsPerPixel, 16);
    EXPECT_EQ(bmp.GetBitsPerPixel(), 24); // deeper than 8 bits comes as the working form
    EXPECT_EQ(bmp.GetPixelColor(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(bmp.GetPixelColor(0, 1), RGB(0, 255, 0));
    EXPECT_EQ(bmp.GetPixelColor(1, 0), RGB(0, 0, 255));
    EXPECT_EQ(bmp.GetPixelColor(1, 1), RGB(255, 255, 255));
}

TEST(Bmp, BitFieldsAndThirtyTwoBit)
{
    // 5-6-5 with masks after the header.
    Bytes dib = InfoHeader(1, 1, 16, 3, 0);
    P32(dib, 0xF800);
    P32(dib, 0x07E0);
    P32(dib, 0x001F);
    P16(dib, 0x07E0);
    P16(dib, 0);
    Bitmap bmp;
    ASSERT_EQ(Load(FileOf(dib, 52), "bmp", bmp), BITMAP_SUCCESS);
    EXPECT_EQ(bmp.GetPixelColor(0, 0), RGB(0, 255, 0));

    Bytes d32 = InfoHeader(1, 1, 32, 0, 0);
    d32.insert(d32.end(), {10, 20, 30, 0});
    ImageFileInfo info;
    ASSERT_EQ(Load(FileOf(d32, 40), "bmp", bmp, &info), BITMAP_SUCCESS);
    EXPECT_EQ(info.bitsPerPixel, 32);
    EXPECT_EQ(bmp.GetPixelColor(0, 0), RGB(30, 20, 10));
}

TEST(Bmp, Rle8AndTopDown)
{
    // 4 x 2 RLE8: bottom row 3 x index 1 then index 0; top row absolute 1,0,1,0.
    Bytes dib = InfoHeader(4, 2, 8, 1, 2);
    dib.insert(dib.end(), {0, 0, 0, 0, 255, 255, 255, 0});
    dib.insert(dib.end(), {3, 1, 1, 0, 0, 0, 0, 4, 1, 0, 1, 0, 0, 1});
    Bitmap bmp;
    ASSERT_EQ(Load(FileOf(dib, 48), "bmp", bmp), BITMAP_SUCCESS);
    EXPECT_EQ(bmp.GetBitsPerPixel(), 8);
    EXPECT_EQ(bmp.GetPixelColor(1, 2), RGB(255, 255, 255));
    EXPECT_EQ(bmp.GetPixelColor(1, 3), RGB(0, 0, 0));
    EXPECT_EQ(bmp.GetPixelColor(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(bmp.GetPixelColor(0, 1), RGB(0, 0, 0));

    Bytes td = InfoHeader(1, -2, 24, 0, 0);
    td.insert(td.end(), {0, 0, 255, 0, 255, 0, 0, 0}); // top row red, then blue
    ASSERT_EQ(Load(td, "dib", bmp), BITMAP_SUCCESS);    // a packed DIB without file header
    EXPECT_EQ(bmp.GetPixelColor(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(bmp.GetPixelColor(1, 0), RGB(0, 0, 255));
}

TEST(Bmp, ShortOs2HeaderIsRead)
{
    // OS/2 2.x header cut to 16 bytes, 4-byte palette entries, 2 x 1 at 1 bit.
    Bytes dib;
    P32(dib, 16);
    P32(dib, 2);
    P32(dib, 1);
    P16(dib, 1);
    P16(dib, 1);
    dib.insert(dib.end(), {0, 0, 255, 0, 0, 255, 0, 0}); // red, green
    dib.insert(dib.end(), {0x40, 0, 0, 0});
    Bitmap bmp;
    ImageFileInfo info;
    ASSERT_EQ(Load(FileOf(dib, 24), "bmp", bmp, &info), BITMAP_SUCCESS);
    EXPECT_EQ(info.bitsPerPixel, 1);
    EXPECT_EQ(bmp.GetPixelColor(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(bmp.GetPixelColor(0, 1), RGB(0, 255, 0));
}

// A version 5 header (124 bytes) with bit fields: red, green, blue and alpha
// masks, then the pixels (one row, 16 or 32 bits each, padded to 4 bytes).
Bytes V5Bitfields(int w, int bits, const std::uint32_t (&masks)[4], const std::vector<std::uint32_t>& pixels)
{
    Bytes v5;
    P32(v5, 124);
    P32(v5, std::uint32_t(w));
    P32(v5, 1);
    P16(v5, 1);
    P16(v5, unsigned(bits));
    P32(v5, 3);
    v5.resize(40, 0);
    for (std::uint32_t m : masks)
        P32(v5, m);
    v5.resize(124, 0);
    for (std::uint32_t px : pixels)
        bits == 16 ? P16(v5, px) : P32(v5, px);
    v5.resize((v5.size() + 3) & ~std::size_t(3), 0);
    return v5;
}

// The alpha of a pixel shows over white: c * a + 255 * (1 - a), rounded.
int OverWhite(int c, int a) { return (c * a + 255 * (255 - a) + 127) / 255; }

TEST(Bmp, AlphaComesOnlyFromADeclaredMask)
{
    // Blue-green-red-alpha, plain (BI_RGB) 32 bits: the fourth byte is
    // padding whatever it holds (BMP Suite's rgb32fakealpha: non-zero
    // padding, pictured as the plain opaque picture).
    Bytes fake = InfoHeader(3, 1, 32, 0, 0);
    fake.insert(fake.end(), {0, 0, 255, 255, 0, 255, 0, 0, 255, 0, 0, 128});
    Bitmap bmp;
    ASSERT_EQ(Load(FileOf(fake, 40), "bmp", bmp), BITMAP_SUCCESS);
    EXPECT_EQ(bmp.GetPixelColor(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(bmp.GetPixelColor(0, 1), RGB(0, 255, 0));
    EXPECT_EQ(bmp.GetPixelColor(0, 2), RGB(0, 0, 255));

    struct Case {
        const char* what;
        int bits;
        std::uint32_t masks[4]; // red, green, blue, alpha
        std::uint32_t pixel;
        COLORREF want;
    } cases[] = {
        // BMP Suite rgba16-4444: a-r-g-b four bits each.
        {"4444 opaque orange", 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0xFF80, RGB(255, 136, 0)},
        {"4444 clear green", 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0x00F0, RGB(255, 255, 255)},
        {"4444 third-opaque blue", 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0x500F,
         RGB(OverWhite(0, 85), OverWhite(0, 85), 255)},
        // BMP Suite rgba16-1924: 4 alpha, 1 red, 2 blue, 9 green bits.
        {"1924 opaque white", 16, {0x0800, 0x01FF, 0x0600, 0xF000}, 0xFFFF, RGB(255, 255, 255)},
        {"1924 opaque red, half green, blue", 16, {0x0800, 0x01FF, 0x0600, 0xF000}, 0xF800 | 0x0200 | 256,
         RGB(255, (256 * 255 + 255) / 511, 85)},
        {"1924 clear red", 16, {0x0800, 0x01FF, 0x0600, 0xF000}, 0x0800, RGB(255, 255, 255)},
        {"1924 two-thirds red", 16, {0x0800, 0x01FF, 0x0600, 0xF000}, 0xA800,
         RGB(255, OverWhite(0, 170), OverWhite(0, 170))},
        // 32-bit bit fields with an alpha mask: still honoured.
        {"32 opaque red", 32, {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF}, 0x0000C8FF, RGB(200, 0, 0)},
        {"32 clear red", 32, {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF}, 0x0000C800, RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        // Beside an opaque black pixel, so the mask is seen to be in use.
        const std::uint32_t black = c.masks[3];
        const Bytes v5 = V5Bitfields(2, c.bits, c.masks, {c.pixel, black});
        ASSERT_EQ(Load(FileOf(v5, 124), "bmp", bmp), BITMAP_SUCCESS) << c.what;
        EXPECT_EQ(bmp.GetPixelColor(0, 0), c.want) << c.what;
        EXPECT_EQ(bmp.GetPixelColor(0, 1), RGB(0, 0, 0)) << c.what;
    }

    // A declared alpha mask that is zero everywhere is padding: opaque.
    const Bytes zero = V5Bitfields(1, 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, {0x00F0});
    ASSERT_EQ(Load(FileOf(zero, 124), "bmp", bmp), BITMAP_SUCCESS);
    EXPECT_EQ(bmp.GetPixelColor(0, 0), RGB(0, 255, 0));
}

// Runs and deltas that reach past the row or the picture: the pixels outside
// are dropped, the column never wraps (millions of full runs on one row once
// overflowed it into a write before the pixel buffer).
TEST(Bmp, RleRunsAndDeltasStayInsideThePicture)
{
    const Bytes pal = {0, 0, 0, 0, 255, 255, 255, 0};
    struct Case {
        const char* what;
        Bytes codes;
        int white[2][4]; // expected index per pixel, top row first
    } cases[] = {
        {"run longer than the row", {200, 1, 0, 0, 1, 0, 0, 1}, {{0, 0, 0, 0}, {1, 1, 1, 1}}},
        {"absolute run past the row end", {0, 6, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1}, {{0, 0, 0, 0}, {1, 1, 1, 1}}},
        {"delta past the row end, then a run", {0, 2, 250, 0, 3, 1, 0, 0, 2, 1, 0, 1},
         {{1, 1, 0, 0}, {0, 0, 0, 0}}},
        {"delta below the last row ends the picture", {2, 1, 0, 2, 0, 200, 2, 1}, {{0, 0, 0, 0}, {1, 1, 0, 0}}},
    };
    for (const Case& c : cases) {
        Bytes dib = InfoHeader(4, 2, 8, 1, 2);
        dib.insert(dib.end(), pal.begin(), pal.end());
        dib.insert(dib.end(), c.codes.begin(), c.codes.end());
        Bitmap bmp;
        ASSERT_EQ(Load(FileOf(dib, 48), "bmp", bmp), BITMAP_SUCCESS) << c.what;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(bmp.GetIndex(y, x), c.white[y][x]) << c.what << " at " << x << "," << y;
    }

    // 2^31 pixels on one row: 8.5 million full runs, then the end.
    Bytes dib = InfoHeader(3, 1, 8, 1, 2);
    dib.insert(dib.end(), pal.begin(), pal.end());
    const std::size_t runs = 8'500'000;
    dib.reserve(dib.size() + runs * 2 + 2);
    for (std::size_t i = 0; i < runs; ++i)
        dib.insert(dib.end(), {255, 1});
    dib.insert(dib.end(), {0, 1});
    Bitmap bmp;
    ASSERT_EQ(Load(FileOf(dib, 48), "bmp", bmp), BITMAP_SUCCESS);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(bmp.GetIndex(0, x), 1);
    // The same stream arrives as a clipboard DIB.
    Bitmap clip;
    EXPECT_EQ(clip.ConvertFromDIB(dib.data(), dib.size()), BITMAP_SUCCESS);
}

// --- CLP ----------------------------------------------------------------

TEST(Clp, TakesTheDibEntry)
{
    Bitmap src;
    src.Create(3, 2, 24);
    src.PutPixelColor(0, 0, RGB(1, 2, 3));
    src.PutPixelColor(1, 2, RGB(200, 100, 50));
    Bytes dib;
    ASSERT_EQ(src.ConvertToDIB(dib), BITMAP_SUCCESS);
    // Win 3.1 clipboard file: a text entry first, then the DIB.
    const Bytes text = {'h', 'i', 0};
    Bytes b;
    P16(b, 0xC350);
    P16(b, 2);
    const std::uint32_t dataStart = 4 + 2 * 89;
    auto entry = [&](unsigned fmt, std::uint32_t len, std::uint32_t off) {
        P16(b, fmt);
        P32(b, len);
        P32(b, off);
        b.insert(b.end(), 79, 0);
    };
    entry(1, std::uint32_t(text.size()), dataStart);
    entry(8, std::uint32_t(dib.size()), dataStart + std::uint32_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    b.insert(b.end(), dib.begin(), dib.end());
    Bitmap bmp;
    ImageFileInfo info;
    ASSERT_EQ(Load(b, "clp", bmp, &info), BITMAP_SUCCESS);
    EXPECT_EQ(info.format, FILE_CLP);
    EXPECT_EQ(info.bitsPerPixel, 24);
    EXPECT_TRUE(bmp == src);
    ExpectCutsFail(b, "clp");
    // No picture in it.
    Bytes textOnly(b.begin(), b.begin() + 4 + 89);
    textOnly[2] = 1;
    textOnly.insert(textOnly.end(), text.begin(), text.end());
    EXPECT_EQ(Load(textOnly, "clp", bmp), BITMAP_ERROR_NOT_SUPPORTED);
}

// --- CUT ------------------------------------------------------------------

TEST(Cut, WritesPictureAndPaletteThatImageMagickReads)
{
    Bitmap src;
    src.Create(6, 3, 24);
    src.Fill(RGB(10, 20, 30));
    for (int x = 0; x < 6; ++x)
        src.PutPixelColor(1, x, x % 2 ? RGB(250, 0, 0) : RGB(0, 250, 0));
    const fs::path path = scratch::Folder() / "pic.cut";
    ASSERT_EQ(SaveBitmapFile(path.string(), src, FILE_CUT, 8, 0), BITMAP_SUCCESS);
    ASSERT_TRUE(fs::exists(scratch::Folder() / "pic.pal"));
    Bitmap back;
    ASSERT_EQ(LoadBitmapFile(path.string(), back, nullptr, 24), BITMAP_SUCCESS);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(back.GetPixelColor(y, x), src.GetPixelColor(y, x));
    // Another reader agrees on the colours.
    if (std::system("command -v convert-im6.q16 >/dev/null 2>&1") == 0) {
        const fs::path bmp = scratch::Folder() / "pic-im.bmp";
        const std::string cmd = "convert-im6.q16 '" + path.string() + "' -type TrueColor 'bmp3:" + bmp.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_EQ(LoadBitmapFile(bmp.string(), back, nullptr, 24), BITMAP_SUCCESS);
        EXPECT_TRUE(back == src);
    }
    // Without its palette the indices read as grey levels.
    fs::remove(scratch::Folder() / "pic.pal");
    ImageFileInfo info;
    ASSERT_EQ(LoadBitmapFile(path.string(), back, &info, 0), BITMAP_SUCCESS);
    EXPECT_TRUE(info.grayscale);
}

TEST(Cut, PaletteThatCannotBeWrittenFailsTheSaveAndLeavesNoTemporaries)
{
    const fs::path dir = scratch::Folder() / "cut-blocked";
    fs::create_directories(dir / "pic.pal"); // a folder where the palette file would go
    Bitmap src;
    src.Create(4, 2, 8);
    EXPECT_EQ(SaveBitmapFile((dir / "pic.cut").string(), src, FILE_CUT, 8, 0), BITMAP_ERROR_FILE_WRITE);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_TRUE(e.path().filename() == "pic.pal" || e.path().filename() == "pic.cut") << e.path();

    // The run-length rows reach the reader whole for every kind of row.
    Bitmap rows;
    rows.Create(300, 4, 8);
    for (int x = 0; x < 300; ++x) {
        rows.SetIndex(0, x, x % 256);               // all literals, longer than one count
        rows.SetIndex(1, x, 7);                     // one long run
        rows.SetIndex(2, x, (x / 3) % 2 ? 1 : 2);   // runs of exactly three
        rows.SetIndex(3, x, x % 5 < 2 ? 9 : x % 256); // pairs among literals
    }
    const fs::path ok = scratch::Folder() / "rows.cut";
    ASSERT_EQ(SaveBitmapFile(ok.string(), rows, FILE_CUT, 8, 0), BITMAP_SUCCESS);
    Bitmap back;
    ASSERT_EQ(LoadBitmapFile(ok.string(), back, nullptr, 0), BITMAP_SUCCESS);
    EXPECT_TRUE(SamePixels(back, rows));
}

// --- EPS ----------------------------------------------------------------

const char kEps[] = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 40 20\n"
                    "1 0 0 setrgbcolor 0 0 20 20 rectfill\n0 0 1 setrgbcolor 20 0 20 20 rectfill\nshowpage\n";

TEST(Eps, RendersAtItsBoundingBox)
{
    const Bytes b(kEps, kEps + sizeof kEps - 1);
    Bitmap bmp;
    ImageFileInfo info;
    ASSERT_EQ(Load(b, "eps", bmp, &info), BITMAP_SUCCESS);
    EXPECT_EQ(info.format, FILE_EPS);
    EXPECT_EQ(bmp.GetWidth(), 40);
    EXPECT_EQ(bmp.GetHeight(), 20);
    EXPECT_EQ(bmp.GetPixelColor(10, 5), RGB(255, 0, 0));
    EXPECT_EQ(bmp.GetPixelColor(10, 30), RGB(0, 0, 255));
}

TEST(Eps, RunsSafelyAndRefusesHugeOrBrokenFiles)
{
    const fs::path victim = scratch::Folder() / "victim.txt";
    crafted::WriteBytes(victim.string(), {'x'});
    const std::string ps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n(" + victim.string() +
                           ") deletefile\n0 0 10 10 rectfill showpage\n";
    Bitmap bmp;
    Load(Bytes(ps.begin(), ps.end()), "eps", bmp);
    EXPECT_TRUE(fs::exists(victim)) << "the interpreter deleted a file";

    const std::string huge = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 90000 90000\nshowpage\n";
    EXPECT_EQ(Load(Bytes(huge.begin(), huge.end()), "eps", bmp), BITMAP_ERROR_TOO_LARGE);
    const std::string nobox = "%!PS-Adobe-3.0 EPSF-3.0\nshowpage\n";
    EXPECT_LT(Load(Bytes(nobox.begin(), nobox.end()), "eps", bmp), 0);
}

TEST(Eps, DosEpsFallsBackToItsTiffPreview)
{
    Bitmap preview;
    preview.Create(4, 3, 24);
    preview.Fill(RGB(0, 200, 0));
    const fs::path tif = scratch::Folder() / "preview.tif";
    ASSERT_EQ(SaveBitmapFile(tif.string(), preview, FILE_TIF, 24, 0), BITMAP_SUCCESS);
    std::ifstream f(tif, std::ios::binary);
    const Bytes tiff{std::istreambuf_iterator<char>(f), {}};
    const std::string ps = "%!PS-Adobe-3.0 EPSF-3.0\nthis is not postscript\n"; // no bounding box
    Bytes b = {0xC5, 0xD0, 0xD3, 0xC6};
    P32(b, 30);
    P32(b, std::uint32_t(ps.size()));
    P32(b, 0);
    P32(b, 0);
    P32(b, std::uint32_t(30 + ps.size()));
    P32(b, std::uint32_t(tiff.size()));
    P16(b, 0xFFFF);
    b.insert(b.end(), ps.begin(), ps.end());
    b.insert(b.end(), tiff.begin(), tiff.end());
    Bitmap bmp;
    ASSERT_EQ(Load(b, "eps", bmp), BITMAP_SUCCESS);
    EXPECT_EQ(bmp.GetWidth(), 4);
    EXPECT_EQ(bmp.GetPixelColor(2, 3), RGB(0, 200, 0));
}

TEST(Eps, PreviewThatPointsBackAtTheFileIsRefused)
{
    // A 32-byte DOS EPS whose preview (and PostScript) is the file itself,
    // and one whose preview is another DOS EPS.
    Bytes self = {0xC5, 0xD0, 0xD3, 0xC6};
    P32(self, 0);
    P32(self, 32);
    P32(self, 0);
    P32(self, 0);
    P32(self, 0);
    P32(self, 32);
    P16(self, 0xFFFF);
    P16(self, 0);
    ASSERT_EQ(self.size(), 32u);
    Bitmap bmp;
    EXPECT_LT(Load(self, "eps", bmp), 0);

    Bytes outer = {0xC5, 0xD0, 0xD3, 0xC6};
    P32(outer, 0);
    P32(outer, 0);
    P32(outer, 0);
    P32(outer, 0);
    P32(outer, 32);
    P32(outer, 32);
    P16(outer, 0xFFFF);
    P16(outer, 0);
    outer.insert(outer.end(), self.begin(), self.end());
    EXPECT_LT(Load(outer, "eps", bmp), 0);
}

// --- WMF ----------------------------------------------------------------

TEST(Wmf, PlaceableMetafileRendersAt96Dpi)
{
    Bytes b;
    P32(b, 0x9AC6CDD7);
    P16(b, 0);
    for (unsigned v : {0u, 0u, 96u, 48u})
        P16(b, v); // box: one inch by half an inch
    P16(b, 96);    // units per inch
    P32(b, 0);
    unsigned sum = 0;
    for (std::size_t i = 0; i < 20; i += 2)
        sum ^= unsigned(b[i] | (b[i + 1] << 8));
    P16(b, sum);
    Bytes rec;
    auto record = [&](unsigned fn, std::initializer_list<unsigned> params) {
        P32(rec, std::uint32_t(3 + params.size()));
        P16(rec, fn);
        for (unsigned p : params)
            P16(rec, p);
    };
    record(0x020B, {0, 0});                  // SetWindowOrg
    record(0x020C, {48, 96});                // SetWindowExt
    record(0x02FC, {0, 0x00FF, 0x0000, 0});  // CreateBrushIndirect: solid red
    record(0x012D, {0});                     // SelectObject
    record(0x02FA, {5, 0, 0, 0, 0});         // CreatePenIndirect: null pen
    record(0x012D, {1});
    record(0x041B, {48, 96, 0, 0});          // Rectangle
    record(0x0000, {});
    Bytes meta;
    P16(meta, 1);
    P16(meta, 9);
    P16(meta, 0x0300);
    P32(meta, std::uint32_t((18 + rec.size()) / 2));
    P16(meta, 2);
    P32(meta, 8);
    P16(meta, 0);
    b.insert(b.end(), meta.begin(), meta.end());
    b.insert(b.end(), rec.begin(), rec.end());
    Bitmap bmp;
    ImageFileInfo info;
    ASSERT_EQ(Load(b, "wmf", bmp, &info), BITMAP_SUCCESS);
    EXPECT_EQ(info.format, FILE_WMF);
    EXPECT_EQ(bmp.GetWidth(), 96);
    EXPECT_EQ(bmp.GetHeight(), 48);
    EXPECT_EQ(bmp.GetPixelColor(24, 48), RGB(255, 0, 0));
    ExpectCutsFail(b, "wmf", 10);
}

} // namespace
