// The dialog filters' descriptors: stored values are clamped on the way in,
// scaled on the way out, and every descriptor's call reaches its filter in
// both modes.
#include <climits>
#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "filter_fixture.h"
#include "filters/dialog_text.h"
#include "filters/filter_commands.h"
#include "filters/filter_descriptors.h"
#include "platform/profile.h"
#include "res/menus/command_ids.h"

using filters::BrightnessContrastTextValue;
using filters::CallFilter;
using filters::DialogTextDouble;
using filters::DialogTextInt;
using filters::FilterCommandKind;
using filters::FilterDescriptor;
using filters::FilterDescriptors;
using filters::FilterParam;
using filters::FilterTable;
using filters::FilterValues;
using filters::FindDialogDescriptor;
using filters::FindFilterCommand;
using filters::FindFilterDescriptor;
using filters::ReadFilterValues;
using filters::WriteFilterValues;

// Checks the table that describes each filter and its dialog, and the conversions between stored
// settings, typed text and the values a filter receives. Profile integers are read through
// ReadFilterValues, which scales and clamps them, and WriteFilterValues scales them back.
// CallFilter clamps once more before a filter sees the values, and is used here to render a
// preview window, after which ApplyDialogFilter changes the image and records one undo step. The
// last tests fix the rules for turning dialog text into numbers.
TEST(FilterDescriptors, RowsAreUniqueAndHoldSaneRanges)
{
    std::set<UINT> ids;
    std::set<std::string> dialogs;
    for (const FilterDescriptor& d : FilterTable()) {
        // A row without a dialog is named by its id in failure messages.
        SCOPED_TRACE(d.pszDialog ? d.pszDialog : std::to_string(d.nID));
        // Id 0 marks a row that no command id leads to, so it is left out of the uniqueness check.
        if (d.nID != 0) {
            EXPECT_TRUE(ids.insert(d.nID).second);
        }
        if (d.pszDialog) {
            EXPECT_TRUE(dialogs.insert(d.pszDialog).second);
        }
        // A row with a dialog has a method to preview; a Simple one a method without values.
        EXPECT_EQ(d.pszDialog != nullptr, d.call != nullptr);
        EXPECT_EQ(d.kind == FilterCommandKind::Simple, d.pfnSimple != nullptr);
        for (const FilterParam& p : d.params) {
            EXPECT_LE(p.dMin, p.dDefault);
            EXPECT_LE(p.dDefault, p.dMax);
            // A parameter with a profile key needs a section to be stored under; one without a key
            // may stand in a row without a section.
            EXPECT_TRUE(p.pszProfileKey == nullptr || d.pszSection != nullptr);
        }
        if (d.form) {
            // Every value row shows a parameter, every shown parameter has a row.
            std::set<int> shown;
            for (const ValueRow& row : d.form->rows) {
                // nParam is used as an index into params just below, so a bad value has to end the
                // test first.
                ASSERT_GE(row.nParam, 0);
                ASSERT_LT(row.nParam, static_cast<int>(d.params.size()));
                EXPECT_TRUE(shown.insert(row.nParam).second);
                EXPECT_FALSE(d.params[row.nParam].bHidden);
            }
            // The other direction: a visible parameter must have been shown by a row, and a hidden
            // one by none.
            for (std::size_t i = 0; i < d.params.size(); ++i)
                EXPECT_EQ(shown.count(static_cast<int>(i)) == 1, !d.params[i].bHidden) << d.params[i].pszName;
        }
    }
    EXPECT_EQ(FindFilterDescriptor(ID_FILTER_BLUR), nullptr); // blur has no dialog
    EXPECT_TRUE(FindFilterCommand(ID_FILTER_BLUR)->pfnSimple == &CPaintImage::Blur);
    // Looking up id 0 finds nothing, although rows with that id exist; those are reached by dialog
    // name, as in the next check.
    EXPECT_EQ(FindFilterDescriptor(0), nullptr);
    EXPECT_EQ(FindDialogDescriptor("CDlgColorShade")->nID, 0u);
    EXPECT_EQ(FindDialogDescriptor("CDlgNone"), nullptr);
}

TEST(FilterDescriptors, ProfileValuesAreClampedAndScaled)
{
    struct Case {
        UINT id;
        const char* key;
        int stored; // INT_MIN: nothing stored
        int param;
        double expected;
    };
    // Scaled parameters are stored in hundredths. A stored radius of 150 is 1.5 and is cut to 1,
    // 99999 is cut to 999 and clamped to 250, while the angle 4550 keeps its fraction as 45.5.
    // Values without a scale are just clamped, such as 300 to 127 for solarize.
    const Case cases[] = {
        {ID_COLOR_THRESHOLD, "Amount", INT_MIN, 0, 128},  // threshold default
        {ID_FILTER_UNSHARP_MASK, "Radius", INT_MIN, 0, 1},    // unsharp radius default 100 / 100
        {ID_FILTER_UNSHARP_MASK, "Radius", 150, 0, 1},        // read back truncated
        {ID_FILTER_UNSHARP_MASK, "Radius", 99999, 0, 250},    // a huge stored radius never reaches the filter
        {ID_FILTER_MAXIMUM, "Value", -4, 0, -4},         // the maximum takes a stored size as it is
        {ID_FILTER_MAXIMUM, "Value", 1000, 0, 1000},
        {ID_FILTER_MAXIMUM, "Value", INT_MAX, 0, INT_MAX},
        {ID_FILTER_MEDIAN, "Value", 50, 0, 10},
        {ID_FILTER_SOLARIZE, "Threshold", 300, 0, 127},   // solarize 0..127
        {ID_FILTER_SOLARIZE, "Threshold", INT_MIN, 0, 127},
        {ID_FILTER_EMBOSS, "Elevation", 300, 1, 180},   // emboss
        {ID_FILTER_COLOR_EMBOSS, "Elevation", INT_MIN, 1, 40},// colour emboss hundredths of a degree
        {ID_FILTER_COLOR_EMBOSS, "Angle", 4550, 0, 45.5},
        {ID_FILTER_COLOR_EMBOSS, "Elevation", 0, 1, 1},
        {ID_FILTER_DESPECKLE, "Amount", -3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.key);
        const FilterDescriptor& d = *FindFilterDescriptor(c.id);
        MemoryProfile profile;
        // When nothing is written, the read finds no key and has to fall back on the parameter's
        // default.
        if (c.stored != INT_MIN)
            profile.WriteProfileInt(d.pszSection, c.key, c.stored);
        // The param column is the position in the value list, and at() throws if the list is too
        // short.
        EXPECT_DOUBLE_EQ(ReadFilterValues(d, profile).at(c.param), c.expected);
    }
}

TEST(FilterDescriptors, WritingStoresEveryKeyScaledAndNothingForUnstoredFilters)
{
    MemoryProfile profile;
    // The radius is the one scaled value here: 7 * 100 = 700, while 20 and 3 are stored as they
    // are.
    WriteFilterValues(*FindFilterDescriptor(ID_FILTER_UNSHARP_MASK), {7, 20, 3}, profile);
    EXPECT_EQ(profile.GetProfileInt("Unsharp Mask", "Radius", -1), 700);
    EXPECT_EQ(profile.GetProfileInt("Unsharp Mask", "Amount", -1), 20);
    EXPECT_EQ(profile.GetProfileInt("Unsharp Mask", "Threshold", -1), 3);
    WriteFilterValues(*FindFilterDescriptor(ID_FILTER_COLOR_EMBOSS), {45.0, 30.0, 20}, profile);
    EXPECT_EQ(profile.GetProfileInt("Color Emboss", "Angle", -1), 4500);
    EXPECT_EQ(profile.GetProfileInt("Color Emboss", "Elevation", -1), 3000);
    // Counts the keys written so far; the two filters below have nothing to store, so the count
    // must not grow.
    const std::size_t before = profile.values.size();
    WriteFilterValues(*FindFilterDescriptor(ID_FILTER_MINIMUM), {5}, profile); // minimum stores nothing
    WriteFilterValues(*FindFilterDescriptor(ID_FILTER_OLD_PHOTO), {5}, profile); // old photo neither
    EXPECT_EQ(profile.values.size(), before);
}

// Every descriptor's call renders a window in preview mode without touching
// the image, and applies to the whole image in apply mode.
TEST(FilterDescriptors, EveryCallPreviewsAWindowAndApplies)
{
    for (const FilterDescriptor& d : FilterDescriptors()) {
        SCOPED_TRACE(d.pszDialog);
        CPaintImage image;
        const Bitmap pic = filtertest::Noise(40, 30);
        filtertest::Load(image, pic);
        Bitmap preview, source;
        preview.Copy(pic);
        source.Copy(pic);
        FilterValues values = DefaultValues(d);
        // The window starts at (10, 5) and is 20 x 15, so it covers columns 10 to 29 and rows 5 to
        // 19. Pixels outside it must keep the picture that preview was filled with.
        CallFilter(d, image, &preview, &source, 10, 5, 20, 15, values, FALSE);
        // A preview may write to the preview bitmap, but not to the displayed image.
        EXPECT_TRUE(image.m_bmpDisplay == pic);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                if (x < 10 || x >= 30 || y < 5 || y >= 20) {
                    ASSERT_EQ(filtertest::At(preview, x, y), filtertest::At(pic, x, y)) << x << "," << y;
                }
            }
        }
        // Counting the calls catches a step recorded twice as well as one not recorded.
        int codes = 0;
        ApplyDialogFilter(image, d, values, preview, source, [&](CPaintImage&, int code) {
            EXPECT_EQ(code, d.nHistoryCode);
            ++codes;
        });
        EXPECT_EQ(codes, 1);
        // With no selection floating, the merge after the filter makes the base equal to the
        // display.
        EXPECT_TRUE(image.m_bmpBase == image.m_bmpDisplay);
    }
}

TEST(FilterDescriptors, CallClampsValuesOutOfRange)
{
    struct Case {
        UINT id;
        double value;
        int seen;
    };
    // The median size is kept within 1 to 10, so -3 gives 1 and 25 gives 10. NaN fails ordinary
    // range comparisons and has to end at the lower bound. For the maximum, 1e12 must be limited
    // before the conversion, as turning a double that no int can hold into an int is undefined in
    // C++.
    const Case cases[] = {
        {ID_FILTER_MEDIAN, -3, 1}, {ID_FILTER_MEDIAN, NAN, 1}, {ID_FILTER_MEDIAN, 25, 10},
        // The maximum passes what the dialog holds; only what no int holds is clamped.
        {ID_FILTER_MAXIMUM, 0, 0}, {ID_FILTER_MAXIMUM, 25, 25}, {ID_FILTER_MAXIMUM, -1e12, INT_MIN},
        {ID_FILTER_MAXIMUM, 1e12, INT_MAX},
    };
    CPaintImage image;
    filtertest::Load(image, filtertest::Noise(8, 8));
    for (const Case& c : cases) {
        // No case expects -1, so a call that does not reach the lambda fails the check.
        int seen = -1;
        // The callable passed last receives the values after clamping. It ignores the bitmaps,
        // which is why null can be passed for both.
        CallFilter(*FindFilterDescriptor(c.id), image, nullptr, nullptr, 0, 0, 8, 8, {c.value}, FALSE,
                   [&](CPaintImage&, Bitmap*, Bitmap*, int, int, int, int, const double* v, BOOL) { seen = int(v[0]); });
        EXPECT_EQ(seen, c.seen) << c.id << " " << c.value;
    }
}

TEST(DialogText, IntegerAndDecimalRules)
{
    EXPECT_EQ(DialogTextInt("  42 "), 42);
    EXPECT_EQ(DialogTextInt("-7"), -7);
    // Whole-number fields reject text with a fraction outright: the result is 0, not 4.
    EXPECT_EQ(DialogTextInt("4.5"), 0);
    EXPECT_EQ(DialogTextInt(""), 0);
    EXPECT_EQ(DialogTextInt("abc"), 0);
    // Too many digits end at the largest int instead of wrapping round.
    EXPECT_EQ(DialogTextInt("99999999999"), INT_MAX);
    EXPECT_DOUBLE_EQ(DialogTextDouble("7.9"), 7.9);
    // Decimal fields differ from whole-number ones in that they keep the leading number and drop
    // what follows it.
    EXPECT_DOUBLE_EQ(DialogTextDouble("2.555xyz"), 2.555);
    // Text that would give NaN or infinity, including 1e999, which overflows a double, becomes 0,
    // so the value stays finite.
    EXPECT_DOUBLE_EQ(DialogTextDouble("nan"), 0.0);
    EXPECT_DOUBLE_EQ(DialogTextDouble("inf"), 0.0);
    EXPECT_DOUBLE_EQ(DialogTextDouble("1e999"), 0.0);
}

TEST(DialogText, BrightnessContrastCutsNumbersToTheirLeadingDigits)
{
    // In these cases three leading digits count only when they are 100; otherwise two are kept. So
    // 1005 gives 100, 150 gives 15, 2500 gives 25, and 099 gives 9 because its first two digits
    // are 09. A minus sign is not counted as a digit: -1005 gives -100.
    const std::pair<const char*, int> cases[] = {
        {"1", 1},   {"15", 15},  {"150", 15},   {"1000", 100}, {"1005", 100}, {"099", 9},
        {"2500", 25}, {"-5", -5}, {"-0", 0},    {"", 0},       {"-150", -15}, {"-1005", -100},
        {"-2500", -25}, {"100", 100}, {"-100", -100}, {"abc", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(BrightnessContrastTextValue(text), value) << text;
}
