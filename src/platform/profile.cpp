/*
 * Keeps settings in two maps keyed by section and entry, one for text and one for binary data, and
 * holds the pointer through which the program reaches its current profile. Integers pass through
 * the text map, so one written as a number can be read as a string, and a numeric string as an
 * integer. The same key may exist in both maps, since writing to one leaves the other alone.
 */
#include "platform/profile.h"

#include <charconv>

int ParseProfileInt(const std::string& text, int defaultValue)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    int value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr == first)
        return defaultValue;
    // Only blanks may follow the digits: "42 " gives 42, while "12.5" stops at the point and gives
    // the default.
    while (ptr != last && (*ptr == ' ' || *ptr == '\t'))
        ++ptr;
    return ptr == last ? value : defaultValue;
}

int MemoryProfile::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    auto it = values.find({section, entry});
    return it == values.end() ? defaultValue : ParseProfileInt(it->second, defaultValue);
}

std::string MemoryProfile::GetProfileString(const std::string& section, const std::string& entry,
                                            const std::string& defaultValue)
{
    auto it = values.find({section, entry});
    return it == values.end() ? defaultValue : it->second;
}

bool MemoryProfile::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    values[{section, entry}] = std::to_string(value);
    return true;
}

bool MemoryProfile::WriteProfileString(const std::string& section, const std::string& entry,
                                       const std::string& value)
{
    values[{section, entry}] = value;
    return true;
}

bool MemoryProfile::GetProfileBinary(const std::string& section, const std::string& entry,
                                     std::vector<std::uint8_t>& data)
{
    auto it = binaries.find({section, entry});
    if (it == binaries.end())
        return false;
    // The caller's vector is replaced as a whole, and only when the entry exists; a miss leaves it
    // as it was.
    data = it->second;
    return true;
}

bool MemoryProfile::WriteProfileBinary(const std::string& section, const std::string& entry,
                                       const std::vector<std::uint8_t>& data)
{
    binaries[{section, entry}] = data;
    return true;
}

bool MemoryProfile::HasEntry(const std::string& section, const std::string& entry)
{
    return values.count({section, entry}) || binaries.count({section, entry});
}

namespace {
MemoryProfile s_fallbackProfile;
Profile* s_profile = &s_fallbackProfile;
} // namespace

Profile& AppProfile() { return *s_profile; }
// Null restores the fallback, so AppProfile always has an object to return. An installed profile
// must outlive its use or be replaced before it is destroyed.
void SetAppProfile(Profile* profile) { s_profile = profile ? profile : &s_fallbackProfile; }
