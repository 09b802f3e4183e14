/*
 * Starts from the amounts and the flag kept in the profile, and holds them in m_values while the
 * dialog is open. OnInitDialog then builds the controls from those values, so the constructor
 * loads them first. Typing an amount or clicking the box changes m_values and arms a refresh with
 * no delay. SaveSettings writes the same four values back under the same keys.
 */
#include "filterdlg/dlg_noise.h"

#include <cmath>

#include <QCheckBox>

#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "platform/profile.h"
#include "platform/wintypes_qt.h"
#include "res/menus/command_ids.h"

namespace {

constexpr int kIndependent = 3; // the flag's value index

std::vector<ValueRow> NoiseRows()
{
    std::vector<ValueRow> rows;
    for (int i = 0; i < 3; ++i) {
        ValueRow row;
        row.nParam = i;
        // Rows are 40 pixels apart: the third label starts at 18 + 80 = 98.
        const int y = 40 * i;
        row.rcLabel = CRect(185, 18 + y, 285, 33 + y);
        row.rcEdit = CRect(290, 15 + y, 330, 33 + y);
        row.rcSlider = CRect(165, 35 + y, 390, 50 + y);
        row.nDecimals = 2;
        // With two decimals and 100 slider steps to the unit, each slider step is one step of the
        // field's last digit.
        row.nSliderScale = 100;
        row.read = EditRead::Decimal;
        row.pszFormat = "%5.2f";
        row.nEditDelay = 0;
        rows.push_back(row);
    }
    return rows;
}

PreviewLayout NoiseLayout() { return {QSize(394, 189), Ltrb(178, 160, 238, 180), Ltrb(323, 160, 383, 180)}; }

} // namespace

// Rounds because 0.29 * 100.0 comes out just under 29 in floating point, and a plain cast would
// give 28.
int CDlgNoise::AmountToPosition(double amount) { return static_cast<int>(std::lround(amount * 100.0)); }

CDlgNoise::CDlgNoise(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_ADD_NOISE, image, NoiseLayout(), NoiseRows(), parent)
{
    // The amounts as stored, read as unsigned hundredths: the edits show them
    // and their change handlers bring them into 0..1 as the dialog opens.
    Profile& profile = AppProfile();
    static const char* const kKeys[] = {"Red", "Green", "Blue"};
    // A stored 50, which is also the default, becomes 0.5. The unsigned cast turns a stored -1
    // into a huge amount, far above the range instead of below it.
    for (int i = 0; i < 3; ++i)
        m_values[i] = static_cast<unsigned>(profile.GetProfileInt(m_desc.pszSection, kKeys[i], 50)) / 100.0;
    // Any non-zero flag means independent channels, so box and flag agree.
    m_values[kIndependent] = profile.GetProfileInt(m_desc.pszSection, "Flag", 1) != 0 ? 1 : 0;
    OnInitDialog();

    m_tip.Create(this);
    static const char* const kTips[] = {"빨강색 노이즈 양을 조절합니다.", "녹색 노이즈 양을 조절합니다.",
                                        "파랑색 노이즈 양을 조절합니다."};
    // The tips attach to the edits, which exist only once OnInitDialog has run.
    for (int i = 0; i < 3; ++i)
        m_tip.AddTool(Edit(i), QString::fromUtf8(kTips[i]) + QStringLiteral("\n") +
                                   QString::fromUtf8("0.0에서 1.0 사이 값을 입력하시오."));
}

void CDlgNoise::CreateExtraControls()
{
    m_btnIndependent = new QCheckBox(QStringLiteral("&Independent"), this);
    m_btnIndependent->setGeometry(Ltrb(180, 140, 300, 155));
    m_btnIndependent->setChecked(m_values[kIndependent] != 0);
    connect(m_btnIndependent, &QCheckBox::clicked, this, &CDlgNoise::OnIndependent);
}

void CDlgNoise::OnIndependent()
{
    // Flips the held flag, then sets the box from it, so the flag decides. setChecked does not
    // emit clicked, so this slot is not entered again.
    m_values[kIndependent] = m_values[kIndependent] != 0 ? 0 : 1;
    m_btnIndependent->setChecked(m_values[kIndependent] != 0);
    ArmRefresh(0);
}

void CDlgNoise::OnEditChanged(int row)
{
    // NaN and other non-numbers read as 0; the amount stays within 0..1.
    SetValue(row, ReadRowText(row));
    // Reads the amount back with Value, so the slider follows the limited amount and not the raw
    // text.
    Slider(row)->SetPos(AmountToPosition(Value(row)));
    Slider(row)->update();
    ArmRefresh(0);
}

void CDlgNoise::SaveSettings()
{
    Profile& profile = AppProfile();
    static const char* const kKeys[] = {"Red", "Green", "Blue"};
    // An amount of 0.5 is written as 50, the hundredths that the constructor divides by 100 again.
    for (int i = 0; i < 3; ++i)
        profile.WriteProfileInt(m_desc.pszSection, kKeys[i], AmountToPosition(Value(i)));
    profile.WriteProfileInt(m_desc.pszSection, "Flag", Value(kIndependent) != 0 ? 1 : 0);
}
