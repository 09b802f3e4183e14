#include "tools/tool_options.h"

#include "platform/profile.h"
#include "platform/virtual_keys.h"

namespace {

struct Default {
    const char* section;
    const char* key;
    int value;
};

const Default kDefaults[] = {
    {"Pencil", "Opacity", 100},     {"Pencil", "Space", 20},          {"Pencil", "Mode", 0},
    {"Paint Brush", "Opacity", 100}, {"Paint Brush", "Space", 20},     {"Paint Brush", "Pressure", 50},
    {"Paint Brush", "P Mode", 0},    {"Paint Brush", "Fade", 1},       {"Eraser", "Opacity", 100},
    {"Eraser", "Space", 20},         {"Eraser", "Hard", 0},            {"Move", "Opacity", 100},
    // The retouching and effect brushes' panels.
    {"Air Brush", "Opacity", 100}, {"Air Brush", "Space", 20}, {"Air Brush", "Pressure", 80}, {"Tube", "Opacity", 50},
    {"Tube", "Space", 10}, {"Stamp", "Opacity", 100}, {"Stamp", "Space", 20}, {"ConvolveB", "Opacity", 100},
    {"ConvolveB", "Space", 20}, {"ConvolveB", "Pressure", 50}, {"Smudge", "Opacity", 100}, {"Smudge", "Pressure", 50},
    {"Dodge", "Opacity", 100}, {"Dodge", "Space", 20}, {"Dodge", "Pressure", 50}, {"Dodge", "D Mode", 1},
    {"Art1", "Opacity", 100}, {"Art1", "Intensity", 16},
    {"Gradient", "Opacity", 100},    {"Bucket", "Opacity", 50},        {"Bucket", "Threshold", 10},
};

ToolOptionValues* g_installed = nullptr;

// The held modifiers and the mode the last of them set.
bool g_shiftHeld = false;
bool g_controlHeld = false;
int g_heldMode = 0;

} // namespace

int DefaultToolOption(const std::string& section, const std::string& key)
{
    for (const Default& d : kDefaults)
        if (section == d.section && key == d.key)
            return d.value;
    return 0;
}

int ToolOptionValues::GetValue(const std::string& section, const std::string& key) const
{
    // The move panel keeps nothing in the profile.
    if (section == "Move")
        return DefaultToolOption(section, key);
    return AppProfile().GetProfileInt(section, key, DefaultToolOption(section, key));
}

void ToolOptionValues::SetSelectionMode(int mode)
{
    if (mode >= 1 && mode <= 4)
        AppProfile().WriteProfileInt("Floater", "Mode", mode);
}

ToolOptionValues& CurrentToolOptions()
{
    static ToolOptionValues fromProfile;
    return g_installed ? *g_installed : fromProfile;
}

void SetToolOptions(ToolOptionValues* values) { g_installed = values; }

void HoldSelectionModifier(UINT vk, bool down)
{
    bool& held = vk == VK_SHIFT ? g_shiftHeld : g_controlHeld;
    if ((vk != VK_SHIFT && vk != VK_CONTROL) || held == down)
        return;
    held = down;
    const int mode = vk == VK_SHIFT ? 2 : 3;
    if (down)
        g_heldMode = mode;
    else if (g_heldMode == mode)
        g_heldMode = g_controlHeld ? 3 : g_shiftHeld ? 2 : 0;
    ToolOptionValues& values = CurrentToolOptions();
    values.ShowSelectionMode(g_heldMode ? g_heldMode : values.GetValue("Floater", "Mode"));
}

int HeldSelectionMode() { return g_heldMode; }
