// Hue, saturation and lightness for all colours or one of six colour ranges;
// each range keeps its own three values, and the filter gets all seven sets.
#pragma once

#include "filterdlg/dlg_filter_preview.h"

class QComboBox;

class CDlgHueSaturation final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgHueSaturation(CPaintImage* image, QWidget* parent = nullptr);

    enum Row { HueRow = 0, SaturationRow = 1, LightnessRow = 2 };

    void OnRangeChange(int range);
    int Range() const { return m_nRange; }
    // The value of a range as the filter gets it.
    double Hue(int range) const { return Value(range); }
    double Lightness(int range) const { return Value(7 + range); }
    double Saturation(int range) const { return Value(14 + range); }

protected:
    void CreateExtraControls() override;
    void OnEditChanged(int row) override;

private:
    int m_nRange = 0;
    bool m_bSwitching = false;
    QComboBox* m_cboRange = nullptr;
};
