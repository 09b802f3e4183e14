// The colour mixer page (tab "색상 I" of the colour box): the two paint
// colours as overlapping boxes, the hue field, the red, green and blue edits
// (the one way into the edited colour), swap and reset, the pattern swatch
// with its texture pop-up, and the mix ratio.
#pragma once

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include "controls/tip_ctrl.h"
#include "platform/bitmap.h"
#include "platform/wintypes.h"

class CDlgTextures;
class CImageSlider;
class CNumEdit;
class CSkinButton;
class QLabel;
class QPainter;

class CDlgColorMixer : public QWidget {
    Q_OBJECT
public:
    explicit CDlgColorMixer(QWidget* parent = nullptr);
    ~CDlgColorMixer() override;

    // Lists the textures and loads the default pattern (the first bitmap).
    void LoadTextures(const QString& folder);

    // Writes c into the three edits; their echo makes it the edited colour.
    void ShowColor(COLORREF c);
    // Rebuilds the tools' pattern from m_bmpPattern and repaints the swatch.
    void LoadPatternPixels();
    int MixRatio() const;

    void OnSwapColors();
    void OnResetColors();
    void OnChangeRed() { OnChangeChannel(0); }
    void OnChangeGreen() { OnChangeChannel(1); }
    void OnChangeBlue() { OnChangeChannel(2); }
    void OnChangeMixRatio();
    void OnHScroll(int position);
    void ApplyEditedColor();

    // Mouse handling in page coordinates (the child zones forward theirs).
    void OnLButtonDown(QPoint pt);
    void OnMouseMove(QPoint pt, bool leftDown);
    void OnLButtonUp(QPoint pt);
    void OnLButtonDblClk(QPoint pt);
    // The hue field's colour as painted at a page point (inside the field).
    COLORREF HueFieldColorAt(QPoint pt) const;

    // Box painters: both fills, the edited one drawn last.
    void DrawColorBoxesBackgroundOnTop(QPainter& p);
    void DrawColorBoxesForegroundOnTop(QPainter& p);

    Bitmap m_bmpHueField;
    Bitmap m_bmpPattern;
    Bitmap m_bmpRatioRamp;
    int m_nRed = 0, m_nGreen = 0, m_nBlue = 0;
    QFont m_font;
    CRect m_rcPage;
    CRect m_rcHueField{1, 42, 141, 95};
    CRect m_rcPattern{146, 1, 182, 37};
    CRect m_rcRatioRamp;
    CRect m_rcSlider;
    CRect m_rcForeground{4, 4, 20, 20};
    QRegion m_rgnBackground;
    bool m_bPicking = false;

    CSkinButton* m_btnSwap = nullptr;
    CSkinButton* m_btnReset = nullptr;
    CImageSlider* m_sliderMix = nullptr;
    CNumEdit* m_editRed = nullptr;
    CNumEdit* m_editGreen = nullptr;
    CNumEdit* m_editBlue = nullptr;
    CNumEdit* m_editMix = nullptr;
    CDlgTextures* m_dlgTextures = nullptr;
    CTipCtrl m_tip;
    // The frames and zones: ramp 1434, hue field 1432, pattern 1433, foreground box 1427.
    QWidget* m_pRampFrame = nullptr;
    QWidget* m_pHueFrame = nullptr;
    QWidget* m_pPatternFrame = nullptr;
    QWidget* m_pForegroundZone = nullptr;
    QLabel* m_labels[3] = {};
    QLabel* m_pMixLabel = nullptr;

signals:
    // A colour was shown (the gradient preview follows the colours).
    void colorShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnChangeChannel(int channel);
    void PickAt(QPoint pt);
    void OpenTexturePopup();
    void BuildHueFieldImage();
    void Layout();
    QImage m_imgHueField; // the field scaled into m_rcHueField, as painted and picked
    bool m_bLaidOut = false;
    bool m_bEchoing = false;
};
