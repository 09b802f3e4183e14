// Preview dialogs that no command opens and that have controls of their own:
// bump map, de-interlace and oilify (the value-only ones are rows of the
// filter table). Built and kept working so that a command can open them; the
// previews show the active image.
#pragma once

#include "controls/tip_ctrl.h"
#include "filterdlg/dlg_filter_preview.h"

class CSliderPicaso;
class QRadioButton;

// Four values read when their field loses the focus; the angle field shows
// the slider's angle as "%5d°".
class CDlgBumpMap final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgBumpMap(CPaintImage* image, QWidget* parent = nullptr);
    void OnValueKillFocus(int row);

protected:
    void OnEditChanged(int) override {}
    void OnSliderScrolled(int row, int position) override;
};

// A direction picked with two radio buttons (each with a tip); a click renders at once.
class CDlgDeInterlace final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgDeInterlace(CPaintImage* image, QWidget* parent = nullptr);
    void OnTypeClicked(int type);
    QRadioButton* TypeButton(int type) const { return type ? m_btnVertical : m_btnHorizontal; }
    CTipCtrl& Tips() { return m_tip; }

protected:
    void CreateExtraControls() override;

private:
    QRadioButton* m_btnHorizontal = nullptr;
    QRadioButton* m_btnVertical = nullptr;
    CTipCtrl m_tip;
};

// An intensity set with a picture slider under a small scale: 20 pixels a step.
class CDlgOilify final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgOilify(CPaintImage* image, QWidget* parent = nullptr);
    CSliderPicaso* PictureSlider() const { return m_sliderPicaso; }
    QRect ScaleRect() const { return m_rcScale; }
    void OnPictureScrolled();

protected:
    void OnEditChanged(int row) override;

private:
    CSliderPicaso* m_sliderPicaso = nullptr;
    QRect m_rcScale;
};
