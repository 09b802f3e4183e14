// Add noise: three amounts 0.00..1.00 (kept in hundredths) and whether each
// channel gets its own noise. Typing and the check box render at once.
#pragma once

#include "controls/tip_ctrl.h"
#include "filterdlg/dlg_filter_preview.h"

class QCheckBox;

class CDlgNoise final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgNoise(CPaintImage* image, QWidget* parent = nullptr);

    void OnIndependent();
    QCheckBox* IndependentBox() const { return m_btnIndependent; }
    CTipCtrl& Tips() { return m_tip; }

    // Slider position of an amount: the nearest hundredth.
    static int AmountToPosition(double amount);

protected:
    void CreateExtraControls() override;
    void OnEditChanged(int row) override;
    void SaveSettings() override;

private:
    QCheckBox* m_btnIndependent = nullptr;
    CTipCtrl m_tip;
};
