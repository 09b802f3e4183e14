// Files are mapped for decoding, not read whole: what a decode costs follows
// the picture, not the file; and a file cut short under the decoder is a
// damaged read, not the end of the program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/codecs.h"
#include "platform/codecs_internal.h"
#include "platform/mapped_file.h"
#include "codec_test_util.h"

namespace {

// A line of /proc/self/status, in kilobytes.
long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

// The most this process held (above what it holds now) while work ran.
template <class Work>
long PeakGrowthMb(Work work)
{
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5"; // starts the peak afresh
    }
    const long before = StatusKb("VmRSS");
    work();
    return (StatusKb("VmHWM") - before) / 1024;
}

Bitmap SmallPicture()
{
    Bitmap b;
    EXPECT_EQ(b.Create(64, 48, 24), BITMAP_SUCCESS);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64 * 3; ++x)
            b.RowPtr(y)[x] = std::uint8_t(x * 5 + y * 3);
    return b;
}

} // namespace

// A 64 x 48 picture at the head of a file of nearly a gigabyte (the rest a
// hole, costing no disk): each decode path opens it at the cost of the
// picture, through our own decoders and ImageMagick's alike.
TEST(MappedFile, ASmallPictureInAHugeFileCostsThePicture)
{
    InitImageCodecs();
    const Bitmap picture = SmallPicture();
    std::vector<std::uint8_t> tga;
    ASSERT_EQ(codec::WriteMagick(picture, FILE_TGA, 0, tga), BITMAP_SUCCESS);
    const struct Case {
        const char* ext;
        int format; // saved through the editor's own save, or 0: the TGA above
    } cases[] = {{"bmp", FILE_BMP}, {"pcx", FILE_PCX}, {"psd", FILE_PSD}, {"tga", 0}};
    constexpr off_t kFileBytes = off_t(1000) << 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string path = (scratch::Folder() / (std::string("huge.") + c.ext)).string();
        if (c.format)
            ASSERT_EQ(SaveBitmapFile(path, picture, c.format, 24, 30), BITMAP_SUCCESS);
        else
            ASSERT_TRUE(crafted::WriteBytes(path, tga));
        ASSERT_EQ(::truncate(path.c_str(), kFileBytes), 0);
        Bitmap opened, preview;
        ImageFileInfo info;
        int loaded = 0, previewed = 0;
        const long mb = PeakGrowthMb([&] {
            loaded = LoadBitmapFile(path, opened, nullptr, 24);
            previewed = LoadBitmapPreview(path, std::int64_t(16) << 20, preview, info);
        });
        EXPECT_EQ(loaded, BITMAP_SUCCESS);
        EXPECT_TRUE(codec_test::SamePixels(opened, picture));
        // (The preview reads no file beyond its ceiling: it says how large.)
        EXPECT_EQ(previewed, BITMAP_ERROR_TOO_LARGE);
        EXPECT_LT(mb, 64);
        std::filesystem::remove(path);
    }
}

// A file cut short while mapped: the bytes past its new end read as zeros,
// the mapping says it was damaged, and another mapping is untouched.
TEST(MappedFile, AFileCutShortReadsAsZerosAndSaysSo)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::string path = (scratch::Folder() / "cut.bin").string(), other = (scratch::Folder() / "whole.bin").string();
    ASSERT_TRUE(crafted::WriteBytes(path, std::vector<std::uint8_t>(std::size_t(page) * 4, 0xAB)));
    ASSERT_TRUE(crafted::WriteBytes(other, std::vector<std::uint8_t>(std::size_t(page) * 4, 0xCD)));
    MappedFile cut, whole;
    ASSERT_EQ(cut.Open(path, std::int64_t(1) << 30), BITMAP_SUCCESS);
    ASSERT_EQ(whole.Open(other, std::int64_t(1) << 30), BITMAP_SUCCESS);
    ASSERT_EQ(::truncate(path.c_str(), page), 0);
    const volatile std::uint8_t* bytes = cut.Data();
    EXPECT_EQ(bytes[0], 0xAB);
    EXPECT_FALSE(cut.Damaged());
    EXPECT_EQ(bytes[page * 2 + 5], 0);
    EXPECT_EQ(bytes[page * 4 - 1], 0);
    EXPECT_TRUE(cut.Damaged());
    EXPECT_EQ(whole.Data()[page * 3], 0xCD);
    EXPECT_FALSE(whole.Damaged());
    // Mapped again, the file is what it now is.
    ASSERT_EQ(cut.Open(path, std::int64_t(1) << 30), BITMAP_SUCCESS);
    EXPECT_EQ(cut.Size(), std::size_t(page));
    EXPECT_FALSE(cut.Damaged());
}
