#include "app/paint_settings.h"

#include <cstdio>
#include <cstdint>

using namespace settings_keys;

namespace {

// A stored value inside [lo, hi], else the default: stored settings are
// outside input, and these values index lists or size windows.
int InRange(int value, int lo, int hi, int fallback)
{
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
        if (value <= 2147483648LL)
            value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (negative)
        return value > 2147483648LL ? -2147483648LL : -value;
    return value > 2147483647LL ? 2147483647LL : value;
}

} // namespace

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
    std::snprintf(text, sizeof text, "%03d %03d %03d", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

COLORREF CPaintSettings::StringToColor(const std::string& text)
{
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t offset = static_cast<std::size_t>(i) * 4;
        rgb[i] = offset < text.size() ? static_cast<int>(NumberAt(text, offset) & 0xFF) : 0;
    }
    return RGB(rgb[0], rgb[1], rgb[2]);
}

void CPaintSettings::LoadPreference(Profile& p)
{
    m_crThumbColor = StringToColor(p.GetProfileString(kPreference, "ThumbBtn Color", m_strDefThumbColor));
    // The browser page offers 50..150 pixels; the default 72 lies inside.
    m_nThumbWidth = InRange(p.GetProfileInt(kPreference, "ThumbBtn Width", m_nDefThumbWidth), 50, 150,
                            m_nDefThumbWidth);
    m_nThumbHeight = InRange(p.GetProfileInt(kPreference, "ThumbBtn Height", m_nDefThumbHeight), 50, 150,
                             m_nDefThumbHeight);
    m_crGuideColor = StringToColor(p.GetProfileString(kPreference, "Guide Color", m_strDefGuideColor));
    m_nGuideNo = InRange(p.GetProfileInt(kPreference, "Guide No", m_nDefGuideNo), 0, 9, m_nDefGuideNo);
    m_crGridColor = StringToColor(p.GetProfileString(kPreference, "Grid Color", m_strDefGridColor));
    m_nGridNo = InRange(p.GetProfileInt(kPreference, "Grid No", m_nDefGridNo), 0, 9, m_nDefGridNo);
}

void CPaintSettings::LoadCapture(Profile& p)
{
    m_nHotKey = InRange(p.GetProfileInt(kCapture, "Hot Key", m_nDefHotKey), 0, 255, m_nDefHotKey);
    m_nModifier = InRange(p.GetProfileInt(kCapture, "Modifier", m_nDefModifier), 0, 255, m_nDefModifier);
    m_nCancelKey = InRange(p.GetProfileInt(kCapture, "Cancel Key", m_nDefCancelKey), 0, 255, m_nDefCancelKey);
    m_nDelay = InRange(p.GetProfileInt(kCapture, "Delay", m_nDefDelay), 0, 3600000, m_nDefDelay);
    m_nAreaType = InRange(p.GetProfileInt(kCapture, "Area Type", m_nDefAreaType), 1, 6, m_nDefAreaType);
    m_nAreaWidth = InRange(p.GetProfileInt(kCapture, "Width", m_nDefAreaWidth), 0, 100000, m_nDefAreaWidth);
    m_nAreaHeight = InRange(p.GetProfileInt(kCapture, "Height", m_nDefAreaHeight), 0, 100000, m_nDefAreaHeight);
    m_nBackColor = InRange(p.GetProfileInt(kCapture, "Back Color", m_nDefBackColor), 0, 3, m_nDefBackColor);
}

void CPaintSettings::LoadGeneral(Profile& p)
{
    // 0 keeps every undo step; a negative depth means nothing to the undo
    // engine, so it falls back to the default.
    const int history = p.GetProfileInt(kGeneral, "History", m_nDefHistory);
    m_nHistory = history < 0 ? m_nDefHistory : history;
    m_nUnit = InRange(p.GetProfileInt(kGeneral, "Unit", m_nDefUnit), 0, 3, m_nDefUnit);
    m_nTextUnit = InRange(p.GetProfileInt(kGeneral, "Text Unit", m_nDefTextUnit), 0, 3, m_nDefTextUnit);
}

void CPaintSettings::LoadImageDefaults(Profile& p)
{
    // The New Image dialog accepts 1..5000 pixels.
    m_nImageWidth = InRange(p.GetProfileInt(kImage, "Width", m_nDefImageWidth), 1, 5000, m_nDefImageWidth);
    m_nImageHeight = InRange(p.GetProfileInt(kImage, "Height", m_nDefImageHeight), 1, 5000, m_nDefImageHeight);
    // "Kind" is decoded by its readers (any value has a meaning there).
    m_nImageKind = p.GetProfileInt(kImage, "Kind", m_nDefImageKind);
    m_nImageColor = InRange(p.GetProfileInt(kImage, "Color", m_nDefImageColor), 0, 2, m_nDefImageColor);
}

void CPaintSettings::LoadAll(Profile& p)
{
    LoadPreference(p);
    LoadCapture(p);
    LoadGeneral(p);
    LoadImageDefaults(p);
}

void CPaintSettings::SavePreference(Profile& p)
{
    p.WriteProfileString(kPreference, "ThumbBtn Color", ColorToString(m_crThumbColor));
    p.WriteProfileInt(kPreference, "ThumbBtn Width", m_nThumbWidth);
    p.WriteProfileInt(kPreference, "ThumbBtn Height", m_nThumbHeight);
    p.WriteProfileString(kPreference, "Guide Color", ColorToString(m_crGuideColor));
    p.WriteProfileInt(kPreference, "Guide No", m_nGuideNo);
    p.WriteProfileString(kPreference, "Grid Color", ColorToString(m_crGridColor));
    p.WriteProfileInt(kPreference, "Grid No", m_nGridNo);
}

void CPaintSettings::SaveCapture(Profile& p)
{
    p.WriteProfileInt(kCapture, "Hot Key", m_nHotKey);
    p.WriteProfileInt(kCapture, "Modifier", m_nModifier);
    p.WriteProfileInt(kCapture, "Cancel Key", m_nCancelKey);
    p.WriteProfileInt(kCapture, "Delay", m_nDelay);
    p.WriteProfileInt(kCapture, "Area Type", m_nAreaType);
    p.WriteProfileInt(kCapture, "Width", m_nAreaWidth);
    p.WriteProfileInt(kCapture, "Height", m_nAreaHeight);
    p.WriteProfileInt(kCapture, "Back Color", m_nBackColor);
}

void CPaintSettings::SaveGeneral(Profile& p)
{
    p.WriteProfileInt(kGeneral, "History", m_nHistory);
    p.WriteProfileInt(kGeneral, "Unit", m_nUnit);
    p.WriteProfileInt(kGeneral, "Text Unit", m_nTextUnit);
}

void CPaintSettings::SaveImageDefaults(Profile& p)
{
    p.WriteProfileInt(kImage, "Width", m_nImageWidth);
    p.WriteProfileInt(kImage, "Height", m_nImageHeight);
    p.WriteProfileInt(kImage, "Kind", m_nImageKind);
    p.WriteProfileInt(kImage, "Color", m_nImageColor);
}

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
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    };
    background = RGB(channel("RedPen", 0), channel("GreenPen", 0), channel("BluePen", 0));
    foreground = RGB(channel("RedBr", 255), channel("GreenBr", 255), channel("BlueBr", 255));
}

void SaveColorValues(Profile& p, COLORREF foreground, COLORREF background)
{
    p.WriteProfileInt(kColorValue, "RedPen", GetRValue(background));
    p.WriteProfileInt(kColorValue, "GreenPen", GetGValue(background));
    p.WriteProfileInt(kColorValue, "BluePen", GetBValue(background));
    p.WriteProfileInt(kColorValue, "RedBr", GetRValue(foreground));
    p.WriteProfileInt(kColorValue, "GreenBr", GetGValue(foreground));
    p.WriteProfileInt(kColorValue, "BlueBr", GetBValue(foreground));
}
