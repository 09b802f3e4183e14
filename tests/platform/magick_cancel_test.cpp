// Cancelling an open that ImageMagick reads: the library asks between its
// steps whether to go on, and a cancelled open says no, so the read stops
// long before the decode would have ended.
#include <Magick++.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/codecs.h"
#include "platform/codecs_internal.h"
#include "codec_test_util.h"
#include "../cpu_time.h"
#include "../crafted_files.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// The sanitizer build, whose own code runs many times slower, takes
// pictures a quarter the size.
#ifdef __SANITIZE_ADDRESS__
constexpr int kScale = 2;
#else
constexpr int kScale = 1;
#endif

double Since(SteadyClock::time_point t) { return std::chrono::duration<double>(SteadyClock::now() - t).count(); }

// Polls cond until it holds (true) or seconds have gone by (false).
template <class Cond>
bool WaitFor(Cond cond, double seconds)
{
    const auto start = SteadyClock::now();
    while (!cond()) {
        if (Since(start) > seconds)
            return false;
        std::this_thread::yield();
    }
    return true;
}

Bitmap Noise(int w, int h)
{
    Bitmap b;
    if (b.Create(w, h, 24) != BITMAP_SUCCESS)
        return b;
    std::uint32_t seed = 7;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = b.RowPtr(y);
        for (int x = 0; x < w * 3; ++x) {
            seed = seed * 1103515245u + 12345u;
            row[x] = std::uint8_t((seed >> 16) & 0xF0);
        }
    }
    return b;
}

std::vector<std::uint8_t> Saved(const Bitmap& picture, int format, int bits)
{
    static int serial = 0;
    const std::string path = (scratch::Folder() / ("magick" + std::to_string(++serial))).string();
    if (SaveBitmapFile(path, picture, format, bits, 30) != BITMAP_SUCCESS)
        return {};
    return codec_test::ReadBytes(path);
}

} // namespace

// A large picture in formats ImageMagick reads, its read cancelled once the
// library holds the picture's pixel cache (which these readers take, and
// clear, before they decode): the read gives up, says so and keeps nothing,
// and costs at most half a second of CPU after the cancel (readers that
// unpack a whole picture before storing a row once went on to their end,
// seconds of CPU for the PICT; clearing a cache of fresh 4 KiB pages once
// cost seconds on a loaded machine).
TEST(MagickCancel, AReadStopsSoonAfterTheOpenIsCancelled)
{
    InitImageCodecs();
    const Bitmap picture = Noise(6000 / kScale, 4000 / kScale);
    const struct Case {
        const char* what;
        const char* ext;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        // (The PCX and WPG files we write are read by our own readers:
        // DecodeCancel times those.)
        {"PSD", "psd", Saved(picture, FILE_PSD, 24)},
        {"PSD in PackBits rows", "psd",
         crafted::PsdPackedRows(8000 / kScale, 8000 / kScale, crafted::PackedZeroRow(8000 / kScale))},
        {"PICT", "pct", Saved(picture, FILE_PCT, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        std::atomic<bool> cancel{false};
        int rc = 0;
        bool kept = true;
        double end = 0;
        std::thread reader([&] {
            CancelScope scope(&cancel);
            Bitmap cut;
            rc = LoadBitmapMemory(c.bytes.data(), c.bytes.size(), c.ext, cut, nullptr, 24);
            kept = cut.IsAllocated();
            end = cputime::Process();
        });
        // Once the library holds a pixel cache the read is under way.
        const bool underWay =
            WaitFor([] { return MagickCore::GetMagickResource(MagickCore::MemoryResource) > 0; }, 60);
        const double cancelled = cputime::Process();
        cancel = true;
        reader.join();
        ASSERT_TRUE(underWay);
        EXPECT_EQ(rc, BITMAP_ERROR_CANCELLED);
        EXPECT_FALSE(kept);
        // CPU seconds, which busy cores do not stretch.
        EXPECT_LT(end - cancelled, 0.5);
    }
}
