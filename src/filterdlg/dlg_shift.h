// Pixel shift: an amount and a direction. The amount is taken when its field
// loses the focus, or on OK.
#pragma once

#include "filterdlg/dlg_filter_preview.h"

class QRadioButton;

class CDlgShift final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgShift(CPaintImage* image, QWidget* parent = nullptr);

    void OnType(int type);
    void OnAmountKillFocus();
    QRadioButton* TypeButton(int type) const { return type ? m_btnVertical : m_btnHorizontal; }
    void accept() override;

protected:
    void CreateExtraControls() override;
    void OnEditChanged(int) override {} // typing alone changes nothing

private:
    QRadioButton* m_btnHorizontal = nullptr;
    QRadioButton* m_btnVertical = nullptr;
};
