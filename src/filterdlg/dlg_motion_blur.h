// Motion blur: a direction in degrees and a length in pixels.
#pragma once

#include "filterdlg/dlg_filter_preview.h"

class CDlgMotionBlur final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgMotionBlur(CPaintImage* image, QWidget* parent = nullptr);
};
