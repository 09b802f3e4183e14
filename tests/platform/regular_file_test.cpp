// Only regular files are read as a user's files: a FIFO (or a link to one)
// blocks whoever opens it for reading until a writer comes, a device reads
// forever. Every reader of a user's file refuses them at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "image/metafile_dc.h"
#include "models/brush_tip.h"
#include "models/color_palette.h"
#include "models/gradient_file.h"
#include "models/picture_brush.h"
#include "platform/codecs.h"
#include "platform/regular_file.h"
#include "../crafted_files.h"
#include "../scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// A folder of one file of each kind, and links to them.
struct FolderOfFifoLinks {
    fs::path dir = scratch::Folder() / "fifo-links";
    FolderOfFifoLinks()
    {
        fs::remove_all(dir);
        fs::create_directories(dir / "folder.png");
        crafted::WriteBytes((dir / "plain.png").string(), crafted::Png(4, 4, 8, 2, 4 * 13));
        ::mkfifo((dir / "pipe").c_str(), 0600);
        fs::create_symlink("pipe", dir / "pipe.jpg");
        fs::create_symlink("plain.png", dir / "plain-link.png");
        fs::create_symlink("/dev/zero", dir / "zero.bmp");
    }
    ~FolderOfFifoLinks() { fs::remove_all(dir); }
    std::string operator()(const char* name) const { return (dir / name).string(); }
};

TEST(RegularFile, OnlyARegularFileOpensAndNothingBlocks)
{
    const FolderOfFifoLinks at;
    const struct {
        const char* name;
        bool regular;
    } cases[] = {
        {"plain.png", true}, {"plain-link.png", true}, {"pipe", false},  {"pipe.jpg", false},
        {"zero.bmp", false}, {"folder.png", false},    {"absent", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsRegularFile(at(c.name)), c.regular) << c.name;
        const int fd = OpenRegularFile(at(c.name));
        EXPECT_EQ(fd >= 0, c.regular) << c.name;
        if (fd >= 0) {
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << c.name;
            ::close(fd);
        }
    }
    errno = 0;
    EXPECT_LT(OpenRegularFile(at("pipe.jpg")), 0);
    EXPECT_EQ(errno, EINVAL) << "said to be no regular file, not missing";
}

// Each reader runs on a thread of its own; one still blocked after the
// ceiling is let go by a writer opening the FIFO, and fails the test.
TEST(RegularFile, EveryReaderOfAUsersFileRefusesAFifoAtOnce)
{
    const FolderOfFifoLinks at;
    const std::string fifo = at("pipe.jpg");
    const struct {
        const char* what;
        std::function<bool()> refused;
    } readers[] = {
        {"LoadBitmapFile", [&] { Bitmap b; return LoadBitmapFile(fifo, b) == BITMAP_ERROR_FILE_OPEN; }},
        {"LoadBitmapPreview",
         [&] { Bitmap b; ImageFileInfo i; return LoadBitmapPreview(fifo, 1 << 20, b, i) == BITMAP_ERROR_FILE_OPEN; }},
        {"ProbeBitmapFile", [&] { ImageFileInfo i; return ProbeBitmapFile(fifo, i) == BITMAP_ERROR_FILE_OPEN; }},
        {"metafile header", [&] { CEnhMetaFileDC m; return !m.ReadHeader(fifo) && m.m_bFileError; }},
        {"brush set", [&] { std::vector<BrushTip> t; return ReadBrushSet(fifo, t) == BrushSetStatus::CannotOpen; }},
        {"gradients", [&] { GradientList g; return !ReadGradientFile(fifo, g); }},
        {"picture brush", [&] { PictureBrush p; return !ReadPictureBrush(fifo, p); }},
        {"swatches",
         [&] { SwatchArray s; return ReadSwatchLibrary(fifo, s).status == SwatchLoad::Unreadable; }},
    };
    for (const auto& r : readers) {
        auto done = std::async(std::launch::async, r.refused);
        if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << r.what << " blocked on the FIFO";
            const int writer = ::open(at("pipe").c_str(), O_WRONLY | O_NONBLOCK);
            done.wait();
            if (writer >= 0)
                ::close(writer);
            continue;
        }
        EXPECT_TRUE(done.get()) << r.what;
    }
}

} // namespace
