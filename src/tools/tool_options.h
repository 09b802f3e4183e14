// The values of the tools' option panels as the tools read them when a
// stroke or an operation starts. The option bar installs its panels behind
// this; until it does, the values come from the profile with the panels'
// defaults, which is what a freshly built panel shows.
#pragma once

#include <string>

class ToolOptionValues {
public:
    virtual ~ToolOptionValues() = default;
    // A panel value by its profile section and entry ("Pencil", "Opacity").
    // The move panel's opacity (edit 1102, kept in no profile) is ("Move", "Opacity").
    virtual int GetValue(const std::string& section, const std::string& key) const;
    // The selection tools switch the selection panel's mode on Shift and Ctrl.
    virtual void SetSelectionMode(int mode);
};

// The panels' default for an entry; 0 for an entry no panel has.
int DefaultToolOption(const std::string& section, const std::string& key);

// The installed values (not owned); nullptr goes back to the profile.
ToolOptionValues& CurrentToolOptions();
void SetToolOptions(ToolOptionValues* values);
