/*
 * Checks how paint settings and the two global colours pass to and from a profile: defaults for
 * missing entries, fallbacks for bad ones, and the text form of a colour. The tests that need a
 * profile make their own MemoryProfile, so no state passes between them. Settings are saved from
 * one object and loaded into another, so a value that matches did not simply stay in memory.
 */
#include <gtest/gtest.h>

#include "app/paint_settings.h"

TEST(PaintSettings, EmptyProfileGivesTheDefaults)
{
    MemoryProfile profile;
    CPaintSettings s;
    s.LoadAll(profile);
    EXPECT_EQ(s.m_crThumbColor, RGB(128, 128, 255));
    EXPECT_EQ(s.m_crGuideColor, RGB(0, 128, 255));
    EXPECT_EQ(s.m_crGridColor, RGB(255, 0, 0));
    EXPECT_EQ(s.m_nThumbWidth, 72);
    EXPECT_EQ(s.m_nThumbHeight, 72);
    EXPECT_EQ(s.m_nHotKey, 122);
    EXPECT_EQ(s.m_nDelay, 10);
    EXPECT_EQ(s.m_nAreaType, 3);
    EXPECT_EQ(s.m_nAreaWidth, 100);
    EXPECT_EQ(s.m_nAreaHeight, 50);
    EXPECT_EQ(s.m_nBackColor, 1);
    EXPECT_EQ(s.m_nHistory, 20);
    EXPECT_EQ(s.m_nImageWidth, 100);
    EXPECT_EQ(s.m_nImageHeight, 100);
    EXPECT_EQ(s.m_nImageKind, 2);
    EXPECT_EQ(s.m_nImageColor, 0);
    EXPECT_TRUE(profile.values.empty()); // loading writes nothing
}

// Components are read at fixed offsets 0, 4 and 8, not split at blanks: the twenty nines still
// fill the text at offsets 4 and 8, so all three give 255 and the 1 and 2 are never reached.
// Digits are decimal despite leading zeros ("010" is 10), text that is no number gives 0, and -1
// masks to 255.
TEST(PaintSettings, ColorStrings)
{
    struct Case {
        const char* text;
        COLORREF color;
    } cases[] = {
        {"000 128 255", RGB(0, 128, 255)},
        {"  0 128 255", RGB(0, 128, 255)}, // blank-padded default form
        {"255   0   0", RGB(255, 0, 0)},
        {"12", RGB(12, 0, 0)},            // short: missing offsets read 0
        {"010 020", RGB(10, 20, 0)},
        {"", RGB(0, 0, 0)},
        {"300 256 511", RGB(300 & 0xFF, 0, 255)}, // masked to 8 bits
        {"-01 abc 7", RGB(255, 0, 7)},
        {"99999999999999999999 1 2", RGB(255, 255, 255)}, // saturates, no overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPaintSettings::StringToColor(c.text), c.color) << c.text;
    // Zero padding to three digits keeps the components at the offsets the reader uses.
    EXPECT_EQ(CPaintSettings::ColorToString(RGB(0, 128, 255)), "000 128 255");
    EXPECT_EQ(CPaintSettings::ColorToString(RGB(7, 65, 200)), "007 065 200");
}

TEST(PaintSettings, SavedValuesReadBack)
{
    MemoryProfile profile;
    CPaintSettings a;
    a.LoadAll(profile);
    a.m_crGuideColor = RGB(0, 128, 255);
    a.m_crThumbColor = RGB(1, 2, 3);
    a.m_nThumbWidth = 150;
    a.m_nGridNo = 9;
    a.m_nHistory = 0; // 0 keeps every step and must survive as 0
    a.m_nUnit = 2;
    a.m_nImageWidth = 640;
    a.m_nImageKind = 1;
    a.m_nImageColor = 2;
    a.SaveAtShutdown(profile);
    // The stored text is checked too, since a format changed in both writer and reader would still
    // pass the round trip below.
    EXPECT_EQ(profile.GetProfileString("Preference", "Guide Color"), "000 128 255");

    CPaintSettings b;
    b.LoadAll(profile);
    EXPECT_EQ(b.m_crGuideColor, RGB(0, 128, 255));
    EXPECT_EQ(b.m_crThumbColor, RGB(1, 2, 3));
    EXPECT_EQ(b.m_nThumbWidth, 150);
    EXPECT_EQ(b.m_nGridNo, 9);
    EXPECT_EQ(b.m_nHistory, 0);
    EXPECT_EQ(b.m_nUnit, 2);
    EXPECT_EQ(b.m_nImageWidth, 640);
    EXPECT_EQ(b.m_nImageKind, 1);
    EXPECT_EQ(b.m_nImageColor, 2);
}

TEST(PaintSettings, CaptureIsSavedOnlyByItsOwnCall)
{
    MemoryProfile profile;
    CPaintSettings s;
    s.LoadAll(profile);
    s.m_nDelay = 3;
    s.SaveAtShutdown(profile);
    EXPECT_FALSE(profile.HasEntry("Capture", "Delay"));
    CPaintSettings reloaded;
    reloaded.LoadCapture(profile);
    // Still the default 10, not 3: the shutdown save left the capture group out.
    EXPECT_EQ(reloaded.m_nDelay, 10);

    s.SaveCapture(profile);
    reloaded.LoadCapture(profile);
    EXPECT_EQ(reloaded.m_nDelay, 3);
}

TEST(PaintSettings, BadStoredValuesFallBack)
{
    MemoryProfile profile;
    profile.values = {
        {{"General", "History"}, "-5"},
        {{"General", "Unit"}, "7"},
        {{"General", "Text Unit"}, "x"},
        {{"Preference", "ThumbBtn Width"}, "9999"},
        {{"Preference", "Guide No"}, "-1"},
        {{"Capture", "Area Type"}, "0"},
        {{"Capture", "Back Color"}, "4"},
        {{"Image", "Width"}, "0"},
        {{"Image", "Height"}, "5001"},
        {{"Image", "Color"}, "12abc"},
    };
    CPaintSettings s;
    s.LoadAll(profile);
    // Out-of-range numbers go back to the default and are not clamped to the nearest limit: a
    // width of 9999 gives 72, a height of 5001 gives 100.
    EXPECT_EQ(s.m_nHistory, 20);
    EXPECT_EQ(s.m_nUnit, 0);
    EXPECT_EQ(s.m_nTextUnit, 0);
    EXPECT_EQ(s.m_nThumbWidth, 72);
    EXPECT_EQ(s.m_nGuideNo, 0);
    EXPECT_EQ(s.m_nAreaType, 3);
    EXPECT_EQ(s.m_nBackColor, 1);
    EXPECT_EQ(s.m_nImageWidth, 100);
    EXPECT_EQ(s.m_nImageHeight, 100);
    EXPECT_EQ(s.m_nImageColor, 0);
}

TEST(PaintSettings, GlobalColoursInColorValue)
{
    MemoryProfile profile;
    // Starts at a colour that is neither default, so the load must have set both.
    COLORREF fore = 1, back = 1;
    LoadColorValues(profile, fore, back);
    EXPECT_EQ(fore, RGB(255, 255, 255));
    EXPECT_EQ(back, RGB(0, 0, 0));

    SaveColorValues(profile, RGB(10, 20, 30), RGB(40, 50, 60));
    // The back colour is stored under the Pen names and the fore colour under the Br names.
    EXPECT_EQ(profile.GetProfileInt("Color Value", "RedPen", -1), 40);
    EXPECT_EQ(profile.GetProfileInt("Color Value", "BlueBr", -1), 30);
    profile.WriteProfileInt("Color Value", "GreenBr", 999);
    LoadColorValues(profile, fore, back);
    // Here 999 is clamped to 255; masking, as in the colour strings, would give 231.
    EXPECT_EQ(fore, RGB(10, 255, 30));
    EXPECT_EQ(back, RGB(40, 50, 60));
}
