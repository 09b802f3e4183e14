// Digital camera enhancement: five sliders and a strength for speck removal,
// with the unprocessed picture on the left and the result on the right,
// both showing the same part of the image at the same zoom.
#pragma once

#include <array>

#include "filterdlg/dlg_filter_preview.h"

class CTipCtrl;
class QRadioButton;

class CDlgCameraEnhance final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgCameraEnhance(CPaintImage* image, QWidget* parent = nullptr);
    ~CDlgCameraEnhance() override;

    // Parameters, in the filter's order.
    enum Param { Brightness = 0, Quality, Saturation, Sharpness, SpeckRemoval, NoiseStrength };
    // 0 soft, 1 normal, 2 hard: strength 10, 40, 90.
    void OnNoiseStrength(int choice);
    static int StrengthOfChoice(int choice);

    // Sliders in screen order: quality, brightness, saturation, sharpness, speck removal.
    CImageSlider* ValueSlider(int index) const { return m_sliders[static_cast<std::size_t>(index)]; }
    QRadioButton* StrengthButton(int choice) const { return m_radios[static_cast<std::size_t>(choice)]; }

protected:
    void CreateExtraControls() override;
    void OnViewChanged() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class COriginalPane;
    static constexpr int kPaneShift = 220; // the left pane lies this far left of the right one
    bool InOriginalPicture(QPoint pt) const;
    void Forward(QMouseEvent* event, int kind); // 0 press, 1 move, 2 release

    int m_nStrengthChoice = 1;
    std::array<CImageSlider*, 5> m_sliders{};
    std::array<QRadioButton*, 3> m_radios{};
    QWidget* m_pOriginal = nullptr;
    CTipCtrl* m_pTip = nullptr;
    bool m_bLeftDrag = false;
};
