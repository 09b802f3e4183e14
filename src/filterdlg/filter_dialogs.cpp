/*
 * Creates the preview filter dialogs and chooses which one serves a command or a class name.
 * CreateFilterDialog looks up the filter's descriptor, and CreateForRow turns it into a
 * CDlgFilterForm if the row carries a form, or else searches kSpecialDialogs for the class name.
 * The constructors here pass layout and rows to CDlgFilterPreview, then call OnInitDialog from
 * their own bodies, because virtual calls made while the base is still being constructed would not
 * reach the overrides. Reset and direction changes store their values through SetValue first and
 * only then ask for the update.
 */
#include "filterdlg/filter_dialogs.h"

#include <QButtonGroup>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QRadioButton>

#include "controls/num_edit.h"
#include "controls/slider_picaso.h"
#include "filterdlg/dlg_camera_enhance.h"
#include "filterdlg/dlg_color_balance.h"
#include "filterdlg/dlg_color_correction.h"
#include "filterdlg/dlg_curves.h"
#include "filterdlg/dlg_hue_saturation.h"
#include "filterdlg/dlg_levels.h"
#include "filterdlg/dlg_fibers.h"
#include "filterdlg/dlg_noise.h"
#include "filterdlg/dlg_paper_tile.h"
#include "filterdlg/dlg_shift.h"
#include "filterdlg/dlg_texture_fill.h"
#include "filterdlg/dlg_unopened.h"
#include "filterdlg/dlg_user_filter.h"
#include "platform/art_qt.h"
#include "platform/message_sink.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"

CDlgFilterForm::CDlgFilterForm(const filters::FilterDescriptor& desc, CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(desc, image, ToPreviewLayout(desc.form.value().layout), desc.form.value().rows, parent)
{
    // The opening hook works on a copy of the values, and the results go back one by one through
    // SetValue. This happens before OnInitDialog, so the dialog is initialised with the hook's
    // values.
    if (desc.form->pfnOpen) {
        filters::FilterValues values = m_values;
        desc.form->pfnOpen(values);
        for (std::size_t i = 0; i < values.size(); ++i)
            SetValue(static_cast<int>(i), values[i]);
    }
    OnInitDialog();
}

void CDlgFilterForm::paintEvent(QPaintEvent* event)
{
    CDlgFilterPreview::paintEvent(event);
    if (!m_desc.form->bSliderScale || m_rows.empty())
        return;
    // The scale is drawn on the dialog itself: it reaches up beside the label
    // and the field, which a child would cover.
    QPainter painter(this);
    // A pen of width 0 is cosmetic in Qt: it draws one device pixel wide whatever the painter's
    // scaling.
    painter.setPen(QPen(Qt::black, 0));
    for (const QLine& line : SliderScaleLines(ToQRect(m_rows.front().rcSlider)))
        painter.drawLine(line);
}

CDlgEmboss::CDlgEmboss(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_EMBOSS, image, WideLayout(), {WideRow(0, 0), WideRow(1, 1), WideRow(2, 2)}, parent)
{
    OnInitDialog();
}

void CDlgEmboss::OnEditChanged(int row)
{
    // Indexed by parameter number, not by row. The limits are written into the texts while the
    // test below reads dMin and dMax, so a changed range has to be changed in both places.
    static const char* const kMessages[] = {
        "0과 360 사이의 값을 입력하세요.",
        "0과 180 사이의 값을 입력하세요.",
        "1과 100 사이의 값을 입력하세요.",
    };
    const filters::FilterParam& p = m_desc.params.at(m_rows.at(row).nParam);
    const double typed = ReadRowText(row);
    // Both limits themselves are accepted: 360 passes in the first field, 361 brings up the
    // message. Nothing is shown while the dialog is filling its own fields. The base handler runs
    // in either case, so the message does not stop the edit.
    if (!m_bInitializing && (typed < p.dMin || typed > p.dMax))
        AfxMessageBox(kMessages[m_rows.at(row).nParam], MB_OK);
    CDlgFilterPreview::OnEditChanged(row);
}

static std::vector<ValueRow> BrightnessContrastRows()
{
    std::vector<ValueRow> rows;
    // The second row repeats the first 50 units lower: its field spans 65 to 83 and its slider 85
    // to 105. Row and parameter numbers are equal here, which OnReset relies on.
    for (int i = 0; i < 2; ++i) {
        ValueRow row;
        row.nParam = i;
        const int y = 50 * i;
        row.rcLabel = CRect(190, 17 + y, 260, 32 + y);
        row.rcEdit = CRect(335, 15 + y, 375, 33 + y);
        row.rcSlider = CRect(170, 35 + y, 400, 55 + y);
        row.read = EditRead::BrightnessContrast;
        row.nEditDelay = 100;
        rows.push_back(row);
    }
    return rows;
}

static PreviewLayout BrightnessContrastLayout()
{
    return {QSize(404, 187), Ltrb(182, 158, 242, 178), Ltrb(332, 158, 392, 178)};
}

CDlgBrightnessContrast::CDlgBrightnessContrast(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_COLOR_BRIGHTNESS_CONTRAST, image, BrightnessContrastLayout(), BrightnessContrastRows(), parent)
{
    OnInitDialog();
}

void CDlgBrightnessContrast::CreateExtraControls()
{
    m_btnReset = new QPushButton(LoadQString(IDS_RESET), this);
    m_btnReset->setGeometry(Ltrb(257, 158, 317, 178));
    // Without this, Qt would let Enter press the button when it has the focus in a dialog.
    m_btnReset->setAutoDefault(false);
    connect(m_btnReset, &QPushButton::clicked, this, &CDlgBrightnessContrast::OnReset);
}

void CDlgBrightnessContrast::OnReset()
{
    // Both values are stored before a control changes, so the update at the end finds the pair
    // complete.
    SetValue(0, 0);
    SetValue(1, 0);
    for (int row = 0; row < 2; ++row) {
        // setText would emit a change signal for each field. They are blocked here, and the single
        // OnEditChanged call after the loop takes their place.
        Edit(row)->blockSignals(true);
        Edit(row)->setText(QStringLiteral("0"));
        Edit(row)->blockSignals(false);
        SetSliderToValue(row);
    }
    OnEditChanged(0);
}

CDlgCurtain::CDlgCurtain(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_CURTAIN, image, {QSize(259, 194), Ltrb(175, 10, 250, 30), Ltrb(175, 40, 250, 60)}, {},
                        parent)
{
    m_bAsyncRender = false; // a mirror of every other line is instant
    OnInitDialog();
    PreviewBox()->setCursor(PointingHandCursor());
    // Has to come last: it dereferences the radio buttons, so they must have been created by now.
    // It also stores direction 0 and produces the first preview.
    OnDirection(0);
}

void CDlgCurtain::CreateExtraControls()
{
    QButtonGroup* group = AddDirectionButtons(Ltrb(175, 80, 250, 98), Ltrb(175, 105, 250, 123), m_btnHorizontal, m_btnVertical);
    // Horizontal is in effect at opening, so it shows checked.
    m_btnHorizontal->setChecked(true);
    // idClicked is emitted for clicks, not for setChecked, so checking a button from code does not
    // call OnDirection again. The id received is used directly as the direction: 0 is horizontal,
    // other values vertical.
    connect(group, &QButtonGroup::idClicked, this, &CDlgCurtain::OnDirection);
}

void CDlgCurtain::OnDirection(int direction)
{
    SetValue(0, direction);
    // After a click the button is checked already; this line serves calls made from code.
    DirectionButton(direction)->setChecked(true);
    OnTimer();
}

namespace {

template <class Dialog> std::unique_ptr<CDlgFilterPreview> Make(CPaintImage* image, QWidget* parent)
{
    return std::make_unique<Dialog>(image, parent);
}

// This dialog's constructor takes the parent first, so the Make template does not fit it.
std::unique_ptr<CDlgFilterPreview> MakeTextureFill(CPaintImage* image, QWidget* parent)
{
    return std::make_unique<CDlgTextureFill>(parent, image);
}

// The dialogs with controls of their own, by the class name in their row.
const struct {
    // Must equal the pszDialog text of the filter row exactly, including case. A dialog class
    // without a form needs an entry here, or CreateForRow returns nullptr for it.
    const char* pszDialog;
    std::unique_ptr<CDlgFilterPreview> (*make)(CPaintImage* image, QWidget* parent);
} kSpecialDialogs[] = {
    {"CDlgBrightnessContrast", Make<CDlgBrightnessContrast>},
    {"CDlgCurtain", Make<CDlgCurtain>},
    {"CDlgEmboss", Make<CDlgEmboss>},
    {"CDlgLevels", Make<CDlgLevels>},
    {"CDlgHueSaturation", Make<CDlgHueSaturation>},
    {"CDlgCurves", Make<CDlgCurves>},
    {"CDlgColorBalance", Make<CDlgColorBalance>},
    {"CDlgCameraEnhance", Make<CDlgCameraEnhance>},
    {"CDlgColorCorrection", Make<CDlgColorCorrection>},
    {"CDlgNoise", Make<CDlgNoise>},
    {"CDlgShift", Make<CDlgShift>},
    {"CDlgPaperTile", Make<CDlgPaperTile>},
    {"CDlgFibers", Make<CDlgFibers>},
    {"CDlgUserFilter", Make<CDlgUserFilter>},
    {"CDlgBumpMap", Make<CDlgBumpMap>},
    {"CDlgDeInterlace", Make<CDlgDeInterlace>},
    {"CDlgOilify", Make<CDlgOilify>},
    {"CDlgTextureFill", MakeTextureFill},
};

// The caller owns the dialog returned. A null descriptor, a row without a dialog name and a name
// not found in the table all give nullptr.
std::unique_ptr<CDlgFilterPreview> CreateForRow(const filters::FilterDescriptor* desc, CPaintImage* image,
                                                QWidget* parent)
{
    if (desc == nullptr || desc->pszDialog == nullptr)
        return nullptr;
    // A form takes precedence: the class name is then not compared with the table at all.
    if (desc->form)
        return std::make_unique<CDlgFilterForm>(*desc, image, parent);
    for (const auto& special : kSpecialDialogs)
        if (std::string_view(special.pszDialog) == desc->pszDialog)
            return special.make(image, parent);
    return nullptr;
}

} // namespace

std::unique_ptr<CDlgFilterPreview> CreateFilterDialog(UINT nID, CPaintImage* image, QWidget* parent)
{
    return CreateForRow(filters::FindFilterDescriptor(nID), image, parent);
}

std::unique_ptr<CDlgFilterPreview> CreateFilterDialog(std::string_view dialogClass, CPaintImage* image,
                                                      QWidget* parent)
{
    return CreateForRow(filters::FindDialogDescriptor(dialogClass), image, parent);
}

bool HasFilterDialog(UINT nID) { return filters::FindFilterDescriptor(nID) != nullptr; }
