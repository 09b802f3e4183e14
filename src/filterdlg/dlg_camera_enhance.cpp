/*
 * Shows a filter preview beside the unprocessed picture and turns five sliders and three radio
 * buttons into the filter's parameters. Each control stores its value with SetValue and then arms
 * a refresh, while zooming, panning and rendering stay with the base class. Both panes use the
 * base's one viewport: the left one paints it kPaneShift pixels further left, and a drag begun
 * there is moved right by the same amount before the base sees it. That keeps the two pictures on
 * the same part of the image.
 */
#include "filterdlg/dlg_camera_enhance.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "controls/control_bitmaps.h"
#include "controls/image_slider.h"
#include "controls/skin_button.h"
#include "controls/tip_ctrl.h"
#include "platform/art_qt.h"
#include "platform/bitmap_qt.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"

namespace {

PreviewLayout CameraLayout()
{
    PreviewLayout layout;
    layout.client = QSize(392, 432);
    layout.rcOK = Ltrb(300, 210, 380, 230);
    layout.rcCancel = Ltrb(300, 250, 380, 270);
    // This corner and the left pane's must stay kPaneShift apart: 230 - 220 = 10, the left edge
    // given to m_pOriginal.
    layout.ptBox = QPoint(230, 25);
    // Between the two pictures' frames: the label as wide as "1019%".
    layout.rcZoomIn = Ltrb(163, 95, 176, 109);
    layout.rcZoomLabel = Ltrb(176, 95, 215, 109);
    layout.rcZoomOut = Ltrb(215, 95, 228, 109);
    return layout;
}

// Screen order of the sliders and the parameter each sets.
constexpr int kSliderParam[5] = {CDlgCameraEnhance::Quality, CDlgCameraEnhance::Brightness,
                                 CDlgCameraEnhance::Saturation, CDlgCameraEnhance::Sharpness,
                                 CDlgCameraEnhance::SpeckRemoval};
constexpr int kSliderTop[5] = {215, 255, 295, 335, 395};
constexpr UINT kIcons[5][2] = {{6509, 6518}, {6519, 6510}, {247, 248}, {249, 250}, {251, 252}};

} // namespace

// The left pane: the unprocessed picture, painted where the right pane
// paints the result, one pane further left.
class CDlgCameraEnhance::COriginalPane : public QWidget {
public:
    explicit COriginalPane(CDlgCameraEnhance* dlg) : QWidget(dlg), m_dlg(dlg)
    {
        // Qt does not erase the background of an opaque widget, so paintEvent must cover the whole
        // pane; its white fill does that where the picture doesn't reach.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(PreviewHandCursor());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        QRect dst = ToQRect(m_dlg->Viewport().DestRect());
        // DestRect is in dialog coordinates, so the shift finds the left pane's place and -pos()
        // makes it local to the pane: a left edge of 230 becomes 10, then 0.
        dst.translate(-kPaneShift, 0);
        dst.translate(-pos());
        DrawBitmap(painter, dst, m_dlg->m_bmpOriginal, ToQRect(m_dlg->Viewport().SourceRect()));
    }
    // An ignored mouse event goes on to the parent dialog with its position mapped there, and the
    // dialog's own handlers do the panning.
    void mousePressEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->ignore(); }

private:
    CDlgCameraEnhance* m_dlg;
};

CDlgCameraEnhance::CDlgCameraEnhance(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_COLOR_CAMERA_ENHANCE, image, CameraLayout(), {}, parent)
{
    // Called from this constructor's body, where virtual calls already reach this class's
    // overrides; the tips below need the sliders and radio buttons that CreateExtraControls makes.
    OnInitDialog();
    m_pTip = new CTipCtrl();
    m_pTip->Create(this);
    const UINT sliderTips[5] = {IDS_TIP_CAMERA_QUALITY, IDS_TIP_CAMERA_BRIGHTNESS, IDS_TIP_CAMERA_SATURATION,
                                IDS_TIP_CAMERA_SHARPNESS, IDS_TIP_CAMERA_SPECKS};
    for (int i = 0; i < 5; ++i)
        m_pTip->AddTool(m_sliders[static_cast<std::size_t>(i)], sliderTips[i]);
    for (int i = 0; i < 3; ++i)
        m_pTip->AddTool(m_radios[static_cast<std::size_t>(i)], static_cast<UINT>(IDS_TIP_SPECKS_SOFT + i));
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    for (QPushButton* b : buttons) {
        if (b->text() == QStringLiteral("+"))
            m_pTip->AddTool(b, IDS_TIP_PREVIEW_ZOOM_IN);
        else if (b->text() == QStringLiteral("-"))
            m_pTip->AddTool(b, IDS_TIP_PREVIEW_ZOOM_OUT);
    }
    m_pTip->AddTool(ZoomLabel(), IDS_TIP_PREVIEW_ACTUAL_SIZE);
}

CDlgCameraEnhance::~CDlgCameraEnhance() { delete m_pTip; }

int CDlgCameraEnhance::StrengthOfChoice(int choice)
{
    static const int strengths[3] = {10, 40, 90};
    // Choices out of range are held to the nearest end: -1 gives 10 and 5 gives 90.
    return strengths[choice < 0 ? 0 : choice > 2 ? 2 : choice];
}

void CDlgCameraEnhance::CreateExtraControls()
{
    auto* original = new QLabel(LoadQString(IDS_ORIGINAL), this);
    original->setGeometry(Ltrb(10, 8, 110, 25));
    auto* result = new QLabel(LoadQString(IDS_RESULT), this);
    result->setGeometry(Ltrb(230, 8, 330, 25));
    ZoomLabel()->setAlignment(Qt::AlignCenter);
    auto* box = new QGroupBox(LoadQString(IDS_SPECKS), this);
    box->setGeometry(Ltrb(10, 360, 380, 425));
    // The radio buttons and the speck slider are children of the dialog, not of the box, so the
    // box has to lie beneath them.
    box->lower();
    auto* group = new QButtonGroup(this);
    const UINT texts[3] = {IDS_SOFT, IDS_NORMAL, IDS_HARD};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(LoadQString(texts[i]), this);
        radio->setGeometry(Ltrb(280, 370 + 17 * i, 370, 385 + 17 * i));
        group->addButton(radio, i);
        m_radios[static_cast<std::size_t>(i)] = radio;
    }
    // Matches the initial m_nStrengthChoice of 1. The group's idClicked signal reports user clicks
    // only, so this stores no parameter value.
    m_radios[1]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, &CDlgCameraEnhance::OnNoiseStrength);
    for (int i = 0; i < 5; ++i) {
        const filters::FilterParam& p = m_desc.params.at(static_cast<std::size_t>(kSliderParam[i]));
        auto* slider = new CImageSlider(this);
        slider->setGeometry(Ltrb(35, kSliderTop[i], 246, kSliderTop[i] + 15));
        // Range and start position come from the filter's description and the current value; the
        // signal is connected only after both are set.
        slider->SetRange(static_cast<int>(p.dMin), static_cast<int>(p.dMax));
        slider->SetUp(0, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, 10, 5, 1, 11, 6);
        slider->SetPos(static_cast<int>(Value(kSliderParam[i])));
        m_sliders[static_cast<std::size_t>(i)] = slider;
        const int param = kSliderParam[i];
        connect(slider, &CImageSlider::scrolled, this, [this, param](int, int pos) {
            SetValue(param, pos);
            ArmRefresh(150);
        });
        for (int side = 0; side < 2; ++side) {
            auto* icon = new CSkinButton(SKIN_PUSH, this);
            // Side 0 is left of the slider and side 1 right of it, with ids 24291 to 24295 and
            // 24296 to 24300.
            icon->Create(QString(), BS_PUSHBUTTON | WS_VISIBLE, side ? 246 : 20, kSliderTop[i] - 5,
                         QRegion(0, 0, 15, 15), this, 24291 + i + 5 * side);
            icon->SetSkin(kIcons[i][side], kIcons[i][side], 0, 0, 0, 0, 0, FALSE, 4);
            icon->setFocusPolicy(Qt::NoFocus);
        }
    }
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(Ltrb(8, 23, 162, 177));
    frame->lower();
    m_pOriginal = new COriginalPane(this);
    m_pOriginal->setGeometry(Ltrb(10, 25, 160, 175));
    AddPanKeys(m_pOriginal->geometry());
}

void CDlgCameraEnhance::OnNoiseStrength(int choice)
{
    if (choice < 0 || choice > 2)
        return;
    m_nStrengthChoice = choice;
    m_radios[static_cast<std::size_t>(choice)]->setChecked(true);
    // The value follows the choice at once, so OK applies what is shown.
    SetValue(NoiseStrength, StrengthOfChoice(choice));
    ArmRefresh(10);
}

void CDlgCameraEnhance::OnViewChanged()
{
    // The pane is made last in CreateExtraControls, so the pointer can still be null if the view
    // changes earlier.
    if (m_pOriginal)
        m_pOriginal->update();
    ArmRefresh(50);
}

bool CDlgCameraEnhance::InOriginalPicture(QPoint pt) const
{
    // Tests the picture's own rectangle rather than the pane, so a press on the white margin
    // around a small picture doesn't start a left drag.
    return ToQRect(Viewport().DestRect()).translated(-kPaneShift, 0).contains(pt);
}

void CDlgCameraEnhance::Forward(QMouseEvent* event, int kind)
{
    QMouseEvent* e = event;
    // A drag in the left pane pans as one in the right pane would.
    const QPointF pt = event->position() + QPointF(kPaneShift, 0);
    // Built with the global position of the shifted point so that both positions agree: a press at
    // (60, 100) reaches the base as (280, 100).
    QMouseEvent shifted(event->type(), pt, mapToGlobal(pt), event->button(), event->buttons(), event->modifiers());
    if (m_bLeftDrag)
        e = &shifted;
    switch (kind) {
    case 0: CDlgFilterPreview::mousePressEvent(e); break;
    case 1: CDlgFilterPreview::mouseMoveEvent(e); break;
    default: CDlgFilterPreview::mouseReleaseEvent(e); break;
    }
    if (m_pOriginal)
        m_pOriginal->update();
}

void CDlgCameraEnhance::mousePressEvent(QMouseEvent* event)
{
    // Decided once, at the press, so the shift stays the same for the whole drag even when the
    // pointer leaves the left picture.
    m_bLeftDrag = event->button() == Qt::LeftButton && InOriginalPicture(event->position().toPoint());
    Forward(event, 0);
}

void CDlgCameraEnhance::mouseMoveEvent(QMouseEvent* event) { Forward(event, 1); }

void CDlgCameraEnhance::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag is cleared only after forwarding, or the base would get the release 220 pixels away
    // from the moves before it.
    Forward(event, 2);
    if (event->button() == Qt::LeftButton)
        m_bLeftDrag = false;
}
