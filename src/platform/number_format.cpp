/*
 * Turns finite doubles into text and text back into doubles with to_chars and from_chars, which
 * ignore the locale. FormatFixed rounds on the decimal digits as text rather than by arithmetic,
 * so the stored binary value decides each case. ParseDoubleC and ParseFloatC share ParseWhole,
 * which demands that the entire text be a number; LeadingDoubleC has its own scan because it
 * accepts whatever follows the number.
 */
#include "platform/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "platform/char_class.h"

std::string FormatFixed(double value, int width, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 30)
        decimals = 30;
    // Infinity and NaN have no decimal point for the digit search below to find, so printf spells
    // them.
    if (!std::isfinite(value)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%*f", width, value);
        return buf;
    }
    const bool negative = std::signbit(value);
    const double mag = std::fabs(value);

    // to_chars gives the exact binary value's digits; 60 more than asked
    // for decide a half without rounding at that position first.
    const int extra = 60;
    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::fixed, decimals + extra);
    if (ec != std::errc())
        return std::string();
    std::string digits(buf, end);

    // Keep `decimals` digits after the point and round by the first dropped one.
    const std::size_t point = digits.find('.');
    // Without decimals the cut falls before the point and the deciding digit sits just after it:
    // 12.5 keeps "12", looks at '5' and gives "13". With two decimals 2.675, stored slightly below
    // the half, has '4' as its third decimal and stays "2.67".
    const std::size_t keep = decimals == 0 ? point : point + 1 + static_cast<std::size_t>(decimals);
    const bool roundUp = digits[decimals == 0 ? point + 1 : keep] >= '5';
    std::string kept = digits.substr(0, keep);
    // The carry runs leftwards over nines and steps across the point. 9.96 to one decimal keeps
    // "9.9", turns it into "0.0", runs off the front with i at -1 and gains a '1': "10.0".
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[static_cast<std::size_t>(i)] == '.')
                continue;
            if (kept[static_cast<std::size_t>(i)] == '9') {
                kept[static_cast<std::size_t>(i)] = '0';
            } else {
                ++kept[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0)
            kept.insert(kept.begin(), '1');
    }
    // "-0" only when something non-zero is left, as a rounded -0.4 reads "0".
    bool allZero = true;
    for (char c : kept)
        if (c != '0' && c != '.')
            allZero = false;
    if (negative && !allZero)
        kept.insert(kept.begin(), '-');
    // Padding comes after the sign, so the sign counts towards width; longer text is never cut.
    if (width > 0 && static_cast<int>(kept.size()) < width)
        kept.insert(kept.begin(), static_cast<std::size_t>(width) - kept.size(), ' ');
    return kept;
}

long long RoundHalfUp(double value)
{
    // Negative values are rounded by magnitude: -2.5 becomes floor(3.0), then -3. The result must
    // fit a long long, as the cast is undefined beyond it.
    return static_cast<long long>(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

namespace {

// The number part of text between first and last, blanks trimmed; from_chars
// rejects a leading '+', so it is skipped here.
bool ParseWhole(const std::string& text, double& out)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && IsTextBlank(text[b]))
        ++b;
    while (e > b && IsTextBlank(text[e - 1]))
        --e;
    // With the plus skipped, "+-5" would reach from_chars as "-5" and pass, so it is refused here;
    // "++5" falls to the next test.
    if (b < e && text[b] == '+') {
        ++b;
        if (b < e && text[b] == '-')
            return false;
    }
    if (b == e || text[b] == '+' || text[b] == 'i' || text[b] == 'I' || text[b] == 'n' || text[b] == 'N')
        return false;
    if (text[b] == '-' && b + 1 < e && !(std::isdigit(static_cast<unsigned char>(text[b + 1])) || text[b + 1] == '.'))
        return false;
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data() + b, text.data() + e, v, std::chars_format::general);
    // The parse must end exactly at e, so "12px" fails, and "1e999" fails as out of range.
    if (ec != std::errc() || ptr != text.data() + e || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace

bool ParseDoubleC(const std::string& text, double& out) { return ParseWhole(text, out); }

bool ParseFloatC(const std::string& text, float& out)
{
    double v = 0;
    // The limit is the largest finite float, tested before the cast because converting a larger
    // double is undefined.
    if (!ParseWhole(text, v) || std::fabs(v) > 3.4028234663852886e38)
        return false;
    out = static_cast<float>(v);
    return true;
}

double LeadingDoubleC(const std::string& text)
{
    std::size_t b = 0;
    while (b < text.size() && IsTextBlank(text[b]))
        ++b;
    if (b < text.size() && text[b] == '+') {
        ++b;
        if (b < text.size() && text[b] == '-')
            return 0.0;
    }
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data() + b, text.data() + text.size(), v, std::chars_format::general);
    // Stopping early is fine here: "12.5px" gives 12.5. Once past this test at least one character
    // was read, so text[b] below exists.
    if (ec != std::errc() || !std::isfinite(v) || ptr == text.data() + b)
        return 0.0;
    // from_chars accepts "inf"/"nan" spellings; atof's callers never want them.
    const char c = text[b] == '-' && b + 1 < text.size() ? text[b + 1] : text[b];
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.'))
        return 0.0;
    return v;
}

std::string FormatDoubleC(double value)
{
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}
