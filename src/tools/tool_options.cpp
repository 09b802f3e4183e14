#include "tools/tool_options.h"

#include "platform/profile.h"
#include "platform/virtual_keys.h"

namespace {

ToolOptionValues* g_installed = nullptr;

// The held modifiers and the mode the last of them set.
bool g_shiftHeld = false;
bool g_controlHeld = false;
int g_heldMode = 0;

} // namespace

int ToolOptionValues::GetValue(ToolOptionId option) const
{
    const ToolOptionDef& def = option.Def();
    if (def.kept != ToolOptionKept::Profile)
        return def.defaultValue;
    return AppProfile().GetProfileInt(def.section, def.key, def.defaultValue);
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
    values.ShowSelectionMode(g_heldMode ? g_heldMode : values.GetValue({"Floater", "Mode"}));
}

int HeldSelectionMode() { return g_heldMode; }
