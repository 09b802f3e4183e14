// PNG files of every kind the format allows, written here with libpng:
// interlaced and 16-bit samples, low-depth grey and palettes, gamma, and
// broken files that must be refused.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/codecs.h"
#include "platform/codecs_internal.h"
#include "platform/parallel_rows.h"
#include "platform/random.h"
#include "codec_test_util.h"

namespace {

using codec_test::Bytes;
using codec_test::Load;

// WritePng turns these settings into a file in memory. An empty vector, a zero gamma or a zero
// filter leaves out the matching libpng call. The default 13 x 11 is no multiple of 8 either way,
// so 1-bit rows end inside a byte and interlacing passes come out uneven.
struct PngSpec {
    int width = 13, height = 11;
    int type = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    bool interlaced = false;
    double gamma = 0;                  // gAMA value, 0 = none
    std::vector<png_color> palette;    // for palette files
    std::vector<png_byte> paletteAlpha;
    bool greyTransparent = false;      // tRNS: grey 0 is transparent
    int filter = 0;                    // one PNG_FILTER_* for every row, 0 = libpng's choice
};

// libpng hands over encoded bytes through this callback. The io pointer is the Bytes object that
// WritePng passed to png_set_write_fn, so that object must outlive the write struct.
void Append(png_structp png, png_bytep p, png_size_t n)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), p, p + n);
}

// Grey and palette files both fall to the default: one stored sample a pixel, a level in the first
// and a table index in the second.
int Channels(int type)
{
    switch (type) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    default: return 1;
    }
}

// sample(x, y, channel) gives each stored sample at the file's depth.
Bytes WritePng(const PngSpec& s, const std::function<unsigned(int, int, int)>& sample)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng reports an error by jumping back here. The write struct
    // is freed, the running test is marked failed and the caller gets an empty file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test file";
        return {};
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.depth, s.type,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
    if (!s.paletteAlpha.empty())
        png_set_tRNS(png, info, s.paletteAlpha.data(), int(s.paletteAlpha.size()), nullptr);
    if (s.greyTransparent) {
        // A zeroed colour has grey level 0, so pixels whose stored sample is exactly 0 become
        // transparent.
        png_color_16 t{};
        png_set_tRNS(png, info, nullptr, 0, &t);
    }
    if (s.gamma > 0)
        png_set_gAMA(png, info, s.gamma);
    // A single filter flag leaves libpng no choice between rows. The compression buffer bounds the
    // size of an IDAT chunk, so with 97 bytes the compressed data of one picture runs across many
    // chunk borders. Both settings must be made before the first row is written.
    if (s.filter) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, s.filter);
        png_set_compression_buffer_size(png, 97); // many small IDAT chunks
    }
    png_write_info(png, info);
    // Pack each row at the file's depth (big-endian 16-bit, MSB-first bits).
    const int ch = Channels(s.type);
    // Rounded up to whole bytes: 13 samples of 1 bit take (13 + 7) / 8 = 2 bytes, 13 of 4 bits
    // take (52 + 7) / 8 = 7.
    const std::size_t rowBytes = (std::size_t(s.width) * ch * s.depth + 7) / 8;
    // The zero fill matters below 8 bits, where samples are OR-ed into their byte. The outer
    // vector has its full size from the start, so the row pointers collected below stay valid.
    std::vector<Bytes> rows(std::size_t(s.height), Bytes(rowBytes, 0));
    std::vector<png_bytep> ptrs;
    for (int y = 0; y < s.height; ++y) {
        Bytes& row = rows[std::size_t(y)];
        for (int x = 0; x < s.width; ++x)
            for (int c = 0; c < ch; ++c) {
                const unsigned v = sample(x, y, c);
                const std::size_t i = std::size_t(x) * ch + std::size_t(c);
                if (s.depth == 16) {
                    // High byte first, as PNG stores 16-bit samples: 0x1234 becomes 0x12, 0x34.
                    row[2 * i] = std::uint8_t(v >> 8);
                    row[2 * i + 1] = std::uint8_t(v);
                } else if (s.depth == 8) {
                    row[i] = std::uint8_t(v);
                } else {
                    // The leftmost sample takes the highest bits. At depth 2, sample 5 starts at
                    // bit 10, which is byte 1 with a shift of 8 - 2 - 2 = 4, so it fills bits 5
                    // and 4. The value must fit the depth, or it would spill into its neighbours.
                    const std::size_t bit = i * std::size_t(s.depth);
                    row[bit / 8] |= std::uint8_t(v << (8 - s.depth - bit % 8));
                }
            }
        ptrs.push_back(row.data());
    }
    // For an interlaced file libpng goes over the whole picture once a pass, which is why the rows
    // are all packed beforehand instead of being written one at a time.
    png_write_image(png, ptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Rounds to the nearest level instead of dropping the low byte: 0x00FF gives (255 * 255 + 32767) /
// 65535 = 1, where its high byte alone would give 0. The largest product, 65535 * 255, still fits
// 32 bits.
unsigned To8(unsigned v16) { return (v16 * 255 + 32767) / 65535; }

// A step in x moves the 8-bit result by about 16 levels, a step in y by about 7 and a step in
// channel by about 78, wrapping at 65536. A pixel or channel read from the neighbouring place
// therefore shows as a wrong colour.
unsigned Sample16(int x, int y, int c) { return unsigned(x * 4099 + y * 1777 + c * 20011 + 0x1234) & 0xFFFF; }

struct SixteenBitCase {
    const char* what;
    int type;
    bool interlaced;
};

// Every pixel, not a sample of them: interlacing misplaced about half.
TEST(Png, SixteenBitFilesInterlacedOrNotScaleEverySampleToEightBits)
{
    const SixteenBitCase cases[] = {
        {"rgb", PNG_COLOR_TYPE_RGB, false},      {"rgb interlaced", PNG_COLOR_TYPE_RGB, true},
        {"grey interlaced", PNG_COLOR_TYPE_GRAY, true},
        {"opaque rgba interlaced", PNG_COLOR_TYPE_RGB_ALPHA, true},
        {"opaque grey+alpha interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, true},
    };
    for (const SixteenBitCase& c : cases) {
        PngSpec s;
        // Neither 37 nor 29 is a multiple of 8, so the 8 x 8 interlacing pattern is cut off at the
        // right and bottom edges.
        s.width = 37;
        s.height = 29;
        s.type = c.type;
        s.depth = 16;
        s.interlaced = c.interlaced;
        const int ch = Channels(c.type);
        // Two and four channels are the kinds with alpha, which is stored last. It is written as
        // 0xFFFF, fully opaque, so that blending leaves the colours alone and To8 by itself
        // predicts the result.
        const bool alpha = ch == 2 || ch == 4;
        const Bytes file = WritePng(s, [&](int x, int y, int k) {
            return alpha && k == ch - 1 ? 0xFFFFu : Sample16(x, y, k);
        });
        Bitmap bmp;
        ASSERT_EQ(Load(file, "png", bmp), BITMAP_SUCCESS) << c.what;
        ASSERT_EQ(bmp.GetWidth(), 37);
        int wrong = 0;
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 37; ++x) {
                const COLORREF got = bmp.GetPixelColor(y, x);
                const bool grey = ch <= 2;
                const unsigned r = To8(Sample16(x, y, 0));
                const unsigned g = grey ? r : To8(Sample16(x, y, 1));
                const unsigned b = grey ? r : To8(Sample16(x, y, 2));
                // Counts every wrong pixel but prints the first three, as a misplaced pass would
                // otherwise give hundreds of messages. The total is checked after the loops.
                if (got != RGB(r, g, b) && ++wrong < 4)
                    ADD_FAILURE() << c.what << " at " << x << "," << y << ": " << std::hex << got << " for "
                                  << RGB(r, g, b);
            }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST(Png, LowDepthGreyAndPalettesKeepTheirLevelsAndIndices)
{
    for (int depth : {1, 2, 4, 8}) {
        for (bool interlaced : {false, true}) {
            // The highest value the depth can hold: 1, 3, 15 or 255. It is also the divisor that
            // stretches grey levels to 0..255.
            const unsigned top = (1u << depth) - 1;
            PngSpec s;
            s.type = PNG_COLOR_TYPE_GRAY;
            s.depth = depth;
            s.interlaced = interlaced;
            // Runs through the levels along a row and shifts by three from row to row. The sum
            // reaches 12 + 3 * 10 = 42, so every level occurs up to depth 4, and levels 0 to 42 at
            // depth 8.
            const auto level = [&](int x, int y, int) { return unsigned(x + 3 * y) % (top + 1); };
            Bitmap bmp;
            ImageFileInfo info;
            ASSERT_EQ(Load(WritePng(s, level), "png", bmp, &info), BITMAP_SUCCESS) << "grey " << depth;
            EXPECT_TRUE(info.grayscale);
            // Grey of 2 and 4 bits is expected to open as 8-bit, while 1-bit grey stays 1-bit.
            EXPECT_EQ(bmp.GetBitsPerPixel(), depth == 1 ? 1 : 8) << depth;
            for (int y = 0; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x) {
                    // Exact, with no rounding, because 255 is divisible by 1, 3, 15 and 255. At
                    // depth 2 the levels become 0, 85, 170 and 255.
                    const unsigned v = level(x, y, 0) * 255 / top;
                    ASSERT_EQ(bmp.GetPixelColor(y, x), RGB(v, v, v)) << "grey " << depth << " at " << x << "," << y;
                }

            // Copies size, depth and interlacing, so the same sample values now serve as indices
            // into a table.
            PngSpec p = s;
            p.type = PNG_COLOR_TYPE_PALETTE;
            // The table is filled to the full 2^depth entries, so no index lacks a colour. Red and
            // blue wrap at 256, but green falls by one an entry, which keeps all the entries
            // distinct.
            for (unsigned i = 0; i <= top; ++i)
                p.palette.push_back(png_color{png_byte(i * 37), png_byte(255 - i), png_byte(i * 5)});
            ASSERT_EQ(Load(WritePng(p, level), "png", bmp, &info), BITMAP_SUCCESS) << "palette " << depth;
            // A 2-bit palette file is expected as a 4-bit bitmap with its indices unchanged; the
            // other depths are kept. The colour count still follows the file, so 2-bit files
            // report 4 colours, not 16.
            EXPECT_EQ(bmp.GetBitsPerPixel(), depth == 2 ? 4 : depth) << depth;
            EXPECT_EQ(info.paletteColors, int(top + 1));
            for (int y = 0; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x) {
                    ASSERT_EQ(bmp.GetIndex(y, x), int(level(x, y, 0))) << "palette " << depth;
                    const png_color& e = p.palette[level(x, y, 0)];
                    ASSERT_EQ(bmp.GetPixelColor(y, x), RGB(e.red, e.green, e.blue));
                }
        }
    }
}

TEST(Png, TransparencyShowsOverWhite)
{
    PngSpec p;
    p.type = PNG_COLOR_TYPE_PALETTE;
    p.depth = 4;
    p.interlaced = true;
    p.palette = {{10, 20, 30}, {200, 100, 0}};
    p.paletteAlpha = {0, 255};
    Bitmap bmp;
    ASSERT_EQ(Load(WritePng(p, [](int x, int, int) { return unsigned(x & 1); }), "png", bmp), BITMAP_SUCCESS);
    // GetPixelColor takes the row first, then the column. Column 0 has index 0, whose alpha is 0,
    // so white shows instead of the stored 10, 20, 30. Column 1 is opaque and keeps its colour.
    EXPECT_EQ(bmp.GetPixelColor(3, 0), RGB(255, 255, 255));
    EXPECT_EQ(bmp.GetPixelColor(3, 1), RGB(200, 100, 0));

    PngSpec g;
    g.type = PNG_COLOR_TYPE_GRAY;
    g.depth = 16;
    g.interlaced = true;
    g.greyTransparent = true;
    // 0x4040 is 64 * 257, so it scales to exactly 64 at 8 bits. The 0 samples match the tRNS level
    // and turn white.
    ASSERT_EQ(Load(WritePng(g, [](int x, int, int) { return x & 1 ? 0x4040u : 0u; }), "png", bmp), BITMAP_SUCCESS);
    EXPECT_EQ(bmp.GetPixelColor(5, 0), RGB(255, 255, 255));
    EXPECT_EQ(bmp.GetPixelColor(5, 1), RGB(64, 64, 64));

    PngSpec a;
    a.type = PNG_COLOR_TYPE_RGB_ALPHA;
    ASSERT_EQ(Load(WritePng(a, [](int x, int, int c) { return c == 3 ? (x & 1 ? 255u : 0u) : 90u; }), "png", bmp),
              BITMAP_SUCCESS);
    EXPECT_EQ(bmp.GetPixelColor(2, 0), RGB(255, 255, 255));
    EXPECT_EQ(bmp.GetPixelColor(2, 1), RGB(90, 90, 90));

    // Half-transparent black shows the same mid grey from a table entry as
    // from an alpha pixel.
    PngSpec h;
    h.type = PNG_COLOR_TYPE_PALETTE;
    h.palette = {{0, 0, 0}, {200, 0, 0}};
    // The alpha list may be shorter than the palette; entries beyond it are opaque. Entry 1
    // therefore stays pure 200, 0, 0.
    h.paletteAlpha = {128};
    ASSERT_EQ(Load(WritePng(h, [](int x, int, int) { return unsigned(x & 1); }), "png", bmp), BITMAP_SUCCESS);
    // Black at alpha 128 over white leaves 255 * (255 - 128) / 255 = 127. The RGBA file loaded
    // below must reach the same value by way of its alpha channel.
    EXPECT_EQ(bmp.GetPixelColor(1, 0), RGB(127, 127, 127));
    EXPECT_EQ(bmp.GetPixelColor(1, 1), RGB(200, 0, 0));
    ASSERT_EQ(Load(WritePng(a, [](int, int, int c) { return c == 3 ? 128u : 0u; }), "png", bmp), BITMAP_SUCCESS);
    EXPECT_EQ(bmp.GetPixelColor(1, 0), RGB(127, 127, 127));
}

// Samples stored for another gamma are shown as the screen (sRGB) needs them.
TEST(Png, GammaAsTheFileSays)
{
    // The exponent is 1 / (fileGamma * 2.2). A file at 1 / 2.2 already suits the screen and one
    // without a gAMA chunk is taken as it is, so both have exponent 1. For linear samples (gamma
    // 1.0), a stored 55 should show as 255 * (55 / 255) ^ (1 / 2.2), about 127.
    struct Case {
        double fileGamma;
        double exponent; // screen value = 255 * (v / 255) ^ exponent
    } cases[] = {{0, 1.0}, {1 / 2.2, 1.0}, {1.0, 1 / 2.2}, {1 / 1.6, 1.6 / 2.2}};
    for (const Case& c : cases) {
        PngSpec s;
        s.type = PNG_COLOR_TYPE_GRAY;
        // One row holding every 8-bit level once, so the column number is also the stored sample.
        s.width = 256;
        s.height = 1;
        s.gamma = c.fileGamma;
        Bitmap bmp;
        ASSERT_EQ(Load(WritePng(s, [](int x, int, int) { return unsigned(x); }), "png", bmp), BITMAP_SUCCESS);
        for (int x = 0; x < 256; x += 5) {
            const double want = 255 * std::pow(x / 255.0, c.exponent);
            // The allowance of 1.5 covers rounding to whole levels, including a correction made
            // through a table or in more than one step.
            EXPECT_NEAR(double(GetRValue(bmp.GetPixelColor(0, x))), want, 1.5)
                << "gamma " << c.fileGamma << " at " << x;
        }
    }
}

// --- broken files ----------------------------------------------------------

void PutChunk(Bytes& b, const char* tag, const Bytes& body, std::uint32_t claimedLength)
{
    // The length field takes the claimed value, big-endian, whatever the body's real size. This
    // lets a chunk of three bytes announce 0x40000000.
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(std::uint8_t(claimedLength >> s));
    const std::size_t start = b.size();
    b.insert(b.end(), tag, tag + 4);
    b.insert(b.end(), body.begin(), body.end());
    // A PNG chunk's CRC covers its tag and body but not its length. It is computed over the bytes
    // really present, so the claimed length is the part of the chunk that can be false.
    const std::uint32_t crc = std::uint32_t(crc32(0, b.data() + start, unsigned(b.size() - start)));
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(std::uint8_t(crc >> s));
}

TEST(Png, BrokenFilesAreRefusedQuickly)
{
    PngSpec s;
    const Bytes good = WritePng(s, [](int x, int y, int c) { return unsigned(x * 9 + y * 5 + c * 70); });
    Bitmap bmp;
    // The undamaged file must open first; otherwise the refusals below could have some other cause
    // than the damage.
    ASSERT_EQ(Load(good, "png", bmp), BITMAP_SUCCESS);
    const Bytes ihdr(good.begin() + 8, good.begin() + 33); // signature, then IHDR as written

    struct Case {
        const char* what;
        Bytes file;
    };
    std::vector<Case> cases;
    // Text and suggested-palette chunks that claim 1 and 2 GiB in a tiny file.
    for (const char* tag : {"tEXt", "sPLT", "zTXt", "iCCP"})
        for (std::uint32_t claim : {0x40000000u, 0x7FFFFFF0u}) {
            // The first 33 bytes are the 8-byte signature and the whole IHDR chunk: 4 for length,
            // 4 for tag, 13 for body and 4 for CRC. The new chunk thus follows a valid header.
            Bytes b(good.begin(), good.begin() + 33);
            PutChunk(b, tag, {'a', 0, 'b'}, claim);
            cases.push_back({tag, b});
        }
    {
        Bytes b = good;
        // IEND takes the last 12 bytes and the CRC of the IDAT the 4 before them, so 20 from the
        // end is the fourth-last byte of the compressed data.
        b[good.size() - 20] ^= 0x55; // inside the last IDAT: its CRC no longer matches
        cases.push_back({"bad IDAT CRC", b});
    }
    {
        Bytes b(good.begin(), good.begin() + 33);
        PutChunk(b, "IEND", {}, 0);
        cases.push_back({"no IDAT", b});
    }
    // A 16-bit palette and 3-bit grey are combinations PNG does not allow; colour types 1 and 5 do
    // not exist.
    for (auto [depth, type] : {std::pair{16, 3}, {3, 0}, {8, 1}, {8, 5}}) {
        Bytes b = good;
        // The IHDR body starts at byte 16 with 4 bytes of width and 4 of height, which puts depth
        // at 24 and colour type at 25.
        b[24] = std::uint8_t(depth);
        b[25] = std::uint8_t(type);
        // Covers the 4-byte tag and the 13-byte body from byte 12 on; the result goes to bytes 29
        // to 32. With a matching CRC, the refusal has to come from the values themselves.
        const std::uint32_t crc = std::uint32_t(crc32(0, b.data() + 12, 17));
        for (int i = 0; i < 4; ++i)
            b[29 + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
        cases.push_back({"bad depth or colour type", b});
    }
    cases.push_back({"cut in the pixels", Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))});
    cases.push_back({"signature only", Bytes(good.begin(), good.begin() + 8)});
    {
        Bytes b = good;
        b[1] = 'Q';
        cases.push_back({"bad signature", b});
    }
    // Any negative code counts as a refusal here. DamagedWrittenFilesKeepTheirErrors is the test
    // that pins exact codes.
    for (const Case& c : cases)
        EXPECT_LT(Load(c.file, "png", bmp), 0) << c.what;
}

// A chunk longer than the whole file is refused by the header probe, before
// the decoder would allocate and clear the gigabytes it claims.
TEST(Png, ProbeRefusesChunksLongerThanTheFile)
{
    PngSpec s;
    const Bytes good = WritePng(s, [](int x, int, int) { return unsigned(x); });
    const auto path = scratch::Folder() / "long-chunk.png";
    // The smallest claim is just the length of the intact file, already too much for a chunk that
    // starts at byte 33. The largest would wrap in 32-bit sums: 33 + 12 + 0xFFFFFFF0 comes to 29,
    // which looks as if it were inside the file.
    for (std::uint32_t claim : {std::uint32_t(good.size()), 0x40000000u, 0x7FFFFFF0u, 0xFFFFFFF0u}) {
        Bytes b(good.begin(), good.begin() + 33);
        PutChunk(b, "tEXt", {'a', 0, 'b'}, claim);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the probe opens it. Opening it again replaces the previous contents.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        ImageFileInfo info;
        EXPECT_EQ(ProbeBitmapFile(path.string(), info), BITMAP_ERROR_TRUNCATED) << claim;
    }
    ImageFileInfo info;
    // The intact file goes through the same path, showing that the probe does not refuse
    // everything.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(good.data()), std::streamsize(good.size()));
    EXPECT_EQ(ProbeBitmapFile(path.string(), info), BITMAP_SUCCESS);
}

// --- read back --------------------------------------------------------------

// Each filter type alone, on every kind the reader takes its own way with
// (8-bit grey, palette and RGB), split over many IDAT chunks.
TEST(Png, EveryFilterTypeReadsBackExactly)
{
    struct Kind {
        const char* what;
        int type;
        double gamma;
    } kinds[] = {{"grey", PNG_COLOR_TYPE_GRAY, 0},
                 {"palette", PNG_COLOR_TYPE_PALETTE, 0},
                 {"rgb", PNG_COLOR_TYPE_RGB, 0},
                 {"rgb, sRGB gamma", PNG_COLOR_TYPE_RGB, 1 / 2.2}};
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};
    // The product term keeps the rows from being a plain slope, so the filters leave remainders
    // that vary. Results cover the byte range, which is why the palette files below get all 256
    // entries.
    const auto sample = [](int x, int y, int c) { return unsigned(x * 131 + y * 71 + c * 97 + (x * y) % 13) & 0xFF; };
    for (const Kind& k : kinds)
        for (int filter : filters) {
            PngSpec s;
            s.width = 37;
            s.height = 9;
            s.type = k.type;
            s.gamma = k.gamma;
            s.filter = filter;
            if (k.type == PNG_COLOR_TYPE_PALETTE)
                for (int i = 0; i < 256; ++i)
                    s.palette.push_back(png_color{png_byte(i), png_byte(255 - i), png_byte(i * 7)});
            Bitmap bmp;
            ASSERT_EQ(Load(WritePng(s, sample), "png", bmp), BITMAP_SUCCESS) << k.what << " filter " << filter;
            for (int y = 0; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x) {
                    const unsigned v = sample(x, y, 0);
                    // The expected palette colour repeats the table's formula, with blue wrapped
                    // to a byte: index 40 gives 280 & 0xFF = 24. The gamma of 1 / 2.2 must leave
                    // RGB samples untouched, so both RGB kinds share one expectation.
                    const COLORREF want = k.type == PNG_COLOR_TYPE_GRAY      ? RGB(v, v, v)
                                          : k.type == PNG_COLOR_TYPE_PALETTE ? RGB(v, 255 - v, v * 7 & 0xFF)
                                                                             : RGB(v, sample(x, y, 1), sample(x, y, 2));
                    ASSERT_EQ(bmp.GetPixelColor(y, x), want) << k.what << " filter " << filter << " at " << x << "," << y;
                }
        }
}

// --- our writer ---------------------------------------------------------------

Bitmap PhotoLike(int w, int h, int bits)
{
    Bitmap b;
    std::vector<RGBQUAD> pal;
    // The depth condition leaves the palette empty for 24-bit pictures. Indexed ones get all
    // 2^bits entries, so any byte put into a row below is made of valid indices.
    for (int i = 0; i < (1 << bits) && bits <= 8; ++i)
        pal.push_back(RGBQUAD{std::uint8_t(i * 3), std::uint8_t(255 - i), std::uint8_t(i * 11), 0});
    // An EXPECT, because gtest's ASSERT macros return without a value and so cannot be used in a
    // function that returns a Bitmap.
    EXPECT_EQ(b.Create(w, h, bits, pal.data(), int(pal.size())), BITMAP_SUCCESS);
    RandomGenerator rng(11);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = b.RowPtr(y);
        // A slope along the row plus noise of 0 to 31, which keeps the data from compressing to
        // almost nothing. It fills whole bytes, so at 1 and 4 bits the unused bits at a row's end
        // hold noise as well.
        for (int i = 0; i < b.GetBytesPerLine(); ++i)
            row[i] = std::uint8_t((i * 255 / (3 * w) + y / 7 + (rng.Next() & 31)) & 0xFF);
    }
    return b;
}

// libpng's own reading of a file: samples as stored (indices one a byte) and
// the warnings it gave.
struct LibpngView {
    // Stays false unless ReadWithLibpng gets through the end chunk; the rows may be partly filled
    // in that case.
    bool ok = false;
    int warnings = 0;
    int channels = 0;
    std::vector<Bytes> rows;
};

// The error pointer is the warnings counter given to png_create_read_struct. Having a handler also
// replaces libpng's default printing of warnings.
void CountWarning(png_structp png, png_const_charp) { ++*static_cast<int*>(png_get_error_ptr(png)); }

void ReadFromBytes(png_structp png, png_bytep to, png_size_t n)
{
    auto* src = static_cast<std::pair<const Bytes*, std::size_t>*>(png_get_io_ptr(png));
    // Compares with what is left, so the subtraction cannot go below zero: the offset grows only
    // by amounts that passed this test. png_error does not return; it jumps to the setjmp in
    // ReadWithLibpng.
    if (n > src->first->size() - src->second)
        png_error(png, "cut off");
    std::memcpy(to, src->first->data() + src->second, n);
    src->second += n;
}

LibpngView ReadWithLibpng(const Bytes& file)
{
    LibpngView v;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &v.warnings, nullptr, CountWarning);
    png_infop info = png_create_info_struct(png);
    std::pair<const Bytes*, std::size_t> src{&file, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return v;
    }
    png_set_read_fn(png, &src, ReadFromBytes);
    png_read_info(png, info);
    // Spreads 1-, 2- and 4-bit samples to one byte each without scaling them, so indices stay as
    // stored. The update call must follow before row sizes are asked for: a 1-bit row 13 wide then
    // needs 13 bytes, not 2.
    png_set_packing(png);
    png_read_update_info(png, info);
    v.channels = png_get_channels(png, info);
    v.rows.assign(png_get_image_height(png, info), Bytes(png_get_rowbytes(png, info)));
    std::vector<png_bytep> ptrs;
    for (Bytes& r : v.rows)
        ptrs.push_back(r.data());
    png_read_image(png, ptrs.data());
    png_read_end(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    v.ok = true;
    return v;
}

std::vector<std::string> ChunkNames(const Bytes& b)
{
    std::vector<std::string> names;
    // Starts after the signature. A chunk takes 12 bytes besides its body (length, tag and CRC),
    // so the position moves on by at least 12 each time and the loop ends even on a zero length.
    for (std::size_t p = 8; p + 12 <= b.size();) {
        const std::size_t len = std::size_t(b[p]) << 24 | std::size_t(b[p + 1]) << 16 | std::size_t(b[p + 2]) << 8 | b[p + 3];
        names.emplace_back(reinterpret_cast<const char*>(&b[p + 4]), 4);
        p += 12 + len;
    }
    return names;
}

TEST(Png, WrittenFilesReadBackExactlyHereAndInLibpng)
{
    struct Case {
        const char* what;
        int width, height, bits;
    } cases[] = {{"1x1", 1, 1, 24},          {"odd width", 13, 7, 24}, {"two columns", 2, 9, 24},
                 {"1-bit, odd width", 13, 5, 1}, {"4-bit", 9, 4, 4},  {"8-bit", 31, 3, 8},
                 {"photo", 2000, 1500, 24}};
    for (const Case& c : cases) {
        const Bitmap bmp = PhotoLike(c.width, c.height, c.bits);
        Bytes file;
        // The qualified name is the program's own writer; the unqualified WritePng above makes
        // test files with libpng.
        ASSERT_EQ(codec::WritePng(bmp, file), BITMAP_SUCCESS) << c.what;

        Bitmap back;
        ASSERT_EQ(Load(file, "png", back), BITMAP_SUCCESS) << c.what;
        ASSERT_EQ(back.GetBitsPerPixel(), c.bits) << c.what;
        ASSERT_EQ(back.GetWidth(), c.width);
        ASSERT_EQ(back.GetHeight(), c.height);
        for (int y = 0; y < c.height; ++y) {
            if (c.bits >= 8)
                ASSERT_EQ(std::memcmp(back.RowPtr(y), bmp.RowPtr(y), std::size_t(bmp.GetBytesPerLine())), 0)
                    << c.what << " row " << y;
            else // the unused bits at a row's end are not kept
                for (int x = 0; x < c.width; ++x)
                    ASSERT_EQ(back.GetIndex(y, x), bmp.GetIndex(y, x)) << c.what << " at " << x << "," << y;
        }
        if (c.bits <= 8) {
            // The size is 4 bytes times 2^bits: 8 bytes of palette at 1 bit, 1024 at 8 bits.
            EXPECT_EQ(std::memcmp(back.GetPalette().data(), bmp.GetPalette().data(), sizeof(RGBQUAD) << c.bits), 0);
        }

        // A second reading by libpng alone, so that a mistake shared by the program's writer and
        // reader cannot pass. A warning counts as a failure too.
        const LibpngView v = ReadWithLibpng(file);
        ASSERT_TRUE(v.ok) << c.what;
        EXPECT_EQ(v.warnings, 0) << c.what;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const std::uint8_t* s = &v.rows[std::size_t(y)][std::size_t(x * v.channels)];
                if (c.bits == 24)
                    ASSERT_EQ(RGB(s[0], s[1], s[2]), bmp.GetPixelColor(y, x)) << c.what << " at " << x << "," << y;
                else
                    ASSERT_EQ(int(s[0]), bmp.GetIndex(y, x)) << c.what << " at " << x << "," << y;
            }
    }
}

TEST(Png, TheWriterGivesTheSameBytesOnAnyNumberOfThreads)
{
    const Bitmap photo = PhotoLike(2000, 1500, 24);
    Bytes alone, shared;
    {
        SetParallelThreadLimit(1);
        // An ASSERT would leave the test at once and keep the limit of one thread for the tests
        // after it; with EXPECT the reset below is still reached.
        EXPECT_EQ(codec::WritePng(photo, alone), BITMAP_SUCCESS);
        SetParallelThreadLimit(0);
    }
    ASSERT_EQ(codec::WritePng(photo, shared), BITMAP_SUCCESS);
    EXPECT_TRUE(alone == shared);
    const std::vector<std::string> names = ChunkNames(shared);
    EXPECT_GT(std::count(names.begin(), names.end(), "IDAT"), 4); // the chunks joined are really tested
    EXPECT_EQ(names.front(), "IHDR");
    EXPECT_NE(std::find(names.begin(), names.end(), "pHYs"), names.end());
    EXPECT_EQ(names.back(), "IEND");
}

// Damage to a file of ours: each case gives the code libpng's own reading
// always gave.
TEST(Png, DamagedWrittenFilesKeepTheirErrors)
{
    const Bitmap photo = PhotoLike(1000, 600, 24);
    Bytes good;
    ASSERT_EQ(codec::WritePng(photo, good), BITMAP_SUCCESS);
    // The position is that of the chunk's length field and the length counts the body alone. The
    // body thus starts at pos + 8, its CRC at pos + 8 + length and the next chunk at pos + 12 +
    // length.
    struct At {
        std::size_t pos, length;
    };
    std::vector<At> idat;
    for (std::size_t p = 8; p + 12 <= good.size();) {
        const std::size_t len = std::size_t(good[p]) << 24 | std::size_t(good[p + 1]) << 16 | std::size_t(good[p + 2]) << 8 | good[p + 3];
        if (std::memcmp(&good[p + 4], "IDAT", 4) == 0)
            idat.push_back({p, len});
        p += 12 + len;
    }
    // Four chunks are the fewest for which the middle one (index 2) differs from the first and the
    // last, which the cases below rely on.
    ASSERT_GE(idat.size(), 4u);
    const At mid = idat[idat.size() / 2], last = idat.back();
    // Makes the chunk's CRC match its changed body, so the damage gets past the chunk check and
    // has to be found in the zlib data.
    const auto fixCrc = [](Bytes& b, At c) {
        const std::uint32_t crc = std::uint32_t(crc32(0, &b[c.pos + 4], unsigned(c.length + 4)));
        for (int i = 0; i < 4; ++i)
            b[c.pos + 8 + c.length + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
    };
    struct Case {
        const char* what;
        Bytes file;
        int code;
    };
    std::vector<Case> cases;
    cases.push_back({"cut inside the data", Bytes(good.begin(), good.begin() + std::ptrdiff_t(mid.pos + 8 + mid.length / 2)),
                     BITMAP_ERROR_TRUNCATED});
    // All the pixel data is present here and just the end of the file is gone, yet the expected
    // answer is still an error.
    cases.push_back({"no end chunk", Bytes(good.begin(), good.begin() + std::ptrdiff_t(last.pos + 12 + last.length)),
                     BITMAP_ERROR_TRUNCATED});
    {
        Bytes b = good;
        // The fourth byte of the body changes and the CRC is left as it was.
        b[mid.pos + 11] ^= 0x10;
        cases.push_back({"bad CRC", b, BITMAP_ERROR_BAD_DATA});
    }
    {
        Bytes b = good;
        // The two zlib header bytes, read as one number, must be a multiple of 31. Flipping the
        // lowest bit of the second shifts that number by one: 0x789C is 31 * 996, 0x789D is not a
        // multiple.
        b[idat[0].pos + 9] ^= 1; // zlib header check
        fixCrc(b, idat[0]);
        cases.push_back({"bad zlib header", b, BITMAP_ERROR_BAD_DATA});
    }
    {
        Bytes b = good;
        b[last.pos + 8 + last.length - 1] ^= 1; // the checksum of the data
        fixCrc(b, last);
        cases.push_back({"bad Adler-32", b, BITMAP_ERROR_BAD_DATA});
    }
    {
        // Drops the chunks from the middle one up to, but not including, the last. Those that
        // remain keep valid CRCs, so the gap shows only once their data is joined and inflated.
        Bytes b(good.begin(), good.begin() + std::ptrdiff_t(mid.pos));
        b.insert(b.end(), good.begin() + std::ptrdiff_t(last.pos), good.end());
        cases.push_back({"data chunks missing", b, BITMAP_ERROR_BAD_DATA});
    }
    for (const Case& c : cases) {
        Bitmap bmp;
        EXPECT_EQ(Load(c.file, "png", bmp), c.code) << c.what;
    }
}

} // namespace
