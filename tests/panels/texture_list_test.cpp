// Which files of the texture folder are listed, and where a picture sits in
// its thumbnail cell.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "panels/texture_list.h"

TEST(TextureList, OnlyBmpJpgAndTifInAnyLetterCase)
{
    const auto dir = std::filesystem::temp_directory_path() / "paint_texture_list_test";
    // A run that was cut short may have left files here, and they would join the list.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The content is no picture at all, so the choice rests on the name: d.jpeg and e.tiff stay
    // out.
    for (const char* name : {"a.BMP", "b.jpg", "c.Tif", "d.jpeg", "e.tiff", "f.gif", "readme"})
        std::ofstream(dir / name) << "x";
    std::vector<std::string> files = ListTextureFiles(dir.string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{(dir / "a.BMP").string(), (dir / "b.jpg").string(),
                                                (dir / "c.Tif").string()}));
    std::filesystem::remove_all(dir);
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ListTextureFiles(dir.string()).empty());
}

TEST(TextureList, ThumbnailPlacement)
{
    // A picture that fits keeps its size and is centred: (34 - 20) / 2 = 7 and (34 - 10) / 2 = 12.
    EXPECT_EQ(TextureThumbRect(20, 10, 34), CRect(7, 12, 27, 22));
    // A wider one is shrunk until one pixel is left at either side, 1 to 33.
    EXPECT_EQ(TextureThumbRect(100, 50, 34), CRect(1, 10, 33, 23));
    EXPECT_EQ(TextureThumbRect(50, 100, 34), CRect(9, 2, 24, 32));
    EXPECT_EQ(TextureThumbRect(40, 20, 34), CRect(1, 2, 33, 32)); // too few pixels: stretched
    EXPECT_EQ(TextureThumbRect(0, 0, 34), CRect(17, 17, 17, 17)); // unreadable: an empty rectangle
    EXPECT_EQ(TextureThumbRect(128, 64, 64), CRect(1, 18, 63, 46));
}
