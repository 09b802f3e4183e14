// The brush box docking panel (bar id 5003). PLACEHOLDER until the brush
// library lands: shows a grid of round brush tips.
#pragma once

#include "controls/sizing_control_bar.h"

class CBrushBar : public CSizingControlBarG {
public:
    explicit CBrushBar(QWidget* parent = nullptr);
};
