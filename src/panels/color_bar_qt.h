// The colour box docking panel (bar id 5001): the colour mixer page and the
// swatch page on a tab control.
#pragma once

#include <QFont>

#include "controls/sizing_control_bar.h"

class CDlgColorMixer;
class CDlgColorPalette;
class CPageTabCtrl;

// The shown page's natural height: 144 for the mixer, 151 for the swatches.
constexpr int ColorBoxNaturalHeight(bool mixerShown) { return mixerShown ? 144 : 151; }
// The collapse button's rule: the natural height alternates with the caption
// alone (24). Returns the height to toggle to and sets *expanded to the new flag.
int ColorBoxCollapseHeight(bool mixerShown, int currentHeight, bool* expanded);

class CColorBar : public CSizingControlBarG {
public:
    // With a program folder the pages read "Textures" and "Swatch
    // Libraries" below it; without one (tests) StartUp does.
    explicit CColorBar(QWidget* parent = nullptr);
    ~CColorBar() override;

    void StartUp(const QString& textureFolder, const QString& swatchLibrary);
    bool IsMixerShown() const;
    void OnNcLButtonUp(int hitCode, QPoint pt) override;

    CPageTabCtrl* m_wndTabs = nullptr;
    QFont m_font;
    CDlgColorMixer* m_pMixer = nullptr;
    CDlgColorPalette* m_pPalette = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutPages();
    QWidget* m_pHost = nullptr;
};
