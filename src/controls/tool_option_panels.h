// The option panels of the selection, paint bucket, move and crop tools, and
// the hidden effect-brush panel.
#pragma once

#include "controls/option_panel.h"

class CSkinButton;
class CSkinButtonGroup;
class OptionBarHost;

// "Floater": the five selection tools' mode, feather, fixed size and the
// magic wand's tolerance, shown in one of three layouts.
class CDlgFloaterOpt : public COptionPanel {
    Q_OBJECT
public:
    explicit CDlgFloaterOpt(QWidget* parent = nullptr);

    void ShowMarqueeLayout();
    void ShowLassoLayout();
    void ShowWandLayout();

    int Width() const { return GetClampedValue("Width"); }
    int Height() const { return GetClampedValue("Height"); }
    int Mode() const { return GetClampedValue("Mode"); }
    int Style() const { return GetClampedValue("Style"); }
    int Feather() const { return GetClampedValue("Feather"); }
    int Tolerance() const { return GetClampedValue("Tolerance"); }
    // The selection tools switch the mode on Shift and Ctrl: the value and
    // its button (1 new, 2 add, 3 subtract, 4 intersect).
    void SetMode(int mode);
    // Checks the mode's button only: a held Shift's or Ctrl's mode is shown,
    // never kept as the panel's choice.
    void ShowMode(int mode);
    CSkinButton* ModeButton(int mode) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void OnValueChanged(std::string_view key) override;

private:
    CSkinButton* m_pModes[4] = {};
    CSkinButtonGroup* m_pGroup = nullptr;
};

// "Bucket": opacity, threshold, blend mode and fill style.
class CDlgBucketOpt : public COptionPanel {
    Q_OBJECT
public:
    explicit CDlgBucketOpt(QWidget* parent = nullptr);
    int Opacity() const { return GetClampedValue("Opacity"); }
    int Threshold() const { return GetClampedValue("Threshold"); }
    int Mode() const { return GetClampedValue("Mode"); }
    int Style() const { return GetClampedValue("Style"); }
};

// Never shown; the distortion brushes read the size edit 1547 ("16").
class CDlgEffectBrushOpt : public COptionPanel {
    Q_OBJECT
public:
    explicit CDlgEffectBrushOpt(QWidget* parent = nullptr);
    int GetSize() const { return GetDlgItemInt(1547); }
};

// The move tool's keep-pixels switch and the moved pixels' opacity (edit
// 1102); nothing is kept in the profile.
class CDlgMoveOpt : public COptionPanel {
    Q_OBJECT
public:
    explicit CDlgMoveOpt(QWidget* parent = nullptr);
    void SetHost(OptionBarHost* host) { m_pHost = host; }
    int KeepPixels() const { return GetValue("Keep"); }
    // The opacity the move composites with: edit 1102's number, held to 0..100.
    int Opacity() const;

protected:
    void OnEditChanged(Row& row) override;

private:
    OptionBarHost* m_pHost = nullptr;
};

// One button that crops the image to the crop tool's pending frame.
class CDlgCropOpt : public COptionPanel {
    Q_OBJECT
public:
    explicit CDlgCropOpt(QWidget* parent = nullptr);
    void SetHost(OptionBarHost* host) { m_pHost = host; }
    void OnCropImage();

private:
    OptionBarHost* m_pHost = nullptr;
};
