// User-defined filter: a 5 x 5 grid of weights, a scale and an offset. All
// 27 fields are read when any of them loses the focus, and again on OK, so
// a value confirmed with Enter is the one applied. Every opening starts from
// the 3 x 3 sharpen kernel.
#pragma once

#include <array>

#include "filterdlg/dlg_filter_preview.h"

class CDlgUserFilter final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgUserFilter(CPaintImage* image, QWidget* parent = nullptr);

    void OnKernelKillFocus();
    CNumEdit* KernelEdit(int index) const { return m_editKernel.at(index); }
    CNumEdit* ScaleEdit() const { return m_editScale; }
    CNumEdit* OffsetEdit() const { return m_editOffset; }
    QPushButton* LoadButton() const { return m_btnLoad; }
    QPushButton* SaveButton() const { return m_btnSave; }
    void accept() override;

protected:
    void CreateExtraControls() override;

private:
    void ReadAllValues();
    CNumEdit* AllEdit(int index) const;

    std::array<CNumEdit*, 25> m_editKernel{};
    CNumEdit* m_editScale = nullptr;
    CNumEdit* m_editOffset = nullptr;
    QPushButton* m_btnLoad = nullptr;
    QPushButton* m_btnSave = nullptr;
};
