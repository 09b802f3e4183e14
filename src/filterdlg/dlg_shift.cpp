#include "filterdlg/dlg_shift.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "filterdlg/pinned_seed.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "res/menus/command_ids.h"

namespace {

constexpr int kDirection = 1; // the shift's direction value

} // namespace

CDlgShift::CDlgShift(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_PIXEL_SHIFT, image, {QSize(244, 244), Ltrb(170, 10, 237, 30), Ltrb(170, 50, 237, 70)},
                        {TallRow(0)}, parent)
{
    SetFilterCall(PreviewWithPinnedSeed(m_desc));
    OnInitDialog();
    connect(Edit(0), &QLineEdit::editingFinished, this, &CDlgShift::OnAmountKillFocus);
}

void CDlgShift::CreateExtraControls()
{
    QButtonGroup* group = AddDirectionButtons(Ltrb(170, 90, 237, 108), Ltrb(170, 118, 237, 136), m_btnHorizontal, m_btnVertical);
    // Opens on the stored direction, with its button on.
    TypeButton(Value(kDirection) != 0 ? 1 : 0)->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, &CDlgShift::OnType);
}

void CDlgShift::OnType(int type)
{
    SetValue(kDirection, type);
    TypeButton(type)->setChecked(true);
    OnTimer(); // at once, without the debounce
}

void CDlgShift::OnAmountKillFocus()
{
    SetValue(0, ReadRowText(0));
    SetSliderToValue(0);
    ArmRefresh(50);
}

void CDlgShift::accept()
{
    // Enter ends the dialog without the field losing the focus: take what it shows.
    SetValue(0, ReadRowText(0));
    CDlgFilterPreview::accept();
}
