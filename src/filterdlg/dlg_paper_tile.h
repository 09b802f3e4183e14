// Paper pieces: tile size and how far a tile may move, both from 20 and 25
// at every opening. A size below 1 is never taken: the last valid one stays.
#pragma once

#include "filterdlg/dlg_filter_preview.h"

class CDlgPaperTile final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgPaperTile(CPaintImage* image, QWidget* parent = nullptr);

protected:
    void OnEditChanged(int row) override;
};
