/*
 * Edits the four numbers that define a brush tip and renders the tip from them. Each number lives
 * in one member and is shown twice, by a slider and by a text field; whichever the user changes
 * updates the member first, then the other control. An accepted change restarts a short timer,
 * whose timeout renders the mask and the preview picture. Closing with OK finishes a render still
 * waiting, after which MakeBrushTip() packs the mask and the numbers together.
 */
#include "panels/dlg_brush_tip_qt.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "controls/control_bitmaps.h"
#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "panels/brush_thumbnail_qt.h"
#include "platform/fonts_qt.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"

namespace {

struct Row {
    UINT label, slider, edit;
    UINT labelString;
    int top; // label top; the slider is 5 below, the field 5 above
    // Slider positions, not values: the size slider counts tenths, so 0 to 1000 stands for 0.1 to
    // 100, with position 0 raised to 0.1. In the other rows position and value are the same.
    int minimum, maximum;
    int unit;
};

const Row kRows[] = {
    {20275, CDlgBrushTip::IDC_SIZE, CDlgBrushTip::IDC_SIZE_EDIT, IDS_BRUSH_RADIUS_LABEL, 10, 0, 1000,
     NUMEDIT_UNIT_NONE},
    {20276, CDlgBrushTip::IDC_HARDNESS, CDlgBrushTip::IDC_HARDNESS_EDIT, IDS_BRUSH_HARDNESS_LABEL, 45, 0, 100,
     NUMEDIT_UNIT_PERCENT},
    {20277, CDlgBrushTip::IDC_ANGLE, CDlgBrushTip::IDC_ANGLE_EDIT, IDS_ANGLE_LABEL, 80, 0, 180, NUMEDIT_UNIT_NONE},
    {20278, CDlgBrushTip::IDC_ROUNDNESS, CDlgBrushTip::IDC_ROUNDNESS_EDIT, IDS_BRUSH_ROUNDNESS_LABEL, 115, 1, 20,
     NUMEDIT_UNIT_NONE},
};

} // namespace

CDlgBrushTip::CDlgBrushTip(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadQString(IDS_BRUSH_EDIT_TITLE));
    // 355 x 215 outside: the client left inside a thin frame and the caption.
    setFixedSize(349, 189);
    const QFont font = MakeWindowsFont(LoadQString(IDS_UI_FONT_FACE), 12);
    setFont(font);

    for (const Row& r : kRows) {
        auto* label = new QLabel(LoadQString(r.labelString), this);
        label->setObjectName(QString::number(r.label));
        // Ends where the slider starts, so the colon is not hidden under it.
        label->setGeometry(Ltrb(82, r.top, 135, r.top + 13));
        auto* slider = new CImageSlider(this);
        // Slider() and Field() look the controls up by this object name, so the names must be set
        // before the lookups after the loop.
        slider->setObjectName(QString::number(r.slider));
        slider->SetUp(0, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, 10, 5, 1, 11, 6);
        slider->setGeometry(Ltrb(135, r.top + 5, 290, r.top + 20));
        slider->SetRange(r.minimum, r.maximum);
        const UINT id = r.slider;
        connect(slider, &CImageSlider::scrolled, this, [this, id](int, int pos) { OnHScroll(id, pos); });
        auto* edit = new CNumEdit(this);
        edit->setObjectName(QString::number(r.edit));
        edit->setGeometry(Ltrb(290, r.top - 5, 340, r.top + 13));
        edit->setAlignment(Qt::AlignRight);
        edit->SetUnit(r.unit);
        edit->SetDecimals(0);
        const UINT editId = r.edit;
        connect(edit, &QLineEdit::editingFinished, this, [this, editId] { OnFieldEdited(editId); });
        // The label's mnemonic goes to its field (and shows underlined, not as "&").
        label->setBuddy(edit);
    }
    Field(IDC_SIZE_EDIT)->SetRange(0.1f, 100.0f);
    Field(IDC_HARDNESS_EDIT)->SetRange(0, 100);
    Field(IDC_ANGLE_EDIT)->SetRange(0, 180);
    Field(IDC_ROUNDNESS_EDIT)->SetRange(1, 20);
    Slider(IDC_SIZE)->SetPos(int(std::lround(m_dSize * 10)));
    Slider(IDC_HARDNESS)->SetPos(m_nHardness);
    Slider(IDC_ANGLE)->SetPos(m_nAngle);
    Slider(IDC_ROUNDNESS)->SetPos(m_nRoundness);
    for (const Row& r : kRows)
        WriteField(r.edit);

    auto* ok = new QPushButton(LoadQString(IDS_OK), this);
    ok->setGeometry(Ltrb(10, 160, 70, 180));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(LoadQString(IDS_CANCEL), this);
    cancel->setGeometry(Ltrb(280, 160, 340, 180));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // A single-shot timer restarted by each change: the render waits until the changes pause for
    // 150 ms instead of running at each step of a drag.
    m_timer.setSingleShot(true);
    m_timer.setInterval(150);
    connect(&m_timer, &QTimer::timeout, this, &CDlgBrushTip::RenderTip);
    // Rendered at once, so that m_tip and the preview are filled before the first paint or an
    // immediate OK.
    RenderTip();
}

CImageSlider* CDlgBrushTip::Slider(UINT id) const { return findChild<CImageSlider*>(QString::number(id)); }
CNumEdit* CDlgBrushTip::Field(UINT id) const { return findChild<CNumEdit*>(QString::number(id)); }

// Formats the member, not the typed text, so a rejected entry falls back to the stored value.
// setText() does not emit editingFinished, so this does not lead back into OnFieldEdited().
void CDlgBrushTip::WriteField(UINT id)
{
    CNumEdit* e = Field(id);
    if (!e)
        return;
    switch (id) {
    case IDC_SIZE_EDIT: e->setText(QString::asprintf("%6.2f ", m_dSize)); break;
    case IDC_HARDNESS_EDIT: e->setText(QString::asprintf("%5d %%", m_nHardness)); break;
    case IDC_ANGLE_EDIT: e->setText(QString::asprintf("%5d ", m_nAngle)); break;
    case IDC_ROUNDNESS_EDIT: e->setText(QString::asprintf("%5d ", m_nRoundness)); break;
    default: break;
    }
}

void CDlgBrushTip::OnHScroll(UINT id, int p)
{
    switch (id) {
    case IDC_SIZE:
        // Position 0 would be a size of zero, so it becomes 0.1, the lower limit of typed sizes
        // too; position 125 gives 12.5.
        m_dSize = p == 0 ? 0.1 : p / 10.0;
        WriteField(IDC_SIZE_EDIT);
        break;
    case IDC_HARDNESS:
        m_nHardness = p;
        WriteField(IDC_HARDNESS_EDIT);
        break;
    case IDC_ANGLE:
        m_nAngle = p;
        WriteField(IDC_ANGLE_EDIT);
        break;
    case IDC_ROUNDNESS:
        m_nRoundness = p;
        WriteField(IDC_ROUNDNESS_EDIT);
        break;
    default: return;
    }
    StartTimer();
}

void CDlgBrushTip::OnFieldEdited(UINT id)
{
    // Typed values are taken over, held to the ranges the sliders have.
    CNumEdit* e = Field(id);
    if (!e)
        return;
    float v = 0;
    // A scan result of 0 rejects the entry: the last good value is written back and no render is
    // started.
    if (NumEditScan(NumEditStripUnit(e->text().toStdString(), e->GetUnit()), &v) == 0) {
        WriteField(id);
        return;
    }
    switch (id) {
    case IDC_SIZE_EDIT:
        // 250 becomes 100.0 and slider position 1000. A size of 12.34 is kept as typed while the
        // slider goes to the nearest tenth, position 123.
        m_dSize = std::clamp(double(v), 0.1, 100.0);
        Slider(IDC_SIZE)->SetPos(int(std::lround(m_dSize * 10)));
        break;
    case IDC_HARDNESS_EDIT:
        m_nHardness = std::clamp(int(std::lround(v)), 0, 100);
        Slider(IDC_HARDNESS)->SetPos(m_nHardness);
        break;
    case IDC_ANGLE_EDIT:
        m_nAngle = std::clamp(int(std::lround(v)), 0, 180);
        Slider(IDC_ANGLE)->SetPos(m_nAngle);
        break;
    case IDC_ROUNDNESS_EDIT:
        // Rounded first, then held to the range: 0.4 rounds to 0 and is raised to 1.
        m_nRoundness = std::clamp(int(std::lround(v)), 1, 20);
        Slider(IDC_ROUNDNESS)->SetPos(m_nRoundness);
        break;
    default: return;
    }
    WriteField(id);
    StartTimer();
}

// Runs on the timeout or by a direct call. Stopping the timer first drops a waiting render, so a
// direct call is not followed by a second one.
void CDlgBrushTip::RenderTip()
{
    m_timer.stop();
    TipParams p;
    p.size = m_dSize;
    p.hardness = m_nHardness;
    p.angle = m_nAngle;
    p.roundness = m_nRoundness;
    m_tip = ::RenderTip(p);
    m_preview = MakeCoverageImage(m_tip.mask.data(), m_tip.width, m_tip.height, 70);
    update();
}

void CDlgBrushTip::accept()
{
    // OK right after a slider move: the tip handed back matches the values shown.
    if (m_timer.isActive())
        RenderTip();
    QDialog::accept();
}

// The mask and axes come from the last render but the numbers from the members, so they agree only
// while no render is pending; accept() sees to that before closing.
BrushTip CDlgBrushTip::MakeBrushTip() const
{
    BrushTip t = BrushTip::FromRecord(20, 100, m_tip.width, m_tip.height, m_tip.mask);
    t.bFromEditor = 1;
    t.dSize = m_dSize;
    t.dHardness = m_nHardness;
    t.dAngle = m_nAngle;
    t.dRoundness = m_nRoundness;
    t.xAxis[0] = m_tip.xAxis[0];
    t.xAxis[1] = m_tip.xAxis[1];
    t.yAxis[0] = m_tip.yAxis[0];
    t.yAxis[1] = m_tip.yAxis[1];
    return t;
}

void CDlgBrushTip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette pal = palette();
    p.setPen(pal.color(QPalette::Shadow));
    // A pen-drawn rectangle covers one pixel more than its size, so this one runs from 6 to 76;
    // the picture, drawn last, starts at 7.
    p.drawRect(QRect(6, 6, 70, 70));
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(5, 5, 77, 5);
    p.drawLine(5, 5, 5, 77);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(5, 78, 78, 78);
    p.drawLine(78, 5, 78, 78);
    p.drawImage(QPoint(7, 7), m_preview);
}
