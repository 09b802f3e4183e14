// Replacing a file touches only the file named: a symbolic link stays a link
// and the file behind it gets the new contents; a name as long as a name may
// be is saved; a save killed on the way leaves the folder as it was; bytes
// written after a seek land where the file system puts them for a plain file,
// and a writer that seeks before every piece costs no extra writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "codec_test_util.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own for one test, empty.
fs::path FreshFolder(const std::string& name)
{
    const fs::path dir = scratch::Folder() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::set<std::string> Names(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

std::string Text(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Whether the file system of dir makes unnamed files (O_TMPFILE).
bool MakesUnnamedFiles(const fs::path& dir)
{
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

TEST(AtomicFile, WritingThroughASymbolicLinkReplacesTheFileItPointsTo)
{
    const fs::path dir = scratch::Folder();
    const fs::path real = dir / "real.bmp", link = dir / "link.bmp";
    { std::ofstream(real) << "old"; }
    fs::create_symlink(real, link);

    ASSERT_TRUE(WriteWholeFileAtomic(link.string(), {'n', 'e', 'w'}));
    EXPECT_TRUE(fs::is_symlink(link));
    std::ifstream in(real);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");

    // No link: the file itself is replaced.
    ASSERT_TRUE(WriteWholeFileAtomic(real.string(), {'x'}));
    EXPECT_EQ(fs::file_size(real), 1u);
    EXPECT_TRUE(fs::is_symlink(link));
}

// Names of 248 to 255 bytes (82 Hangul syllables and ".jpg" make 250): each
// saved new and over an old file, in its folder alone (a CUT picture with its
// palette), and opens again. They once failed for the temporary file's name.
TEST(AtomicFile, NamesAsLongAsANameMayBeAreSaved)
{
    std::string hangul;
    for (int i = 0; i < 82; ++i)
        hangul += "\xEA\xB0\x80"; // 가
    const struct Case {
        std::string stem;
        const char* ext;
        int format;
    } cases[] = {
        {std::string(251, 'a'), "jpg", FILE_JPEG}, // 255
        {hangul, "jpg", FILE_JPEG},                // 250
        {std::string(244, 'b'), "bmp", FILE_BMP},  // 248
        {std::string(251, 'c'), "tif", FILE_TIF},  // 255
        {std::string(251, 'd'), "cut", FILE_CUT},  // 255, and its palette
    };
    Bitmap picture;
    ASSERT_EQ(picture.Create(40, 30, 24), BITMAP_SUCCESS);
    picture.Fill(RGB(200, 40, 90));
    for (const Case& c : cases) {
        const std::string name = c.stem + "." + c.ext;
        SCOPED_TRACE(std::to_string(name.size()) + " bytes ." + c.ext);
        ASSERT_LE(name.size(), 255u);
        const fs::path dir = FreshFolder("long");
        std::set<std::string> expected{name};
        if (c.format == FILE_CUT)
            expected.insert(c.stem + ".pal");
        for (const bool replacing : {false, true}) {
            SCOPED_TRACE(replacing ? "over the old file" : "new");
            EXPECT_EQ(SaveBitmapFile((dir / name).string(), picture, c.format, 24, 30), BITMAP_SUCCESS);
            EXPECT_EQ(Names(dir), expected);
            Bitmap back;
            EXPECT_EQ(LoadBitmapFile((dir / name).string(), back), BITMAP_SUCCESS);
            EXPECT_EQ(back.GetWidth(), 40);
        }
    }
}

// A save killed on the way (the out-of-memory killer, a power cut) leaves the
// folder as it was: the old file whole, no new one, nothing hidden beside it.
TEST(AtomicFile, ASaveKilledMidWriteLeavesNoFileBehind)
{
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "over an old file" : "a new file");
        const fs::path dir = FreshFolder("killed");
        const fs::path target = dir / "picture.bmp";
        if (replacing)
            std::ofstream(target) << "old picture";
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Three megabytes written (pieces on the disk already), then
            // stopped where the test kills it.
            AtomicFile file(target.string());
            std::vector<std::uint8_t> bytes(3 << 20, 0x5a);
            const char ok = file.Create() && file.Write(bytes.data(), bytes.size()) ? 'y' : 'n';
            static_cast<void>(::write(ready[1], &ok, 1));
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char written = 0;
        EXPECT_EQ(::read(ready[0], &written, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(written, 'y');
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));
        if (!MakesUnnamedFiles(dir)) {
            // (A hidden temporary file is left there: nothing can remove it.)
            EXPECT_TRUE(!replacing || Text(target) == "old picture");
            continue;
        }
        EXPECT_EQ(Names(dir), replacing ? std::set<std::string>{"picture.bmp"} : std::set<std::string>{});
        if (replacing) {
            EXPECT_EQ(Text(target), "old picture");
        }
    }
}

// Writes and seeks as the writers make them (a header filled in at the end,
// a seek before every piece, a hole, a piece's edge crossed), each sequence
// made on a plain file too: the saved file holds the same bytes, and every
// seek answers as lseek does.
TEST(AtomicFile, WritesAfterSeeksLandWhereAPlainFileHasThem)
{
    constexpr std::int64_t kPiece = std::int64_t(AtomicFile::kPiece);
    struct Step {
        std::int64_t value; // bytes to write, or the offset to seek to
        int whence;         // -1: a write
    };
    const auto write = [](std::int64_t n) { return Step{n, -1}; };
    const struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"a header filled in after the data", {write(100), write(5000), {4, SEEK_SET}, write(4), {0, SEEK_END}, write(10)}},
        {"back before a piece already written",
         {write(3 * kPiece), {10, SEEK_SET}, write(20), {0, SEEK_END}, write(5), {-7, SEEK_END}, write(3)}},
        {"a seek to the end before every piece",
         {write(8192), {8192, SEEK_SET}, write(8192), {0, SEEK_END}, write(8192), {0, SEEK_CUR}, write(8192)}},
        {"past the end: a hole", {write(10), {100, SEEK_SET}, write(10), {5000, SEEK_SET}, {0, SEEK_END}, write(1)}},
        {"back and forth from where it stands", {write(50), {-20, SEEK_CUR}, write(5), {30, SEEK_CUR}, write(1)}},
        {"across the end of a piece", {write(kPiece - 10), {kPiece - 20, SEEK_SET}, write(40), write(kPiece)}},
        {"a write larger than a piece over gathered bytes", {write(100), {50, SEEK_SET}, write(2 * kPiece + 3)}},
        {"before the start: refused", {write(10), {-11, SEEK_CUR}, {-1, SEEK_SET}, write(2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = FreshFolder("seeks");
        AtomicFile file((dir / "saved").string());
        ASSERT_TRUE(file.Create());
        const int plain = ::open((dir / "plain").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(plain, 0);
        std::uint8_t mark = 0;
        for (const Step& s : c.steps) {
            if (s.whence >= 0) {
                EXPECT_EQ(file.Seek(s.value, s.whence), std::int64_t(::lseek(plain, off_t(s.value), s.whence)));
                continue;
            }
            const std::vector<std::uint8_t> bytes(std::size_t(s.value), ++mark);
            ASSERT_TRUE(file.Write(bytes.data(), bytes.size()));
            ASSERT_EQ(::write(plain, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        }
        ::close(plain);
        ASSERT_TRUE(file.Commit());
        const std::string saved = Text(dir / "saved"), expected = Text(dir / "plain");
        EXPECT_EQ(saved.size(), expected.size());
        EXPECT_TRUE(saved == expected);
    }
}

namespace {

// Write calls of this process so far (the kernel's count).
long WriteCalls()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "syscw:")
            return value;
    return -1;
}

} // namespace

// libtiff seeks before every strip it writes: a TIFF save still writes its
// file in whole pieces, as a BMP save does (a mount with per-call latency
// made it 3.7 times slower).
TEST(AtomicFile, ASaveThatSeeksBeforeEveryPieceWritesWholePieces)
{
    if (WriteCalls() < 0)
        GTEST_SKIP() << "no /proc/self/io";
    Bitmap picture;
    ASSERT_EQ(picture.Create(3000, 2000, 24), BITMAP_SUCCESS);
    picture.Fill(RGB(10, 200, 30));
    for (const auto& [format, ext] : {std::pair{FILE_BMP, "bmp"}, std::pair{FILE_TIF, "tif"}}) {
        SCOPED_TRACE(ext);
        const fs::path path = FreshFolder("pieces") / (std::string("picture.") + ext);
        const long before = WriteCalls();
        ASSERT_EQ(SaveBitmapFile(path.string(), picture, format, 24, 0), BITMAP_SUCCESS);
        const long calls = WriteCalls() - before;
        const long pieces = long((fs::file_size(path) + AtomicFile::kPiece - 1) / AtomicFile::kPiece);
        std::printf("[ figures ] %s: %ld bytes in %ld write calls\n", ext, long(fs::file_size(path)), calls);
        // A piece may be cut where the writer goes back to fill in its header.
        EXPECT_LE(calls, pieces + 3);
    }
}
