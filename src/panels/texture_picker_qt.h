// The colour mixer's texture page: a grid of the "Textures" images shown in
// a pop-up under the pattern swatch; a choice becomes the mixer's pattern.
#pragma once

#include <QString>
#include <QWidget>

#include "controls/popup.h"
#include "platform/bitmap.h"

class CDlgColorMixer;
class CThumbFillWnd;

class CDlgTextures : public QWidget, public CPopupClient {
    Q_OBJECT
public:
    explicit CDlgTextures(CDlgColorMixer* mixer, QWidget* parent = nullptr);

    // Lists the folder's bmp, jpg and tif files (any letter case) and
    // preloads the first; a missing or empty folder gives an empty grid.
    void FillTextureList(const QString& folder);
    // The choice of the grid: loads it and hands it to the mixer. A file that
    // cannot be read hands nothing over (the mixer keeps its pattern).
    bool OnTextureSelected();
    CThumbFillWnd* Grid() const { return m_pGrid; }

    Bitmap m_bmpTexture;

    // CPopupClient
    bool OnInit() override;
    void OnShow() override { setFocus(); }
    void OnHide(bool) override {}
    int OnKeyDown(UINT key, UINT, UINT) override { return key == 0x0D ? POPUP_CLOSE : POPUP_CONTINUE; }
    int OnLButtonDown(UINT, QPoint) override { return POPUP_CONTINUE; }
    int OnLButtonUp(UINT, QPoint) override { return POPUP_CONTINUE; }
    CPopupClient* GetClientForWindow(QWidget*) override { return nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CDlgColorMixer* m_pMixer;
    CThumbFillWnd* m_pGrid = nullptr;
};
