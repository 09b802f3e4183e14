// The brush box docking panel (bar id 5003). PLACEHOLDER until the brush
// library lands: shows a grid of round brush tips.
#pragma once

#include "controls/sizing_control_bar.h"

class CDlgPictureBrush;
class QStackedWidget;

class CBrushBar : public CSizingControlBarG {
public:
    explicit CBrushBar(QWidget* parent = nullptr);
    // One page at a time: the pictures (photo brush) or the library.
    void ShowPicturePage(bool pictures);

    QWidget* m_pLibrary = nullptr;
    CDlgPictureBrush* m_pPictures = nullptr;

private:
    QStackedWidget* m_pPages = nullptr;
};
