// Colour balance: three levels (cyan-red, magenta-green, yellow-blue) for
// each of shadows, midtones and highlights, optionally keeping each pixel's
// lightness. The dialog maps the pixels itself, in the preview and after OK.
#pragma once

#include <array>

#include "filterdlg/dlg_filter_preview.h"
#include "filters/color_balance_model.h"

class CNumEdit;
class QCheckBox;
class QRadioButton;

class CDlgColorBalance final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgColorBalance(CPaintImage* image, QWidget* parent = nullptr);

    const filters::ColorBalanceModel& Model() const { return m_model; }
    int Range() const { return m_nRange; }
    void OnLevelChange(int axis);
    void OnLevelScrolled(int axis, int position);
    void OnRange(int range);
    void OnReset();
    void OnPreserveLuminosity();

    CNumEdit* LevelEdit(int axis) const { return m_edits[static_cast<std::size_t>(axis)]; }
    CImageSlider* LevelSlider(int axis) const { return m_sliders[static_cast<std::size_t>(axis)]; }
    QRadioButton* RangeButton(int range) const { return m_radios[static_cast<std::size_t>(range)]; }
    QCheckBox* LuminosityBox() const { return m_chkLuminosity; }

    void ApplyToImage(const filters::RecordUndoFn& recordUndo) override;

protected:
    void CreateExtraControls() override;
    void RenderPreview(int x, int y, int w, int h) override;

private:
    void ShowRange();

    filters::ColorBalanceModel m_model;
    int m_nRange = 0;
    std::array<CNumEdit*, 3> m_edits{};
    std::array<CImageSlider*, 3> m_sliders{};
    std::array<QRadioButton*, 3> m_radios{};
    QCheckBox* m_chkLuminosity = nullptr;
    QPushButton* m_btnReset = nullptr;
};
