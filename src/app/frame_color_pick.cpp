#include "app/frame_color_pick.h"

#include "app/main_frame.h"
#include "controls/gradient_option_panel.h"

CFrameColorPick::CFrameColorPick(CMainFrame* frame) : m_pFrame(frame) { SetColorPickTarget(this); }

CFrameColorPick::~CFrameColorPick()
{
    if (&CurrentColorPickTarget() == this)
        SetColorPickTarget(nullptr);
}

int CFrameColorPick::GetColorTarget() const { return g_nColorTarget; }

void CFrameColorPick::ShowColor(COLORREF color)
{
    ColorPickTarget::ShowColor(color);
    // The gradient preview is drawn from the two colours.
    if (CDlgGradientOpt* gradient = m_pFrame->m_wndOptionBar.m_pGradientOpt)
        gradient->DrawPreview();
}

void CFrameColorPick::DrawColorBoxes(bool)
{
    if (QWidget* box = m_pFrame->m_wndColorBox.widget())
        box->update();
}

void CFrameColorPick::RepaintValueEdits()
{
    if (QWidget* box = m_pFrame->m_wndColorBox.widget())
        box->repaint();
}
