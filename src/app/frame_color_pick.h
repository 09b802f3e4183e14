// The main frame's side of a picked colour: the colour of the panels' target
// changes and the colour box and the gradient preview show it.
#pragma once

#include "tools/color_pick.h"

class CMainFrame;

class CFrameColorPick : public ColorPickTarget {
public:
    explicit CFrameColorPick(CMainFrame* frame);
    ~CFrameColorPick() override;
    int GetColorTarget() const override;
    void ShowColor(COLORREF color) override;
    void DrawColorBoxes(bool backgroundOnTop) override;
    void RepaintValueEdits() override;

private:
    CMainFrame* m_pFrame;
};
