/*
 * Builds the colour box panel: a host widget fills the docking bar, a tab control fills the host,
 * and the mixer and swatch pages sit on tabs 0 and 1. The bar filters the events of the host and
 * the tabs, so a resized host lays out both pages and a press on the tabs gives the shown page the
 * focus. The shown page also decides which natural height the collapse button toggles to.
 */
#include "panels/color_bar_qt.h"

#include <QEvent>

#include "controls/page_tab_ctrl.h"
#include "panels/color_mixer_qt.h"
#include "panels/color_palette_qt.h"
#include "platform/data_paths.h"
#include "platform/fonts_qt.h"
#include "platform/string_table_qt.h"
#include "platform/user_path_qt.h"
#include "string_ids.h"

int ColorBoxCollapseHeight(bool mixerShown, int currentHeight, bool* expanded)
{
    return CSizingControlBarG::CollapseHeight(ColorBoxNaturalHeight(mixerShown), currentHeight, expanded);
}

CColorBar::CColorBar(QWidget* parent) : CSizingControlBarG(parent)
{
    m_font = MakeWindowsFont(LoadQString(IDS_UI_FONT_FACE), 12);
    m_pHost = new QWidget(this);
    m_wndTabs = new CPageTabCtrl(m_pHost);
    m_wndTabs->setObjectName(QStringLiteral("1402"));
    m_wndTabs->setFont(m_font);
    m_wndTabs->setGeometry(0, 0, 190, 160);
    m_pMixer = new CDlgColorMixer(m_wndTabs);
    m_wndTabs->AddPage(m_pMixer, LoadQString(IDS_COLOR_MIXER_TAB), 0);
    // The swatch page takes the mixer page as an argument, so the mixer must be created first.
    m_pPalette = new CDlgColorPalette(m_pMixer, m_wndTabs);
    m_wndTabs->AddPage(m_pPalette, LoadQString(IDS_SWATCHES_TAB), 1);
    m_wndTabs->SetSelectedTextColor(RGB(0, 0, 255));
    m_wndTabs->SetHotTextColor(RGB(255, 255, 255));
    m_pHost->installEventFilter(this);
    m_wndTabs->installEventFilter(this);
    setWidget(m_pHost);
    if (!DataRootDir().empty())
        StartUp(UserPathFromBytes(DataPath("Textures")),
                UserPathFromBytes(DataPath("Swatch Libraries") + "/Default.pal"));
}

CColorBar::~CColorBar()
{
    // The pages are the bar's; the tab control hands them back unparented.
    delete m_wndTabs;
    delete m_pMixer;
    delete m_pPalette;
}

void CColorBar::StartUp(const QString& textureFolder, const QString& swatchLibrary)
{
    m_pMixer->LoadTextures(textureFolder);
    m_pPalette->SetLibraryPath(swatchLibrary);
}

bool CColorBar::IsMixerShown() const { return m_wndTabs->GetCurSel() == 0; }

void CColorBar::LayoutPages()
{
    const QSize s = m_pHost->size();
    m_wndTabs->setGeometry(0, 4, s.width(), std::max(1, s.height() - 4));
    // Both pages are placed, so switching tabs needs no new layout. A 190 x 160 host gives pages
    // of 187 x 131; the max calls keep a collapsed host from yielding sizes below 1.
    for (QWidget* page : {static_cast<QWidget*>(m_pMixer), static_cast<QWidget*>(m_pPalette)})
        page->setGeometry(1, 22, std::max(1, s.width() - 3), std::max(1, s.height() - 29));
}

bool CColorBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_pHost)
        LayoutPages();
    if (event->type() == QEvent::MouseButtonPress && watched == m_wndTabs)
        if (QWidget* page = m_wndTabs->GetPage(m_wndTabs->GetCurSel()))
            page->setFocus();
    // The events are passed on, so the press still reaches the tab control.
    return CSizingControlBarG::eventFilter(watched, event);
}

void CColorBar::OnNcLButtonUp(int hitCode, QPoint pt)
{
    if (hitCode == HT_COLLAPSE)
        CollapseOrExpand(ColorBoxNaturalHeight(IsMixerShown()));
    CSizingControlBarG::OnNcLButtonUp(hitCode, pt);
}
