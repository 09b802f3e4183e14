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
#include "filterdlg/dlg_motion_blur.h"
#include "filterdlg/dlg_noise.h"
#include "filterdlg/dlg_paper_tile.h"
#include "filterdlg/dlg_rgb_shift.h"
#include "filterdlg/dlg_spread_shift.h"
#include "filterdlg/dlg_user_filter.h"
#include "image/global_colors.h"
#include "platform/art_qt.h"
#include "platform/message_sink.h"
#include "platform/string_table_qt.h"
#include "res/menus/command_ids.h"

namespace {

constexpr UINT IDS_PIXELS = 10056;
constexpr UINT IDS_RESET = 10108;
constexpr UINT IDS_HORIZONTAL = 10104;
constexpr UINT IDS_VERTICAL = 10105;
constexpr UINT IDC_POINTING_HAND = 905;

QRect R(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

ValueRow Delay(ValueRow row, int ms)
{
    row.nEditDelay = ms;
    return row;
}

PreviewLayout Sized(PreviewLayout layout, QSize client)
{
    layout.client = client;
    return layout;
}

} // namespace

CDlgGaussianBlur::CDlgGaussianBlur(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_GAUSSIAN_BLUR, image, TallLayout(), {Delay(TallRow(0, QStringLiteral("pixels")), 150)}, parent)
{
    OnInitDialog();
}

CDlgThreshold::CDlgThreshold(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_COLOR_THRESHOLD, image, TallLayout(), {TallRow(0)}, parent)
{
    OnInitDialog();
}

CDlgCubism::CDlgCubism(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_CUBISM, image, TallLayout(), {TallRow(0)}, parent)
{
    OnInitDialog();
}

// The rank filters' size: typing and the slider stay within 1..10, an
// emptied field gives 0, which goes to the filter as it is.
static ValueRow RankSizeRow()
{
    ValueRow row = TallRow(0, LoadQString(IDS_PIXELS));
    row.dEditMin = 1;
    row.nSliderMin = 1;
    return row;
}

CDlgMaximum::CDlgMaximum(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_MAXIMUM, image, TallLayout(), {RankSizeRow()}, parent)
{
    OnInitDialog();
}

static ValueRow MedianRow()
{
    ValueRow row = TallRow(0);
    row.nSliderMin = 3;
    return row;
}

CDlgMedian::CDlgMedian(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_MEDIAN, image, TallLayout(), {MedianRow()}, parent)
{
    OnInitDialog();
}

CDlgMinimum::CDlgMinimum(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_MINIMUM, image, TallLayout(), {RankSizeRow()}, parent)
{
    OnInitDialog();
}

CDlgPosterize::CDlgPosterize(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_COLOR_POSTERIZE, image, TallLayout(), {TallRow(0)}, parent)
{
    OnInitDialog();
}

static ValueRow SolarizeRow()
{
    // The label keeps its narrow box so that the scale's middle tick stands
    // between it and the field.
    ValueRow row = TallRow(0);
    row.rcLabel = R(30, 193, 100, 208);
    return row;
}

CDlgSolarize::CDlgSolarize(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_SOLARIZE, image, TallLayout(), {SolarizeRow()}, parent)
{
    OnInitDialog();
}

void CDlgSolarize::paintEvent(QPaintEvent* event)
{
    CDlgFilterPreview::paintEvent(event);
    // The scale (ticks at 0, 50 and 100 %) is drawn on the dialog itself: it
    // reaches up beside the label and the field, which a child would cover.
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 0));
    for (const QLine& line : SliderScaleLines(SolarizeRow().rcSlider))
        painter.drawLine(line);
}

static ValueRow ColorCountRow()
{
    // The field takes 0, which counts as one colour.
    ValueRow row = TallRow(0);
    row.dEditMin = 0;
    return row;
}

CDlgColorCount::CDlgColorCount(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_COLOR_REDUCE, image, TallLayout(), {ColorCountRow()}, parent)
{
    OnInitDialog();
}

CDlgOldPhoto::CDlgOldPhoto(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_OLD_PHOTO, image, TallLayout(), {TallRow(0)}, parent)
{
    OnInitDialog();
}

CDlgSharpen::CDlgSharpen(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_SHARPEN, image, TallLayout(), {TallRow(0)}, parent)
{
    OnInitDialog();
}

static ValueRow GammaRow()
{
    // Hundredths on the slider, two decimals in the field.
    ValueRow row = TallRow(0);
    row.nDecimals = 2;
    row.nSliderScale = 100;
    row.read = EditRead::Decimal;
    row.pszFormat = "%5.2f";
    return row;
}

CDlgGamma::CDlgGamma(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_COLOR_GAMMA, image, Sized(TallLayout(), QSize(254, 234)), {GammaRow()}, parent)
{
    OnInitDialog();
}

static std::vector<ValueRow> UnsharpRows()
{
    ValueRow radius = WideRow(0, 0);
    radius.nDecimals = 2;
    radius.read = EditRead::Truncate;
    ValueRow amount = WideRow(1, 1);
    amount.nDecimals = 2;
    amount.read = EditRead::Truncate;
    return {radius, amount, WideRow(2, 2)};
}

CDlgUnsharpMask::CDlgUnsharpMask(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_UNSHARP_MASK, image, WideLayout(), UnsharpRows(), parent)
{
    OnInitDialog();
}

CDlgColorize::CDlgColorize(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_COLORIZE, image, WideLayout(), {WideRow(0, 0), WideRow(1, 1), WideRow(2, 2)}, parent)
{
    // The tint the amounts pull towards: the foreground colour.
    SetValue(3, GetRValue(g_crForeground()));
    SetValue(4, GetGValue(g_crForeground()));
    SetValue(5, GetBValue(g_crForeground()));
    OnInitDialog();
}

static PreviewLayout LowButtons()
{
    PreviewLayout layout = WideLayout();
    layout.rcOK = R(178, 160, 238, 180);
    layout.rcCancel = R(323, 160, 383, 180);
    return layout;
}

CDlgGlassTile::CDlgGlassTile(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_GLASS_TILE, image, LowButtons(),
                        {WideRow(0, 0, 10, QStringLiteral("pixels")), WideRow(1, 1, 10, QStringLiteral("pixels"))},
                        parent)
{
    OnInitDialog();
}

CDlgColorEmboss::CDlgColorEmboss(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_COLOR_EMBOSS, image, WideLayout(), {WideRow(0, 0), WideRow(1, 1), WideRow(2, 2)}, parent)
{
    OnInitDialog();
}

static std::vector<ValueRow> DeNoiserRows()
{
    ValueRow amount = WideRow(0, 0, 10);
    amount.nUnit = NUMEDIT_UNIT_DEGREE;
    return {amount, WideRow(1, 1, 10)};
}

CDlgDeNoiser::CDlgDeNoiser(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_DESPECKLE, image, LowButtons(), DeNoiserRows(), parent)
{
    OnInitDialog();
}

CDlgEmboss::CDlgEmboss(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_EMBOSS, image, WideLayout(), {WideRow(0, 0), WideRow(1, 1), WideRow(2, 2)}, parent)
{
    OnInitDialog();
}

void CDlgEmboss::OnEditChanged(int row)
{
    static const char* const kMessages[] = {
        "0과 360 사이의 값을 입력하세요.",
        "0과 180 사이의 값을 입력하세요.",
        "1과 100 사이의 값을 입력하세요.",
    };
    const filters::FilterParam& p = m_desc.params.at(m_rows.at(row).nParam);
    const double typed = ReadRowText(row);
    if (!m_bInitializing && (typed < p.dMin || typed > p.dMax))
        AfxMessageBox(kMessages[m_rows.at(row).nParam], MB_OK);
    CDlgFilterPreview::OnEditChanged(row);
}

static std::vector<ValueRow> BrightnessContrastRows()
{
    std::vector<ValueRow> rows;
    for (int i = 0; i < 2; ++i) {
        ValueRow row;
        row.nParam = i;
        const int y = 50 * i;
        row.rcLabel = R(190, 17 + y, 260, 32 + y);
        row.rcEdit = R(335, 15 + y, 375, 33 + y);
        row.rcSlider = R(170, 35 + y, 400, 55 + y);
        row.read = EditRead::BrightnessContrast;
        row.nEditDelay = 100;
        rows.push_back(row);
    }
    return rows;
}

static PreviewLayout BrightnessContrastLayout()
{
    return {QSize(404, 187), R(182, 158, 242, 178), R(332, 158, 392, 178)};
}

CDlgBrightnessContrast::CDlgBrightnessContrast(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_COLOR_BRIGHTNESS_CONTRAST, image, BrightnessContrastLayout(), BrightnessContrastRows(), parent)
{
    OnInitDialog();
}

void CDlgBrightnessContrast::CreateExtraControls()
{
    m_btnReset = new QPushButton(LoadQString(IDS_RESET), this);
    m_btnReset->setGeometry(R(257, 158, 317, 178));
    m_btnReset->setAutoDefault(false);
    connect(m_btnReset, &QPushButton::clicked, this, &CDlgBrightnessContrast::OnReset);
}

void CDlgBrightnessContrast::OnReset()
{
    SetValue(0, 0);
    SetValue(1, 0);
    for (int row = 0; row < 2; ++row) {
        Edit(row)->blockSignals(true);
        Edit(row)->setText(QStringLiteral("0"));
        Edit(row)->blockSignals(false);
        SetSliderToValue(row);
    }
    OnEditChanged(0);
}

CDlgCurtain::CDlgCurtain(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_CURTAIN, image, {QSize(259, 194), R(175, 10, 250, 30), R(175, 40, 250, 60)}, {}, parent)
{
    m_bAsyncRender = false; // a mirror of every other line is instant
    OnInitDialog();
    PreviewBox()->setCursor(LoadArtCursor(IDC_POINTING_HAND, 5, 1, Qt::PointingHandCursor));
    OnDirection(0);
}

void CDlgCurtain::CreateExtraControls()
{
    m_btnHorizontal = new QRadioButton(LoadQString(IDS_HORIZONTAL), this);
    m_btnHorizontal->setGeometry(R(175, 80, 250, 98));
    m_btnVertical = new QRadioButton(LoadQString(IDS_VERTICAL), this);
    m_btnVertical->setGeometry(R(175, 105, 250, 123));
    FitWidth(m_btnHorizontal);
    FitWidth(m_btnVertical);
    // Horizontal is in effect at opening, so it shows checked.
    m_btnHorizontal->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(m_btnHorizontal, 0);
    group->addButton(m_btnVertical, 1);
    connect(group, &QButtonGroup::idClicked, this, &CDlgCurtain::OnDirection);
}

void CDlgCurtain::OnDirection(int direction)
{
    SetValue(0, direction);
    DirectionButton(direction)->setChecked(true);
    OnTimer();
}

std::unique_ptr<CDlgFilterPreview> CreateFilterDialog(UINT nID, CPaintImage* image, QWidget* parent)
{
    switch (nID) {
    case ID_FILTER_GAUSSIAN_BLUR: return std::make_unique<CDlgGaussianBlur>(image, parent);
    case ID_FILTER_UNSHARP_MASK: return std::make_unique<CDlgUnsharpMask>(image, parent);
    case ID_COLOR_THRESHOLD: return std::make_unique<CDlgThreshold>(image, parent);
    case ID_COLOR_BRIGHTNESS_CONTRAST: return std::make_unique<CDlgBrightnessContrast>(image, parent);
    case ID_COLOR_GAMMA: return std::make_unique<CDlgGamma>(image, parent);
    case ID_FILTER_COLORIZE: return std::make_unique<CDlgColorize>(image, parent);
    case ID_FILTER_CUBISM: return std::make_unique<CDlgCubism>(image, parent);
    case ID_FILTER_GLASS_TILE: return std::make_unique<CDlgGlassTile>(image, parent);
    case ID_FILTER_CURTAIN: return std::make_unique<CDlgCurtain>(image, parent);
    case ID_FILTER_EMBOSS: return std::make_unique<CDlgEmboss>(image, parent);
    case ID_FILTER_COLOR_EMBOSS: return std::make_unique<CDlgColorEmboss>(image, parent);
    case ID_FILTER_DESPECKLE: return std::make_unique<CDlgDeNoiser>(image, parent);
    case ID_FILTER_MAXIMUM: return std::make_unique<CDlgMaximum>(image, parent);
    case ID_FILTER_MEDIAN: return std::make_unique<CDlgMedian>(image, parent);
    case ID_FILTER_MINIMUM: return std::make_unique<CDlgMinimum>(image, parent);
    case ID_COLOR_POSTERIZE: return std::make_unique<CDlgPosterize>(image, parent);
    case ID_FILTER_SOLARIZE: return std::make_unique<CDlgSolarize>(image, parent);
    case ID_COLOR_REDUCE: return std::make_unique<CDlgColorCount>(image, parent);
    case ID_FILTER_OLD_PHOTO: return std::make_unique<CDlgOldPhoto>(image, parent);
    case ID_FILTER_SHARPEN: return std::make_unique<CDlgSharpen>(image, parent);
    case ID_COLOR_LEVELS: return std::make_unique<CDlgLevels>(image, parent);
    case ID_COLOR_HUE_SATURATION: return std::make_unique<CDlgHueSaturation>(image, parent);
    case ID_COLOR_CURVES: return std::make_unique<CDlgCurves>(image, parent);
    case ID_COLOR_BALANCE: return std::make_unique<CDlgColorBalance>(image, parent);
    case ID_COLOR_CAMERA_ENHANCE: return std::make_unique<CDlgCameraEnhance>(image, parent);
    case ID_COLOR_CORRECTION: return std::make_unique<CDlgColorCorrection>(image, parent);
    case ID_FILTER_ADD_NOISE: return std::make_unique<CDlgNoise>(image, parent);
    case ID_FILTER_MOTION_BLUR: return std::make_unique<CDlgMotionBlur>(image, parent);
    case ID_FILTER_SPREAD: return std::make_unique<CDlgSpread>(image, parent);
    case ID_FILTER_PIXEL_SHIFT: return std::make_unique<CDlgShift>(image, parent);
    case ID_FILTER_PAPER_TILE: return std::make_unique<CDlgPaperTile>(image, parent);
    case ID_FILTER_CHANNEL_SHIFT: return std::make_unique<CDlgRGBShift>(image, parent);
    case ID_FILTER_FIBERS: return std::make_unique<CDlgFibers>(image, parent);
    case ID_FILTER_USER: return std::make_unique<CDlgUserFilter>(image, parent);
    default: return nullptr;
    }
}

bool HasFilterDialog(UINT nID) { return filters::FindFilterDescriptor(nID) != nullptr; }
