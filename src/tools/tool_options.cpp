#include "tools/tool_options.h"

#include "platform/profile.h"
#include "platform/virtual_keys.h"

namespace {

ToolOptionValues* s_installed = nullptr;

// The held modifiers and the mode the last of them set.
bool s_shiftHeld = false;
bool s_controlHeld = false;
int s_heldMode = 0;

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
    return s_installed ? *s_installed : fromProfile;
}

void SetToolOptions(ToolOptionValues* values) { s_installed = values; }

void HoldSelectionModifier(UINT vk, bool down)
{
    bool& held = vk == VK_SHIFT ? s_shiftHeld : s_controlHeld;
    if ((vk != VK_SHIFT && vk != VK_CONTROL) || held == down)
        return;
    held = down;
    const int mode = vk == VK_SHIFT ? 2 : 3;
    if (down)
        s_heldMode = mode;
    else if (s_heldMode == mode)
        s_heldMode = s_controlHeld ? 3 : s_shiftHeld ? 2 : 0;
    ToolOptionValues& values = CurrentToolOptions();
    values.ShowSelectionMode(s_heldMode ? s_heldMode : values.GetValue({"Floater", "Mode"}));
}

int HeldSelectionMode() { return s_heldMode; }
