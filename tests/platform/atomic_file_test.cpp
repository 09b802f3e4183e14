// Replacing a file keeps what points at it: a symbolic link stays a link and
// the file behind it gets the new contents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/atomic_file.h"
#include "codec_test_util.h"

namespace fs = std::filesystem;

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
