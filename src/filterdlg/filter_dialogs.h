// The preview filter dialogs: a dialog of values is its row of the filter
// table laid out on the shared frame; the few with controls of their own are
// classes, made by the factory below from the class name in their row.
#pragma once

#include <memory>
#include <string_view>

#include "filterdlg/dlg_filter_preview.h"

class QRadioButton;

// A dialog that is nothing but its values: its rows and frame come from its
// row of the filter table.
class CDlgFilterForm final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgFilterForm(const filters::FilterDescriptor& desc, CPaintImage* image, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Typing a value outside a field's range says so; the value used (and
// stored) is the nearest one inside it.
class CDlgEmboss final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgEmboss(CPaintImage* image, QWidget* parent = nullptr);

protected:
    void OnEditChanged(int row) override;
};

// Two values with their own cut-off rule for typed text, and a button that
// puts both back to 0.
class CDlgBrightnessContrast final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgBrightnessContrast(CPaintImage* image, QWidget* parent = nullptr);
    void OnReset();

protected:
    void CreateExtraControls() override;

private:
    QPushButton* m_btnReset = nullptr;
};

// A direction picked with two radio buttons; renders at once, without the timer.
class CDlgCurtain final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgCurtain(CPaintImage* image, QWidget* parent = nullptr);
    void OnDirection(int direction);
    QRadioButton* DirectionButton(int direction) const { return direction ? m_btnVertical : m_btnHorizontal; }

protected:
    void CreateExtraControls() override;
    void OnViewChanged() override { OnTimer(); }

private:
    QRadioButton* m_btnHorizontal = nullptr;
    QRadioButton* m_btnVertical = nullptr;
};

// The dialog of a filter command, nullptr when the command has none here.
std::unique_ptr<CDlgFilterPreview> CreateFilterDialog(UINT nID, CPaintImage* image, QWidget* parent = nullptr);
// The dialog of a table row by its class name (those no command opens too);
// nullptr for an unknown name.
std::unique_ptr<CDlgFilterPreview> CreateFilterDialog(std::string_view dialogClass, CPaintImage* image,
                                                      QWidget* parent = nullptr);
bool HasFilterDialog(UINT nID);
