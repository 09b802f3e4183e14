// The application-wide settings of the profile sections "Preference",
// "Capture", "General" and "Image". One instance lives in the application
// object; it is loaded once at start-up and saved at shut-down ("Capture"
// only when the capture settings dialog is confirmed).
//
// Plain C++ over the Profile interface, so it is tested without Qt.
#pragma once

#include <string>

#include "platform/profile.h"
#include "platform/wintypes.h"

class CPaintSettings {
public:
    CPaintSettings();

    // Each reads its section into the current group, with the default group
    // as defaults. Stored values that are out of range are replaced (see the
    // source for each entry); a negative history depth becomes 20.
    void LoadPreference(Profile& profile = AppProfile());
    void LoadCapture(Profile& profile = AppProfile());
    void LoadGeneral(Profile& profile = AppProfile());
    void LoadImageDefaults(Profile& profile = AppProfile());
    void LoadAll(Profile& profile = AppProfile()); // the four, in start-up order

    // Each writes its section from the current group. Shut-down calls
    // SavePreference, SaveGeneral and SaveImageDefaults, never SaveCapture.
    void SavePreference(Profile& profile = AppProfile());
    void SaveCapture(Profile& profile = AppProfile());
    void SaveGeneral(Profile& profile = AppProfile());
    void SaveImageDefaults(Profile& profile = AppProfile());
    void SaveAtShutdown(Profile& profile = AppProfile());

    // One section through the entry table (source): the loaders and savers above.
    void LoadSection(Profile& profile, const char* section);
    void SaveSection(Profile& profile, const char* section) const;

    // "%03d %03d %03d" of red, green and blue.
    static std::string ColorToString(COLORREF color);
    // Reads the numbers at offsets 0, 4 and 8 (leading blanks skipped, each
    // masked to 8 bits, missing ones 0).
    static COLORREF StringToColor(const std::string& text);

    // ---- default group
    std::string m_strDefThumbColor;
    int m_nDefThumbWidth;
    int m_nDefThumbHeight;
    std::string m_strDefGuideColor;
    std::string m_strDefGridColor;
    int m_nDefGuideNo;
    int m_nDefGridNo;
    int m_nDefHotKey;
    int m_nDefModifier;
    int m_nDefCancelKey;
    int m_nDefDelay;
    int m_nDefAreaType;
    int m_nDefAreaWidth;
    int m_nDefAreaHeight;
    int m_nDefBackColor;
    int m_nDefHistory;
    int m_nDefUnit;
    int m_nDefTextUnit;
    int m_nDefImageWidth;
    int m_nDefImageHeight;
    int m_nDefImageKind;
    int m_nDefImageColor;

    // ---- current group (valid after the loaders; set to the defaults until then)
    COLORREF m_crThumbColor;
    int m_nThumbWidth;
    int m_nThumbHeight;
    COLORREF m_crGuideColor;
    COLORREF m_crGridColor;
    int m_nGuideNo;
    int m_nGridNo;
    int m_nHotKey;
    int m_nModifier;
    int m_nCancelKey;
    int m_nDelay;
    int m_nAreaType;   // 1 triangle .. 6 free-form
    int m_nAreaWidth;  // corner width of a rounded area
    int m_nAreaHeight; // corner height of a rounded area
    int m_nBackColor;  // 0 white, 1 black, 2 foreground, 3 background
    int m_nHistory;    // undo depth; 0 keeps every step
    int m_nUnit;       // 0 pixels, 1 cm, 2 inches, 3 points
    int m_nTextUnit;
    int m_nImageWidth;
    int m_nImageHeight;
    int m_nImageKind;
    int m_nImageColor; // 0 white, 1 black, 2 current background colour
};

// Section and entry names of the profile, shared with the code that reads
// an entry itself (the rulers read "Guide Color").
namespace settings_keys {
inline constexpr const char* kPreference = "Preference";
inline constexpr const char* kCapture = "Capture";
inline constexpr const char* kGeneral = "General";
inline constexpr const char* kImage = "Image";
inline constexpr const char* kColorValue = "Color Value";
inline constexpr const char* kBrowser = "Browser";             // entry "Path", read only
inline constexpr const char* kFrameWndState = "FrameWndState"; // entry "FrameWndPlacement"
inline constexpr const char* kFrameWndPlacement = "FrameWndPlacement";
inline constexpr const char* kBarState = "BarState";
inline constexpr const char* kInformationBarState = "InformationBarState";
} // namespace settings_keys

// The two global colours as the main frame keeps them in "Color Value":
// "RedPen"/"GreenPen"/"BluePen" the background (default black), "RedBr"/
// "GreenBr"/"BlueBr" the foreground (default white). Stored values outside
// 0..255 are clamped.
void LoadColorValues(Profile& profile, COLORREF& foreground, COLORREF& background);
void SaveColorValues(Profile& profile, COLORREF foreground, COLORREF background);
