// Cancelling the open of a large legal picture: the decoders watch the flag
// as they go, so a cancel stops the work rather than waiting for its end;
// the load says so and keeps nothing of the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/codecs.h"
#include "platform/codecs_internal.h"
#include "platform/parallel_rows.h"
#include "codec_test_util.h"
#include "jpeg_writer.h"
#include "../cpu_time.h"
#include "../crafted_files.h"

namespace {

Bitmap Stripes(int w, int h)
{
    Bitmap b;
    if (b.Create(w, h, 24) != BITMAP_SUCCESS)
        return b;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = b.RowPtr(y);
        for (int x = 0; x < w; ++x, row += 3) {
            row[0] = std::uint8_t(x * 7 + y);
            row[1] = std::uint8_t(y * 3);
            row[2] = std::uint8_t((x ^ y) & 0xF0);
        }
    }
    return b;
}

// What a load gave and the CPU it took.
struct TimedLoad {
    int rc = 0;
    bool kept = false;
    double cpu = 0; // seconds of the process's CPU
};

TimedLoad Decode(const std::vector<std::uint8_t>& bytes, const std::string& ext)
{
    Bitmap out;
    const double cpu0 = cputime::Process();
    TimedLoad l;
    l.rc = LoadBitmapMemory(bytes.data(), bytes.size(), ext, out, nullptr, 24);
    l.kept = out.IsAllocated();
    out.Free(); // as a cancelled load frees what it made before it returns
    l.cpu = cputime::Process() - cpu0;
    return l;
}

// The bytes of picture saved in format.
std::vector<std::uint8_t> Saved(const Bitmap& picture, int format)
{
    static int serial = 0;
    const std::string path =
        (scratch::Folder() / ("saved" + std::to_string(++serial))).string();
    if (SaveBitmapFile(path, picture, format, 24, 30) != BITMAP_SUCCESS)
        return {};
    return codec_test::ReadBytes(path);
}

} // namespace

// Band work on the program's threads skips the bands not yet begun once the
// caller's flag is set: here the first band sets it.
TEST(DecodeCancel, BandsNotYetBegunAreSkipped)
{
    for (const int threads : {1, 0}) {
        SetParallelThreadLimit(threads);
        std::atomic<bool> cancel{false};
        CancelScope scope(&cancel);
        std::atomic<int> rows{0}, bands{0};
        ParallelRows(4000, 1 << 20, [&](int r0, int r1) {
            ++bands;
            rows += r1 - r0;
            cancel = true;
        });
        SetParallelThreadLimit(0);
        EXPECT_GE(bands.load(), 1);
        EXPECT_LE(bands.load(), ParallelThreadCount()) << "only bands already begun";
        EXPECT_LT(rows.load(), 4000);
    }
    // Unset, the flag changes nothing.
    std::atomic<bool> cancel{false};
    CancelScope scope(&cancel);
    std::atomic<int> rows{0};
    ParallelRows(4000, 1 << 20, [&](int r0, int r1) { rows += r1 - r0; });
    EXPECT_EQ(rows.load(), 4000);
}

// Each way of decoding gives up once cancelled, says so and keeps nothing.
TEST(DecodeCancel, EveryDecoderGivesUp)
{
    InitImageCodecs();
    const Bitmap picture = Stripes(600, 400);
    std::vector<std::uint8_t> png;
    ASSERT_EQ(codec::WritePng(picture, png), BITMAP_SUCCESS);
    const struct Case {
        const char* what;
        const char* ext;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"PNG, own reader", "png", png},
        {"PNG with alpha, through libpng", "png", crafted::Png(600, 400, 8, 6, 400 * (1 + 600 * 4))},
        {"JPEG", "jpg", Saved(picture, FILE_JPEG)},
        {"TIFF", "tif", Saved(picture, FILE_TIF)},
        {"BMP", "bmp", Saved(picture, FILE_BMP)},
        {"PCX, through ImageMagick", "pcx", Saved(picture, FILE_PCX)},
        {"PSD, through ImageMagick", "psd", Saved(picture, FILE_PSD)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Decode(c.bytes, c.ext).rc, BITMAP_SUCCESS);
        std::atomic<bool> cancel{true};
        CancelScope scope(&cancel);
        const TimedLoad cut = Decode(c.bytes, c.ext);
        EXPECT_EQ(cut.rc, BITMAP_ERROR_CANCELLED);
        EXPECT_FALSE(cut.kept);
    }
}

// Reading the file is given up too.
TEST(DecodeCancel, ReadingALargeFileStops)
{
    const std::string path = (scratch::Folder() / "large.bmp").string();
    ASSERT_EQ(SaveBitmapFile(path, Stripes(3000, 3000), FILE_BMP, 24, 0), BITMAP_SUCCESS);
    std::atomic<bool> cancel{true};
    CancelScope scope(&cancel);
    Bitmap out;
    EXPECT_EQ(LoadBitmapFile(path, out), BITMAP_ERROR_CANCELLED);
    EXPECT_FALSE(out.IsAllocated());
}

// Our own decoders and the colour conversions look at the flag in their row
// loops: with the open already cancelled they give up at their first rows
// and say so, where they once went through a whole tall picture first.
TEST(DecodeCancel, OurDecodersAndTheConversionsStopAtTheirFirstRows)
{
    const Bitmap picture = Stripes(300, 200);
    std::vector<std::uint8_t> bmp, tiff;
    ASSERT_EQ(codec::WriteBmp(picture, bmp), BITMAP_SUCCESS);
    ASSERT_EQ(codec::WriteTiff(picture, tiff), BITMAP_SUCCESS);
    Bitmap grey;
    ASSERT_EQ(grey.Copy(picture), BITMAP_SUCCESS);
    ASSERT_EQ(grey.GrayScale(8), BITMAP_SUCCESS);
    std::vector<std::uint8_t> cut, pal;
    ASSERT_EQ(codec::WriteCut(grey, cut, pal), BITMAP_SUCCESS);
    const crafted::Bytes tall = crafted::RleBmp(1, 1 << 22);
    Bitmap tall8, wide24;
    ASSERT_EQ(tall8.Create(1, 1 << 22, 8), BITMAP_SUCCESS);
    ASSERT_EQ(wide24.Copy(picture), BITMAP_SUCCESS);

    std::atomic<bool> cancel{true};
    CancelScope scope(&cancel);
    Bitmap out;
    ImageFileInfo info;
    EXPECT_EQ(codec::ReadBmp(tall.data(), tall.size(), out, info), BITMAP_ERROR_CANCELLED) << "run-length rows";
    EXPECT_EQ(codec::ReadBmp(bmp.data(), bmp.size(), out, info), BITMAP_ERROR_CANCELLED) << "plain rows";
    EXPECT_EQ(codec::ReadTiff(tiff.data(), tiff.size(), ImageFileInfo{}, out, info), BITMAP_ERROR_CANCELLED);
    EXPECT_EQ(codec::ReadCut(cut.data(), cut.size(), &pal, out, info), BITMAP_ERROR_CANCELLED);
    const crafted::Bytes tga = crafted::Tga(
        crafted::TgaShape{10, 24}, 300, 200, [](std::uint64_t i, std::uint8_t* p) { p[0] = std::uint8_t(i / 5); },
        [](unsigned, std::uint8_t*) {});
    const crafted::Bytes sgi = crafted::SgiPicture(crafted::SgiShape{true, 1, 3}, 300, 200,
                                                   [](unsigned c, unsigned x, unsigned) { return (x + c) & 0xFF; });
    for (const auto& [read, bytes] : {std::pair{&codec::ReadTga, &tga}, std::pair{&codec::ReadSgi, &sgi}}) {
        ImageFileInfo probe;
        probe.width = 300;
        probe.height = 200;
        EXPECT_EQ(read(bytes->data(), bytes->size(), probe, out, info), BITMAP_ERROR_CANCELLED);
    }
    // The conversions leave the picture as it was.
    EXPECT_EQ(tall8.ColorRes(24, CRF_BYTEORDERBGR), BITMAP_ERROR_CANCELLED);
    EXPECT_EQ(tall8.GetBitsPerPixel(), 8);
    for (const std::uint32_t dither : {CRF_FLOYDSTEINDITHERING, CRF_NODITHERING}) {
        EXPECT_EQ(wide24.ColorRes(8, CRF_OPTIMIZEDPALETTE | dither), BITMAP_ERROR_CANCELLED) << dither;
        EXPECT_EQ(wide24.ColorRes(8, CRF_FIXEDPALETTE | dither), BITMAP_ERROR_CANCELLED) << dither;
    }
    EXPECT_EQ(wide24.Size(100, 60, SIZE_RESAMPLE), BITMAP_ERROR_CANCELLED);
    EXPECT_EQ(wide24.GetBitsPerPixel(), 24);
    EXPECT_EQ(wide24.GetWidth(), 300);
}

namespace {

// The CPU seconds of a whole decode of bytes (the quicker of two runs),
// which busy cores do not stretch; negative when it fails.
double WholeDecodeCpu(const std::vector<std::uint8_t>& bytes, const std::string& ext)
{
    double cpu = -1;
    for (int run = 0; run < 2; ++run) {
        const TimedLoad whole = Decode(bytes, ext);
        if (whole.rc != BITMAP_SUCCESS)
            return -1;
        cpu = run == 0 ? whole.cpu : std::min(cpu, whole.cpu);
    }
    return cpu;
}

// How long a decode of bytes runs on, once cancelled at part of its whole
// length (wholeCpu, from WholeDecodeCpu), in CPU seconds.
struct MidDecodeCancel {
    double wholeCpu = 0; // its CPU seconds
    double after = 0;    // CPU seconds from the cancel to its end
    int rc = 0;
    bool kept = false;
    bool endedFirst = false; // it ended before the cancel came (cheaper than its measure)
};

MidDecodeCancel CancelPartWay(const std::vector<std::uint8_t>& bytes, const std::string& ext, double part,
                              double wholeCpu)
{
    MidDecodeCancel m;
    m.wholeCpu = wholeCpu;
    std::atomic<bool> cancel{false};
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    TimedLoad cut;
    double endCpu = 0;
    const double startCpu = cputime::Process();
    std::thread worker([&] {
        CancelScope scope(&cancel);
        const TimedLoad l = Decode(bytes, ext);
        const double cpu = cputime::Process();
        std::lock_guard<std::mutex> hold(lock);
        cut = l;
        endCpu = cpu;
        done = true;
        ended.notify_all();
    });
    std::unique_lock<std::mutex> hold(lock);
    // Until the decode has spent that part of its whole CPU time (or ended
    // sooner, which fails below): the wall clock would cancel at another
    // part of the work each time busy cores come and go.
    while (!done && cputime::Process() - startCpu < m.wholeCpu * part)
        ended.wait_for(hold, std::chrono::milliseconds(1));
    m.endedFirst = done;
    const double cancelledCpu = cputime::Process();
    cancel = true;
    ended.wait(hold, [&] { return done; });
    m.after = endCpu - cancelledCpu;
    hold.unlock();
    worker.join();
    m.rc = cut.rc;
    m.kept = cut.kept;
    return m;
}

} // namespace

// Cancelled early or half way through a large picture, each of our own
// readers (and the conversion to the working form after it) stops within a
// small part of the decode's whole length: it looks at the flag every band
// of rows, and inside the libraries' long steps, not only between stages.
TEST(DecodeCancel, EveryOwnReaderStopsSoonAfterACancelMidDecode)
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer poisons and clears every large block it frees, so the end
    // of a cancelled decode there says nothing of the reader: the ordinary
    // build measures it.
    GTEST_SKIP() << "timed against the decode, which the sanitizer slows unevenly";
#endif
    constexpr std::uint32_t kSide = 8192;
    codec_test::JpegShape progressive;
    progressive.width = progressive.height = int(kSide);
    progressive.progressive = true;
    const struct Case {
        const char* what;
        const char* ext;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"PNG, own reader", "png", crafted::Png(kSide, kSide, 8, 2, std::size_t(kSide) * (1 + kSide * 3))},
        {"PNG with alpha, through libpng", "png", crafted::Png(kSide, kSide, 8, 6, std::size_t(kSide) * (1 + kSide * 4))},
        {"grey PNG, then widened to 24 bits", "png", crafted::Png(kSide, kSide, 8, 0, std::size_t(kSide) * (1 + kSide))},
        {"TIFF of one deflated strip", "tif", crafted::TiffOneDeflatedStrip(kSide, kSide)},
        {"tall run-length BMP, then widened to 24 bits", "bmp", crafted::RleBmp(1, std::uint32_t(1) << 26)},
        // The slowest kinds of our TGA and SGI readers: packets read in order
        // whatever the cores, each pixel's levels scaled or laid over white.
        {"run-length TGA of 16 bits with an alpha bit", "tga",
         crafted::Tga(
             crafted::TgaShape{10, 16, 1}, kSide, kSide,
             [](std::uint64_t i, std::uint8_t* p) { p[0] = std::uint8_t(i / 3), p[1] = std::uint8_t(i / 7); },
             [](unsigned, std::uint8_t*) {})},
        {"run-length SGI of four 16-bit channels", "sgi",
         crafted::SgiPicture(crafted::SgiShape{true, 2, 4}, kSide, kSide,
                             [](unsigned c, unsigned x, unsigned y) { return ((x / 8 + y + c) * 257) & 0xFFFF; })},
        // Every scan is read before the first row comes out.
        {"progressive JPEG", "jpg", codec_test::WriteJpeg(progressive, [](int x, int y, std::uint8_t* p) {
             p[0] = std::uint8_t(x);
             p[1] = std::uint8_t(y);
             p[2] = std::uint8_t(x ^ y);
         })},
    };
    // The formats ImageMagick once read for us, at a side of 6144 (the files are made whole here).
    constexpr unsigned kMid = 6144;
    const auto patches = [](unsigned y, unsigned p, unsigned i) { return std::uint8_t((y / 3) * 7 + p * 50 + i / 5); };
    const auto colour = [](unsigned, unsigned, unsigned i) { return std::uint8_t(i * 5); };
    crafted::PcxShape pcx24{kMid, kMid, 8, 3};
    crafted::Bytes wpgRows(std::size_t(kMid) * kMid), wpgRuns;
    for (std::size_t i = 0; i < wpgRows.size(); ++i)
        wpgRows[i] = std::uint8_t((i / kMid / 3) * 7 + i % kMid / 5);
    codec::EncodeByteRuns(wpgRows.data(), int(wpgRows.size()), wpgRuns);
    crafted::Bytes().swap(wpgRows);
    crafted::WpgShape wpg;
    wpg.w = wpg.h = kMid;
    crafted::GifShape gif;
    gif.w = gif.h = kMid;
    const Case more[] = {
        {"PCX of 24 bits in runs", "pcx", crafted::PcxOf(pcx24, patches, colour)},
        {"DCX of 8 bits in runs", "dcx", crafted::DcxOf({crafted::PcxOf(crafted::PcxShape{kMid, kMid}, patches, colour)})},
        {"GIF, then widened to 24 bits", "gif", crafted::GifOf(gif, patches, colour)},
        {"WPG, then widened to 24 bits", "wpg", crafted::WpgOf(wpg, wpgRuns, colour)},
    };
    std::vector<const Case*> all;
    for (const Case& c : cases)
        all.push_back(&c);
    for (const Case& c : more)
        all.push_back(&c);
    for (const Case* pc : all) {
        const Case& c = *pc;
        // Measured once for both parts: each decode of these is large.
        const double wholeCpu = WholeDecodeCpu(c.bytes, c.ext);
        EXPECT_GT(wholeCpu, 0) << c.what << " decodes whole";
        if (wholeCpu <= 0)
            continue;
        for (const double part : {0.15, 0.5}) {
            SCOPED_TRACE(std::string(c.what) + ", cancelled at " + std::to_string(part));
            // A loaded machine may make one decode far cheaper than the
            // measure, and it ends before the cancel: it is made again.
            MidDecodeCancel m;
            for (int attempt = 0; attempt < 3 && (attempt == 0 || m.endedFirst); ++attempt)
                m = CancelPartWay(c.bytes, c.ext, part, wholeCpu);
            ASSERT_FALSE(m.endedFirst) << "three decodes ended before their cancel";
            EXPECT_EQ(m.rc, BITMAP_ERROR_CANCELLED);
            EXPECT_FALSE(m.kept);
            // (A quarter of a second at least: freeing a large picture takes a moment of its own.)
            EXPECT_LT(m.after, std::max(m.wholeCpu / 4, 0.25)) << "whole " << m.wholeCpu << " s of CPU";
            std::printf("[ figures ] %s at %.2f: whole %.3f s of CPU, %.3f after the cancel\n", c.what, part,
                        m.wholeCpu, m.after);
        }
    }
}
