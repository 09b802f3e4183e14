/*
 * Sets up three slider rows for depth, detail and gamma, and a list for the pattern. The rows go
 * through the base's edit and slider handling, while the list writes its value directly and arms
 * the refresh itself.
 */
#include "filterdlg/dlg_fibers.h"

#include <QComboBox>
#include <QLabel>

#include "filterdlg/pinned_seed.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"

namespace {

constexpr int kMode = 2; // the pattern's value index

std::vector<ValueRow> FibersRows()
{
    std::vector<ValueRow> rows;
    // Index 2 is left out because the pattern has a list instead of a row.
    const int params[] = {0, 1, 3}; // depth, detail, gamma
    for (int i = 0; i < 3; ++i) {
        ValueRow row;
        row.nParam = params[i];
        const int y = 40 * i;
        row.rcLabel = CRect(185, 13 + y, 285, 28 + y);
        row.rcEdit = CRect(290, 10 + y, 330, 28 + y);
        row.rcSlider = CRect(165, 30 + y, 390, 45 + y);
        rows.push_back(row);
    }
    // Gamma: hundredths on the slider, two decimals in the field.
    ValueRow& gamma = rows[2];
    // A gamma of 1.25 stands at 125 on the slider and reads back as 125 / 100. Decimal reading
    // keeps the fraction that the integer reading would drop.
    gamma.nDecimals = 2;
    gamma.nSliderScale = 100;
    gamma.read = EditRead::Decimal;
    gamma.pszFormat = "%5.2f";
    return rows;
}

} // namespace

CDlgFibers::CDlgFibers(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_FIBERS, image, WideLayout(), FibersRows(), parent)
{
    SetFilterCall(PreviewWithPinnedSeed(m_desc));
    OnInitDialog();
}

void CDlgFibers::CreateExtraControls()
{
    auto* label = new QLabel(LoadQString(IDS_FIBERS_MODE), this);
    label->setGeometry(Ltrb(185, 133, 230, 151));
    m_cmbMode = new QComboBox(this);
    m_cmbMode->setGeometry(Ltrb(235, 130, 340, 152));
    // Nine items, so the list index 0 to 8 is the stored value itself: "B" is 1.
    for (char c = 'A'; c <= 'I'; ++c)
        m_cmbMode->addItem(QString(QChar::fromLatin1(c)));
    m_cmbMode->setCurrentIndex(static_cast<int>(Value(kMode)));
    label->setBuddy(m_cmbMode);
    // Only the user's choice notifies.
    connect(m_cmbMode, &QComboBox::activated, this, &CDlgFibers::OnModeChange);
}

void CDlgFibers::OnModeChange(int index)
{
    // An index outside the list, such as Qt's -1 for no item, leaves the pattern as it was.
    if (index >= 0 && index <= 8)
        SetValue(kMode, index);
    ArmRefresh(50);
}
