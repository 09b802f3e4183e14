/*
 * Builds three preview dialogs from filter descriptors that are looked up by class name. In each
 * constructor OnInitDialog creates the base controls and calls CreateExtraControls, so the
 * connections, tips and slider settings come after it. Bump map takes typed values when a field is
 * left, de-interlace renders at a click, and oilify keeps one value in step between a field and a
 * picture slider.
 */
#include "filterdlg/dlg_unopened.h"

#include <QButtonGroup>
#include <QRadioButton>

#include "controls/control_bitmaps.h"
#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "controls/slider_picaso.h"
#include "filters/filter_descriptors.h"
#include "platform/art_qt.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"

namespace {

const filters::FilterDescriptor& Desc(const char* dialogClass)
{
    return *filters::FindUnopenedFilterDescriptor(dialogClass);
}

// Works on its own copy of the layout and returns it, so it can wrap a layout right in the
// constructor's initializer list.
PreviewLayout TwoBitmaps(PreviewLayout layout)
{
    layout.bTwoBitmaps = true;
    return layout;
}

std::vector<ValueRow> BumpMapRows()
{
    std::vector<ValueRow> rows;
    for (int i = 0; i < 4; ++i) {
        ValueRow row;
        row.nParam = i;
        const int y = 30 * i;
        row.rcLabel = CRect(170, 15 + y, 230, 33 + y);
        row.rcEdit = CRect(390, 10 + y, 430, 28 + y);
        row.rcSlider = CRect(230, 20 + y, 390, 35 + y);
        rows.push_back(row);
    }
    // The angle field shows a degree sign after the slider moved; it reads
    // without it.
    rows[1].nUnit = NUMEDIT_UNIT_DEGREE;
    return rows;
}

} // namespace

// ---------------------------------------------------------------- bump map

CDlgBumpMap::CDlgBumpMap(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(Desc("CDlgBumpMap"), image,
                        {QSize(439, 189), Ltrb(235, 160, 305, 180), Ltrb(360, 160, 430, 180)}, BumpMapRows(), parent)
{
    OnInitDialog();
    PreviewBox()->setCursor(PointingHandCursor());
    // The row is captured by value because editingFinished carries no argument to tell which field
    // sent it.
    for (int row = 0; row < RowCount(); ++row)
        connect(Edit(row), &QLineEdit::editingFinished, this, [this, row] { OnValueKillFocus(row); });
}

void CDlgBumpMap::OnValueKillFocus(int row)
{
    // OnEditChanged is empty in this class, so typed text becomes a value only here. Qt sends
    // editingFinished on Enter too, not just when the focus leaves.
    SetValue(m_rows.at(row).nParam, ReadRowText(row));
    SetSliderToValue(row);
    ArmRefresh(50);
}

void CDlgBumpMap::OnSliderScrolled(int row, int position)
{
    // Row 1 is the angle. Its text needs the degree sign, so it is written here; the other rows
    // use the base handling.
    if (row != 1) {
        CDlgFilterPreview::OnSliderScrolled(row, position);
        return;
    }
    SetValue(1, position);
    // An angle of 45 is padded to five characters before the sign. The new text is not read back
    // as typing, since OnEditChanged does nothing.
    Edit(1)->setText(QString::asprintf("%5d", position) + QString(QChar(0x00B0)));
    ArmRefresh(150);
}

// ---------------------------------------------------------------- de-interlace

CDlgDeInterlace::CDlgDeInterlace(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(Desc("CDlgDeInterlace"), image,
                        TwoBitmaps({QSize(171, 249), Ltrb(10, 220, 84, 240), Ltrb(90, 220, 164, 240)}), {}, parent)
{
    OnInitDialog();
    // The tips need the two buttons, which exist only after OnInitDialog.
    m_tip.Create(this);
    m_tip.AddTool(m_btnHorizontal, QString::fromUtf8("선택하면 수평 방향으로 보정됩니다."));
    m_tip.AddTool(m_btnVertical, QString::fromUtf8("선택하면 수직 방향으로 보정됩니다."));
}

void CDlgDeInterlace::CreateExtraControls()
{
    m_btnHorizontal = new QRadioButton(LoadQString(IDS_HORIZONTAL), this);
    m_btnHorizontal->setGeometry(Ltrb(10, 190, 84, 210));
    m_btnVertical = new QRadioButton(LoadQString(IDS_VERTICAL), this);
    m_btnVertical->setGeometry(Ltrb(90, 190, 164, 210));
    // The button of the stored direction is on.
    TypeButton(Value(0) != 0 ? 1 : 0)->setChecked(true);
    // The button ids 0 and 1 are the direction values themselves, and idClicked hands them to
    // OnTypeClicked. It fires on clicks only, so checking the stored button above starts no
    // render.
    auto* group = new QButtonGroup(this);
    group->addButton(m_btnHorizontal, 0);
    group->addButton(m_btnVertical, 1);
    connect(group, &QButtonGroup::idClicked, this, &CDlgDeInterlace::OnTypeClicked);
}

void CDlgDeInterlace::OnTypeClicked(int type)
{
    SetValue(0, type);
    TypeButton(type)->setChecked(true);
    // Calls the timer handler directly, so a click does not wait for a refresh delay.
    OnTimer();
}

// ---------------------------------------------------------------- oilify

CDlgOilify::CDlgOilify(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(Desc("CDlgOilify"), image, TwoBitmaps(TallLayout()), {TallRow(0)}, parent)
{
    m_rcScale = Ltrb(20, 210, 231, 225);
    OnInitDialog();
    setWindowTitle(QStringLiteral("Oilify"));
    PreviewBox()->setCursor(PointingHandCursor());
    // The picture slider stands in for the value slider.
    Slider(0)->hide();
    // The field and the picture slider must share the range 1 to 10, because the slider's maximum
    // converts between thumb position and value.
    Edit(0)->SetRange(1.0f, 10.0f);
    m_sliderPicaso = new CSliderPicaso(this);
    m_sliderPicaso->setGeometry(m_rcScale);
    m_sliderPicaso->SetThumbBitmap(IDB_SLIDER_THUMB, 11, 6);
    m_sliderPicaso->SetRange(1, 10);
    m_sliderPicaso->show();
    new CSliderScale(this, m_rcScale);
    connect(m_sliderPicaso, &CSliderPicaso::scrolled, this, &CDlgOilify::OnPictureScrolled);
    OnEditChanged(0); // puts the thumb on the value's step
}

void CDlgOilify::OnEditChanged(int row)
{
    SetValue(0, ReadRowText(row));
    // The slider is created after OnInitDialog, so a change handled while the dialog is being set
    // up finds none yet.
    if (m_sliderPicaso) {
        // The thumb travels 200 pixels for the whole range: a value of 5 puts it at 5 * 200 / 10 =
        // 100.
        m_sliderPicaso->m_ptThumb.setX(static_cast<int>(Value(0)) * 200 / m_sliderPicaso->GetRangeMax());
        m_sliderPicaso->repaint();
    }
    ArmRefresh(50);
}

void CDlgOilify::OnPictureScrolled()
{
    // The reverse of the step in OnEditChanged, with the fraction dropped: x = 100 gives 5, and so
    // does x = 119.
    SetValue(0, static_cast<int>(m_sliderPicaso->GetRangeMax() * m_sliderPicaso->m_ptThumb.x() / 200.0));
    // The value was set from the thumb, so the field has to be rewritten to match.
    WriteEditValue(0);
    ArmRefresh(150);
}
