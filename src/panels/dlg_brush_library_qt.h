// The brush library page of the brush box: the brush-set list, the gallery,
// the curve, dab and texture pictures, the blur and the set commands. It
// keeps the current dab the painting tools stamp.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "controls/tip_ctrl.h"

class BrushLibrary;
class CBrushWnd;
class CDropButton;
class CKeyArea;
class CNumEdit;
class CPopupSlider;
class CSkinButton;
class CTextureWnd;
class QComboBox;

class CDlgBrushLibrary : public QWidget {
    Q_OBJECT
public:
    enum : UINT {
        IDC_MODE = 24367, IDC_NEW = 24351, IDC_DELETE = 24352, IDC_OPEN = 24353, IDC_SAVE = 24354,
        IDC_SETS = 24355, IDC_GALLERY = 24356, IDC_BLUR = 24359, IDC_BLUR_DROP = 24360, IDC_TEXTURE_FRAME = 24361,
    };
    static constexpr QRect kDabPreview{86, 31, 48, 48};
    static constexpr QRect kCurveThumb{2, 47, 32, 32};
    static constexpr QRect kTexturePreview{140, 31, 48, 48};

    CDlgBrushLibrary(BrushLibrary& library, QWidget* parent = nullptr);

    // Lists the sets of brushFolder, loads the first and its fourth tip, and
    // the textures of textureFolder. Missing folders say so once.
    void StartUp(const QString& brushFolder, const QString& textureFolder);

    void OnBrushSetChanged(int index);
    void OnCompactMode();
    void OnNewBrush();
    void OnDeleteBrush();
    void OnLoadBrushes();
    void OnSaveBrushes();
    void OnBrushSelected(int index);
    void OnBrushEdited(int index);
    void OnBlurChanged();
    void OnBlurSliderChanged();
    // The curve picture was clicked: the curve editor on the current dab.
    void OpenCurveEditor();
    // The texture picture was clicked: the texture picker under it.
    void OpenTexturePicker();

    bool IsCompact() const { return m_bCompact; }
    bool IsRebuildPending() const { return m_timer.isActive(); }
    CBrushWnd* Gallery() const { return m_pGallery; }
    CTextureWnd* TexturePicker() const { return m_pTexturePicker; }
    QComboBox* SetCombo() const { return m_comboSets; }
    CNumEdit* BlurEdit() const { return m_editBlur; }
    CPopupSlider* BlurSlider() const { return m_sliderBlur; }
    const QImage& CurveThumb() const { return m_bmpCurveThumb; }
    BrushLibrary& Library() const { return m_library; }
    QWidget* Control(UINT id) const;
    // The keyboard's frames over the curve and texture pictures.
    CKeyArea* CurveKeys() const { return m_pCurveKeys; }
    CKeyArea* TextureKeys() const { return m_pTextureKeys; }

    // Replaceable in tests: a file to open (save false) or write (save true),
    // empty on cancel; and the curve editor run (the new table, or none).
    std::function<QString(bool save)> m_chooseFile;
    std::function<std::optional<std::array<int, 256>>(int w, int h, const std::vector<unsigned char>& dab)>
        m_runCurveEditor;

    // Makes the dab the program's own round tip when no brush set gave one.
    void EnsureDab();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillBrushSetCombo(const QString& folder);
    void LoadTips(); // thumbnails of the whole set
    void DrawDabPreview();
    void DrawCurveThumbnail();
    void PlaceGallery();
    void StartRebuild() { m_timer.start(); }

    BrushLibrary& m_library;
    QString m_brushFolder;
    int m_nSetIndex = 0;
    bool m_bHasBrushSets = true;
    bool m_bCompact = false;
    CBrushWnd* m_pGallery = nullptr;
    CTextureWnd* m_pTexturePicker = nullptr;
    QComboBox* m_comboSets = nullptr;
    CNumEdit* m_editBlur = nullptr;
    CDropButton* m_btnBlurDrop = nullptr;
    CPopupSlider* m_sliderBlur = nullptr;
    CKeyArea* m_pCurveKeys = nullptr;
    CKeyArea* m_pTextureKeys = nullptr;
    std::vector<QWidget*> m_fullModeControls;
    QImage m_bmpDabPreview;
    QImage m_bmpCurveThumb;
    QImage m_bmpTexturePreview;
    QTimer m_timer;
    CTipCtrl m_tip;
};
