/*
 * Checks that DataPath joins relative names to the root and yields an empty string for absolute,
 * empty or escaping ones.
 */
#include <gtest/gtest.h>

#include "platform/data_paths.h"

TEST(DataPaths, BelowTheRootOnly)
{
    // The root outlives this test, so it is restored below.
    const std::string saved = DataRootDir();
    SetDataRootDir("/opt/paint/");
    EXPECT_EQ(DataRootDir(), "/opt/paint");
    EXPECT_EQ(DataPath("Brushes"), "/opt/paint/Brushes");
    EXPECT_EQ(DataPath("Swatch Libraries/Default.pal"), "/opt/paint/Swatch Libraries/Default.pal");
    EXPECT_EQ(DataPath("../etc/passwd"), "");
    EXPECT_EQ(DataPath("Brushes/../../x"), "");
    EXPECT_EQ(DataPath("/etc/passwd"), "");
    EXPECT_EQ(DataPath(""), "");
    SetDataRootDir(saved);
}
