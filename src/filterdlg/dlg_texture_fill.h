// Texture fill: a texture from the "Textures" folder, resized and tiled over
// the image, shades it as a relief under a light from an angle and an
// elevation. Only Apply renders; no command opens the dialog.
#pragma once

#include "filterdlg/dlg_filter_preview.h"
#include "platform/bitmap.h"

class CThumbFillWnd;

class CDlgTextureFill final : public CDlgFilterPreview {
    Q_OBJECT
public:
    // folder: where the textures are (the data folder's "Textures" when empty).
    CDlgTextureFill(QWidget* parent, CPaintImage* image, const QString& folder = QString());

    // Renders with the texture chosen into the preview; false when there is
    // nothing to render with (no texture, or one that the resize empties).
    bool OnApply();
    void OnTextureChosen();
    CThumbFillWnd* Grid() const { return m_pGrid; }
    QPushButton* ApplyButton() const { return m_btnApply; }
    const Bitmap& Texture() const { return m_bmpTexture; }

protected:
    void CreateExtraControls() override;
    void RenderPreview(int, int, int, int) override {} // only Apply renders
    void OnEditChanged(int row) override;

private:
    void FillTextureList(const QString& folder);

    CThumbFillWnd* m_pGrid = nullptr;
    QPushButton* m_btnApply = nullptr;
    Bitmap m_bmpTexture;
};
