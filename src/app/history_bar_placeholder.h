// PLACEHOLDER for the command history panel (bar id 5004) until it lands;
// the main frame uses the real one as soon as app/history_bar.h exists.
#pragma once

#include <QPainter>

#include "controls/panel_placeholder.h"
#include "controls/sizing_control_bar.h"

class CHistoryBar : public CSizingControlBarG {
public:
    explicit CHistoryBar(QWidget* parent = nullptr) : CSizingControlBarG(parent)
    {
        setWidget(new CPanelPlaceholder([](QPainter& p, const QRect& r) { p.fillRect(r, Qt::white); }));
    }
};
