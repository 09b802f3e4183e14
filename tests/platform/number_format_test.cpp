/*
 * Pins down how numbers become text and text becomes numbers, and how a test clock stands in for
 * the system one. Formatting rounds halves away from zero, and parsing either takes the whole text
 * or refuses it. The numeric locale and the clock behind GetTickCountMs belong to the whole
 * process, so the tests that change them put them back before they end.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "platform/clock.h"
#include "platform/number_format.h"

TEST(NumberFormat, FixedRoundsHalfAwayFromZero)
{
    struct Case {
        double value;
        // A minimum, filled with spaces on the left: 9.999 to two decimals is the five characters
        // 10.00, so width 6 adds one space.
        int width;
        int decimals;
        const char* text;
    } cases[] = {
        {12.5, 5, 0, "   13"}, // printf gives "   12"
        {13.5, 0, 0, "14"},
        {0.5, 0, 0, "1"},
        {-2.5, 0, 0, "-3"},
        {-0.4, 0, 0, "0"},
        {99.95, 0, 1, "100.0"},   // 99.95 is stored just above the half
        {0.125, 0, 2, "0.13"},    // an exact binary half
        {1.005, 0, 2, "1.00"},    // stored just below the half: the true value decides
        {9.999, 6, 2, " 10.00"},
        {3200.0, 0, 0, "3200"},
        {1234.5678, 0, 3, "1234.568"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.text) << c.value << " " << c.decimals;
    EXPECT_EQ(RoundHalfUp(12.5), 13);
    EXPECT_EQ(RoundHalfUp(-12.5), -13);
    EXPECT_EQ(RoundHalfUp(12.49), 12);
}

TEST(NumberFormat, ParsesInTheCLocaleWhateverTheUserLocale)
{
    // A locale with a decimal comma must not change data files.
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the next setlocale call may overwrite the text it returned.
    const std::string previous = saved ? saved : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

    double d = -1;
    EXPECT_TRUE(ParseDoubleC(" 12.5 ", d));
    EXPECT_EQ(d, 12.5);
    EXPECT_TRUE(ParseDoubleC("+1e3", d));
    EXPECT_EQ(d, 1000.0);
    EXPECT_TRUE(ParseDoubleC("-.25", d));
    EXPECT_EQ(d, -0.25);
    for (const char* bad : {"", " ", "12,5", "1.2.3", "abc", "inf", "nan", "--1", "+-1", "1e999", "12 x"}) {
        // A marker value: a refused text must leave the caller's number as it was.
        d = 7;
        EXPECT_FALSE(ParseDoubleC(bad, d)) << bad;
        EXPECT_EQ(d, 7) << bad;
    }
    float f = 0;
    EXPECT_TRUE(ParseFloatC("0.1", f));
    EXPECT_EQ(f, 0.1f);
    // Beyond the largest float, about 3.4e38, so it is refused instead of becoming infinity.
    EXPECT_FALSE(ParseFloatC("1e40", f));
    EXPECT_EQ(LeadingDoubleC("  3.75abc"), 3.75);
    EXPECT_EQ(LeadingDoubleC("x1"), 0.0);
    EXPECT_EQ(LeadingDoubleC("-inf"), 0.0);
    EXPECT_EQ(LeadingDoubleC("+-1"), 0.0);
    EXPECT_EQ(LeadingDoubleC("-2e1x"), -20.0);
    EXPECT_EQ(FormatDoubleC(12.5), "12.5");
    EXPECT_EQ(FormatFixed(2.5, 0, 1), "2.5");

    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(Clock, ManualClockReplacesTheSystemClock)
{
    const std::int64_t before = GetTickCountMs();
    {
        ManualClock manual(1000, 5000);
        ScopedClock scope(&manual);
        EXPECT_EQ(GetTickCountMs(), 1000);
        manual.Advance(250);
        EXPECT_EQ(GetTickCountMs(), 1250);
        // Advance moves both times together: 5000 + 250.
        EXPECT_EQ(AppClock().UnixTimeMs(), 5250);
    }
    EXPECT_GE(GetTickCountMs(), before);
}
