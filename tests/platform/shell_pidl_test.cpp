/*
 * Checks item lists kept as bytes: each item opens with a two-byte count, low byte first, that
 * includes itself, and a zero count ends the list. The list functions walk such buffers by offset,
 * while CShellPidl turns paths into objects and back, dropping doubled and trailing slashes. The
 * desktop folder is one object shared by its references, so that test needs none alive when it
 * starts.
 */
#include <gtest/gtest.h>

#include "platform/shell_pidl.h"

namespace {
std::vector<std::uint8_t> Bytes(std::initializer_list<int> b) { return {b.begin(), b.end()}; }
} // namespace

TEST(ShellPidl, ListOperations)
{
    const auto empty = Bytes({0, 0});
    const auto one = Bytes({3, 0, 'a', 0, 0});
    // The counts 3 and 4 put the second item at offset 3 and the terminator at 7, which PidlSize
    // leaves out.
    const auto two = Bytes({3, 0, 'a', 4, 0, 'b', 'c', 0, 0});
    EXPECT_EQ(PidlSize({}), 0u);
    EXPECT_EQ(PidlSize(empty), 0u);
    EXPECT_EQ(PidlSize(two), 7u);
    EXPECT_EQ(PidlNext(two, 0), 3u);
    EXPECT_EQ(PidlNext(two, 3), std::size_t(-1)); // the terminator follows
    EXPECT_EQ(PidlLast(empty), 0u);               // an empty list is its own last element
    EXPECT_EQ(PidlLast(two), 3u);
    EXPECT_EQ(PidlConcat(empty, one), one);
    EXPECT_TRUE(PidlConcat({}, {}).empty());
    EXPECT_EQ(PidlConcat(one, Bytes({4, 0, 'b', 'c', 0, 0})), two);
    // a count running past the buffer ends the walk instead of reading beyond it
    const auto damaged = Bytes({3, 0, 'a', 40, 0, 'b'});
    // The second item claims 40 bytes where 3 remain, so the list ends after the first.
    EXPECT_EQ(PidlSize(damaged), 3u);
    EXPECT_EQ(PidlNext(damaged, 0), std::size_t(-1));
}

TEST(ShellPidl, PathsRoundTrip)
{
    for (const char* path : {"/", "/home", "/home/사진/2024"}) {
        const CShellPidl pidl = CShellPidl::FromPath(path);
        EXPECT_EQ(pidl.GetPath(), path);
    }
    const CShellPidl pidl = CShellPidl::FromPath("/home//a/");
    EXPECT_EQ(pidl.GetPath(), "/home/a");
    EXPECT_EQ(pidl.GetName(), "a");
    EXPECT_EQ(pidl.GetLastItem().GetPath(), "/a");
    EXPECT_TRUE(CShellPidl::FromPath("/").IsEmpty());
    EXPECT_EQ(CShellPidl::FromPath("/").GetName(), "");
}

TEST(ShellPidl, DesktopFolderIsSharedWhileHeld)
{
    EXPECT_EQ(CDesktopFolderRef::Shared(), nullptr);
    {
        CDesktopFolderRef a;
        CDesktopFolderRef b;
        EXPECT_EQ(a.Get(), b.Get());
        EXPECT_EQ(CDesktopFolderRef::RefCount(), 2);
        EXPECT_EQ(a->path, "/");
    }
    EXPECT_EQ(CDesktopFolderRef::Shared(), nullptr); // the last release drops it
    CDesktopFolderRef again;
    EXPECT_NE(again.Get(), nullptr);
}
