/*
 * Checks how compiled help files are found and read, from the raw context table up to whole
 * topics. Hand-built byte streams exercise the table parser, and scratch folders exercise the
 * search order. The last test goes through real help files in the build folder, so those must
 * exist before it runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/chm_help.h"
#include "../scratch_folder.h"
#include "../test_paths.h"

namespace {

// Writes n and then each word as four bytes, low byte first. n is the byte length the table
// claims, at 8 bytes an entry (16 for two), and is not checked against words, so a test can make
// the two disagree.
std::vector<std::uint8_t> Ivb(std::uint32_t n, std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> out;
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    };
    put(n);
    for (std::uint32_t w : words)
        put(w);
    return out;
}

const std::string kBuild = testpaths::kBuildDir;

} // namespace

TEST(ChmHelp, ContextTableIsBoundedByItsStream)
{
    std::vector<HelpContextEntry> t;
    // t is reused by the calls below, so their size checks also show that old entries do not
    // survive a parse.
    EXPECT_TRUE(ParseContextTable(Ivb(16, {1001, 5, 194, 9}), t));
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].id, 194u);
    EXPECT_EQ(t[1].offset, 9u);
    EXPECT_TRUE(ParseContextTable(Ivb(12, {1001, 5, 7}), t)); // a partial entry is dropped
    EXPECT_EQ(t.size(), 1u);
    EXPECT_FALSE(ParseContextTable(Ivb(0xFFFFFFF0u, {1, 2}), t)); // a count beyond the stream
    EXPECT_TRUE(t.empty());
    // Two bytes cannot even hold the four-byte length.
    EXPECT_FALSE(ParseContextTable({1, 2}, t));
}

TEST(ChmHelp, ProgramFolderComesBeforeTheCurrentFolder)
{
    namespace fs = std::filesystem;
    const fs::path root = scratch::Folder() / "help";
    fs::create_directories(root / "prog");
    fs::create_directories(root / "cwd");
    std::ofstream(root / "prog" / "a.chm") << "p";
    std::ofstream(root / "cwd" / "a.chm") << "c";
    std::ofstream(root / "cwd" / "b.chm") << "c";
    const fs::path old = fs::current_path();
    fs::current_path(root / "cwd");
    EXPECT_EQ(FindHelpFile("a.chm", (root / "prog").string()), (root / "prog" / "a.chm").string());
    // Both kinds of slash end a folder name here: only b.chm is looked up.
    EXPECT_EQ(FindHelpFile("some/where\\b.chm", (root / "prog").string()), (root / "cwd" / "b.chm").string());
    EXPECT_EQ(FindHelpFile("c.chm", (root / "prog").string(), {(root / "prog").string()}), "");
    // The current folder belongs to the whole process and lies inside root, so it is put back
    // before root is deleted.
    fs::current_path(old);
    fs::remove_all(root);
}

TEST(ChmHelp, ContextIdsOfTheFollowAlongFile)
{
    HelpFileIndex index;
    std::string topic;
    EXPECT_EQ(index.TopicOfContext(1001, topic), HELP_STG_E_PATHNOTFOUND); // nothing opened yet
    index.SetPath(kBuild + "/FollowUp.chm");
    EXPECT_EQ(index.TopicOfContext(1001, topic), HELP_S_OK);
    EXPECT_EQ(topic, "/start.html");
    EXPECT_EQ(index.TopicOfContext(194, topic), HELP_S_OK);
    EXPECT_EQ(topic, "/contents.html");
    // An id absent from a table that was read gives a different code from a file with no table.
    EXPECT_EQ(index.TopicOfContext(999, topic), HELP_E_FAIL);
    // the main help has no context table
    HelpFileIndex main(kBuild + "/Vellumix.chm");
    EXPECT_EQ(main.TopicOfContext(1001, topic), HELP_STG_E_FILENOTFOUND);

    CChmStorage storage;
    ASSERT_TRUE(storage.Open(kBuild + "/Vellumix.chm"));
    EXPECT_EQ(storage.DefaultTopic(), "/index.html");
    const auto page = storage.Read("/index.html");
    ASSERT_TRUE(page);
    EXPECT_NE(std::string(page->begin(), page->end()).find("벨루믹스"), std::string::npos);
    // A temporary is used so that storage stays open for the reader below.
    EXPECT_FALSE(CChmStorage().Open(kBuild + "/missing.chm"));

    CChmStringReader reader(storage);
    std::string s;
    EXPECT_FALSE(reader.Read(1u << 30, s)); // beyond the stream
}
