// The named colour combo: its ten entries, the custom entry's colour, and how
// one entry is drawn.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "panels/color_combo_qt.h"
#include "models/named_colors.h"

TEST(ColorCombo, FreshComboOffersTheNineNamedColoursAndTheCustomEntry)
{
    CColorCombo combo;
    ASSERT_EQ(combo.count(), 10);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(0), QString::fromUtf8("옅은 파랑"));
    EXPECT_EQ(combo.itemText(8), QString::fromUtf8("검정"));
    EXPECT_EQ(combo.itemText(9), QString::fromUtf8("사용자 정의..."));
    COLORREF c = 0;
    DDX_ColorCombo(true, combo, c);
    EXPECT_EQ(c, RGB(74, 133, 255));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(combo.GetItemColor(i), g_namedColors()[i].crColor) << i;

    // Loading leaves the variable alone.
    COLORREF kept = RGB(1, 2, 3);
    DDX_ColorCombo(false, combo, kept);
    EXPECT_EQ(kept, RGB(1, 2, 3));
}

TEST(ColorCombo, CustomEntryStartsWhiteAndReturnsWhatTheOwnerStores)
{
    CColorCombo combo;
    combo.setCurrentIndex(9);
    EXPECT_EQ(combo.GetSelectedColor(), RGB(255, 255, 255));
    combo.SetItemColor(9, RGB(12, 34, 56));
    EXPECT_EQ(combo.GetSelectedColor(), RGB(12, 34, 56));
    combo.setCurrentIndex(-1);
    EXPECT_EQ(combo.GetSelectedColor(), static_cast<COLORREF>(-1));
}

TEST(ColorCombo, EntryIsASwatchThenItsName)
{
    CColorCombo combo;
    combo.SetItemColor(9, RGB(10, 200, 30));
    QImage img(120, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        combo.DrawItem(p, QRect(0, 0, 120, 20), 9, false, false, false);
    }
    // Swatch from x 2 to 24 with a black frame; its inside is the colour.
    EXPECT_EQ(img.pixel(2, 10), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(12, 10), qRgb(10, 200, 30));
    EXPECT_EQ(img.pixel(24, 10), qRgb(0, 0, 0));
    EXPECT_NE(img.pixel(26, 10), qRgb(10, 200, 30));
}
