#include "filterdlg/dlg_paper_tile.h"

#include "platform/wintypes_qt.h"
#include "res/menus/command_ids.h"

namespace {

std::vector<ValueRow> PaperTileRows()
{
    std::vector<ValueRow> rows;
    for (int i = 0; i < 2; ++i) {
        // The fields take 0 and 1, the sliders start at 2.
        ValueRow row = WideRow(i, i, 10);
        row.rcLabel = CRect(185, 28 + 50 * i, 230, 43 + 50 * i);
        row.dEditMin = 0;
        row.nSliderMin = 2;
        rows.push_back(row);
    }
    return rows;
}

PreviewLayout LowButtons() { return {QSize(394, 189), Ltrb(178, 160, 238, 180), Ltrb(323, 160, 383, 180)}; }

} // namespace

CDlgPaperTile::CDlgPaperTile(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_PAPER_TILE, image, LowButtons(), PaperTileRows(), parent)
{
    OnInitDialog();
}

void CDlgPaperTile::OnEditChanged(int row)
{
    // The tiles are size pixels wide: "0", a lone "-" or an empty field keep
    // the size that was last valid.
    if (row == 0 && ReadRowText(0) < 1) {
        SetSliderToValue(0);
        ArmRefresh(50);
        return;
    }
    CDlgFilterPreview::OnEditChanged(row);
}
