// The values of the tools' option panels as the tools read them when a
// stroke or an operation starts. The option bar installs its panels behind
// this; until it does, the values come from the profile with the panels'
// defaults, which is what a freshly built panel shows.
#pragma once

#include <string>

#include "platform/wintypes.h"

class ToolOptionValues {
public:
    virtual ~ToolOptionValues() = default;
    // A panel value by its profile section and entry ("Pencil", "Opacity").
    // The move panel's opacity (edit 1102, kept in no profile) is ("Move", "Opacity").
    virtual int GetValue(const std::string& section, const std::string& key) const;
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

// The panels' default for an entry; 0 for an entry no panel has.
int DefaultToolOption(const std::string& section, const std::string& key);

// The installed values (not owned); nullptr goes back to the profile.
ToolOptionValues& CurrentToolOptions();
void SetToolOptions(ToolOptionValues* values);
