/*
 * Fills, keeps and writes back the application's settings through one table, in which a row ties a
 * profile section and key to the member it fills and that member's default. The constructor puts
 * the defaults into both groups, so an object is usable before any load. Loaders and savers only
 * pick a section name; LoadSection and SaveSection walk the table for it, turning colours to and
 * from text and checking the range of numbers on the way in. The two global colours at the end
 * bypass the table and live in the caller's variables.
 */
#include "app/paint_settings.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace settings_keys;

namespace {

// A stored value inside [lo, hi], else the default: stored settings are
// outside input, and these values index lists or size windows.
int InRange(int value, int lo, int hi, int fallback)
{
    // An outside value is not clamped to the nearer bound: a thumbnail width of 151 with range
    // 50..150 gives 72, not 150. The fallback itself is not checked, so each default must lie in
    // its own range.
    return value >= lo && value <= hi ? value : fallback;
}

// The classic atoi at one offset: blanks skipped, optional sign, digits;
// a number beyond int saturates as the platform's atoi did.
long long NumberAt(const std::string& text, std::size_t offset)
{
    std::size_t i = offset;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Once value has passed 2147483648 further digits are skipped but not added, so a digit
        // string of any length cannot overflow the long long. "99999999999" stops growing at
        // 9999999999 and comes back as 2147483647.
        if (value <= 2147483648LL)
            value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (negative)
        return value > 2147483648LL ? -2147483648LL : -value;
    return value > 2147483647LL ? 2147483647LL : value;
}

} // namespace

// Members are initialised in the order the class declares them, so the default group must stay
// declared ahead of the current group, whose initialisers read it. The colour defaults are padded
// to three characters per channel because StringToColor reads at fixed offsets.
CPaintSettings::CPaintSettings()
    : m_strDefThumbColor("128 128 255"),
      m_nDefThumbWidth(72),
      m_nDefThumbHeight(72),
      m_strDefGuideColor("  0 128 255"),
      m_strDefGridColor("255   0   0"),
      m_nDefGuideNo(0),
      m_nDefGridNo(0),
      m_nDefHotKey(122),
      m_nDefModifier(0),
      m_nDefCancelKey(0),
      m_nDefDelay(10),
      m_nDefAreaType(3),
      m_nDefAreaWidth(100),
      m_nDefAreaHeight(50),
      m_nDefBackColor(1),
      m_nDefHistory(20),
      m_nDefUnit(0),
      m_nDefTextUnit(0),
      m_nDefImageWidth(100),
      m_nDefImageHeight(100),
      m_nDefImageKind(2),
      m_nDefImageColor(0),
      m_crThumbColor(StringToColor(m_strDefThumbColor)),
      m_nThumbWidth(m_nDefThumbWidth),
      m_nThumbHeight(m_nDefThumbHeight),
      m_crGuideColor(StringToColor(m_strDefGuideColor)),
      m_crGridColor(StringToColor(m_strDefGridColor)),
      m_nGuideNo(m_nDefGuideNo),
      m_nGridNo(m_nDefGridNo),
      m_nHotKey(m_nDefHotKey),
      m_nModifier(m_nDefModifier),
      m_nCancelKey(m_nDefCancelKey),
      m_nDelay(m_nDefDelay),
      m_nAreaType(m_nDefAreaType),
      m_nAreaWidth(m_nDefAreaWidth),
      m_nAreaHeight(m_nDefAreaHeight),
      m_nBackColor(m_nDefBackColor),
      m_nHistory(m_nDefHistory),
      m_nUnit(m_nDefUnit),
      m_nTextUnit(m_nDefTextUnit),
      m_nImageWidth(m_nDefImageWidth),
      m_nImageHeight(m_nDefImageHeight),
      m_nImageKind(m_nDefImageKind),
      m_nImageColor(m_nDefImageColor)
{
}

std::string CPaintSettings::ColorToString(COLORREF color)
{
    char text[16];
    // Three digits per channel put the numbers at offsets 0, 4 and 8, where StringToColor looks
    // for them. The text takes 11 characters and the terminator, which fits the buffer.
    std::snprintf(text, sizeof text, "%03d %03d %03d", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

COLORREF CPaintSettings::StringToColor(const std::string& text)
{
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t offset = static_cast<std::size_t>(i) * 4;
        // The offsets are fixed, not found by splitting at blanks: "1 2 3" reads 1 at offset 0 and
        // 3 at offset 4, has nothing at offset 8, and so gives 1, 3, 0. The mask wraps instead of
        // clamping, so 300 becomes 44.
        rgb[i] = offset < text.size() ? static_cast<int>(NumberAt(text, offset) & 0xFF) : 0;
    }
    return RGB(rgb[0], rgb[1], rgb[2]);
}

namespace {

// One row per profile entry: the section and key, the member it fills, the
// member holding its default, and for numbers the range a stored value must
// lie in (else the default is used: stored settings are outside input, and
// these values index lists or size windows). Colours are "%03d %03d %03d".
struct SettingEntry {
    const char* section;
    const char* key;
    int CPaintSettings::*number;
    int CPaintSettings::*numberDefault;
    int lo;
    int hi;
    // Non-null marks a colour row; loading and saving test this pointer to choose between the two
    // kinds, and the number pointers of such a row are null and must not be used.
    COLORREF CPaintSettings::*color;
    std::string CPaintSettings::*colorDefault;
};

using S = CPaintSettings;
constexpr int kAny = std::numeric_limits<int>::max();

// Value and fallback have the same type, so swapping them compiles and would make a load overwrite
// the default.
constexpr SettingEntry Number(const char* section, const char* key, int S::*value, int S::*fallback, int lo, int hi)
{
    return {section, key, value, fallback, lo, hi, nullptr, nullptr};
}

// The range stays 0, 0 and is never looked at, since StringToColor already brings each channel
// into 0..255.
constexpr SettingEntry Colour(const char* section, const char* key, COLORREF S::*value, std::string S::*fallback)
{
    return {section, key, nullptr, nullptr, 0, 0, value, fallback};
}

// A new setting needs a row here, its two members and their initialisers. Keys are the names
// already stored in users' profiles, so renaming one makes its stored value unreachable. "Width"
// and "Height" occur under both Capture and Image; only the section tells them apart.
const SettingEntry kSettings[] = {
    Colour(kPreference, "ThumbBtn Color", &S::m_crThumbColor, &S::m_strDefThumbColor),
    // The browser page offers 50..150 pixels; the default 72 lies inside.
    Number(kPreference, "ThumbBtn Width", &S::m_nThumbWidth, &S::m_nDefThumbWidth, 50, 150),
    Number(kPreference, "ThumbBtn Height", &S::m_nThumbHeight, &S::m_nDefThumbHeight, 50, 150),
    Colour(kPreference, "Guide Color", &S::m_crGuideColor, &S::m_strDefGuideColor),
    Number(kPreference, "Guide No", &S::m_nGuideNo, &S::m_nDefGuideNo, 0, 9),
    Colour(kPreference, "Grid Color", &S::m_crGridColor, &S::m_strDefGridColor),
    Number(kPreference, "Grid No", &S::m_nGridNo, &S::m_nDefGridNo, 0, 9),

    Number(kCapture, "Hot Key", &S::m_nHotKey, &S::m_nDefHotKey, 0, 255),
    Number(kCapture, "Modifier", &S::m_nModifier, &S::m_nDefModifier, 0, 255),
    Number(kCapture, "Cancel Key", &S::m_nCancelKey, &S::m_nDefCancelKey, 0, 255),
    Number(kCapture, "Delay", &S::m_nDelay, &S::m_nDefDelay, 0, 3600000),
    Number(kCapture, "Area Type", &S::m_nAreaType, &S::m_nDefAreaType, 1, 6),
    Number(kCapture, "Width", &S::m_nAreaWidth, &S::m_nDefAreaWidth, 0, 100000),
    Number(kCapture, "Height", &S::m_nAreaHeight, &S::m_nDefAreaHeight, 0, 100000),
    Number(kCapture, "Back Color", &S::m_nBackColor, &S::m_nDefBackColor, 0, 3),

    // 0 keeps every undo step; a negative depth means nothing to the undo
    // engine, so it falls back to the default.
    Number(kGeneral, "History", &S::m_nHistory, &S::m_nDefHistory, 0, kAny),
    Number(kGeneral, "Unit", &S::m_nUnit, &S::m_nDefUnit, 0, 3),
    Number(kGeneral, "Text Unit", &S::m_nTextUnit, &S::m_nDefTextUnit, 0, 3),

    // The New Image dialog accepts 1..5000 pixels.
    Number(kImage, "Width", &S::m_nImageWidth, &S::m_nDefImageWidth, 1, 5000),
    Number(kImage, "Height", &S::m_nImageHeight, &S::m_nDefImageHeight, 1, 5000),
    // "Kind" is decoded by its readers (any value has a meaning there).
    Number(kImage, "Kind", &S::m_nImageKind, &S::m_nDefImageKind, std::numeric_limits<int>::min(), kAny),
    Number(kImage, "Color", &S::m_nImageColor, &S::m_nDefImageColor, 0, 2),
};

} // namespace

void CPaintSettings::LoadSection(Profile& p, const char* section)
{
    for (const SettingEntry& e : kSettings) {
        // Names are compared by content, so any equal string selects the section; an unknown name
        // matches no row and changes nothing.
        if (std::strcmp(e.section, section) != 0)
            continue;
        if (e.color) {
            // The default serves only as the profile's fallback. Text that is not a colour still
            // decodes: "red" gives 0, 0, 0.
            this->*e.color = StringToColor(p.GetProfileString(section, e.key, this->*e.colorDefault));
        } else {
            // The default is used twice: as the profile's answer for an absent entry and as the
            // replacement for a value outside lo..hi.
            const int fallback = this->*e.numberDefault;
            this->*e.number = InRange(p.GetProfileInt(section, e.key, fallback), e.lo, e.hi, fallback);
        }
    }
}

// Writes members as they are, with no range check; a number outside its row's range is stored and
// then replaced by the default at the next load.
void CPaintSettings::SaveSection(Profile& p, const char* section) const
{
    for (const SettingEntry& e : kSettings) {
        if (std::strcmp(e.section, section) != 0)
            continue;
        if (e.color)
            p.WriteProfileString(section, e.key, ColorToString(this->*e.color));
        else
            p.WriteProfileInt(section, e.key, this->*e.number);
    }
}

void CPaintSettings::LoadPreference(Profile& p) { LoadSection(p, kPreference); }
void CPaintSettings::LoadCapture(Profile& p) { LoadSection(p, kCapture); }
void CPaintSettings::LoadGeneral(Profile& p) { LoadSection(p, kGeneral); }
void CPaintSettings::LoadImageDefaults(Profile& p) { LoadSection(p, kImage); }

// Each loader touches only the members of its own section's rows, so none depends on another
// having run.
void CPaintSettings::LoadAll(Profile& p)
{
    LoadPreference(p);
    LoadCapture(p);
    LoadGeneral(p);
    LoadImageDefaults(p);
}

void CPaintSettings::SavePreference(Profile& p) { SaveSection(p, kPreference); }
void CPaintSettings::SaveCapture(Profile& p) { SaveSection(p, kCapture); }
void CPaintSettings::SaveGeneral(Profile& p) { SaveSection(p, kGeneral); }
void CPaintSettings::SaveImageDefaults(Profile& p) { SaveSection(p, kImage); }

void CPaintSettings::SaveAtShutdown(Profile& p)
{
    SavePreference(p);
    SaveGeneral(p);
    SaveImageDefaults(p);
}

void LoadColorValues(Profile& p, COLORREF& foreground, COLORREF& background)
{
    auto channel = [&p](const char* entry, int fallback) {
        const int v = p.GetProfileInt(kColorValue, entry, fallback);
        // Clamps where the table would fall back to a default: a stored 300 becomes 255 and -5
        // becomes 0.
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    };
    background = RGB(channel("RedPen", 0), channel("GreenPen", 0), channel("BluePen", 0));
    foreground = RGB(channel("RedBr", 255), channel("GreenBr", 255), channel("BlueBr", 255));
}

void SaveColorValues(Profile& p, COLORREF foreground, COLORREF background)
{
    // The Pen entries take the background and the Br entries the foreground, as in
    // LoadColorValues; both functions must keep the same pairing or the colours swap at the next
    // start.
    p.WriteProfileInt(kColorValue, "RedPen", GetRValue(background));
    p.WriteProfileInt(kColorValue, "GreenPen", GetGValue(background));
    p.WriteProfileInt(kColorValue, "BluePen", GetBValue(background));
    p.WriteProfileInt(kColorValue, "RedBr", GetRValue(foreground));
    p.WriteProfileInt(kColorValue, "GreenBr", GetGValue(foreground));
    p.WriteProfileInt(kColorValue, "BlueBr", GetBValue(foreground));
}
