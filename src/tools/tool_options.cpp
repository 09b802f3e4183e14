/*
 * Answers option reads from the installed values object or, with none installed, from a
 * profile-backed one, and keeps held Shift and Ctrl apart from both, so a key only changes the
 * mode shown.
 */
#include "tools/tool_options.h"

#include "image/app_state.h"
#include "platform/profile.h"
#include "platform/virtual_keys.h"

namespace {

ToolOptionValues* s_installed = nullptr;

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
    HeldSelectionKeys& keys = TheHeldSelectionKeys();
    // For any other key this binds to the control flag, harmlessly, as the check below returns
    // before the write.
    bool& held = vk == VK_SHIFT ? keys.shift : keys.control;
    if ((vk != VK_SHIFT && vk != VK_CONTROL) || held == down)
        return;
    held = down;
    const int mode = vk == VK_SHIFT ? 2 : 3;
    // The last key pressed wins: Shift then Ctrl gives 3, and releasing Ctrl with Shift still down
    // falls back to 2.
    if (down)
        keys.mode = mode;
    else if (keys.mode == mode)
        keys.mode = keys.control ? 3 : keys.shift ? 2 : 0;
    ToolOptionValues& values = CurrentToolOptions();
    values.ShowSelectionMode(keys.mode ? keys.mode : values.GetValue({"Floater", "Mode"}));
}

int HeldSelectionMode() { return TheHeldSelectionKeys().mode; }
