#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/user_path.h"
#include "platform/user_path_qt.h"
#include "../scratch_folder.h"

namespace {

// "그림" and "폴더" as CP949 leaves them, "café" as Latin-1.
const std::string kPictureCp949 = "\xB1\xD7\xB8\xB2";
const std::string kFolderCp949 = "\xC6\xFA\xB4\xF5";
const std::string kCafeLatin1 = "caf\xE9";

QString Utf8Text(const char* utf8) { return QString::fromUtf8(utf8); }

void TouchNamed(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
}

} // namespace

// Every byte string comes back whole, whatever it holds; UTF-8 text is
// plain text inside.
TEST(UserPath, BytesComeBackWhole)
{
    const std::string rows[] = {
        "/home/u/\xEA\xB7\xB8\xEB\xA6\xBC.bmp", // UTF-8 Korean
        "/tmp/" + kFolderCp949 + "_folder/" + kPictureCp949 + ".bmp",
        "/tmp/" + kCafeLatin1 + ".jpg",
        "\xC0\x80",                 // an overlong NUL
        "\xED\xA0\x80",             // a surrogate written as UTF-8
        "\xED\xB2\x80",             // the very code the program keeps a byte as
        "\xE0\xA0",                 // a sequence cut short
        "\xF5\x80\x80\x80 \xFF\xFE", // beyond Unicode, bytes never in UTF-8
        "\xF0\x9F\x98\x80.png",     // beyond the 16-bit plane
        "\xC3",                     // a lead byte at the end
        std::string("a\0b", 3),
    };
    for (const std::string& bytes : rows) {
        const QString path = UserPathFromBytes(bytes);
        EXPECT_EQ(UserPathBytes(path), bytes) << path.toStdString();
        const bool utf8 = QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toUtf8().toStdString() == bytes;
        EXPECT_EQ(UserPathHasRawBytes(path), !utf8) << path.toStdString();
        if (utf8) {
            EXPECT_EQ(path, QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        }
    }
}

TEST(UserPath, ShowsEachPartAsItReads)
{
    const struct {
        std::string bytes;
        const char* shown;
    } rows[] = {
        {"/tmp/" + kFolderCp949 + "_folder/" + kPictureCp949 + ".bmp", "/tmp/폴더_folder/그림.bmp"},
        {"/tmp/" + kCafeLatin1 + ".bmp", "/tmp/café.bmp"},
        // a CP949 folder holding a Latin-1 name: each part read on its own
        {"/" + kFolderCp949 + "/" + kCafeLatin1 + ".bmp", "/폴더/café.bmp"},
        {"/tmp/\xEA\xB7\xB8\xEB\xA6\xBC.bmp", "/tmp/그림.bmp"},
        // a CP949 lead byte at the end is not CP949
        {"x\xB1", "x\xC2\xB1"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(UserPathDisplay(UserPathFromBytes(row.bytes)), Utf8Text(row.shown)) << row.shown;
        EXPECT_EQ(UserPathShown(row.bytes), row.shown) << "the messages' text";
    }
}

TEST(UserPath, ProfileKeepsTextAndBytes)
{
    const QString plain = Utf8Text("/home/u/그림 1.bmp");
    EXPECT_EQ(UserPathToProfile(plain), plain.toStdString());
    EXPECT_EQ(UserPathFromProfile(UserPathToProfile(plain)), plain);
    const QString raw = UserPathFromBytes("/tmp/" + kFolderCp949 + " %/" + kCafeLatin1 + ".bmp");
    const std::string stored = UserPathToProfile(raw);
    EXPECT_EQ(stored, "file:///tmp/%C6%FA%B4%F5%20%25/caf%E9.bmp");
    EXPECT_EQ(UserPathFromProfile(stored), raw);
    // and as a URL for the desktop or a drag
    EXPECT_EQ(UserPathFromUrl(UserPathUrl(raw)), raw);
    EXPECT_EQ(UserPathFromUrl(UserPathUrl(plain)), plain);
}

TEST(UserPath, ListsAndFindsNamesThatAreNotUtf8)
{
    const std::string root = (scratch::Folder() / "user-path").string();
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    const std::string folder = root + "/" + kFolderCp949 + "_folder";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    TouchNamed(folder + "/" + kPictureCp949 + ".bmp");
    TouchNamed(folder + "/" + kCafeLatin1 + ".bmp");
    TouchNamed(folder + "/b.bmp");
    TouchNamed(folder + "/.hidden.bmp");
    ASSERT_EQ(::mkdir((folder + "/sub").c_str(), 0755), 0);

    QStringList names;
    ASSERT_TRUE(ListUserFolderFiles(UserPathFromBytes(folder), names));
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(UserPathBytes(names[0]), "b.bmp");
    EXPECT_EQ(UserPathBytes(names[1]), kCafeLatin1 + ".bmp");
    EXPECT_EQ(UserPathBytes(names[2]), kPictureCp949 + ".bmp");
    EXPECT_FALSE(ListUserFolderFiles(UserPathFromBytes(folder + "/none"), names));

    // typed as shown
    const QString shown = QString::fromStdString(root) + Utf8Text("/폴더_folder/그림.bmp");
    EXPECT_EQ(UserPathBytes(UserPathFromShown(shown)), folder + "/" + kPictureCp949 + ".bmp");
    EXPECT_EQ(UserPathBytes(UserPathFromShown(QString::fromStdString(root) + Utf8Text("/폴더_folder/café.bmp"))),
              folder + "/" + kCafeLatin1 + ".bmp");
    EXPECT_EQ(UserPathBytes(UserPathFromShown(UserPathFromBytes(folder + "/b.bmp"))), folder + "/b.bmp");
    EXPECT_TRUE(UserPathFromShown(QString::fromStdString(root) + Utf8Text("/폴더_folder/없음.bmp")).isEmpty());
    // a name there as typed is itself, though another shows alike
    TouchNamed(folder + "/" + kPictureCp949 + ".jpg");
    TouchNamed(folder + "/" + "\xEA\xB7\xB8\xEB\xA6\xBC" + ".jpg"); // the same in UTF-8 is there as itself
    EXPECT_EQ(UserPathBytes(UserPathFromShown(QString::fromStdString(root) + Utf8Text("/폴더_folder/그림.jpg"))),
              folder + "/\xEA\xB7\xB8\xEB\xA6\xBC.jpg");
}

// The listing goes by the types readdir tells: links are looked at (one to
// a file is a file, one to a folder or to nothing is not), or left to the
// caller with unsure; a set cancel flag stops it.
TEST(UserPath, ListingLooksOnlyAtEntriesWhoseTypeItDoesNotTell)
{
    const std::string folder = (scratch::Folder() / "listing-types").string();
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((folder + "/sub").c_str(), 0755), 0);
    TouchNamed(folder + "/b.bmp");
    TouchNamed(folder + "/A.bmp");
    ASSERT_EQ(::symlink("b.bmp", (folder + "/c.bmp").c_str()), 0);
    ASSERT_EQ(::symlink("sub", (folder + "/d.bmp").c_str()), 0);
    ASSERT_EQ(::symlink("none", (folder + "/e.bmp").c_str()), 0);
    const QString at = UserPathFromBytes(folder);

    QStringList names, unsure;
    ASSERT_TRUE(ListUserFolderFiles(at, names));
    EXPECT_EQ(names, (QStringList{"A.bmp", "b.bmp", "c.bmp"}));
    ASSERT_TRUE(ListUserFolderFiles(at, names, &unsure));
    EXPECT_EQ(names, (QStringList{"A.bmp", "b.bmp"}));
    EXPECT_EQ(unsure, (QStringList{"c.bmp", "d.bmp", "e.bmp"}));
    EXPECT_EQ(RegularUserFiles(at, unsure), QStringList{"c.bmp"});

    const std::atomic<bool> cancelled{true};
    ASSERT_TRUE(ListUserFolderFiles(at, names, &unsure, &cancelled));
    EXPECT_TRUE(names.isEmpty() && unsure.isEmpty());
    EXPECT_TRUE(RegularUserFiles(at, {"c.bmp"}, &cancelled).isEmpty());
}
