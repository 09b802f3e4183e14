/*
 * Registers one object as the current colour pick target and passes what it is told on to the
 * mixer in the frame's colour box. The constructor also ties the mixer's colorShown signal to a
 * redraw of the gradient preview, and the destructor withdraws the registration. Without a mixer,
 * showing a colour falls back to the base class and the two repaints do nothing.
 */
#include "app/frame_color_pick.h"

#include "app/main_frame.h"
#include "controls/gradient_option_panel.h"
#include "controls/num_edit.h"
#include "panels/color_mixer_qt.h"

CFrameColorPick::CFrameColorPick(CMainFrame* frame) : m_pFrame(frame)
{
    SetColorPickTarget(this);
    if (CDlgColorMixer* mixer = m_pFrame->m_wndColorBox.m_pMixer) {
        // The gradient preview is drawn from the two colours.
        QObject::connect(mixer, &CDlgColorMixer::colorShown, m_pFrame, [frame] {
            if (CDlgGradientOpt* gradient = frame->m_wndOptionBar.m_pGradientOpt)
                gradient->DrawPreview();
        });
        // The colour box was built before the frame read the saved colours.
        mixer->ShowColor(g_nColorTarget() ? g_crBackground() : g_crForeground());
    }
}

CFrameColorPick::~CFrameColorPick()
{
    // Another target may have been set since, and that one must stay registered.
    if (&CurrentColorPickTarget() == this)
        SetColorPickTarget(nullptr);
}

int CFrameColorPick::GetColorTarget() const { return g_nColorTarget(); }

void CFrameColorPick::ShowColor(COLORREF color)
{
    if (CDlgColorMixer* mixer = m_pFrame->m_wndColorBox.m_pMixer)
        mixer->ShowColor(color);
    else
        ColorPickTarget::ShowColor(color);
}

void CFrameColorPick::DrawColorBoxes(bool)
{
    if (CDlgColorMixer* mixer = m_pFrame->m_wndColorBox.m_pMixer)
        mixer->update(QRect(0, 0, 36, 36));
}

void CFrameColorPick::RepaintValueEdits()
{
    if (CDlgColorMixer* mixer = m_pFrame->m_wndColorBox.m_pMixer)
        for (CNumEdit* edit : {mixer->m_editRed, mixer->m_editGreen, mixer->m_editBlue})
            edit->repaint();
}
