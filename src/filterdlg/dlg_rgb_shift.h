// Channel shift: a horizontal and a vertical offset for each of red, green
// and blue, -500..500.
#pragma once

#include "filterdlg/dlg_filter_preview.h"

class CDlgRGBShift final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgRGBShift(CPaintImage* image, QWidget* parent = nullptr);
};
