// The direct TIFF path: it must give what the Magick++ reader gives for the
// kinds it takes (pixels, table, depth, what the info reports), hand every
// other kind back, and round-trip the pictures the editor saves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/codecs.h"
#include "platform/codecs_internal.h"
#include "platform/parallel_rows.h"
#include "codec_test_util.h"

namespace {

// A picture to write, with the name that failure messages show for it.
struct Case {
    std::string name;
    Bitmap bmp;
};

// Builds a picture from a function of the position. At 24 bits only colour is called and at other
// depths only index, so the unused one may be null but the used one must not. An empty pal passes
// no table to Create.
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
    // The two resolutions differ, so a reader or writer that swaps the axes is caught.
    b.SetXResolution(150);
    b.SetYResolution(200);
    return b;
}

// One picture for each kind the direct reader and writer share. The first must stay the 24-bit
// one, because the damage test takes entry 0 as its colour picture.
std::vector<Case> Cases()
{
    std::vector<RGBQUAD> colours(256), greys(256), blackWhite(256, RGBQUAD{0, 0, 0, 0});
    for (int i = 0; i < 256; ++i) {
        // The casts wrap at 256: for i = 100, blue is 700 - 512 = 188. Green falls steadily, so no
        // two entries are alike and a wrong index always shows as a wrong colour.
        colours[std::size_t(i)] = RGBQUAD{BYTE(i * 7), BYTE(255 - i), BYTE(i * 3), 0};
        // Grey falls as the index rises, so reading the indices as greys without the table would
        // give a negative.
        greys[std::size_t(i)] = RGBQUAD{BYTE(255 - i), BYTE(255 - i), BYTE(255 - i), 0};
    }
    // The other 254 entries are black as well, so this 8-bit table has two colours although it has
    // 256 entries.
    blackWhite[1] = RGBQUAD{255, 255, 255, 0};
    std::vector<Case> cases;
    cases.push_back({"colour", Make(24, {}, 301, 97, [](int x, int y) { return RGB(x, y * 2, (x ^ y) & 255); }, nullptr)});
    // All three samples are equal but the storage is 24 bits. A reader could call this grey by its
    // content or colour by its layout, and the two readers must agree on which.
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

// Compares what the two readers report field by field, without stopping at the first difference.
// The format and the table's entries are not compared here, only the number of table colours.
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

// Every picture is written once by WriteTiff and once by WriteMagick, and each file is then read
// by both readers. The direct reader may turn down a file from Magick++, but never one from our
// own writer.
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
            // Each reader starts from its own copy of the probe's findings, so nothing one of them
            // fills in can hide a gap in the other.
            ImageFileInfo directInfo = probe, magickInfo = probe;
            // The result is not judged yet, because whether a refusal is allowed depends on who
            // wrote the file.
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
    // Six pictures from our own writer must have been compared; files from Magick++ can only add
    // to that.
    EXPECT_GE(ours, 6);
}

TEST(Tiff, SavedPicturesComeBackUnchanged)
{
    for (const Case& c : Cases()) {
        std::vector<std::uint8_t> bytes;
        ASSERT_EQ(codec::WriteTiff(c.bmp, bytes), BITMAP_SUCCESS) << c.name;
        Bitmap back;
        ASSERT_EQ(LoadBitmapMemory(bytes.data(), bytes.size(), "tif", back), BITMAP_SUCCESS) << c.name;
        // This asks for equal bitmaps, stricter than the comparison of colours that SamePixels
        // makes.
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
        // The kept bytes are copied into a vector of their own, so no valid data lies behind the
        // cut to hide a read past the end.
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep));
        Bitmap b;
        const int r = LoadBitmapMemory(cut.data(), cut.size(), "tif", b);
        // Success is allowed, but then there must be a picture behind it.
        if (r == BITMAP_SUCCESS) {
            EXPECT_TRUE(b.IsAllocated());
        }
    }
    std::vector<std::uint8_t> garbled = bytes;
    // Every seventh byte is changed, leaving the header at the front and at least the last 16
    // bytes alone. Adding 16 to i, instead of subtracting it from the size, keeps the unsigned
    // comparison from wrapping on a short file.
    for (std::size_t i = 16; i + 16 < garbled.size(); i += 7)
        garbled[i] ^= 0x5A;
    Bitmap b;
    const int r = LoadBitmapMemory(garbled.data(), garbled.size(), "tif", b);
    if (r == BITMAP_SUCCESS) {
        EXPECT_TRUE(b.IsAllocated());
    }
}

// Reads bytes with the direct reader on at most `threads` threads (0 = all).
int ReadOn(int threads, const std::vector<std::uint8_t>& bytes, Bitmap& out)
{
    // The limit outlives this call, so it is set back to 0 before the return. There is no early
    // return in between: a failed probe skips the read and still reaches the reset.
    SetParallelThreadLimit(threads);
    ImageFileInfo probe;
    probe.format = FILE_TIF;
    int r = codec::ProbeHeader(bytes.data(), bytes.size(), FILE_TIF, probe);
    ImageFileInfo info = probe;
    if (r == BITMAP_SUCCESS)
        r = codec::ReadTiff(bytes.data(), bytes.size(), probe, out, info);
    SetParallelThreadLimit(0);
    return r;
}

TEST(Tiff, StripsDecodedOnAllCoresGiveTheOneThreadPicture)
{
    std::vector<RGBQUAD> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[std::size_t(i)] = RGBQUAD{BYTE(i * 5), BYTE(i ^ 0x55), BYTE(255 - i), 0};
    auto noise = [](int x, int y) { return RGB((x * 7 + y) & 255, (x * y) & 255, (x ^ (y * 3)) & 255); };
    auto index = [](int x, int y) { return (x * 3 + y * 5 + (x * y >> 4)) & 255; };
    // Our writer cuts strips of about 64 KiB: many strips, a short last one,
    // rows wider than a strip (one row each), and pictures of a single strip.
    std::vector<Case> cases;
    // A row is 3003 bytes, so 21 rows fit in 64 KiB and 333 rows make 16 strips, the last with 18
    // rows.
    cases.push_back({"colour, 16 strips", Make(24, {}, 1001, 333, noise, nullptr)});
    // A row of 69000 bytes is larger than 64 KiB, so each of the 11 rows gets its own strip.
    cases.push_back({"colour, one row a strip", Make(24, {}, 23000, 11, noise, nullptr)});
    cases.push_back({"colour, one strip", Make(24, {}, 97, 61, noise, nullptr)});
    // 21 rows of 2999 bytes fit in a strip, so 401 rows make 20 strips and the last holds only 2.
    cases.push_back({"grey, 20 strips", Make(8, {}, 2999, 401, nullptr, index)});
    cases.push_back({"grey, one strip", Make(8, {}, 7, 5000, nullptr, index)});
    cases.push_back({"palette, odd size", Make(8, colours, 517, 1031, nullptr, index)});
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes;
        ASSERT_EQ(codec::WriteTiff(c.bmp, bytes), BITMAP_SUCCESS) << c.name;
        Bitmap one, all;
        ASSERT_EQ(ReadOn(1, bytes, one), BITMAP_SUCCESS) << c.name;
        ASSERT_EQ(ReadOn(0, bytes, all), BITMAP_SUCCESS) << c.name;
        // The one-thread picture is checked against the source first, so that the next comparison
        // cannot pass on two equally wrong pictures.
        EXPECT_TRUE(one == c.bmp) << c.name;
        EXPECT_TRUE(all == one) << c.name;
    }
}

// Entry k of a strip array (273 offsets, 279 byte counts) in a little-endian
// classic TIFF, as libtiff writes ours on this machine: where it is and how
// wide. {0, 0} when absent.
std::pair<std::size_t, int> StripEntry(const std::vector<std::uint8_t>& b, std::uint16_t tag, std::uint32_t k)
{
    // Both readers of numbers go through at(), so a wrong offset throws instead of reading outside
    // the file.
    auto u16 = [&](std::size_t at) { return std::uint32_t(b.at(at) | b.at(at + 1) << 8); };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    // Bytes 4 to 7 of the header give the place of the first directory: a 2-byte count, then
    // entries of 12 bytes each.
    const std::size_t ifd = u32(4);
    for (std::uint32_t i = 0, n = u16(ifd); i < n; ++i) {
        const std::size_t e = ifd + 2 + 12 * std::size_t(i);
        if (u16(e) != tag)
            continue;
        // An entry holds the tag, the type, the count and a 4-byte value field. Type 3 is a 2-byte
        // number; anything else is taken as 4 bytes, which suits the two strip arrays this is used
        // for.
        const int width = u16(e + 2) == 3 ? 2 : 4;
        const std::uint32_t count = u32(e + 4);
        if (k >= count)
            return {0, 0};
        // An array of up to 4 bytes sits in the value field itself; a longer one is stored
        // elsewhere and the field holds its offset. With 16 strips of 4-byte entries the array
        // takes 64 bytes, so entry 8 lies 32 bytes after that offset.
        const std::size_t array = count * std::uint32_t(width) <= 4 ? e + 8 : u32(e + 8);
        return {array + std::size_t(k) * std::size_t(width), width};
    }
    return {0, 0};
}

// Puts the number together from its highest byte down, so the bytes 34 12 (hex) give 0x1234. An
// absent entry has width 0 and gives 0.
std::uint32_t GetEntry(const std::vector<std::uint8_t>& b, std::pair<std::size_t, int> e)
{
    std::uint32_t v = 0;
    for (int i = e.second - 1; i >= 0; --i)
        v = v << 8 | b.at(e.first + std::size_t(i));
    return v;
}

// Writes the number lowest byte first in the width the entry has. A value too large for it loses
// its upper bytes: 70000 in a 2-byte entry becomes 4464.
void SetEntry(std::vector<std::uint8_t>& b, std::pair<std::size_t, int> e, std::uint32_t v)
{
    for (int i = 0; i < e.second; ++i)
        b.at(e.first + std::size_t(i)) = BYTE(v >> (8 * i));
}

TEST(Tiff, DamagedMiddleStripFailsAsOnOneThread)
{
    const Bitmap picture = Make(24, {}, 1001, 333, [](int x, int y) { return RGB(x, y, x + y); }, nullptr);
    std::vector<std::uint8_t> good;
    ASSERT_EQ(codec::WriteTiff(picture, good), BITMAP_SUCCESS);
    const std::uint32_t middle = 8; // of 16 strips
    const auto offset = StripEntry(good, 273, middle), count = StripEntry(good, 279, middle);
    // A width of 0 means the entry was not found, and SetEntry would then change nothing and leave
    // the file undamaged.
    ASSERT_GT(offset.second, 0);
    ASSERT_GT(count.second, 0);
    // Entry 15 must exist, which confirms that the picture has at least 16 strips and that number
    // 8 really lies in the middle.
    ASSERT_GT(StripEntry(good, 273, middle + 7).second, 0);
    const std::uint32_t at = GetEntry(good, offset), n = GetEntry(good, count);
    // The strip must end before the file does, so the garbling below stays inside the vector. The
    // sum is made in size_t to keep it from wrapping at 32 bits.
    ASSERT_LT(std::size_t(at) + n, good.size());

    // One way to spoil the file. The function gets the places of both strip entries and their old
    // values, and uses what it needs.
    struct Damage {
        const char* name;
        void (*apply)(std::vector<std::uint8_t>& b, std::pair<std::size_t, int> offset,
                      std::pair<std::size_t, int> count, std::uint32_t at, std::uint32_t n);
        bool refused; // by the probe or the direct reader, whatever Magick++ then makes of it
    };
    // The last two kinds may still decode to some picture, so for them only the agreement between
    // one thread and all threads is required.
    const Damage damages[] = {
        {"strip cut short", [](auto& b, auto, auto c, auto, auto n) { SetEntry(b, c, n / 3); }, true},
        {"strip running past the end",
         [](auto& b, auto, auto c, auto, auto) { SetEntry(b, c, std::uint32_t(b.size())); }, true},
        {"strip offset past the end",
         [](auto& b, auto o, auto, auto, auto) { SetEntry(b, o, std::uint32_t(b.size()) + 100); }, true},
        {"strip offset at the header", [](auto& b, auto o, auto, auto, auto) { SetEntry(b, o, 0); }, false},
        {"strip data garbled",
         [](auto& b, auto, auto, auto at, auto n) {
             for (std::uint32_t i = 0; i < n; i += 3)
                 b[at + i] ^= 0xA5;
         },
         false},
    };
    for (const Damage& d : damages) {
        // Each kind of damage starts from the intact file. The entry places found in it stay
        // valid, because no damage moves any data.
        std::vector<std::uint8_t> bytes = good;
        d.apply(bytes, offset, count, at, n);
        Bitmap one, all;
        const int r = ReadOn(1, bytes, one);
        // The error code itself must match, not merely the fact of failing, so it may not depend
        // on which thread meets the bad strip first.
        EXPECT_EQ(ReadOn(0, bytes, all), r) << d.name;
        if (d.refused) {
            EXPECT_NE(r, BITMAP_SUCCESS) << d.name;
        } else if (r == BITMAP_SUCCESS) {
            EXPECT_TRUE(all == one) << d.name;
        }
        // And through the whole loader: the same answer on any thread count.
        Bitmap loadOne, loadAll;
        SetParallelThreadLimit(1);
        // This answer is not held against d.refused, since the whole loader may still get a
        // picture through Magick++ after the direct reader has refused.
        const int l1 = LoadBitmapMemory(bytes.data(), bytes.size(), "tif", loadOne);
        SetParallelThreadLimit(0);
        EXPECT_EQ(LoadBitmapMemory(bytes.data(), bytes.size(), "tif", loadAll), l1) << d.name;
        if (l1 == BITMAP_SUCCESS) {
            EXPECT_TRUE(loadAll == loadOne) << d.name;
        }
    }
}

// The colours ImageMagick 6's own program reads from path (as a binary PPM).
bool ReadWithConvert(const std::string& path, int& w, int& h, std::vector<std::uint8_t>& rgb)
{
    const std::string ppm = path + ".ppm";
    const std::string cmd = "convert-im6.q16 '" + path + "' -depth 8 'ppm:" + ppm + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0)
        return false;
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> w >> h >> maxval;
    // Exactly one white-space byte separates the header from the pixels. Skipping more, as >>
    // would, could swallow samples that happen to look like white space.
    in.get();
    // A largest value of 255 means one byte a sample, which the buffer size below relies on.
    if (magic != "P6" || maxval != 255 || w <= 0 || h <= 0)
        return false;
    rgb.resize(std::size_t(w) * std::size_t(h) * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    // The stream turns false when fewer bytes arrive than the size promised, so a short file
    // counts as a failure.
    return bool(in);
}

// Thin pictures of one colour compress to far less than one row, which
// ImageMagick 6 once refused as a cut-off file.
TEST(Tiff, EveryShapeWeWriteOpensInImageMagickSix)
{
    if (!codec_test::HaveConvert())
        GTEST_SKIP() << "convert-im6.q16 is not installed";
    std::vector<Case> cases = Cases();
    std::vector<RGBQUAD> pal(256, RGBQUAD{10, 20, 30, 0});
    cases.push_back({"flat 5000 x 1", Make(24, {}, 5000, 1, [](int, int) { return RGB(200, 50, 50); }, nullptr)});
    cases.push_back({"flat 1 x 5000", Make(24, {}, 1, 5000, [](int, int) { return RGB(1, 2, 3); }, nullptr)});
    cases.push_back({"flat grey 9000 x 2", Make(8, {}, 9000, 2, nullptr, [](int, int) { return 77; })});
    cases.push_back({"flat palette 6000 x 3", Make(8, pal, 6000, 3, nullptr, [](int, int) { return 0; })});
    const auto dir = scratch::Folder();
    int n = 0;
    for (const Case& c : cases) {
        // The same picture goes through both ways of writing: SaveBitmapFile straight to disk, and
        // WriteTiff into memory.
        for (bool streamed : {true, false}) {
            const std::string what = c.name + (streamed ? " (saved)" : " (in memory)");
            const std::string path = (dir / ("shape" + std::to_string(++n) + ".tif")).string();
            if (streamed) {
                ASSERT_EQ(SaveBitmapFile(path, c.bmp, FILE_TIF, 0, 0), BITMAP_SUCCESS) << what;
            } else {
                std::vector<std::uint8_t> bytes;
                ASSERT_EQ(codec::WriteTiff(c.bmp, bytes), BITMAP_SUCCESS) << what;
                // The unnamed stream is destroyed at the end of this statement, which flushes and
                // closes the file before the other program opens it.
                std::ofstream(path, std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            }
            int w = 0, h = 0;
            std::vector<std::uint8_t> rgb;
            ASSERT_TRUE(ReadWithConvert(path, w, h, rgb)) << what;
            ASSERT_EQ(w, c.bmp.GetWidth()) << what;
            ASSERT_EQ(h, c.bmp.GetHeight()) << what;
            // Wrong pixels are counted and reported once; a check for each pixel could print
            // thousands of failures for one bad file.
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::uint8_t* p = rgb.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3;
                    wrong += c.bmp.GetPixelColor(y, x) != RGB(p[0], p[1], p[2]);
                }
            EXPECT_EQ(wrong, 0) << what;
            // libtiff (our reader) takes it too.
            Bitmap back;
            ASSERT_EQ(LoadBitmapFile(path, back), BITMAP_SUCCESS) << what;
            // Only the colours are compared here, so the depth the loader picks does not matter.
            EXPECT_TRUE(codec_test::SamePixels(back, c.bmp)) << what;
        }
    }
}

} // namespace

// A picture in one large compressed strip (read a row at a time, so that a
// cancel can stop it) gives what the Magick++ reader gives, with and without
// horizontal differences, in colour and grey.
TEST(Tiff, AWholePictureInOneLargeStripReadsAsMagickReadsIt)
{
    if (!codec_test::HaveConvert())
        GTEST_SKIP() << "convert-im6.q16 not installed";
    for (const char* options : {"-define tiff:predictor=2", "-define tiff:predictor=1", "-colorspace gray"}) {
        const std::string path = (scratch::Folder() / "one_strip.tif").string();
        // The strip height equals the picture height, which forces a single strip: 2400 x 1800 x
        // 3, or nearly 13 million bytes, in colour and a third of that in grey. The file name is
        // reused, so each round replaces the last one's file.
        const std::string cmd = std::string("convert-im6.q16 -size 2400x1800 gradient:red-blue -swirl 90 ") + options +
                                " -depth 8 -compress zip -define tiff:rows-per-strip=1800 'tiff:" + path +
                                "' 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const std::vector<std::uint8_t> bytes = codec_test::ReadBytes(path);
        ImageFileInfo probe;
        probe.format = FILE_TIF;
        ASSERT_EQ(codec::ProbeHeader(bytes.data(), bytes.size(), FILE_TIF, probe), BITMAP_SUCCESS) << options;
        Bitmap direct, magick;
        ImageFileInfo directInfo = probe, magickInfo = probe;
        // Unlike the first test, a refusal by the direct reader is a failure here, although
        // another program wrote the file.
        ASSERT_EQ(codec::ReadTiff(bytes.data(), bytes.size(), probe, direct, directInfo), BITMAP_SUCCESS) << options;
        ASSERT_EQ(codec::ReadMagick(bytes.data(), bytes.size(), FILE_TIF, probe, magick, magickInfo), BITMAP_SUCCESS)
            << options;
        EXPECT_TRUE(direct == magick) << options;
    }
}
