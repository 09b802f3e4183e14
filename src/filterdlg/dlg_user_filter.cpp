/*
 * Shows a 5 x 5 grid of whole numbers with a scale and an offset, and passes them to the filter as
 * 27 values. AllEdit maps a value's index to its field, and the loops that fill, connect, order
 * and read the fields all go through it. Leaving a field reads all of them again and arms a
 * refresh; accept reads them once more before the base dialog closes.
 */
#include "filterdlg/dlg_user_filter.h"

#include <QLabel>
#include <QPushButton>

#include "controls/num_edit.h"
#include "filters/dialog_text.h"
#include "filters/filter_descriptors.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"

namespace {

// The 25 grid cells, the scale and the offset.
constexpr int kValueCount = 27;

CNumEdit* MakeEdit(QWidget* parent, const QRect& rc, float lo, float hi)
{
    auto* edit = new CNumEdit(parent);
    edit->setGeometry(rc);
    edit->setAlignment(Qt::AlignRight);
    edit->SetUnit(NUMEDIT_UNIT_NONE);
    edit->SetDecimals(0);
    edit->SetRange(lo, hi);
    return edit;
}

} // namespace

CDlgUserFilter::CDlgUserFilter(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_USER, image, {QSize(479, 189), Ltrb(400, 10, 470, 30), Ltrb(400, 50, 470, 70)}, {},
                        parent)
{
    // The fields are made in CreateExtraControls during this call, so the loops below must follow
    // it.
    OnInitDialog();
    for (int i = 0; i < kValueCount; ++i) {
        AllEdit(i)->setText(QString::number(static_cast<int>(Value(i))));
        connect(AllEdit(i), &QLineEdit::editingFinished, this, &CDlgUserFilter::OnKernelKillFocus);
    }
    // The grid, scale and offset come first in the tab order.
    for (int i = 0; i + 1 < kValueCount; ++i)
        setTabOrder(AllEdit(i), AllEdit(i + 1));
}

// Scale and offset have fields of their own and are picked out first; the index of a grid cell is
// its place in m_editKernel.
CNumEdit* CDlgUserFilter::AllEdit(int index) const
{
    if (index == filters::kUserFilterScale)
        return m_editScale;
    if (index == filters::kUserFilterOffset)
        return m_editOffset;
    return m_editKernel.at(index);
}

void CDlgUserFilter::CreateExtraControls()
{
    // Cells are stored row by row, 45 pixels apart across and 25 down: row 1, column 2 is index 7,
    // with its top left corner at 260, 35.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            m_editKernel[5 * r + c] =
                MakeEdit(this, Ltrb(170 + 45 * c, 10 + 25 * r, 210 + 45 * c, 28 + 25 * r), -999.0f, 999.0f);
    auto* scaleLabel = new QLabel(LoadQString(IDS_SCALE), this);
    scaleLabel->setGeometry(Ltrb(174, 142, 220, 155)); // room for "배율(M):"
    m_editScale = MakeEdit(this, Ltrb(220, 140, 260, 158), 1.0f, 9999.0f);
    // As the label's buddy, the field gets the focus when the label's shortcut key is pressed, if
    // its text has one.
    scaleLabel->setBuddy(m_editScale);
    auto* offsetLabel = new QLabel(LoadQString(IDS_OFFSET), this);
    offsetLabel->setGeometry(Ltrb(262, 142, 338, 155));
    offsetLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_editOffset = MakeEdit(this, Ltrb(340, 140, 380, 158), -9999.0f, 9999.0f);
    offsetLabel->setBuddy(m_editOffset);
    // Load and Save are there, and do nothing.
    m_btnLoad = new QPushButton(LoadQString(IDS_LOAD), this);
    m_btnLoad->setGeometry(Ltrb(400, 90, 470, 110));
    m_btnSave = new QPushButton(LoadQString(IDS_SAVE), this);
    m_btnSave->setGeometry(Ltrb(400, 130, 470, 150));
    // Without this, Enter could press Load or Save when one of them has the focus.
    for (QPushButton* b : {m_btnLoad, m_btnSave})
        b->setAutoDefault(false);
}

void CDlgUserFilter::ReadAllValues()
{
    // An empty field or a lone sign counts as 0 (a scale of 0 divides by 1).
    for (int i = 0; i < kValueCount; ++i)
        SetValue(i, filters::DialogTextInt(AllEdit(i)->text().toStdString()));
}

void CDlgUserFilter::OnKernelKillFocus()
{
    // All fields share this slot and the signal does not say which one was left, so every value is
    // read again, before the refresh is armed.
    ReadAllValues();
    ArmRefresh(50);
}

void CDlgUserFilter::accept()
{
    // OK by Enter moves no focus: read what the fields show before closing.
    ReadAllValues();
    CDlgFilterPreview::accept();
}
