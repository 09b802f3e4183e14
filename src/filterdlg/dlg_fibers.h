// Fibres: depth, detail, gamma and one of nine patterns; every opening starts
// from 40, 20, 1.00 and pattern "B".
#pragma once

#include "filterdlg/dlg_filter_preview.h"

class QComboBox;

class CDlgFibers final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgFibers(CPaintImage* image, QWidget* parent = nullptr);

    void OnModeChange(int index);
    QComboBox* ModeList() const { return m_cmbMode; }

protected:
    void CreateExtraControls() override;

private:
    QComboBox* m_cmbMode = nullptr;
};
