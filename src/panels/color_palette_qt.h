// The swatch page (tab "견본" of the colour box): the swatch grid; a chosen
// swatch becomes the edited colour and shows in the mixer page.
#pragma once

#include <QWidget>

#include "controls/tip_ctrl.h"
#include "platform/wintypes.h"

class CColorWnd;
class CDlgColorMixer;

class CDlgColorPalette : public QWidget {
    Q_OBJECT
public:
    CDlgColorPalette(CDlgColorMixer* mixer, QWidget* parent = nullptr);

    // The library the grid reads ("Swatch Libraries/Default.pal").
    void SetLibraryPath(const QString& path);
    // Message 2030: c becomes the edited colour.
    void OnSwatchColor(COLORREF c);

    CColorWnd* m_pColorWnd = nullptr;
    CTipCtrl m_tip;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CDlgColorMixer* m_pMixer;
};
