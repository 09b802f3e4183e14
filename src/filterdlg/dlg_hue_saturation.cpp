/*
 * Shows one of seven colour ranges at a time in three slider rows. The rows hold no values of
 * their own: choosing a range points them at other parameters, while the dialog's values keep all
 * 21 at once. OnRangeChange then refills the edits and sliders from those values, with
 * m_bSwitching set so that OnEditChanged ignores the writes.
 */
#include "filterdlg/dlg_hue_saturation.h"

#include <QComboBox>
#include <QLabel>

#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"

namespace {

// Parameter blocks of seven: hue, lightness, saturation (the filter's order).
constexpr int kHue = 0, kLightness = 7, kSaturation = 14;

std::vector<ValueRow> HueSaturationRows()
{
    // On screen: hue, saturation, lightness.
    std::vector<ValueRow> rows;
    // Row order differs from block order, so OnRangeChange must pair row 1 with saturation and row
    // 2 with lightness, as here.
    const int params[3] = {kHue, kSaturation, kLightness};
    for (int i = 0; i < 3; ++i) {
        ValueRow row = WideRow(params[i], 0);
        const int y = 40 * i;
        row.rcLabel = CRect(185, 18 + y, 230, 33 + y);
        row.rcEdit = CRect(290, 15 + y, 330, 33 + y);
        row.rcSlider = CRect(165, 35 + y, 390, 50 + y);
        rows.push_back(row);
    }
    return rows;
}

PreviewLayout HueSaturationLayout()
{
    PreviewLayout layout = WideLayout();
    layout.rcOK = Ltrb(178, 163, 238, 183);
    layout.rcCancel = Ltrb(323, 163, 383, 183);
    return layout;
}

} // namespace

CDlgHueSaturation::CDlgHueSaturation(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_COLOR_HUE_SATURATION, image, HueSaturationLayout(), HueSaturationRows(), parent)
{
    OnInitDialog();
}

void CDlgHueSaturation::CreateExtraControls()
{
    auto* mode = new QLabel(LoadQString(IDS_MODE), this);
    mode->setGeometry(Ltrb(180, 137, 230, 152));
    m_cboRange = new QComboBox(this);
    m_cboRange->setGeometry(Ltrb(235, 135, 335, 155));
    for (const char* text : {"전체", "빨강", "노랑", "녹색", "사이안", "파랑", "마젠타"})
        m_cboRange->addItem(QString::fromUtf8(text));
    mode->setBuddy(m_cboRange);
    connect(m_cboRange, &QComboBox::activated, this, &CDlgHueSaturation::OnRangeChange);
}

void CDlgHueSaturation::OnEditChanged(int row)
{
    // The range switch rewrites the three fields: nothing is stored then.
    if (m_bSwitching)
        return;
    CDlgFilterPreview::OnEditChanged(row);
}

void CDlgHueSaturation::OnRangeChange(int range)
{
    if (range < 0 || range > 6)
        return;
    m_nRange = range;
    // Range 2, for example, gives parameters 2, 16 and 9.
    m_rows[0].nParam = kHue + range;
    m_rows[1].nParam = kSaturation + range;
    m_rows[2].nParam = kLightness + range;
    m_bSwitching = true;
    for (int row = 0; row < 3; ++row) {
        WriteEditValue(row);
        SetSliderToValue(row);
    }
    m_bSwitching = false;
    // Programmatic selection does not emit activated, so this cannot re-enter the method; it keeps
    // the box right when code picks the range.
    m_cboRange->setCurrentIndex(range);
    ArmRefresh(50);
}
