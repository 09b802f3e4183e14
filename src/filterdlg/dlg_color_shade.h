// Colour shade: light azimuth and elevation for the colour form of the shade
// filter. No command opens it; it keeps its values in the profile on OK.
#pragma once

#include "filterdlg/dlg_filter_preview.h"

class CDlgColorShade final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgColorShade(CPaintImage* image, QWidget* parent = nullptr);
};
