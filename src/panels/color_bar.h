// The colour box docking panel (bar id 5001). PLACEHOLDER until the colour
// panels land: shows the two paint colours and a hue strip.
#pragma once

#include "controls/sizing_control_bar.h"

class CColorBar : public CSizingControlBarG {
public:
    explicit CColorBar(QWidget* parent = nullptr);
};
