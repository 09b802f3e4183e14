/*
 * Checks how an extension is cut from a path and how the box and units are read from the head of a
 * metafile. The header tests build their bytes in memory, let a temporary object put them on disk,
 * and pass its path to ReadHeader. One CEnhMetaFileDC reads several files in a row, so the tests
 * also show that no value or error flag of an earlier file survives into the next result.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "image/file_helpers.h"
#include "image/metafile_dc.h"
#include "../scratch_folder.h"

// A single space means that no dot follows the last folder separator; an empty string means a dot
// with nothing behind it.
TEST(FileHelpers, GetFileExtension)
{
    struct Case {
        const char* path;
        const char* ext;
    } cases[] = {
        {"photo.jpg", "jpg"},
        {"archive.tar.gz", "gz"},
        {"README", " "},
        {"trailing.", ""},
        {"/home/u/my.pics/scan", " "},       // a dotted folder is not an extension
        {"/home/u/my.pics/scan.Png", "Png"}, // case kept
        {"/home/u/.hidden", "hidden"},
        {"", " "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFileExtension(c.path), c.ext) << c.path;
}

namespace {

struct TempFile {
    std::filesystem::path path;
    // The object's own address goes into the name, so two files alive at once in a run do not
    // share a path. The stream closes when the constructor ends, before a test opens the file.
    explicit TempFile(const std::vector<std::uint8_t>& bytes)
    {
        path = scratch::Folder() / ("wmf_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".wmf");
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~TempFile() { std::filesystem::remove(path); }
};

// Low byte first; a negative value is stored as two's complement, so -100 becomes 9C FF.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, int v)
{
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

std::vector<std::uint8_t> Header(int left, int top, int right, int bottom, int inch)
{
    std::vector<std::uint8_t> b(22 + 10, 0);
    b[0] = 0xD7;
    b[1] = 0xCD;
    b[2] = 0xC6;
    b[3] = 0x9A;
    Put16(b, 6, left);
    Put16(b, 8, top);
    Put16(b, 10, right);
    Put16(b, 12, bottom);
    Put16(b, 14, inch);
    return b;
}

} // namespace

TEST(MetafileHeader, ReadsTheBoxAndUnits)
{
    CEnhMetaFileDC dc;
    TempFile good(Header(-100, 50, 900, 1050, 1440));
    ASSERT_TRUE(dc.ReadHeader(good.path.string()));
    EXPECT_EQ(dc.m_nBoxWidth, 1000);
    EXPECT_EQ(dc.m_nBoxHeight, 1000);
    EXPECT_EQ(dc.m_nUnitsPerInch, 1440);

    // A reversed box is reported as negative; units per inch is unsigned.
    TempFile reversed(Header(500, 400, 100, 0, 0xFFFF));
    ASSERT_TRUE(dc.ReadHeader(reversed.path.string()));
    EXPECT_EQ(dc.m_nBoxWidth, -400);
    EXPECT_EQ(dc.m_nBoxHeight, -400);
    EXPECT_EQ(dc.m_nUnitsPerInch, 65535);
}

TEST(MetafileHeader, RefusesShortMissingAndForeignFiles)
{
    CEnhMetaFileDC dc;
    TempFile good(Header(0, 0, 10, 10, 96));
    ASSERT_TRUE(dc.ReadHeader(good.path.string()));

    // Every failure leaves the three values at 0, whatever was read before.
    TempFile twoBytes({0xD7, 0xCD});
    EXPECT_FALSE(dc.ReadHeader(twoBytes.path.string()));
    EXPECT_EQ(dc.m_nBoxWidth + dc.m_nBoxHeight + dc.m_nUnitsPerInch, 0);

    std::vector<std::uint8_t> truncated = Header(0, 0, 10, 10, 96);
    truncated.resize(12);
    TempFile cut(truncated);
    // Loads 10, 10 and 96 again, so the zeros after the next call prove a reset.
    ASSERT_TRUE(dc.ReadHeader(good.path.string()));
    EXPECT_FALSE(dc.ReadHeader(cut.path.string()));
    EXPECT_EQ(dc.m_nBoxWidth + dc.m_nBoxHeight + dc.m_nUnitsPerInch, 0);

    std::vector<std::uint8_t> foreign = Header(0, 0, 10, 10, 96);
    foreign[0] = 0x01;
    TempFile other(foreign);
    // A wrong first byte is not a failure: the call returns true and only the zeros tell.
    EXPECT_TRUE(dc.ReadHeader(other.path.string()));
    EXPECT_EQ(dc.m_nBoxWidth + dc.m_nBoxHeight + dc.m_nUnitsPerInch, 0);

    EXPECT_FALSE(dc.m_bFileError); // there but foreign

    EXPECT_FALSE(dc.ReadHeader("/nonexistent/folder/x.wmf"));
    EXPECT_TRUE(dc.m_bFileError);
    // The missing file has just set the flag, so this call has to clear it.
    EXPECT_FALSE(dc.ReadHeader(twoBytes.path.string()));
    EXPECT_FALSE(dc.m_bFileError); // there but short
}
