#include <gtest/gtest.h>

#include "models/named_colors.h"

TEST(NamedColors, EntryLayoutOfAColourCombo)
{
    // A 120-pixel entry at x 0: swatch 2..25 (exclusive), name at 32.
    const ColorComboItemLayout l = ColorComboLayout(0, 0, 120, 18);
    EXPECT_EQ(l.swatchLeft, 2);
    EXPECT_EQ(l.swatchRight, 25);
    EXPECT_EQ(l.swatchTop, 2);
    EXPECT_EQ(l.swatchBottom, 16);
    EXPECT_EQ(l.textX, 32);
    EXPECT_EQ(l.textY, 2);
}
