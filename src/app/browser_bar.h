// The image browser box docking panel (bar id 5002). PLACEHOLDER until the
// browser lands: a folder tree of the user's pictures beside an empty
// thumbnail area.
#pragma once

#include "controls/sizing_control_bar.h"

class CBrowserBar : public CSizingControlBarG {
public:
    explicit CBrowserBar(QWidget* parent = nullptr);
    // Refills the selected folder of the tree (F5).
    void RefreshFolders();
};
