/*
 * Hosts the swatch grid and passes a chosen colour on: into the global background or foreground
 * colour, whichever is being edited, and from there to the mixer page.
 */
#include "panels/color_palette_qt.h"

#include "image/global_colors.h"
#include "models/color_mixer.h"
#include "panels/color_mixer_qt.h"
#include "panels/color_wnd_qt.h"

CDlgColorPalette::CDlgColorPalette(CDlgColorMixer* mixer, QWidget* parent) : QWidget(parent), m_pMixer(mixer)
{
    m_tip.Create(this);
    m_pColorWnd = new CColorWnd(this);
    m_pColorWnd->setGeometry(0, 0, 196, std::max(1, height()));
    connect(m_pColorWnd, &CColorWnd::swatchColor, this, &CDlgColorPalette::OnSwatchColor);
}

void CDlgColorPalette::SetLibraryPath(const QString& path) { m_pColorWnd->SetLibraryPath(path); }

void CDlgColorPalette::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // One pixel stays free on each side: a page 196 wide gives a grid 194 wide at x = 1.
    m_pColorWnd->setGeometry(1, m_pColorWnd->y(), std::max(1, width() - 2), height());
}

void CDlgColorPalette::OnSwatchColor(COLORREF c)
{
    if (g_nColorTarget())
        g_crBackground() = c;
    else
        g_crForeground() = c;
    // The global is written first, so the refresh works from the new colour.
    RefreshBothMatched();
    if (m_pMixer)
        m_pMixer->ShowColor(c);
}
