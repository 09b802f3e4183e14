/*
 * Turns the text of a value field into a number without failing: unusable text gives 0 and
 * integers saturate. The integer readers skip leading blanks and share ReadInt, and the
 * brightness/contrast rule reads the text twice, first to classify it and then to read the part it
 * keeps.
 */
#include "filters/dialog_text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "platform/char_class.h"
#include "platform/number_format.h"

namespace filters {

namespace {

// Reads [sign]digits at pos; returns false when no digit follows.
bool ReadInt(std::string_view text, std::size_t& pos, long long& out)
{
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    const std::size_t digits = pos;
    long long value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Stops growing once past INT_MAX, so a long digit string cannot overflow, while pos still
        // moves over the remaining digits. The bound is INT_MAX + 1 so that -2147483648 can be
        // read exactly.
        if (value < static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (pos == digits)
        return false;
    value = negative ? -value : value;
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    out = value;
    return true;
}

} // namespace

int DialogTextInt(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && IsTextBlank(text[pos]))
        ++pos;
    long long value = 0;
    if (!ReadInt(text, pos, value))
        return 0;
    while (pos < text.size() && IsTextBlank(text[pos]))
        ++pos;
    // Anything left after the trailing blanks rejects the whole text: "12 " gives 12, "12a" gives
    // 0.
    return pos == text.size() ? static_cast<int>(value) : 0;
}

int DialogTextLeadingInt(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && IsTextBlank(text[pos]))
        ++pos;
    long long value = 0;
    return ReadInt(text, pos, value) ? static_cast<int>(value) : 0;
}

double DialogTextDouble(std::string_view text)
{
    const double value = LeadingDoubleC(std::string(text));
    return std::isfinite(value) ? value : 0.0;
}

int BrightnessContrastTextValue(std::string_view text)
{
    const std::size_t L = text.size();
    // The first reading only picks how many characters to keep; a sign counts as one. "-1005"
    // reads as -1005, keeps 4 characters and gives -100, while "1010" keeps 2 and gives 10.
    const long long n = DialogTextLeadingInt(text);
    std::size_t keep = L;
    if (L >= 3 && n == 100)
        keep = L;
    else if (L >= 4 && n == -100)
        keep = L;
    else if (L == 1 && n == 0)
        keep = L;
    else if (L >= 3 && ((n >= 101 && n <= 999) || n >= 1010))
        keep = 2;
    else if (L >= 1 && n >= 1 && n <= 99)
        keep = 2;
    else if (L >= 3 && n >= 1000 && n <= 1009)
        keep = 3;
    else if (L >= 3 && ((n >= -999 && n <= -101) || n <= -1010))
        keep = 3;
    else if (L >= 2 && n >= -99 && n <= -1)
        keep = 3;
    else if (L >= 4 && n >= -1009 && n <= -1000)
        keep = 4;
    return DialogTextLeadingInt(text.substr(0, std::min(keep, L)));
}

} // namespace filters
