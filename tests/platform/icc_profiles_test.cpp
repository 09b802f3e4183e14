/*
 * Tests the listing, checking and searching of ICC colour profiles against real files on disk. A
 * fixture folder is filled with two profiles made by lcms2 and with files that must be turned
 * down, and is removed when the test that built it ends. The last test needs no files: it changes
 * an environment variable for the whole process and puts it back.
 */
#include <gtest/gtest.h>

#include <lcms2.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/icc_profiles.h"
#include "../scratch_folder.h"

namespace fs = std::filesystem;

namespace {

struct ProfileFolder {
    fs::path path = scratch::Folder() / "icc";
    ProfileFolder()
    {
        fs::create_directories(path / "vendor");
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsSaveProfileToFile(srgb, (path / "vendor" / "good.ICC").c_str());
        cmsCloseProfile(srgb);
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsSaveProfileToFile(lab, (path / "lab.icm").c_str());
        cmsCloseProfile(lab);
        // Damaged: the good profile cut short, and text named like a profile.
        std::ifstream in(path / "vendor" / "good.ICC", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The first 200 bytes keep the whole 128-byte ICC header, so a check of the header alone
        // would accept this file. The temporary stream closes at the semicolon, so the bytes are
        // on disk before a test reads them.
        std::ofstream(path / "cut.icc", std::ios::binary) << bytes.substr(0, 200);
        std::ofstream(path / "text.icc") << "not a colour profile at all";
        std::ofstream(path / "readme.txt") << bytes;   // a profile, but not named as one
    }
    ~ProfileFolder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

} // namespace

TEST(IccProfiles, ListsUsableProfilesAndSkipsDamagedOnes)
{
    ProfileFolder folder;
    // The folder given twice still lists each file once.
    const auto list = ListIccProfiles({folder.path.string(), folder.path.string(), "/no/such/folder"});
    // Four files have a profile's extension, in either case and at two depths; less the two
    // damaged ones, two remain. ASSERT, since both are indexed below.
    ASSERT_EQ(list.size(), 2u);
    const IccProfileInfo* srgb = list[0].path.ends_with("good.ICC") ? &list[0] : &list[1];
    const IccProfileInfo* lab = srgb == &list[0] ? &list[1] : &list[0];
    EXPECT_TRUE(lab->path.ends_with("lab.icm"));
    EXPECT_NE(srgb->description.find("sRGB"), std::string::npos);
    EXPECT_EQ(srgb->deviceClass, kIccClassDisplay);
    EXPECT_EQ(srgb->colorSpace, 0x52474220u);   // 'RGB '
    EXPECT_LE(list[0].description, list[1].description);

    for (const char* name : {"cut.icc", "text.icc"}) {
        SCOPED_TRACE(name);
        IccProfileInfo info;
        std::string error;
        EXPECT_FALSE(ReadIccProfileInfo((folder.path / name).string(), info, &error));
        EXPECT_NE(error.find(name), std::string::npos);
        EXPECT_NE(error.find("손상"), std::string::npos);
    }
}

TEST(IccProfiles, TransformCheck)
{
    ProfileFolder folder;
    const std::string good = (folder.path / "vendor" / "good.ICC").string();
    std::string error;
    EXPECT_TRUE(CheckIccTransform({}, good, &error)) << error;
    EXPECT_TRUE(CheckIccTransform(good, (folder.path / "lab.icm").string(), &error)) << error;
    EXPECT_FALSE(CheckIccTransform({}, (folder.path / "cut.icc").string(), &error));
    EXPECT_NE(error.find("cut.icc"), std::string::npos);
}

TEST(IccProfiles, SystemFoldersFollowXdg)
{
    const char* oldDirs = std::getenv("XDG_DATA_DIRS");
    // Copied because setenv may invalidate the pointer getenv gave.
    const std::string keep = oldDirs ? oldDirs : "";
    ::setenv("XDG_DATA_DIRS", "/a:/b/c", 1);
    const auto folders = SystemIccFolders();
    EXPECT_NE(std::find(folders.begin(), folders.end(), "/a/color/icc"), folders.end());
    EXPECT_NE(std::find(folders.begin(), folders.end(), "/b/c/color/icc"), folders.end());
    // The old pointer now only tells an unset variable from an empty one.
    if (oldDirs)
        ::setenv("XDG_DATA_DIRS", keep.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_DIRS");
}
