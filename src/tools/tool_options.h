// The values of the tools' option panels as the tools read them when a
// stroke or an operation starts. The option bar installs its panels behind
// this; until it does, the values come from the profile with the table's
// defaults, which is what a freshly built panel shows.
#pragma once

#include <iterator>
#include <string_view>

#include "platform/wintypes.h"

// Where an option's value is kept between runs.
enum class ToolOptionKept {
    Profile, // a panel value, in the panel's profile section
    Session, // a panel value kept in no profile
    Panel,   // kept by its panel outside the value table (gradient colour mode)
};

// One option of the tool panels: its profile section and entry, its default,
// and the range a stored or typed value is held to.
struct ToolOptionDef {
    const char* section;
    const char* key;
    int defaultValue;
    int minimum;
    int maximum;
    ToolOptionKept kept = ToolOptionKept::Profile;
};

// Every option a panel shows or a tool reads. A panel takes the rows of its
// section (all but those its panel keeps itself).
inline constexpr ToolOptionDef kToolOptions[] = {
    {"Floater", "Width", 32, 1, 1000},
    {"Floater", "Height", 32, 1, 1000},
    {"Floater", "Mode", 1, 1, 4},
    {"Floater", "Style", 0, 0, 1},
    {"Floater", "Feather", 2, 1, 200},
    {"Floater", "Tolerance", 6, 0, 1 << 20},
    // The move panel's opacity is edit 1102.
    {"Move", "Keep", 0, 0, 1, ToolOptionKept::Session},
    {"Move", "Opacity", 100, 0, 100, ToolOptionKept::Session},
    {"Effect Brush", "Mode", 0, 0, 15, ToolOptionKept::Session},
    {"Pencil", "Opacity", 100, 1, 100},
    {"Pencil", "Space", 20, 1, 100},
    {"Pencil", "Mode", 0, 0, 15},
    {"Paint Brush", "Opacity", 100, 1, 100},
    {"Paint Brush", "Space", 20, 1, 100},
    {"Paint Brush", "Pressure", 50, 1, 100},
    {"Paint Brush", "P Mode", 0, 0, 15},
    {"Paint Brush", "Fade", 1, 0, 1},
    // The eraser's edits take any number; the range holds what a stroke gets.
    {"Eraser", "Opacity", 100, 0, 100},
    {"Eraser", "Space", 20, 1, 100},
    {"Eraser", "Hard", 0, 0, 1},
    {"Air Brush", "Opacity", 100, 1, 100},
    {"Air Brush", "Space", 20, 1, 100},
    {"Air Brush", "Pressure", 80, 1, 100},
    {"Air Brush", "Mode", 0, 0, 15},
    {"Tube", "Opacity", 50, 0, 100},
    {"Tube", "Space", 10, 1, 100},
    {"Stamp", "Opacity", 100, 1, 100},
    {"Stamp", "Space", 20, 1, 100},
    {"Stamp", "Mode", 0, 0, 15},
    {"ConvolveB", "Opacity", 100, 1, 100},
    {"ConvolveB", "Space", 20, 1, 100},
    {"ConvolveB", "Pressure", 50, 1, 100},
    {"Smudge", "Opacity", 100, 1, 100},
    {"Smudge", "Pressure", 50, 1, 100},
    {"Dodge", "Opacity", 100, 1, 100},
    {"Dodge", "Space", 20, 1, 100},
    {"Dodge", "Pressure", 50, 1, 100},
    {"Dodge", "P Mode", 0, 0, 15},
    {"Dodge", "D Mode", 1, 0, 2},
    {"Art1", "Opacity", 100, 1, 100},
    {"Art1", "Intensity", 16, 1, 100},
    {"Gradient", "Opacity", 100, 0, 100},
    {"Gradient", "P Mode", 0, 0, 15},
    {"Gradient", "G Mode", 0, 0, 5},
    {"Gradient", "Color Mode", 0, 0, 3, ToolOptionKept::Panel},
    {"Bucket", "Opacity", 50, 0, 100},
    {"Bucket", "Threshold", 10, 0, 100},
    {"Bucket", "Mode", 0, 0, 15},
    {"Bucket", "Style", 0, 0, 1},
};
inline constexpr int kToolOptionCount = int(std::size(kToolOptions));

// An option by section and entry, resolved to its row when the code is
// compiled: a name the table lacks does not build, and reading it costs an index.
class ToolOptionId {
public:
    consteval ToolOptionId(std::string_view section, std::string_view key) : m_index(IndexOf(section, key)) {}
    // The option of a table row, 0 .. kToolOptionCount - 1.
    static constexpr ToolOptionId At(int index) { return ToolOptionId(index); }

    constexpr int Index() const { return m_index; }
    constexpr const ToolOptionDef& Def() const { return kToolOptions[m_index]; }
    constexpr bool operator==(const ToolOptionId&) const = default;

private:
    constexpr explicit ToolOptionId(int index) : m_index(index) {}
    static constexpr int IndexOf(std::string_view section, std::string_view key)
    {
        for (int i = 0; i < kToolOptionCount; ++i)
            if (section == kToolOptions[i].section && key == kToolOptions[i].key)
                return i;
        throw "not a tool option"; // reached only at compile time: the build fails
    }

    int m_index;
};

class ToolOptionValues {
public:
    virtual ~ToolOptionValues() = default;
    // A panel value, e.g. {"Pencil", "Opacity"}. The move panel's opacity
    // (edit 1102, kept in no profile) is {"Move", "Opacity"}.
    virtual int GetValue(ToolOptionId option) const;
    // The selection panel's own mode choice, kept from run to run.
    virtual void SetSelectionMode(int mode);
    // The panel shows this mode on its buttons without making it its choice.
    virtual void ShowSelectionMode(int /*mode*/) {}
};

// Shift (add) and Ctrl (subtract) set the selection mode for as long as the
// key is held: the mode is never stored, and when the key goes up the
// panel's own choice counts again. VK_SHIFT or VK_CONTROL; other keys are
// ignored. Letting go of a key not held does nothing.
void HoldSelectionModifier(UINT vk, bool down);
// The mode a held key sets, 0 when none is held.
int HeldSelectionMode();

// The installed values (not owned); nullptr goes back to the profile.
ToolOptionValues& CurrentToolOptions();
void SetToolOptions(ToolOptionValues* values);
