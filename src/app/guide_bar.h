// The helper box docking panel (bar id 5006). PLACEHOLDER until the helper
// box lands: the hint page's frame without its topics.
#pragma once

#include "controls/sizing_control_bar.h"

class CGuideBar : public CSizingControlBarG {
public:
    explicit CGuideBar(QWidget* parent = nullptr);
};
